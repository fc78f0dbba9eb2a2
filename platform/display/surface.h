// A drawing surface in any of the screen's pixel formats, and the exact conversion of pixel
// memory (a surface, or video memory seen through a PixelView) into an XRGB8888 picture.
#pragma once

#include "platform/display/pixel_format.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Pixel memory owned by someone else: `width` x `height` pixels, rows `stride` bytes apart,
// starting at bytes[0]. Bytes the rows would need past the end of `bytes` read as 0.
struct PixelView {
    std::span<const uint8_t> bytes;
    int width = 0, height = 0;
    size_t stride = 0;
    PixelFormat format;
};

// Converts the view into `out` (resized to the view's size). Indexed pixels go through
// `palette`; direct pixels through their channel fields with bit replication.
void ConvertPixels(const PixelView& view, const Palette& palette, RgbImage& out);
// Converts only the rectangle x, y, w, h of the view (clipped to it and to `out`) into the
// same place of `out`, which keeps its size and its other pixels.
void ConvertPixelsRect(const PixelView& view, const Palette& palette, RgbImage& out, int x, int y,
                       int w, int h);

class Surface {
public:
    // stride 0 = width x bytes per pixel. Pixels start as 0; the palette as black.
    Surface(int width, int height, PixelFormat format, size_t stride = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Stride() const { return stride_; }
    const PixelFormat& Format() const { return format_; }

    std::span<uint8_t> Bytes() { return bytes_; }
    std::span<const uint8_t> Bytes() const { return bytes_; }
    std::span<uint8_t> Row(int y);
    Palette& Colours() { return palette_; }
    const Palette& Colours() const { return palette_; }

    // The stored value of a pixel (index or packed direct value); outside: 0 / ignored.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    // Fills the rectangle (clipped to the surface) with a stored value.
    void FillRect(int x, int y, int w, int h, uint32_t value);
    void Fill(uint32_t value) { FillRect(0, 0, width_, height_, value); }

    PixelView View() const { return {bytes_, width_, height_, stride_, format_}; }
    void ConvertTo(RgbImage& out) const { ConvertPixels(View(), palette_, out); }

private:
    int width_, height_;
    PixelFormat format_;
    size_t stride_;
    std::vector<uint8_t> bytes_;
    Palette palette_{};
};

} // namespace platform
