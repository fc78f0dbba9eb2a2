// An RGB drawing surface for the desktop art: shapes, gradients, ROM-font text, pixel grids.
#include "shell/assets/canvas.h"

#include <algorithm>
#include <cmath>

#if WENLO_ASSETS_HAVE_ROM_FONT
#include "platform/bios/rom_fonts.h"
#endif

namespace wenlo {

namespace {

// Draws on an array of pixels stored row by row, using small callables: a shape tells whether a
// point is inside, a paint gives the colour for a pixel. The factories capture their parameters by
// value, so the callables stay usable after the factory returns. FillShape joins a shape with a
// paint, while Bevel, Stamp and Text are built from Fill. Pixels are written through Set, which
// ignores positions off the canvas, and later drawing covers earlier drawing.
uint8_t MixChannel(uint8_t a, uint8_t b, double t) {
    double v = a + (b - a) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Glyph rows of one character of the face, or nullptr when no font was built in.
const uint8_t* GlyphRows([[maybe_unused]] RomFace face, [[maybe_unused]] unsigned char ch,
                         int& height) {
    switch (face) {
    case RomFace::Font8x8:
        height = 8;
        break;
    case RomFace::Font8x14:
        height = 14;
        break;
    case RomFace::Font8x16:
        height = 16;
        break;
    }
#if WENLO_ASSETS_HAVE_ROM_FONT
    // Glyphs lie one after another with one byte per row, so the character code times the height
    // finds the first row: 'A' (65) in the 8x14 face starts at byte 910.
    switch (face) {
    case RomFace::Font8x8:
        return platform::RomFont8x8.data() + ch * 8;
    case RomFace::Font8x14:
        return platform::RomFont8x14.data() + ch * 14;
    case RomFace::Font8x16:
        return platform::RomFont8x16.data() + ch * 16;
    }
#endif
    return nullptr;
}

} // namespace

bool RomFontsAvailable() {
#if WENLO_ASSETS_HAVE_ROM_FONT
    return true;
#else
    return false;
#endif
}

// Channels round to the nearest value, so halfway from 0 to 255 gives 128. A t outside 0 to 1 runs
// past the end colours but is held within 0 to 255.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {MixChannel(a.R, b.R, t), MixChannel(a.G, b.G, t), MixChannel(a.B, b.B, t)};
}

Paint Solid(Rgb c) {
    return [c](int, int) { return c; };
}

Paint VerticalGradient(int y0, int y1, Rgb top, Rgb bottom) {
    return [=](int, int y) {
        // An empty or reversed range gives the top colour and avoids a division by zero. Rows
        // outside a valid range take the nearer end colour.
        if (y1 <= y0) return top;
        double t = std::clamp(static_cast<double>(y - y0) / (y1 - y0), 0.0, 1.0);
        return Mix(top, bottom, t);
    };
}

Shape Circle(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        double dx = (x - cx) / rx;
        double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // Finds the nearest point of the inner rectangle, shrunk by r on each side; being within r
        // of it rounds the corners. For a box from 0 to 10 with r = 3, (1, 1) is nearest to (3, 3)
        // at squared distance 8 and is inside. The radius must not exceed half of either side,
        // because clamp needs its lower bound not above its upper one.
        double nx = std::clamp(x, x0 + r, x1 - r);
        double ny = std::clamp(y, y0 + r, y1 - r);
        return (x - nx) * (x - nx) + (y - ny) * (y - ny) <= r * r;
    };
}

Shape Polygon(std::vector<std::pair<double, double>> points) {
    return [pts = std::move(points)](double x, double y) {
        bool inside = false;
        // Counts the edges crossed to the right of the point; an odd count means inside. j trails
        // i and starts at the last point, which closes the outline. The test on y passes over
        // horizontal edges, so yj - yi is not zero in the division.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}

Shape Segment(double x0, double y0, double x1, double y1, double w) {
    return [=](double x, double y) {
        double dx = x1 - x0;
        double dy = y1 - y0;
        double len2 = dx * dx + dy * dy;
        // Position of the nearest point along the segment, held to its ends, which makes them
        // round. A segment of zero length becomes a disc of diameter w.
        double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
        double px = x0 + t * dx - x;
        double py = y0 + t * dy - y;
        return px * px + py * py <= w * w / 4;
    };
}

Shape Ring(double cx, double cy, double r0, double r1, double gapDegrees) {
    return [=](double x, double y) {
        double dx = x - cx;
        double dy = y - cy;
        double d2 = dx * dx + dy * dy;
        if (d2 < r0 * r0 || d2 > r1 * r1) return false;
        if (gapDegrees <= 0) return true;
        // Angle away from straight up (screen y grows downwards).
        double angle = std::atan2(std::abs(dx), -dy) * 180.0 / 3.14159265358979;
        // Taking the absolute dx makes the angle the same on both sides, so a gap of 38 opens 76
        // degrees in total.
        return angle > gapDegrees;
    };
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Reading off the canvas gives black rather than failing; Crop relies on this.
Rgb Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, const Paint& paint) {
    // Clipping the loops lets a box overhang the canvas, and a reversed box draws nothing.
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x)
            Set(x, y, paint(x, y));
}

void Canvas::FillShape(int x0, int y0, int x1, int y1, const Shape& shape, const Paint& paint,
                       bool smooth) {
    constexpr int Samples = 4;
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            if (!smooth) {
                // Without smoothing, the pixel's centre alone decides.
                if (shape(x + 0.5, y + 0.5)) Set(x, y, paint(x, y));
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    if (shape(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples)) ++hits;
            // Coverage in quarters: full, three quarters, half, a quarter or nothing.
            int quarters = (hits * 4 + Samples * Samples / 2) / (Samples * Samples);
            // The sum rounds 16 samples to the nearest quarter: 0-1 hits give 0, 2-5 one, 6-9 two,
            // 10-13 three and 14-16 four.
            if (quarters == 0) continue;
            // The paint runs before the pixel is written, so one that reads this canvas still sees
            // the old colour there.
            Rgb c = paint(x, y);
            Set(x, y, quarters == 4 ? c : Mix(At(x, y), c, quarters / 4.0));
        }
    }
}

void Canvas::Bevel(int x0, int y0, int x1, int y1, Rgb light, Rgb dark) {
    Fill(x0, y0, x1, y0, light);
    Fill(x0, y0, x0, y1, light);
    // The dark sides come last and so own the top-right and bottom-left corners.
    Fill(x0, y1, x1, y1, dark);
    Fill(x1, y0, x1, y1, dark);
}

void Canvas::Stamp(int x, int y, std::initializer_list<std::string_view> rows,
                   std::initializer_list<std::pair<char, Rgb>> key, int scale) {
    int row = 0;
    for (std::string_view line : rows) {
        for (size_t col = 0; col < line.size(); ++col) {
            for (const auto& [ch, colour] : key) {
                // A character missing from the key matches nothing and leaves its pixels alone; if
                // the key repeats one, the later colour wins.
                if (ch != line[col]) continue;
                Fill(x + static_cast<int>(col) * scale, y + row * scale,
                     x + (static_cast<int>(col) + 1) * scale - 1, y + (row + 1) * scale - 1,
                     colour);
            }
        }
        ++row;
    }
}

int Canvas::Text(int x, int y, std::string_view text, Rgb c, RomFace face, int scale) {
    int cx = x;
    for (char ch : text) {
        int height = 0;
        const uint8_t* glyph = GlyphRows(face, static_cast<unsigned char>(ch), height);
        for (int row = 0; glyph && row < height; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (glyph[row] & (0x80 >> bit))
                    Fill(cx + bit * scale, y + row * scale, cx + (bit + 1) * scale - 1,
                         y + (row + 1) * scale - 1, c);
        // Advances even without a glyph, so the returned width is the same with or without fonts:
        // 5 characters at scale 2 give 80.
        cx += 8 * scale;
    }
    return cx - x;
}

// The result has the full size asked for; parts beyond the source come out black.
Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.Set(col, row, At(x + col, y + row));
    return out;
}

} // namespace wenlo
