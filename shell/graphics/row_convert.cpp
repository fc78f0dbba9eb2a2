// The row converters of the picture readers, by pixel format.
#include "shell/graphics/row_convert.h"

#include <algorithm>

namespace wenlo {

namespace {

// Turns decoded picture rows into stored pixels, one row per call and without state between calls.
// Each converter first cuts the count to what both buffers hold, then packs colours directly or
// looks indices up in a table of ready pixels. Stored pixels are written low byte first whatever
// the host's byte order.
void Store(uint8_t* at, PixelValue pixel, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
        at[i] = static_cast<uint8_t>(pixel >> 8 * i);
}

PixelValue Entry(std::span<const PixelValue> table, uint32_t index) {
    return index < table.size() ? table[index] : 0;
}

} // namespace

void ConvertRgbRow(PixelFormat format, std::span<uint8_t> destination,
                   std::span<const uint8_t> source, uint32_t count) {
    if (format == PixelFormat::Indexed8) return;
    const uint32_t size = BytesOf(format);
    // Whole pixels only: 10 source bytes hold 3 triples, and the tenth byte is ignored.
    count = static_cast<uint32_t>(
        std::min<size_t>({count, source.size() / 3, destination.size() / size}));
    const uint8_t* in = source.data();
    uint8_t* out = destination.data();
    for (uint32_t i = 0; i < count; ++i, in += 3, out += size) {
        const uint32_t blue = in[0], green = in[1], red = in[2];
        switch (format) {
        case PixelFormat::Bgrx32:
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
            break;
        case PixelFormat::Bgr24:
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
            break;
        case PixelFormat::Rgb565:
            // Low bits are dropped, not rounded: red 255, green 128, blue 8 give 31, 32, 1 and the
            // pixel 0xFC01.
            Store(out, (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3), 2);
            break;
        default: // Rgb555
            Store(out, (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3), 2);
            break;
        }
    }
}

void ConvertIndexedRow(PixelFormat format, std::span<const PixelValue> table,
                       std::span<uint8_t> destination, std::span<const uint8_t> source,
                       uint32_t count) {
    // Past this point a pixel takes at least two bytes, so source and destination must not start
    // at the same address: the first store would overwrite the second index.
    if (format == PixelFormat::Indexed8) return;
    const uint32_t size = BytesOf(format);
    count =
        static_cast<uint32_t>(std::min<size_t>({count, source.size(), destination.size() / size}));
    for (uint32_t i = 0; i < count; ++i)
        Store(destination.data() + size_t{i} * size, Entry(table, source[i]), size);
}

void ConvertNibbleRow(PixelFormat format, std::span<const PixelValue> table,
                      std::span<uint8_t> destination, std::span<const uint8_t> source,
                      uint32_t count) {
    const uint32_t size = BytesOf(format);
    // Each source byte yields two pixels, so it needs 2 * size bytes of room; a count of 5
    // converts 2 bytes into 4 pixels.
    const uint32_t bytes = static_cast<uint32_t>(
        std::min<size_t>({count / 2, source.size(), destination.size() / (2 * size)}));
    uint8_t* out = destination.data();
    for (uint32_t i = 0; i < bytes; ++i) {
        for (const uint32_t index : {uint32_t(source[i] >> 4), uint32_t(source[i] & 15)}) {
            // Byte 0x3A gives index 3, then 10. In 8-bit the table is not consulted and may be
            // empty.
            Store(out, format == PixelFormat::Indexed8 ? index : Entry(table, index), size);
            out += size;
        }
    }
}

} // namespace wenlo
