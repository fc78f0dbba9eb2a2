// The BMP, ICO and CUR reader: header checks against the file's size, the colour table into
// the DAC or a pixel table, and the rows read one at a time, bottom row last, converted and
// drawn through the core.
#include "shell/graphics/bmp_reader.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/picture_file.h"
#include "shell/graphics/row_convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace wenlo {

namespace {

constexpr uint16_t BitmapType = 19778; // "BM"
constexpr size_t FileHeaderBytes = 14, InfoHeaderBytes = 40;
constexpr size_t IconDirectoryBytes = 6, IconEntryBytes = 16, IconEntryOffsetField = 12;
constexpr uint16_t DacWriteIndex = 0x3C8, DacData = 0x3C9;
constexpr int32_t MaxDimension = 32767; // widths and heights are 16-bit coordinates
// Icon images are drawn this many rows below the given point: where the image itself always
// appeared, under the two rows that used to be taken from the data after it.
constexpr int32_t IconTopRows = 2;

enum class Outcome { Draw, Nothing, Fatal };

// What the rows need: the geometry, the colour table's place and size and the first row's.
struct Layout {
    int32_t Width = 0, Height = 0; // rows to draw
    uint16_t Bits = 0;
    uint64_t PaletteAt = 0;
    uint32_t PaletteEntries = 0; // read from the file
    bool UsePalette = false;     // 1-bit icons pass over their two entries
    uint64_t DataAt = 0;
    uint32_t Stride = 0;
    int32_t TopOffset = 0; // rows between the given point and the first drawn row
};

bool DrawnDepth(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// Geometry and colour table from an information header at `infoAt` (40 bytes read into
// `info`). `pixelData` is the bitmap's stored data offset; icons have their rows right after
// the colour table, and a stored height that counts the mask rows too.
Outcome Describe(const PictureFile& file, std::span<const uint8_t> info, uint64_t infoAt, bool icon,
                 uint64_t pixelData, bool indexedScreen, Layout& layout) {
    const uint32_t headerSize = Field32(info, 0);
    const auto width = static_cast<int32_t>(Field32(info, 4));
    auto height = static_cast<int32_t>(Field32(info, 8));
    const uint16_t bits = Field16(info, 14);
    const uint32_t coloursUsed = Field32(info, 32);
    // The colour table follows the header, whatever its size (40, 52, 56, 108 and 124 bytes
    // are written); a smaller header is another layout.
    if (headerSize < InfoHeaderBytes) return Outcome::Fatal;
    if (!DrawnDepth(bits)) return Outcome::Nothing;
    if (bits == 24 && indexedScreen) return Outcome::Nothing;
    if (icon) height /= 2;
    if (width <= 0 || width > MaxDimension || height > MaxDimension) return Outcome::Fatal;
    if (height <= 0) return Outcome::Nothing; // top-down and empty pictures are not drawn

    layout.Width = width;
    layout.Height = height;
    layout.Bits = bits;
    layout.TopOffset = icon ? IconTopRows : 0;
    const uint32_t fullTable = bits == 8 ? 256 : bits == 4 ? 16 : (bits == 1 && icon) ? 2 : 0;
    layout.PaletteEntries = coloursUsed > 0 && coloursUsed <= fullTable ? coloursUsed : fullTable;
    layout.UsePalette = bits == 8 || bits == 4;
    layout.PaletteAt = infoAt + headerSize;
    if (!file.Holds(layout.PaletteAt, uint64_t{layout.PaletteEntries} * 4)) return Outcome::Fatal;
    layout.DataAt = icon ? layout.PaletteAt + uint64_t{layout.PaletteEntries} * 4 : pixelData;
    layout.Stride = static_cast<uint32_t>((uint64_t{bits} * uint32_t(width) + 31) / 32 * 4);
    if (!file.Holds(layout.DataAt, uint64_t{layout.Stride} * uint32_t(height)))
        return Outcome::Fatal;
    return Outcome::Draw;
}

Outcome ReadBitmap(PictureFile& file, bool indexedScreen, Layout& layout) {
    std::array<uint8_t, FileHeaderBytes + InfoHeaderBytes> head{};
    file.ReadAt(0, head); // a short file reads as zeros, which is no bitmap
    const std::span<const uint8_t> bytes(head);
    if (Field32(bytes, 30) != 0 || Field16(bytes, 0) != BitmapType) return Outcome::Fatal;
    return Describe(file, bytes.subspan(FileHeaderBytes), FileHeaderBytes, false,
                    Field32(bytes, 10), indexedScreen, layout);
}

Outcome ReadIcon(PictureFile& file, bool indexedScreen, Layout& layout) {
    std::array<uint8_t, IconDirectoryBytes> directory{};
    file.ReadAt(0, directory);
    const uint16_t type = Field16(directory, 2), count = Field16(directory, 4);
    if (type != 1 && type != 2) return Outcome::Fatal;
    if (!file.Holds(IconDirectoryBytes, uint64_t{count} * IconEntryBytes)) return Outcome::Fatal;
    std::vector<uint8_t> entries(size_t{count} * IconEntryBytes);
    file.ReadAt(IconDirectoryBytes, entries);

    // The first image of 8 bits, else of 4, else of 1; an entry whose header lies outside
    // the file is passed over.
    std::array<uint8_t, InfoHeaderBytes> info{};
    for (const uint16_t wanted : {8, 4, 1}) {
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t offset =
                Field32(entries, size_t{i} * IconEntryBytes + IconEntryOffsetField);
            if (!file.ReadAt(offset, info) || Field16(info, 14) != wanted) continue;
            return Describe(file, info, offset, true, 0, indexedScreen, layout);
        }
    }
    return Outcome::Nothing;
}

// The colour table into the DAC (8-bit screens) or into `table` as pixels of the screen.
void LoadColours(Svga& svga, PictureFile& file, const Layout& layout, bool indexedScreen,
                 std::array<PixelValue, 256>& table) {
    if (!layout.UsePalette) return;
    std::vector<uint8_t> entries(size_t{layout.PaletteEntries} * 4);
    file.ReadAt(layout.PaletteAt, entries);
    GraphicsCore& core = svga.Core();
    auto& ports = core.Machine().Io();
    for (uint32_t i = 0; i < layout.PaletteEntries; ++i) {
        const uint8_t blue = entries[i * 4], green = entries[i * 4 + 1], red = entries[i * 4 + 2];
        if (indexedScreen) {
            ports.Out8(DacWriteIndex, static_cast<uint8_t>(i));
            ports.Out8(DacData, red / 4);
            ports.Out8(DacData, green / 4);
            ports.Out8(DacData, blue / 4);
        } else {
            table[i] = core.PackColour(red, green, blue);
        }
    }
}

int16_t ClampCoordinate(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// One 1-bit row: groups of 16 pixels, black under, the set bits white, exactly `width` wide.
void DrawBitRow(GraphicsCore& core, std::span<const uint8_t> row, int32_t x, int32_t y,
                int32_t width, ColourValue white) {
    for (int32_t c = 0; c < width && x + c <= INT16_MAX; c += 16) {
        const size_t at = size_t(c) / 8;
        const uint16_t stored =
            static_cast<uint16_t>(row[at] | (at + 1 < row.size() ? row[at + 1] : 0) << 8);
        const auto pattern = static_cast<int16_t>(RotateWordLeft(stored, 8));
        const int16_t x1 = ClampCoordinate(x + c);
        const int16_t x2 = ClampCoordinate(x + c + std::min(16, width - c) - 1);
        core.DrawLine(x1, static_cast<int16_t>(y), x2, static_cast<int16_t>(y), 0, -1);
        core.DrawLine(x1, static_cast<int16_t>(y), x2, static_cast<int16_t>(y), white, pattern);
    }
}

void DrawRows(Svga& svga, PictureFile& file, const Layout& layout, int32_t x, int32_t y,
              bool indexedScreen, const std::array<PixelValue, 256>& table) {
    GraphicsCore& core = svga.Core();
    const PixelFormat format = core.Format();
    const uint32_t size = core.State().BytesPerPixel;
    const int32_t width = layout.Width, height = layout.Height;
    std::vector<uint8_t> fileRow(layout.Stride);
    // Nibble rows convert whole bytes, so an odd width converts one pixel more than it draws.
    std::vector<uint8_t> pixelRow((size_t(width) + 1) * std::max<uint32_t>(size, 4));
    const std::span<const uint8_t> drawn(pixelRow.data(), size_t(width) * size);
    const int16_t x1 = ClampCoordinate(x), x2 = ClampCoordinate(x + width - 1);
    const ColourValue white = indexedScreen ? 15 : core.MakeColour(255, 255, 255);
    const int32_t screenHeight = core.ScreenHeight();
    const int32_t top = y + layout.TopOffset;

    for (int32_t r = 0; r < height; ++r) {
        const int32_t screenY = top + r;
        if (screenY < 0 || screenY >= screenHeight) continue;
        if (!file.ReadAt(layout.DataAt + uint64_t(height - 1 - r) * layout.Stride, fileRow)) return;
        const auto row = static_cast<int16_t>(screenY);
        switch (layout.Bits) {
        case 8:
            if (indexedScreen) {
                DrawRow(core, row, x1, x2, std::span<const uint8_t>(fileRow).first(size_t(width)));
            } else {
                ConvertIndexedRow(format, table, pixelRow, fileRow, uint32_t(width));
                DrawRow(core, row, x1, x2, drawn);
            }
            break;
        case 24:
            ConvertRgbRow(format, pixelRow, fileRow, uint32_t(width));
            DrawRow(core, row, x1, x2, drawn);
            break;
        case 4:
            ConvertNibbleRow(format, table, pixelRow, fileRow, uint32_t(width + 1) & ~1u);
            DrawRow(core, row, x1, x2, drawn);
            break;
        case 1:
            DrawBitRow(core, fileRow, x, screenY, width, white);
            break;
        }
    }
}

} // namespace

void DrawImageFile(Svga& svga, std::string& file, int16_t x, int16_t y) {
    if (file.empty()) return;
    CompletePictureName(file, ".bmp");
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool bitmap = lower.find(".bmp") != std::string::npos;
    const bool icon = !bitmap && (lower.find(".cur") != std::string::npos ||
                                  lower.find(".ico") != std::string::npos);
    if (!bitmap && !icon) return;

    PictureFile picture(svga.Core().Machine(), file);
    const bool indexedScreen = svga.PixelFormatIndex() == 0;
    Layout layout;
    Outcome outcome = Outcome::Fatal; // a missing picture is no picture of the kind
    if (picture.IsOpen())
        outcome = bitmap ? ReadBitmap(picture, indexedScreen, layout)
                         : ReadIcon(picture, indexedScreen, layout);
    if (outcome == Outcome::Fatal) {
        picture.Close();
        svga.EndWithPictureError(UnknownPictureText, file);
    }
    if (outcome == Outcome::Nothing) return;

    std::array<PixelValue, 256> table{};
    LoadColours(svga, picture, layout, indexedScreen, table);
    DrawRows(svga, picture, layout, x, y, indexedScreen, table);
}

} // namespace wenlo
