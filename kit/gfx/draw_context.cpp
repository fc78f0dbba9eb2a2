// The drawing primitives: clipped fills, patterns, lines, text, bevel boxes and images.
#include "kit/gfx/draw_context.h"

#include "kit/gfx/bitmap.h"
#include "kit/gfx/screen.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace kit {

// Draws fills, lines, text, boxes and images into the 8-bit pixels of either the screen or a
// bitmap. Callers pass local coordinates; the primitives add the view's origin and cut the result
// to the clip, which is kept in target coordinates, before they index memory. Straight lines,
// boxes and text backgrounds all end in FillRect. The target is looked up anew on each drawing
// call. DrawTextInRect and DrawBevelBox narrow the clip, so they save the state first and restore
// it at the end.
FillPatternBits PatternById(int id) {
    if (id == 15) return PatternHalftone;
    if (id == 0) return {};
    // Ids other than 0 and 15 all give the solid pattern, negative ones too.
    return PatternSolid;
}

DrawContext::DrawContext(Screen& screen) : screen_(&screen) {
    SetViewport(TargetBounds());
}

DrawContext::DrawContext(Bitmap& image) : image_(&image) {
    SetViewport(TargetBounds());
}

DrawContext::Target DrawContext::GetTarget() const {
    if (screen_ != nullptr)
        return {screen_->Pixels(), screen_->Stride(), screen_->Width(), screen_->Height()};
    // A bitmap without pixels falls through to the empty target: its zero size leaves an empty
    // clip, so the drawing loops never reach the null pointer.
    if (image_ != nullptr && image_->HasPixels())
        return {image_->Row(0), image_->Stride(), image_->Width(), image_->Height()};
    return {nullptr, 0, 0, 0};
}

Rect DrawContext::TargetBounds() const {
    const Target t = GetTarget();
    return {0, 0, t.Width, t.Height};
}

Rect DrawContext::TargetClip(const Target& t) const {
    // The view's clip alone could reach past the pixels; this cut is what the writes below rely on
    // to stay in range.
    return view_.Clip.Intersect({0, 0, t.Width, t.Height});
}

void DrawContext::IntersectClip(const Rect& local) {
    // Intersecting can only shrink the clip, so a caller that needs the wider one back must save
    // the state beforehand.
    view_.Clip = view_.Clip.Intersect(local.Moved(view_.Origin.X, view_.Origin.Y));
}

Rect DrawContext::LocalClip() const {
    return TargetClip(GetTarget()).Moved(-view_.Origin.X, -view_.Origin.Y);
}

void DrawContext::Restore(const DrawState& state) {
    view_ = state.View;
    font_ = state.TextFont;
    color_ = state.Color;
}

void DrawContext::PutPixel(Point p, std::uint8_t index) {
    const Target t = GetTarget();
    const Point g = p + view_.Origin;
    if (TargetClip(t).Contains(g)) t.Data[static_cast<std::size_t>(g.Y) * t.Stride + g.X] = index;
}

std::uint8_t DrawContext::GetPixel(Point p) const {
    const Target t = GetTarget();
    const Point g = p + view_.Origin;
    // Tested against the whole target, not the clip, so pixels outside the viewport can be read.
    // The 0 given outside the target is also an ordinary colour index.
    if (g.X < 0 || g.Y < 0 || g.X >= t.Width || g.Y >= t.Height) return 0;
    return t.Data[static_cast<std::size_t>(g.Y) * t.Stride + g.X];
}

void DrawContext::FillRect(const Rect& r, std::uint8_t index) {
    const Target t = GetTarget();
    const Rect c = r.Moved(view_.Origin.X, view_.Origin.Y).Intersect(TargetClip(t));
    // Needed before the loop: a negative width cast to size_t would give memset a huge length.
    if (c.Empty()) return;
    for (int y = c.Top; y < c.Bottom; ++y)
        std::memset(t.Data + static_cast<std::size_t>(y) * t.Stride + c.Left, index,
                    static_cast<std::size_t>(c.Width()));
}

void DrawContext::FillPattern(const Rect& r, const FillPatternBits& pattern,
                              std::uint8_t foreground, std::uint8_t background) {
    const Target t = GetTarget();
    const Rect c = r.Moved(view_.Origin.X, view_.Origin.Y).Intersect(TargetClip(t));
    for (int y = c.Top; y < c.Bottom; ++y) {
        std::uint8_t* row = t.Data + static_cast<std::size_t>(y) * t.Stride;
        // The pattern is anchored to the target's coordinates, not to the rectangle, so
        // neighbouring fills join without a seam. Column 10, for example, uses bit 7 - 2 = 5.
        const std::uint8_t bits = pattern[y & 7];
        for (int x = c.Left; x < c.Right; ++x)
            row[x] = (bits >> (7 - (x & 7))) & 1 ? foreground : background;
    }
}

void DrawContext::HLine(int x1, int x2, int y, std::uint8_t index) {
    // Both ends are drawn and may come in either order; x from 3 to 7 becomes the half-open range
    // 3 to 8, five pixels.
    if (x2 < x1) std::swap(x1, x2);
    FillRect({x1, y, x2 + 1, y + 1}, index);
}

void DrawContext::VLine(int x, int y1, int y2, std::uint8_t index) {
    if (y2 < y1) std::swap(y1, y2);
    FillRect({x, y1, x + 1, y2 + 1}, index);
}

void DrawContext::FrameRect(const Rect& r, std::uint8_t index) {
    if (r.Empty()) return;
    HLine(r.Left, r.Right - 1, r.Top, index);
    HLine(r.Left, r.Right - 1, r.Bottom - 1, index);
    // The two rows already hold the corners. At height 1 the side's ends would be Top + 1 and Top
    // - 1, which VLine would swap and draw outside the rectangle.
    if (r.Height() > 2) {
        VLine(r.Left, r.Top + 1, r.Bottom - 2, index);
        VLine(r.Right - 1, r.Top + 1, r.Bottom - 2, index);
    }
}

void DrawContext::Line(Point a, Point b, std::uint8_t index) {
    // These exits come before the origin is added below, because HLine and VLine lead to FillRect,
    // which adds it itself.
    if (a.Y == b.Y) return HLine(a.X, b.X, a.Y, index);
    if (a.X == b.X) return VLine(a.X, a.Y, b.Y, index);
    const Target t = GetTarget();
    const Rect clip = TargetClip(t);
    a = a + view_.Origin;
    b = b + view_.Origin;
    // Bresenham; the points outside the clip are stepped over, not drawn.
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (4, 2) it starts at
    // 4 - 2 = 2, and the points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    int err = dx + dy;
    for (;;) {
        if (clip.Contains(a)) t.Data[static_cast<std::size_t>(a.Y) * t.Stride + a.X] = index;
        if (a == b) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.X += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.Y += sy;
        }
    }
}

void DrawContext::DrawGlyphs(const Target& t, const Rect& clip, int x, int y, std::string_view text,
                             std::uint8_t foreground) {
    const Font& font = CurrentFont();
    const int height = font.Height();
    // Glyph rows inside the clip, counted from the top of the text; they are the same for the
    // whole string.
    const int rowFirst = std::max(0, clip.Top - y), rowLast = std::min(height, clip.Bottom - y);
    if (rowFirst >= rowLast) return;
    for (unsigned char c : text) {
        const int advance = font.CharWidth(c);
        if (x >= clip.Right) break;
        if (x + advance > clip.Left) {
            // Keep only the columns inside the clip.
            const int from = std::max(0, clip.Left - x), to = std::min(advance, clip.Right - x);
            // Bit 31 is the glyph's left column. With from = 3 and to = 8 the mask is 1FFFFFFFh &
            // FF000000h = 1F000000h, columns 3 to 7. The tests for 32 are there because shifting a
            // 32-bit value by 32 is undefined.
            const std::uint32_t keep = (from >= 32 ? 0u : 0xFFFFFFFFu >> from) &
                                       (to >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> to));
            for (int r = rowFirst; r < rowLast; ++r) {
                std::uint32_t bits = font.GlyphRow(c, r) & keep;
                if (bits == 0) continue;
                std::uint8_t* row = t.Data + static_cast<std::size_t>(y + r) * t.Stride;
                while (bits != 0) {
                    // Jumps straight to the next set bit from the left, so background columns cost
                    // nothing.
                    const int column = std::countl_zero(bits);
                    row[x + column] = foreground;
                    bits &= ~(0x80000000u >> column);
                }
            }
        }
        x += advance;
    }
}

int DrawContext::DrawText(Point p, std::string_view text, std::uint8_t foreground) {
    const Target t = GetTarget();
    const Point g = p + view_.Origin;
    const Rect clip = TargetClip(t);
    if (!clip.Empty()) DrawGlyphs(t, clip, g.X, g.Y, text, foreground);
    // The result is the local x after the text, at full width even when clipped, so calls can be
    // chained.
    return p.X + CurrentFont().TextWidth(text);
}

int DrawContext::DrawText(Point p, std::string_view text, std::uint8_t foreground,
                          std::uint8_t background) {
    const Font& font = CurrentFont();
    FillRect({p.X, p.Y, p.X + font.TextWidth(text), p.Y + font.Height()}, background);
    return DrawText(p, text, foreground);
}

int DrawContext::DrawTextPart(Point p, std::string_view text, std::size_t first,
                              std::size_t count) {
    // substr throws for a start past the end, so that case returns here; a count that is too long
    // is simply cut.
    if (first >= text.size()) return p.X;
    return DrawText(p, text.substr(first, count));
}

void DrawContext::DrawTextInRect(const Rect& r, std::string_view text, std::size_t firstChar,
                                 std::uint16_t color, std::uint16_t options) {
    const DrawState saved = Save();
    IntersectClip(r);
    if (options & TextFillBackground) FillRect(r, Background(color));
    const std::string_view shown = firstChar < text.size() ? text.substr(firstChar) : "";
    const Font& font = CurrentFont();
    int x = r.Left;
    // Centring wins when both options are set. Text wider than the rectangle starts left of it and
    // is cut by the clip on both sides.
    if (options & TextCentre)
        x = r.Left + (r.Width() - font.TextWidth(shown)) / 2;
    else if (options & TextRight)
        x = r.Right - font.TextWidth(shown);
    const int y = r.Top + (r.Height() - font.Height()) / 2;
    DrawText({x, y}, shown, Foreground(color));
    Restore(saved);
}

void DrawContext::DrawBevelBox(const Rect& r, std::uint16_t color, std::string_view text,
                               std::uint16_t style) {
    if (r.Empty()) return;
    const DrawState saved = Save();
    // Also holds the edges in: in a box one pixel wide the bottom line's ends come reversed, and
    // HLine would otherwise paint one column too far.
    IntersectClip(r);
    if (style & BevelFill) FillRect(r, Background(color));
    if (style & (BevelRaised | BevelSunken)) {
        const bool raised = (style & BevelRaised) != 0;
        const std::uint8_t topLeft = raised ? HardwareColor::White : HardwareColor::DarkGray;
        const std::uint8_t bottomRight = raised ? HardwareColor::DarkGray : HardwareColor::White;
        // The top-right and bottom-left corners take the top-left colour, as the other two lines
        // start one pixel in. Raised wins when both styles are set.
        HLine(r.Left, r.Right - 1, r.Top, topLeft);
        VLine(r.Left, r.Top, r.Bottom - 1, topLeft);
        HLine(r.Left + 1, r.Right - 1, r.Bottom - 1, bottomRight);
        VLine(r.Right - 1, r.Top + 1, r.Bottom - 1, bottomRight);
    }
    if (!text.empty()) {
        const Font& font = CurrentFont();
        const Rect inner = r.Grown(-2, -1);
        IntersectClip(inner);
        const int width = font.TextWidth(text);
        const int x =
            (style & BevelCentreText) ? inner.Left + (inner.Width() - width) / 2 : inner.Left + 1;
        const int y = inner.Top + (inner.Height() - font.Height()) / 2;
        // The offset copies go first so that the text itself covers them where they overlap.
        if (style & BevelTextLight) DrawText({x + 1, y + 1}, text, HardwareColor::White);
        if (style & BevelTextShadow) DrawText({x - 1, y - 1}, text, HardwareColor::DarkGray);
        DrawText({x, y}, text, Foreground(color));
    }
    Restore(saved);
}

void DrawContext::DrawImage(Point p, const Bitmap& image, int mode) {
    DrawImage(p, image, {0, 0, image.Width(), image.Height()}, mode);
}

void DrawContext::DrawImage(Point p, const Bitmap& image, const Rect& source, int mode) {
    if (!image.HasPixels()) return;
    const Rect src = source.Intersect({0, 0, image.Width(), image.Height()});
    if (src.Empty()) return;
    const Target t = GetTarget();
    const Point g = p + view_.Origin;
    // Where the source part lands, cut to the clip.
    const Rect dest = Rect::FromSize(g.X, g.Y, src.Width(), src.Height()).Intersect(TargetClip(t));
    if (dest.Empty()) return;
    const BitmapPalette* palette = image.Palette();
    const bool mapped = palette != nullptr && palette->Realized();
    const std::array<std::uint8_t, 256>* map = mapped ? &palette->MapTable() : nullptr;
    // Without a key this is -1, which no pixel byte can equal, so the comparison below never skips
    // anything.
    const int key = mode == ImageTransparent ? image.TransparentKey : -1;
    for (int y = dest.Top; y < dest.Bottom; ++y) {
        // dest may have lost rows or columns to the clip; the same amounts are skipped in the
        // source.
        const std::uint8_t* in = image.Row(src.Top + (y - g.Y)) + src.Left + (dest.Left - g.X);
        std::uint8_t* out = t.Data + static_cast<std::size_t>(y) * t.Stride + dest.Left;
        const int n = dest.Width();
        if (map == nullptr && key < 0 && mode != ImageXor) {
            std::memcpy(out, in, static_cast<std::size_t>(n));
            continue;
        }
        for (int x = 0; x < n; ++x) {
            const std::uint8_t v = in[x];
            if (v == key) continue;
            // The key was compared with the image's own index; only pixels that pass are mapped to
            // screen colours.
            const std::uint8_t shown = map != nullptr ? (*map)[v] : v;
            // Drawing the same image twice in XOR mode at the same place restores the old pixels,
            // provided the map has not changed.
            out[x] = mode == ImageXor ? static_cast<std::uint8_t>(out[x] ^ shown) : shown;
        }
    }
}

std::size_t DrawContext::CopyToImage(const Rect& local, Bitmap& image, Point dest) const {
    if (!image.HasPixels()) return 0;
    const Target t = GetTarget();
    const Rect from = local.Moved(view_.Origin.X, view_.Origin.Y).Intersect(TargetClip(t));
    if (from.Empty()) return 0;
    // The image position of the first copied pixel follows the part cut away at the top-left.
    const Point start = dest + (from.TopLeft() - (local.TopLeft() + view_.Origin));
    // A second cut, now to the image. If the clip removed 3 columns on the left and dest.X is 0,
    // start.X is 3, so the remaining pixels keep their places.
    const Rect to = Rect::FromSize(start.X, start.Y, from.Width(), from.Height())
                        .Intersect({0, 0, image.Width(), image.Height()});
    std::size_t copied = 0;
    for (int y = to.Top; y < to.Bottom; ++y) {
        // Maps back from the image to the target, so rows and columns cut off by the image's edges
        // are skipped in the source too.
        const int sy = from.Top + (y - start.Y);
        const int sx = from.Left + (to.Left - start.X);
        std::memcpy(image.Row(y) + to.Left, t.Data + static_cast<std::size_t>(sy) * t.Stride + sx,
                    static_cast<std::size_t>(to.Width()));
        copied += static_cast<std::size_t>(to.Width());
    }
    return copied;
}

} // namespace kit
