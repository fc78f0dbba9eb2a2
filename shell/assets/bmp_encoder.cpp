// Writes a canvas as an uncompressed 4-, 8- or 24-bit Windows bitmap, field by field.
#include "shell/assets/bmp_encoder.h"

#include <map>
#include <tuple>

namespace wenlo {

namespace {

// Builds the bitmap in memory, headers first, so the sizes they hold are worked out before a byte
// is written. For the indexed depths a first pass over the pixels gathers the distinct colours in
// a map and numbers them, and a second pass looks each pixel up in that same map. At 24 bits the
// map and the table stay empty and the colours go straight into the rows.
constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t PixelsPerMetre = 2835; // 72 dots per inch

// Shifting out the low byte first gives the file's byte order whatever the host's: 0x4D42 becomes
// 0x42, 0x4D.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

// Colour key that orders the table by red, green, blue.
using ColourKey = std::tuple<uint8_t, uint8_t, uint8_t>;

} // namespace

bool EncodeBmp(const Canvas& canvas, int bitsPerPixel, std::vector<uint8_t>& out,
               std::string& error) {
    if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        error = "unsupported depth " + std::to_string(bitsPerPixel);
        return false;
    }
    const int width = canvas.Width();
    const int height = canvas.Height();
    // The limit also keeps the 32-bit sums below from overflowing: 32767 x 32767 at 24 bits has a
    // stride of 98304 and an image size of 3221127168.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        error = "picture size out of range";
        return false;
    }

    // Colour table for the indexed depths: every colour the picture uses, in a stable order.
    const uint32_t tableEntries = bitsPerPixel == 24 ? 0 : (1u << bitsPerPixel);
    std::map<ColourKey, uint8_t> indexOf;
    if (tableEntries > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb c = canvas.At(x, y);
                indexOf.emplace(ColourKey{c.R, c.G, c.B}, 0);
            }
        if (indexOf.size() > tableEntries) {
            error = std::to_string(indexOf.size()) + " colours do not fit a " +
                    std::to_string(bitsPerPixel) + "-bit picture";
            return false;
        }
        // Numbers follow the map's key order, not the order of the pixels. With 256 colours the
        // last gets 255, and the wrap of next to 0 is not used.
        uint8_t next = 0;
        for (auto& entry : indexOf)
            entry.second = next++;
    }

    const uint32_t rowBytes = (static_cast<uint32_t>(width) * bitsPerPixel + 7) / 8;
    // Rounds up to a multiple of 4: 5 pixels at 4 bits are 20 bits, so 3 bytes, and the stride is
    // 4.
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(height);
    const uint32_t dataOffset = FileHeaderSize + InfoHeaderSize + tableEntries * 4;
    const uint32_t fileSize = dataOffset + imageSize;

    // The failure returns all come earlier, so a failed call leaves out as it was.
    out.clear();
    out.reserve(fileSize);
    // File header.
    Put16(out, 0x4D42); // "BM"
    Put32(out, fileSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, dataOffset);
    // Information header.
    Put32(out, InfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height)); // positive: rows stored bottom-up
    Put16(out, 1);                             // planes
    Put16(out, static_cast<uint16_t>(bitsPerPixel));
    Put32(out, 0); // no compression
    Put32(out, imageSize);
    Put32(out, PixelsPerMetre);
    Put32(out, PixelsPerMetre);
    Put32(out, tableEntries);
    Put32(out, 0); // all colours important
    // Colour table, unused entries black.
    std::vector<Rgb> table(tableEntries);
    for (const auto& [key, index] : indexOf)
        table[index] = {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
    for (const Rgb& c : table) {
        out.push_back(c.B);
        out.push_back(c.G);
        out.push_back(c.R);
        out.push_back(0);
    }
    // Rows, the bottom one first.
    for (int y = height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            Rgb c = canvas.At(x, y);
            if (bitsPerPixel == 24) {
                out.push_back(c.B);
                out.push_back(c.G);
                out.push_back(c.R);
                continue;
            }
            uint8_t index = indexOf.at(ColourKey{c.R, c.G, c.B});
            if (bitsPerPixel == 8) {
                out.push_back(index);
            } else if (x % 2 == 0) {
                out.push_back(static_cast<uint8_t>(index << 4)); // high nibble first
            } else {
                // Completes the byte pushed for the pixel to the left: indices 3 and 10 give 0x30,
                // then 0x3A. An odd width leaves the last low nibble 0.
                out.back() |= index;
            }
        }
        out.resize(rowStart + stride, 0);
    }
    return true;
}

} // namespace wenlo
