// Pixel formats of the emulated screen (8-bit indexed with a 256-entry palette, 15/16/24/32-bit
// direct colour described by channel fields) and the XRGB8888 picture they are converted into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};

using Palette = std::array<Rgb8, 256>;

// A 6-bit DAC level widened to 8 bits: (v << 2) | (v >> 4).
constexpr uint8_t Widen6(uint8_t v) {
    v &= 0x3F;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// How a pixel is stored. Indexed: one byte, an index into a palette. Direct: bytesPerPixel
// little-endian bytes holding each channel as `size` bits at bit `pos`; the fields decide, not
// the depth, so a 5:5:5 layout reported as 16 bits converts correctly.
struct PixelFormat {
    uint8_t bitsPerPixel = 8;  // reported depth: 8, 15, 16, 24 or 32
    uint8_t bytesPerPixel = 1; // stored size: 1, 2, 3 or 4
    bool indexed = true;
    uint8_t rSize = 0, rPos = 0, gSize = 0, gPos = 0, bSize = 0, bPos = 0;

    static PixelFormat Indexed8();
    static PixelFormat Rgb555();   // 15 bits: 5@10 5@5 5@0, top bit unused
    static PixelFormat Rgb565();   // 16 bits: 5@11 6@5 5@0
    static PixelFormat Rgb888();   // 24 bits: bytes B, G, R
    static PixelFormat Xrgb8888(); // 32 bits: bytes B, G, R, x
    // A direct format with explicit fields.
    static PixelFormat Direct(uint8_t bitsPerPixel, uint8_t bytesPerPixel, uint8_t rSize,
                              uint8_t rPos, uint8_t gSize, uint8_t gPos, uint8_t bSize,
                              uint8_t bPos);

    bool operator==(const PixelFormat&) const = default;
};

// A channel value of `size` bits widened to 8 bits by repeating its bits (0 bits give 0, more
// than 8 keep the top 8).
uint8_t WidenChannel(uint32_t value, uint8_t size);

// An XRGB8888 picture: each pixel 0x00RRGGBB, rows top down without padding.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const RgbImage&) const = default;
};

constexpr uint32_t PackRgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}
constexpr uint32_t PackRgb(Rgb8 c) {
    return PackRgb(c.r, c.g, c.b);
}

} // namespace platform
