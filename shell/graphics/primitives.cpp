// The drawing primitives of GraphicsCore: clip rectangle, pixels, spans, boxes, patterned
// lines and circles. Working values are 32-bit so that no coordinate sum or error term wraps.
#include "shell/graphics/graphics_core.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace wenlo {

namespace {

// One Bresenham walk around a circle of radius r, shared by the outline and the fill.
struct CircleWalk {
    // A is the distance along the walk's axis and B the distance across it. From (0, r) the steps
    // for r = 3 give (1, 3), (2, 3), (3, 2), with D going -6, -2, 6, 6. A walk that runs while A <
    // B can therefore end with A one above B.
    int32_t A = 0, B, D;
    explicit CircleWalk(int32_t r) : B(r), D(-2 * r) {}
    // One step; true when it took the diagonal (d >= 0) branch.
    bool Step() {
        ++A;
        if (D < 0) {
            D += 4 * A;
            return false;
        }
        // Uses B before it is decremented; swapping these two lines would change the circle's
        // shape.
        D += 4 * (A - B);
        --B;
        return true;
    }
};

struct SpanRecord {
    int32_t Y = 0, X1 = 0, X2 = 0;
};

} // namespace

// The stored rectangle is half-open: X2 and Y2 are the first column and row outside it. Edges are
// clamped to 0 up to the resolution and then put in order, so -5 to 1000 on a 640-pixel line
// becomes 0 to 640. Two equal edges leave an empty rectangle in which nothing is drawn.
void GraphicsCore::SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int32_t width = state_.XResolution(), height = state_.YResolution();
    auto clampX = [&](int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, width)); };
    auto clampY = [&](int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, height)); };
    ClipRectangle clip{clampX(x1), clampY(y1), clampX(x2), clampY(y2)};
    if (clip.X1 > clip.X2) std::swap(clip.X1, clip.X2);
    if (clip.Y1 > clip.Y2) std::swap(clip.Y1, clip.Y2);
    state_.ClipRect = clip;
}

// The clip test also protects AddressOf, which takes coordinates as unsigned: with clip edges from
// SetClipRect no negative value gets past it.
void GraphicsCore::PlotClipped(int32_t x, int32_t y, const Pen& pen) {
    const ClipRectangle& clip = state_.ClipRect;
    if (pen.Rule == MixRule::Skip || x < clip.X1 || x >= clip.X2 || y < clip.Y1 || y >= clip.Y2)
        return;
    WritePixel(AddressOf(x, y), pen);
}

// Draws x1 to x2 with both ends included, in either order; equal ends give one pixel. Callers such
// as FillCircle rely on the swap.
void GraphicsCore::Span(int32_t y, int32_t x1, int32_t x2, const Pen& pen) {
    const ClipRectangle& clip = state_.ClipRect;
    if (x1 >= x2) std::swap(x1, x2);
    // The clip edge is exclusive and the span's end inclusive, hence the -1: 300 to 400 with X2 at
    // 320 becomes 300 to 319, 20 pixels.
    x2 = std::min<int32_t>(x2, clip.X2 - 1);
    x1 = std::max<int32_t>(x1, clip.X1);
    if (x2 < clip.X1 || x1 >= clip.X2 || y < clip.Y1 || y >= clip.Y2 || x1 > x2) return;
    WriteRun(AddressOf(x1, y), static_cast<uint32_t>(x2 - x1 + 1), pen);
}

void GraphicsCore::PutPixel(int16_t x, int16_t y, ColourValue colour) {
    BeginDraw();
    PlotClipped(x, y, MakePen(colour, DrawKind::Pixel));
}

ColourValue GraphicsCore::GetPixel(int16_t x, int16_t y) {
    const ClipRectangle& clip = state_.ClipRect;
    // Pixels outside the clip rectangle cannot be read, even when they are on the screen.
    if (x < clip.X1 || x >= clip.X2 || y < clip.Y1 || y >= clip.Y2) return NoColour;
    BeginDraw();
    const PixelValue pixel = LoadPixel(AddressOf(x, y));
    switch (Format()) {
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
        return UnpackPixel(pixel);
    default:
        // 8-, 24- and 32-bit pixels are returned as loaded; a 32-bit one keeps its fourth byte.
        return static_cast<ColourValue>(pixel);
    }
}

// Clears the clip rectangle, not the whole screen.
void GraphicsCore::ClearScreen(ColourValue colour) {
    BeginDraw();
    Pen pen = MakePen(colour, DrawKind::Span);
    // Has to come before the rule is overwritten, or NoColour would paint pixel value 0.
    if (pen.Rule == MixRule::Skip) return;
    // Clearing ignores the translucency level.
    pen.Rule = MixRule::Opaque;
    const ClipRectangle& clip = state_.ClipRect;
    if (clip.X2 <= clip.X1 || clip.Y2 <= clip.Y1) return;
    WriteRows(AddressOf(clip.X1, clip.Y1), static_cast<uint32_t>(clip.Y2 - clip.Y1),
              static_cast<uint32_t>(clip.X2 - clip.X1), pen);
}

void GraphicsCore::DrawHLine(int16_t y, int16_t x1, int16_t x2, ColourValue colour) {
    BeginDraw();
    Span(y, x1, x2, MakePen(colour, DrawKind::Span));
}

void GraphicsCore::FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) {
    BeginDraw();
    const Pen pen = MakePen(colour, DrawKind::Span);
    if (pen.Rule == MixRule::Skip) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The spans of every row, clipped once: rows outside the clip rectangle draw nothing.
    const ClipRectangle& clip = state_.ClipRect;
    // The box includes both corners while the clip edges are exclusive. Clipping once here lets
    // WriteRows run without testing each row.
    const int32_t top = std::max<int32_t>(y1, clip.Y1), bottom = std::min<int32_t>(y2, clip.Y2 - 1);
    const int32_t left = std::max<int32_t>(x1, clip.X1), right = std::min<int32_t>(x2, clip.X2 - 1);
    if (top > bottom || left > right) return;
    WriteRows(AddressOf(left, top), static_cast<uint32_t>(bottom - top + 1),
              static_cast<uint32_t>(right - left + 1), pen);
}

void GraphicsCore::DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) {
    BeginDraw();
    // The sides are plotted pixel by pixel but with the Span rule, so all four edges mix alike. At
    // level 1 in 24-bit that means opaque, where PutPixel would mix by halves.
    const Pen pen = MakePen(colour, DrawKind::Span);
    if (pen.Rule == MixRule::Skip) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    Span(y1, x1, x2, pen);
    // The corners belong to the horizontal edges, so the sides start one row in. A pixel drawn
    // twice would be mixed twice by a translucent pen; the x2 != x1 and y2 != y1 tests prevent the
    // same for boxes one pixel wide or high.
    const int32_t top = std::max<int32_t>(y1 + 1, state_.ClipRect.Y1);
    const int32_t bottom = std::min<int32_t>(y2 - 1, state_.ClipRect.Y2 - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        PlotClipped(x1, y, pen);
        if (x2 != x1) PlotClipped(x2, y, pen);
    }
    if (y2 != y1) Span(y2, x1, x2, pen);
}

void GraphicsCore::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour,
                            int16_t style) {
    BeginDraw();
    const Pen pen = MakePen(colour, DrawKind::Pixel);
    if (pen.Rule == MixRule::Skip || style == 0) return;
    const int32_t dx = std::abs(int32_t{x2} - x1), dy = std::abs(int32_t{y2} - y1);
    const int32_t stepX = x1 > x2 ? -1 : 1, stepY = y1 > y2 ? -1 : 1;
    const bool xMajor = dy < dx;
    const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // The sign of the error decides whether the minor axis moves too. From (0, 0) to (5, 2) it
    // starts at 2 * 2 - 5 = -1 and the line visits (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
    int32_t error = 2 * minor - major;
    int32_t x = x1, y = y1;
    auto pattern = static_cast<uint16_t>(style);
    // Both end points are drawn, so a line of length 0 is one pixel.
    for (int32_t count = major + 1; count > 0; --count) {
        const uint16_t bit = pattern >> 15;
        // Rotating the pattern repeats it every 16 pixels, top bit first: 0xF0F0 draws four and
        // leaves four. It also advances on clipped pixels, which keeps the dashes in place when
        // the clip rectangle changes.
        pattern = static_cast<uint16_t>(pattern << 1 | bit);
        if (bit) PlotClipped(x, y, pen);
        if (error < 0) {
            if (xMajor)
                x += stepX;
            else
                y += stepY;
            error += 2 * minor;
        } else {
            x += stepX;
            y += stepY;
            error += 2 * (minor - major);
        }
    }
}

// Four passes share the outline and are bounded so that they do not plot a pixel twice, which a
// translucent pen would show.
void GraphicsCore::DrawCircle(int16_t x, int16_t y, int16_t radius, ColourValue colour) {
    BeginDraw();
    const Pen pen = MakePen(colour, DrawKind::Pixel);
    if (radius <= 0 || pen.Rule == MixRule::Skip) return;
    const int32_t cx = x, cy = y, r = radius;
    auto plot = [&](int32_t px, int32_t py) { PlotClipped(px, py, pen); };

    // Top: from the top point along the upper octants.
    plot(cx, cy - r);
    int32_t topRow = cy - r;
    for (CircleWalk w(r); w.A < w.B;) {
        w.Step();
        plot(cx - w.A, cy - w.B);
        plot(cx + w.A, cy - w.B);
        topRow = cy - w.B;
    }
    // Sides above the middle, up to the rows the top pass reached.
    plot(cx - r, cy);
    plot(cx + r, cy);
    for (CircleWalk w(r);;) {
        w.Step();
        // The top pass has already plotted this row. For r = 3 it ended on row cy - 2, so this
        // pass adds only row cy - 1 to the middle one.
        if (cy - w.A <= topRow) break;
        plot(cx - w.B, cy - w.A);
        plot(cx + w.B, cy - w.A);
        if (w.A > w.B) break;
    }
    // Sides below the middle.
    plot(cx, cy + r);
    int32_t lastX = cx + r, lastY = cy;
    for (CircleWalk w(r); w.A < w.B;) {
        w.Step();
        plot(cx + w.B, cy + w.A);
        plot(cx - w.B, cy + w.A);
        lastX = cx + w.B;
        lastY = cy + w.A;
    }
    // Bottom, until it meets the last pixel of the lower sides.
    for (CircleWalk w(r); w.A < w.B;) {
        w.Step();
        // The lower sides end on a point this pass would reach as well. For r = 3 that is (cx + 2,
        // cy + 3), so only the points at cx - 1 and cx + 1 are added here.
        if (cx + w.A == lastX && cy + w.B == lastY) break;
        plot(cx + w.A, cy + w.B);
        plot(cx - w.A, cy + w.B);
    }
}

void GraphicsCore::FillCircle(int16_t x, int16_t y, int16_t radius, ColourValue colour) {
    BeginDraw();
    const Pen pen = MakePen(colour, DrawKind::Span);
    if (radius <= 0 || pen.Rule == MixRule::Skip) return;
    const int32_t cx = x, cy = y, r = radius;
    auto span = [&](const SpanRecord& s) { Span(s.Y, s.X1, s.X2, pen); };

    // Top cap: each row is drawn once, at its widest, when the walk leaves it.
    SpanRecord pending{cy - r, cx, cx};
    for (CircleWalk w(r); w.A < w.B;) {
        // A diagonal step leaves the row, so the pending span is final. For r = 3 row cy - 3 grows
        // to cx - 2 .. cx + 2 and is then drawn.
        if (w.Step()) span(pending);
        pending = {cy - w.B, cx - w.A, cx + w.A};
    }
    // The last pending row is not drawn by the cap; the next pass draws it, which is why that pass
    // tests for topRow after its span and not before.
    const int32_t topRow = pending.Y;
    // Middle rows above the centre.
    span({cy, cx - r, cx + r});
    for (CircleWalk w(r);;) {
        w.Step();
        span({cy - w.A, cx - w.B, cx + w.B});
        if (cy - w.A <= topRow) break;
        if (w.A > w.B) break;
    }
    // Middle rows below the centre.
    int32_t lastX = cx + r, lastY = cy;
    for (CircleWalk w(r); w.A < w.B;) {
        w.Step();
        span({cy + w.A, cx + w.B, cx - w.B});
        lastX = cx + w.B;
        lastY = cy + w.A;
    }
    // Bottom cap.
    pending = {cy + r, cx, cx};
    for (CircleWalk w(r); w.A < w.B;) {
        if (w.Step()) span(pending);
        pending = {cy + w.B, cx - w.A, cx + w.A};
        // The lower middle pass has drawn this row already, so the pending span is dropped.
        if (cx + w.A == lastX && cy + w.B == lastY) break;
    }
}

} // namespace wenlo
