// The five pixel formats of the shell's graphics library: conversions between colour values,
// stored pixels and 8-bit channels, and the translucency rules that mix a colour into a pixel.
#pragma once

#include <cstdint>

namespace wenlo {

// How a stored pixel is packed; chosen by the BitsPerPixel field of the drawing target.
enum class PixelFormat : uint8_t {
    Indexed8, // palette index, 1 byte
    Rgb555,   // red << 10 | green << 5 | blue, 2 bytes, bit 15 zero
    Rgb565,   // red << 11 | green << 5 | blue, 2 bytes
    Bgr24,    // bytes blue, green, red
    Bgrx32,   // bytes blue, green, red, fourth byte
};

// A colour value of -1 means "no colour": nothing is drawn for it.
inline constexpr int32_t NoColour = -1;

// The packing for a BitsPerPixel field: 15, 16, 24, 32; anything else draws palette indices.
constexpr PixelFormat FormatForBits(uint16_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 15:
        return PixelFormat::Rgb555;
    case 16:
        return PixelFormat::Rgb565;
    case 24:
        return PixelFormat::Bgr24;
    case 32:
        return PixelFormat::Bgrx32;
    default:
        return PixelFormat::Indexed8;
    }
}

// Bytes a pixel of the format takes in memory.
constexpr uint16_t BytesOf(PixelFormat format) {
    switch (format) {
    case PixelFormat::Indexed8:
        return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
        return 2;
    case PixelFormat::Bgr24:
        return 3;
    case PixelFormat::Bgrx32:
        return 4;
    }
    return 1;
}

// Channels 0-255 reduced to the format's precision and placed as r << 16 | g << 8 | b.
uint32_t MakeColourValue(PixelFormat format, uint8_t r, uint8_t g, uint8_t b);
// Channels 0-255 packed straight into a stored pixel.
uint32_t PackChannels(PixelFormat format, uint8_t r, uint8_t g, uint8_t b);
// A colour value packed into a stored pixel; channels above the precision spill over.
uint32_t PackColourValue(PixelFormat format, uint32_t colour);
// A stored pixel as a colour value.
uint32_t UnpackPixelValue(PixelFormat format, uint32_t pixel);
// A colour value's channels scaled back to 0-255 (low bits not replicated: 31 gives 248).
void SplitColourValue(PixelFormat format, uint32_t colour, int16_t& r, int16_t& g, int16_t& b);

// How a translucent write combines the new colour with the pixel already there.
enum class MixRule : uint8_t {
    Opaque,   // the new pixel replaces the old
    Weighted, // o + floor((c - o) * L / 256) per channel
    Half,     // floor(c / 2) + floor(o / 2) per channel
    Table,    // the 8-bit translucency table's entry at c * 256 + o
    Skip,     // nothing is drawn
};

// Which group of operations a write belongs to; each group has its own rule per format.
enum class DrawKind : uint8_t {
    Pixel,    // PutPixel, DrawLine, DrawCircle, DrawString
    Span,     // DrawHLine (and so FillBox, FillCircle, the box edges), DrawBlock
    Row,      // DrawRow
    Triangle, // textured triangles
};

// The rule a write of the given kind uses in the format at translucency level `level`.
MixRule MixRuleFor(DrawKind kind, PixelFormat format, uint8_t level);

// The weighted rule for 15-, 16- and 32-bit pixels (the 32-bit result's fourth byte is 0).
uint32_t MixWeighted(PixelFormat format, uint32_t newPixel, uint32_t oldPixel, uint8_t level);
// The half rule, per channel at the format's precision (32-bit: fourth byte 0).
uint32_t MixHalf(PixelFormat format, uint32_t newPixel, uint32_t oldPixel);

} // namespace wenlo
