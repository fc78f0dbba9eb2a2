// Row converters: decoded picture rows (blue-green-red triples, 8-bit indices, 4-bit indices)
// turned into rows of stored pixels of a pixel format, and the 16-bit rotate the 1-bit
// picture rows use.
#pragma once

#include "shell/graphics/graphics_core.h"
#include "shell/graphics/pixel_format.h"

#include <cstdint>
#include <span>

namespace wenlo {

// `count` 3-byte source pixels (blue, green, red) into the format: 32-bit blue, green, red, 0;
// 24-bit the same three bytes; 15- and 16-bit packed; 8-bit writes nothing. The count is cut
// to the pixels both buffers hold.
void ConvertRgbRow(PixelFormat format, std::span<uint8_t> destination,
                   std::span<const uint8_t> source, uint32_t count);

// `count` 8-bit indices into pixels through `table` (one PixelValue per index, as PackColour
// makes them; an index beyond the table gives 0). 8-bit writes nothing: the 8-bit readers
// copy the indices themselves.
void ConvertIndexedRow(PixelFormat format, std::span<const PixelValue> table,
                       std::span<uint8_t> destination, std::span<const uint8_t> source,
                       uint32_t count);

// count / 2 (rounded down) source bytes, each two 4-bit indices, high nibble first, through
// `table`; in 8-bit the index values 0-15 themselves are written as bytes.
void ConvertNibbleRow(PixelFormat format, std::span<const PixelValue> table,
                      std::span<uint8_t> destination, std::span<const uint8_t> source,
                      uint32_t count);

// `value` rotated left by `count` bits, modulo 16.
constexpr uint16_t RotateWordLeft(uint16_t value, int16_t count) {
    const unsigned shift = unsigned(count) & 15;
    return static_cast<uint16_t>(value << shift | value >> ((16 - shift) & 15));
}

} // namespace wenlo
