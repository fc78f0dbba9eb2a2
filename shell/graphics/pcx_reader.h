// The PCX reader of the picture module: run-length-encoded pictures of 8 bits per pixel and
// plane, one plane with a 256-colour palette or three planes (red, green, blue), drawn with
// their top-left corner at a screen point in any pixel format.
#pragma once

#include "shell/graphics/mode_select.h"
#include "shell/graphics/picture_source.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace wenlo {

// The fields of the 128-byte header that the reader uses.
struct PcxHeader {
    uint8_t Manufacturer = 0; // 10 for a PCX file
    uint8_t BitsPerPixel = 0; // per plane; only 8 is read
    int16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    uint8_t Planes = 0;        // 1 (palette) or 3 (red, green, blue) are drawn
    uint16_t BytesPerLine = 0; // per plane: the length of every line in pixels

    int32_t Rows() const { return std::abs(int32_t{Ymin} - Ymax) + 1; }
};

inline constexpr size_t PcxHeaderSize = 128;
inline constexpr size_t PcxPaletteSize = 768;

PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderSize> bytes);

// What a header allows: drawing, a fatal error with the reader's text, or nothing drawn.
enum class PcxVerdict : uint8_t { Draw, UnknownType, NotEightBit, NotDrawn };
PcxVerdict CheckPcxHeader(const PcxHeader& header);
// "Unknown type." or "Not an 8 bit image." for the fatal verdicts.
std::string_view PcxErrorText(PcxVerdict verdict);

// Receives the decoded picture: runs of one palette index (one plane) or whole lines of the
// three planes, red line first.
class PcxSink {
public:
    virtual ~PcxSink() = default;
    virtual void Run(int32_t row, int32_t column, int32_t count, uint8_t index) = 0;
    virtual void Line(int32_t row, std::span<const uint8_t> planes) = 0;
};

struct PcxLimits {
    int32_t LastRow = 0;     // rows after this one are not decoded (the screen height)
    int32_t DrawColumns = 0; // one-plane packets that start at this column or later are not drawn
};

// Decodes the packets that follow the header of a checked header's picture. `length` is the
// file's length, which bounds the number of packets; data past the end read as zeros.
void DecodePcxData(PictureSource& source, const PcxHeader& header, uint64_t length,
                   const PcxLimits& limits, PcxSink& sink);

// Draws the picture of an open source with its top-left corner at (x, y). In the 8-bit
// format the palette is loaded into the DAC. Header errors end the program.
void DrawPcxPicture(Svga& svga, PictureSource& source, int16_t x, int16_t y);

// DrawPcxPicture on a file, opened read-only; a name without "." gets ".PCX" (the caller's
// name changes too). A missing or empty file draws nothing.
void DrawPcxFile(Svga& svga, std::string& file, int16_t x, int16_t y);

} // namespace wenlo
