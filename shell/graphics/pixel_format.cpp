// Colour conversions and translucency rules of the five pixel formats.
#include "shell/graphics/pixel_format.h"

namespace wenlo {

namespace {

// Channels of a stored pixel at the format's own precision.
struct Channels {
    // Signed, because MixChannel subtracts channels and the difference may be negative.
    int32_t R, G, B;
};

Channels SplitPixel(PixelFormat format, uint32_t pixel) {
    switch (format) {
    case PixelFormat::Rgb555:
        return {static_cast<int32_t>((pixel >> 10) & 31), static_cast<int32_t>((pixel >> 5) & 31),
                static_cast<int32_t>(pixel & 31)};
    case PixelFormat::Rgb565:
        return {static_cast<int32_t>((pixel >> 11) & 31), static_cast<int32_t>((pixel >> 5) & 63),
                static_cast<int32_t>(pixel & 31)};
    // Serves the 24- and 32-bit formats; a fourth byte is dropped here.
    default:
        return {static_cast<int32_t>((pixel >> 16) & 255), static_cast<int32_t>((pixel >> 8) & 255),
                static_cast<int32_t>(pixel & 255)};
    }
}

// The fields are not masked, so each channel must already fit the format. Both mixes ensure that:
// a weighted result lies between its two inputs, and a halved sum never exceeds the larger one.
uint32_t JoinPixel(PixelFormat format, Channels c) {
    const auto r = static_cast<uint32_t>(c.R), g = static_cast<uint32_t>(c.G),
               b = static_cast<uint32_t>(c.B);
    switch (format) {
    case PixelFormat::Rgb555:
        return r << 10 | g << 5 | b;
    case PixelFormat::Rgb565:
        return r << 11 | g << 5 | b;
    default:
        return r << 16 | g << 8 | b;
    }
}

// Division rounded towards minus infinity; the difference of two channels may be negative, and
// plain `/` would round it towards zero.
constexpr int32_t FloorDiv256(int32_t value) {
    // Adding 255 before dividing the magnitude rounds it up: -1 gives -1 and -257 gives -2, where
    // plain division would give 0 and -1.
    return value >= 0 ? value / 256 : -((-value + 255) / 256);
}

// Moves the old channel towards the new one by level/256. From 0 to 31 at level 128 the step is
// 3968 / 256 = 15; from 31 to 0 it is floor(-15.5) = -16, which also ends at 15. At level 255 a
// rising channel stops one short of the new value, while a falling one reaches it.
int32_t MixChannel(int32_t c, int32_t o, int32_t level) {
    return o + FloorDiv256((c - o) * level);
}

} // namespace

// The reduced channels still sit in 8-bit fields, unlike in a stored pixel: 255, 128, 8 in Rgb565
// become 31, 32, 1 and the value 0x1F2001.
uint32_t MakeColourValue(PixelFormat format, uint8_t r, uint8_t g, uint8_t b) {
    uint32_t red = r, green = g, blue = b;
    switch (format) {
    case PixelFormat::Rgb555:
        red >>= 3, green >>= 3, blue >>= 3;
        break;
    case PixelFormat::Rgb565:
        red >>= 3, green >>= 2, blue >>= 3;
        break;
    default:
        break;
    }
    return red << 16 | green << 8 | blue;
}

uint32_t PackChannels(PixelFormat format, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t red = r, green = g, blue = b;
    switch (format) {
    case PixelFormat::Indexed8:
        // In 8-bit the palette index travels in the blue argument; red and green are ignored.
        return blue;
    case PixelFormat::Rgb555:
        return (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
    case PixelFormat::Rgb565:
        return (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3);
    default:
        return red << 16 | green << 8 | blue;
    }
}

uint32_t PackColourValue(PixelFormat format, uint32_t colour) {
    const uint32_t red = (colour >> 16) & 255, green = (colour >> 8) & 255, blue = colour & 255;
    switch (format) {
    case PixelFormat::Indexed8:
        return blue;
    case PixelFormat::Rgb555:
        // The channels are expected at the format's precision already. A green of 32 lands in
        // red's lowest bit, and a red of 32 sets bit 15; the mask only keeps the result to two
        // bytes.
        return (red << 10 | green << 5 | blue) & 0xFFFF;
    case PixelFormat::Rgb565:
        return (red << 11 | green << 5 | blue) & 0xFFFF;
    case PixelFormat::Bgr24:
        return colour & 0xFFFFFF;
    case PixelFormat::Bgrx32:
        // The top byte is kept and becomes the stored pixel's fourth byte.
        return colour;
    }
    return blue;
}

uint32_t UnpackPixelValue(PixelFormat format, uint32_t pixel) {
    switch (format) {
    case PixelFormat::Indexed8:
        return pixel & 255;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        const Channels c = SplitPixel(format, pixel);
        return static_cast<uint32_t>(c.R) << 16 | static_cast<uint32_t>(c.G) << 8 |
               static_cast<uint32_t>(c.B);
    }
    default:
        return pixel & 0xFFFFFF;
    }
}

// Reverses the shifts of MakeColourValue. A channel above the format's precision comes out above
// 255, at most 255 << 3 = 2040, which still fits the 16-bit results.
void SplitColourValue(PixelFormat format, uint32_t colour, int16_t& r, int16_t& g, int16_t& b) {
    int32_t red = (colour >> 16) & 255, green = (colour >> 8) & 255, blue = colour & 255;
    switch (format) {
    case PixelFormat::Rgb555:
        red <<= 3, green <<= 3, blue <<= 3;
        break;
    case PixelFormat::Rgb565:
        red <<= 3, green <<= 2, blue <<= 3;
        break;
    default:
        break;
    }
    r = static_cast<int16_t>(red);
    g = static_cast<int16_t>(green);
    b = static_cast<int16_t>(blue);
}

MixRule MixRuleFor(DrawKind kind, PixelFormat format, uint8_t level) {
    // Tested before the level, so 24-bit triangles are skipped even at level 0, where other writes
    // are opaque.
    if (kind == DrawKind::Triangle && format == PixelFormat::Bgr24) return MixRule::Skip;
    if (level == 0) return MixRule::Opaque;
    switch (format) {
    case PixelFormat::Indexed8:
        // The table applies at level 1 alone; higher levels draw opaque, as do rows and triangles
        // at every level.
        return (level == 1 && (kind == DrawKind::Pixel || kind == DrawKind::Span))
                   ? MixRule::Table
                   : MixRule::Opaque;
    case PixelFormat::Bgr24:
        return (level == 1 && kind == DrawKind::Pixel) ? MixRule::Half : MixRule::Opaque;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
    case PixelFormat::Bgrx32:
        if (kind == DrawKind::Triangle) return level == 1 ? MixRule::Half : MixRule::Opaque;
        // Here the level is a true weight from 1 to 255, whereas the other rules only ask whether
        // it is 1.
        return MixRule::Weighted;
    }
    return MixRule::Opaque;
}

uint32_t MixWeighted(PixelFormat format, uint32_t newPixel, uint32_t oldPixel, uint8_t level) {
    const Channels c = SplitPixel(format, newPixel), o = SplitPixel(format, oldPixel);
    return JoinPixel(format, {MixChannel(c.R, o.R, level), MixChannel(c.G, o.G, level),
                              MixChannel(c.B, o.B, level)});
}

uint32_t MixHalf(PixelFormat format, uint32_t newPixel, uint32_t oldPixel) {
    const Channels c = SplitPixel(format, newPixel), o = SplitPixel(format, oldPixel);
    // Each half is rounded down before the sum, so no channel can overflow its field, but two odd
    // values lose one: 31 over 31 gives 30.
    return JoinPixel(format, {c.R / 2 + o.R / 2, c.G / 2 + o.G / 2, c.B / 2 + o.B / 2});
}

} // namespace wenlo
