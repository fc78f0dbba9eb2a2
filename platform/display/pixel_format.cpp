// The screen's pixel formats and channel widening.
#include "platform/display/pixel_format.h"

namespace platform {

// Describes pixel layouts and expands their channels to 8 bits. The named direct formats all go
// through Direct, differing only in depth, byte count and channel fields, while the indexed format
// is the struct's defaults. WidenChannel works from a field's size alone, so the caller must
// already have shifted the field down to bit 0.
PixelFormat PixelFormat::Indexed8() {
    return PixelFormat{};
}

PixelFormat PixelFormat::Direct(uint8_t bitsPerPixel, uint8_t bytesPerPixel, uint8_t rSize,
                                uint8_t rPos, uint8_t gSize, uint8_t gPos, uint8_t bSize,
                                uint8_t bPos) {
    PixelFormat f;
    f.bitsPerPixel = bitsPerPixel;
    f.bytesPerPixel = bytesPerPixel;
    f.indexed = false;
    f.rSize = rSize;
    f.rPos = rPos;
    f.gSize = gSize;
    f.gPos = gPos;
    f.bSize = bSize;
    f.bPos = bPos;
    return f;
}

PixelFormat PixelFormat::Rgb555() {
    return Direct(15, 2, 5, 10, 5, 5, 5, 0);
}
PixelFormat PixelFormat::Rgb565() {
    return Direct(16, 2, 5, 11, 6, 5, 5, 0);
}
PixelFormat PixelFormat::Rgb888() {
    return Direct(24, 3, 8, 16, 8, 8, 8, 0);
}
PixelFormat PixelFormat::Xrgb8888() {
    return Direct(32, 4, 8, 16, 8, 8, 8, 0);
}

uint8_t WidenChannel(uint32_t value, uint8_t size) {
    if (size == 0) return 0;
    // Shifting a 32-bit 1 by 32 is undefined, so this case must come before the mask.
    if (size >= 32) return static_cast<uint8_t>(value >> 24);
    value &= (uint32_t{1} << size) - 1;
    if (size >= 8) return static_cast<uint8_t>(value >> (size - 8));
    // Repeat the field's bits from the top until 8 bits are filled.
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << size) | value;
        filled += size;
    }
    // Drops the surplus low bits: 5-bit 16 repeats to 1000010000, and its top 8 bits give 132.
    // Full scale 31 gives 255.
    return static_cast<uint8_t>(out >> (filled - 8));
}

} // namespace platform
