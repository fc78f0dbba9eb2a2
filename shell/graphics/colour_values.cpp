// The colour-value entry points of GraphicsCore: pixel size, colour making and splitting in
// the current format, the transparent colour and the translucency level.
#include "shell/graphics/graphics_core.h"

namespace wenlo {

namespace {

// Channel arguments are 16-bit but keep just their low byte before conversion, so 256 becomes 0
// and -1 becomes 255 instead of being clamped. The conversions follow whatever Format() gives at
// the time of the call, so a value packed under one format must not be used as a pixel after the
// format changes.
uint8_t LowByte(int16_t value) {
    return static_cast<uint8_t>(value);
}

} // namespace

void GraphicsCore::SetPixelFormatIndex(int16_t index) {
    static constexpr struct {
        uint8_t Shift;
        uint16_t Bytes;
    } sizes[] = {{0, 1}, {1, 2}, {1, 2}, {2, 4}, {0, 3}};
    // An index outside 0-4 changes neither field. Index 4 has 3 bytes per pixel, which no shift
    // can express, so its size must be taken from BytesPerPixel.
    if (index < 0 || index > 4) return;
    state_.BytesPerPixelShift = sizes[index].Shift;
    state_.BytesPerPixel = sizes[index].Bytes;
}

ColourValue GraphicsCore::MakeColour(int16_t r, int16_t g, int16_t b) const {
    return static_cast<ColourValue>(MakeColourValue(Format(), LowByte(r), LowByte(g), LowByte(b)));
}

PixelValue GraphicsCore::PackColour(int16_t r, int16_t g, int16_t b) const {
    return PackChannels(Format(), LowByte(r), LowByte(g), LowByte(b));
}

ColourValue GraphicsCore::UnpackPixel(PixelValue pixel) const {
    return static_cast<ColourValue>(UnpackPixelValue(Format(), pixel));
}

void GraphicsCore::SplitColour(ColourValue colour, int16_t& r, int16_t& g, int16_t& b) const {
    SplitColourValue(Format(), static_cast<uint32_t>(colour), r, g, b);
}

void GraphicsCore::SetTransparentColour(ColourValue colour) {
    if (colour < 0) {
        state_.TransparentColour = -1;
        return;
    }
    const PixelFormat format = Format();
    const bool packed = format == PixelFormat::Rgb555 || format == PixelFormat::Rgb565;
    state_.TransparentColour =
        packed ? static_cast<int32_t>(PackColourValue(format, colour)) : colour;
}

void GraphicsCore::SetAlphaLevel(int16_t level) {
    // The level wraps instead of being clamped: 300 gives 44 and -1 gives 255.
    state_.AlphaLevel = uint16_t(level) & 255;
}

} // namespace wenlo
