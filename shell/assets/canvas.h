// An RGB drawing surface for the desktop art: filled shapes with smoothed edges, gradients,
// text in the ROM fonts and pictures stamped from readable text pixel grids.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace wenlo {

struct Rgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Mixes a into b: t = 0 gives a, t = 1 gives b.
Rgb Mix(Rgb a, Rgb b, double t);

// Colour of a pixel of a shape, chosen by its position (solid colours, gradients).
using Paint = std::function<Rgb(int x, int y)>;
Paint Solid(Rgb c);
// Vertical gradient from top (at y0) to bottom (at y1), one colour per row.
Paint VerticalGradient(int y0, int y1, Rgb top, Rgb bottom);

// Point test of a shape in pixel coordinates (pixel (x, y) covers [x, x+1) x [y, y+1)).
using Shape = std::function<bool(double x, double y)>;
Shape Circle(double cx, double cy, double r);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape RoundRect(double x0, double y0, double x1, double y1, double r);
Shape Polygon(std::vector<std::pair<double, double>> points);
// A band of width w along the segment (x0,y0)-(x1,y1), with round ends.
Shape Segment(double x0, double y0, double x1, double y1, double w);
// The ring between radii r0 < r1 around (cx, cy), leaving out the sector within gapDegrees of
// straight up (0 for a closed ring).
Shape Ring(double cx, double cy, double r0, double r1, double gapDegrees);

// The ROM font a text is drawn in.
enum class RomFace { Font8x8, Font8x14, Font8x16 };

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;
    void Set(int x, int y, Rgb c);

    // Fill of the rectangle (x0,y0)-(x1,y1), corners included.
    void Fill(int x0, int y0, int x1, int y1, const Paint& paint);
    void Fill(int x0, int y0, int x1, int y1, Rgb c) { Fill(x0, y0, x1, y1, Solid(c)); }
    // Fills the shape inside the box (x0,y0)-(x1,y1); edge pixels are blended by coverage,
    // rounded to quarters so that the pictures keep few colours, or drawn hard when smooth
    // is false.
    void FillShape(int x0, int y0, int x1, int y1, const Shape& shape, const Paint& paint,
                   bool smooth = true);
    void FillShape(int x0, int y0, int x1, int y1, const Shape& shape, Rgb c, bool smooth = true) {
        FillShape(x0, y0, x1, y1, shape, Solid(c), smooth);
    }
    // Outline of the rectangle (x0,y0)-(x1,y1): top and left in light, bottom and right in dark.
    void Bevel(int x0, int y0, int x1, int y1, Rgb light, Rgb dark);
    // Stamps a pixel grid: each character of each row picks its colour from the key
    // ('.' and ' ' leave the pixel as it is); scale enlarges every grid pixel.
    void Stamp(int x, int y, std::initializer_list<std::string_view> rows,
               std::initializer_list<std::pair<char, Rgb>> key, int scale = 1);
    // Text in a ROM font, each font pixel drawn as a scale x scale block; only the glyphs'
    // own pixels are drawn. Returns the width drawn.
    int Text(int x, int y, std::string_view text, Rgb c, RomFace face = RomFace::Font8x16,
             int scale = 1);
    // A copy of the rectangle of the given size whose top-left corner is (x, y).
    Canvas Crop(int x, int y, int width, int height) const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// Whether the ROM fonts were built into this program (texts draw nothing without them).
bool RomFontsAvailable();

} // namespace wenlo
