// Mouse cursors: a bundle bitmap with a hotspot and a mask (stream type 141), and how the
// current cursor is laid over a finished frame (the cursor is drawn in software, never into
// the screen's pixels, so screen reads and captures never see it).
#pragma once

#include "kit/gfx/bitmap.h"
#include "kit/gfx/geometry.h"

#include <cstdint>
#include <vector>

namespace kit {

class CursorBitmap : public Bitmap {
public:
    CursorBitmap() = default;

    Point HotSpot;
    // One byte per pixel, rows of Width(); non-zero where the cursor is drawn. Empty: every
    // pixel but the transparent key is drawn.
    std::vector<std::uint8_t> Mask;

    bool Covers(int x, int y) const;

    // Stored form: the bitmap's, then i16 hotspot x and y, u8 "has mask", and the mask as
    // one bit per pixel, rows of (width + 7) / 8 bytes, leftmost pixel in bit 7.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// The cursor to draw: the bitmap and how it maps to screen colours.
struct CursorShape {
    const Bitmap* Image = nullptr;
    Point HotSpot;
    bool operator==(const CursorShape&) const = default;
};

// The shape a bitmap gives: a CursorBitmap's own hotspot, else (0, 0).
CursorShape ShapeOf(const Bitmap* bitmap);

// Whether the shape draws a pixel at (x, y) of its image.
bool ShapeCovers(const CursorShape& shape, int x, int y);

} // namespace kit
