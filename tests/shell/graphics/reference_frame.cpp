// The flat reference framebuffer: every primitive pixel by pixel, with 64-bit coordinates.
#include "reference_frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace wenlo::testing {

// Drawing starts with the whole page as the clip rectangle, alpha level 0 and the identity
// translucency table. The depth is reduced to a format once, and the bytes per pixel come from
// that same format.
ReferenceFrame::ReferenceFrame(std::vector<uint8_t> memory, uint16_t width, uint16_t height,
                               uint32_t bytesPerLine, uint16_t bitsPerPixel, uint32_t lineOffset)
    : memory_(std::move(memory)), width_(width), height_(height), bytesPerLine_(bytesPerLine),
      lineOffset_(lineOffset), bytesPerPixel_(BytesOf(FormatForBits(bitsPerPixel))),
      format_(FormatForBits(bitsPerPixel)), clip_{0, 0, static_cast<int16_t>(width),
                                                  static_cast<int16_t>(height)},
      table_(GraphicsState::IdentityTranslucency()) {}

// The right and bottom edges are exclusive. Because the clip rectangle stays within the page, a
// point that passes has no negative coordinate, which the unsigned offsets in Load and Store rely
// on.
bool ReferenceFrame::Inside(int64_t x, int64_t y) const {
    return x >= clip_.X1 && x < clip_.X2 && y >= clip_.Y1 && y < clip_.Y2;
}

uint32_t ReferenceFrame::Load(int64_t x, int64_t y) const {
    // With 1280 bytes per line, 2 bytes per pixel and line offset 0, pixel (3, 2) starts at 2 *
    // 1280 + 3 * 2 = 2566. Bytes are joined lowest first, and at() throws if the offset leaves the
    // memory.
    const size_t at = (size_t(y) + lineOffset_) * bytesPerLine_ + size_t(x) * bytesPerPixel_;
    uint32_t pixel = 0;
    for (int i = 0; i < bytesPerPixel_; ++i)
        pixel |= uint32_t{memory_.at(at + i)} << 8 * i;
    return pixel;
}

void ReferenceFrame::Store(int64_t x, int64_t y, uint32_t pixel) {
    const size_t at = (size_t(y) + lineOffset_) * bytesPerLine_ + size_t(x) * bytesPerPixel_;
    for (int i = 0; i < bytesPerPixel_; ++i)
        memory_.at(at + i) = uint8_t(pixel >> 8 * i);
}

void ReferenceFrame::Plot(int64_t x, int64_t y, int32_t colour, DrawKind kind, bool forceOpaque) {
    // Colour -1 means "draw nothing". This test must precede Load, because a negative coordinate
    // would turn into a huge offset.
    if (colour == -1 || !Inside(x, y)) return;
    const uint32_t pixel = PackColourValue(format_, uint32_t(colour));
    // The alpha level both selects the rule and, under the weighted rule, serves as the weight.
    const MixRule rule = forceOpaque ? MixRule::Opaque : MixRuleFor(kind, format_, alpha_);
    const uint32_t old = Load(x, y);
    switch (rule) {
    case MixRule::Opaque:
        return Store(x, y, pixel);
    case MixRule::Weighted:
        return Store(x, y, MixWeighted(format_, pixel, old, alpha_));
    case MixRule::Half:
        return Store(x, y, MixHalf(format_, pixel, old));
    case MixRule::Table:
        // The new pixel selects the row of 256 entries and the old one the column: index 3 over
        // index 5 reads entry 3 * 256 + 5 = 773.
        return Store(x, y, table_[(pixel & 255) * 256 + (old & 255)]);
    case MixRule::Skip:
        return;
    }
}

// Corners are clamped first and then sorted, so they may come in either order. On a 640-wide page,
// x from 700 to -5 becomes 0 to 640. Equal corners leave an empty rectangle, and nothing is drawn.
void ReferenceFrame::SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    auto cx = [&](int v) { return int16_t(std::clamp(v, 0, int(width_))); };
    auto cy = [&](int v) { return int16_t(std::clamp(v, 0, int(height_))); };
    clip_ = {std::min(cx(x1), cx(x2)), std::min(cy(y1), cy(y2)), std::max(cx(x1), cx(x2)),
             std::max(cy(y1), cy(y2))};
}

void ReferenceFrame::PutPixel(int16_t x, int16_t y, int32_t colour) {
    Plot(x, y, colour, DrawKind::Pixel);
}

// Clears only the clip rectangle and forces the opaque rule, so the alpha level does not affect
// it.
void ReferenceFrame::ClearScreen(int32_t colour) {
    for (int64_t y = clip_.Y1; y < clip_.Y2; ++y)
        for (int64_t x = clip_.X1; x < clip_.X2; ++x)
            Plot(x, y, colour, DrawKind::Span, true);
}

void ReferenceFrame::Row(int64_t y, int64_t x1, int64_t x2, int32_t colour) {
    // Both ends are included, in either order, so x1 == x2 still draws one pixel. The 64-bit
    // counter can step past 32767 and end the loop.
    for (int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        Plot(x, y, colour, DrawKind::Span);
}

void ReferenceFrame::DrawHLine(int16_t y, int16_t x1, int16_t x2, int32_t colour) {
    Row(y, x1, x2, colour);
}

void ReferenceFrame::FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    for (int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        Row(y, x1, x2, colour);
}

void ReferenceFrame::DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    Row(top, left, right, colour);
    // The sides skip the top and bottom rows, and the tests for equal edges cover boxes one pixel
    // wide or high. Each pixel is thus plotted once; a second plot would mix a translucent colour
    // twice.
    for (int64_t y = top + 1; y < bottom; ++y) {
        Plot(left, y, colour, DrawKind::Span);
        if (right != left) Plot(right, y, colour, DrawKind::Span);
    }
    if (bottom != top) Row(bottom, left, right, colour);
}

void ReferenceFrame::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour,
                              int16_t style) {
    const int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
    const int64_t sx = x1 > x2 ? -1 : 1, sy = y1 > y2 ? -1 : 1;
    const bool xMajor = dy < dx;
    const int64_t major = std::max(dx, dy), minor = std::min(dx, dy);
    // Integer error-term line walk: a negative error steps along the longer axis only, zero or
    // more steps diagonally. From (0, 0) to (4, 2) the error starts at 0 and alternates with -4,
    // giving (0,0), (1,1), (2,1), (3,2), (4,2).
    int64_t error = 2 * minor - major, x = x1, y = y1;
    const auto pattern = uint16_t(style);
    for (int64_t k = 0; k <= major; ++k) {
        // The style is read from its top bit down and repeats every 16 steps. It advances with k
        // even where pixels are clipped, so clipping does not shift the pattern.
        if ((pattern >> (15 - k % 16)) & 1) Plot(x, y, colour, DrawKind::Pixel);
        if (error < 0) {
            (xMajor ? x : y) += xMajor ? sx : sy;
            error += 2 * minor;
        } else {
            x += sx, y += sy;
            error += 2 * (minor - major);
        }
    }
}

namespace {

// a, b, d of one pass around the circle.
struct Walk {
    int64_t a, b, d;
    explicit Walk(int64_t r) : a(0), b(r), d(-2 * r) {}
    // Returns true when b shrank. The order matters: d uses the new a but the old b. For r = 3 the
    // steps give (1,3), (2,3), (3,2), with only the third returning true.
    bool Step() {
        a = a + 1;
        if (d < 0) {
            d = d + 4 * a;
            return false;
        }
        d = d + 4 * (a - b);
        b = b - 1;
        return true;
    }
};

} // namespace

// Draws the upper arcs, the side points and then the lower arcs, restarting the walk for each
// part. The stop conditions keep a part from repeating pixels where it meets an earlier one, which
// would show with translucency.
void ReferenceFrame::DrawCircle(int16_t cx, int16_t cy, int16_t r, int32_t colour) {
    if (r <= 0) return;
    auto plot = [&](int64_t x, int64_t y) { Plot(x, y, colour, DrawKind::Pixel); };
    int64_t t = 0, qx = 0, qy = 0;
    plot(cx, cy - r);
    Walk w(r);
    while (w.a < w.b) {
        w.Step();
        plot(cx - w.a, cy - w.b), plot(cx + w.a, cy - w.b);
        // Keeps the lowest row reached by the top arcs. For radius 3 it is cy - 2, so the next
        // walk plots row cy - 1 and stops at cy - 2.
        t = cy - w.b;
    }
    plot(cx - r, cy), plot(cx + r, cy);
    w = Walk(r);
    do {
        w.Step();
        if (cy - w.a <= t) break;
        plot(cx - w.b, cy - w.a), plot(cx + w.b, cy - w.a);
    } while (w.a <= w.b);
    plot(cx, cy + r);
    w = Walk(r);
    while (w.a < w.b) {
        w.Step();
        plot(cx + w.b, cy + w.a), plot(cx - w.b, cy + w.a);
        qx = cx + w.b, qy = cy + w.a;
    }
    w = Walk(r);
    while (w.a < w.b) {
        w.Step();
        // Stops at the last point of the previous walk. For radius 3 that is (cx + 2, cy + 3), so
        // only the points at cx - 1 and cx + 1 are added here.
        if (cx + w.a == qx && cy + w.b == qy) break;
        plot(cx + w.a, cy + w.b), plot(cx - w.a, cy + w.b);
    }
}

void ReferenceFrame::FillCircle(int16_t cx, int16_t cy, int16_t r, int32_t colour) {
    if (r <= 0) return;
    int64_t t = 0, qx = 0, qy = 0, ry = 0, rx1 = 0, rx2 = 0;
    Walk w(r);
    while (w.a < w.b) {
        // A row is held back until b shrinks, so it is drawn once at its full width. The first
        // step never returns true, because d starts at -2 * r, so the held row is set before its
        // first use.
        if (w.Step()) Row(ry, rx1, rx2, colour);
        ry = cy - w.b, rx1 = cx - w.a, rx2 = cx + w.a;
    }
    // The last held row is still undrawn. The next loop draws it and only then stops, unlike the
    // outline, which stops before plotting.
    t = ry;
    Row(cy, cx - r, cx + r, colour);
    w = Walk(r);
    do {
        w.Step();
        Row(cy - w.a, cx - w.b, cx + w.b, colour);
        if (cy - w.a <= t) break;
    } while (w.a <= w.b);
    w = Walk(r);
    while (w.a < w.b) {
        w.Step();
        Row(cy + w.a, cx + w.b, cx - w.b, colour);
        qx = cx + w.b, qy = cy + w.a;
    }
    w = Walk(r);
    while (w.a < w.b) {
        if (w.Step()) Row(ry, rx1, rx2, colour);
        ry = cy + w.b, rx1 = cx - w.a, rx2 = cx + w.a;
        // Leaving here drops the held row, which the previous loop already drew: for radius 3, row
        // cy + 3 from cx - 2 to cx + 2.
        if (cx + w.a == qx && cy + w.b == qy) break;
    }
}

// Each character fills a cell 8 pixels wide, with background pixels plotted too unless bg is -1.
// Until a font is set the glyph height is 0 and nothing is drawn.
void ReferenceFrame::DrawString(int16_t x, int16_t y, std::string_view text, int32_t fg,
                                int32_t bg) {
    int64_t cellX = x;
    for (const char ch : text) {
        // The unsigned cast keeps codes from 128 up from becoming negative glyph offsets. A zero
        // byte ends the text even inside a longer view.
        const auto code = uint8_t(ch);
        if (code == 0) break;
        for (int row = 0; row < glyphHeight_; ++row) {
            const uint8_t bits = glyphs_[size_t(code) * glyphHeight_ + row];
            for (int k = 0; k < 8; ++k)
                Plot(cellX + k, int64_t(y) + row, (bits >> (7 - k)) & 1 ? fg : bg, DrawKind::Pixel);
        }
        cellX += 8;
    }
}

} // namespace wenlo::testing
