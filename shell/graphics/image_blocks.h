// Image get/put: rectangles (block buffers) and rows of pixels moved between the drawing target
// and ordinary memory, with the transparent colour and the translucency rules of the target.
#pragma once

#include "shell/graphics/graphics_core.h"

#include <cstdint>
#include <span>

namespace wenlo {

// A block buffer: 16-bit width - 1, 16-bit height - 1 (little-endian), then the pixels row by
// row from the top, each row from the left, in the current pixel format, without padding.
inline constexpr size_t BlockHeaderBytes = 4;

struct BlockHeader {
    uint16_t WidthMinus1 = 0, HeightMinus1 = 0;
};
// The header of a buffer of at least 4 bytes.
BlockHeader ReadBlockHeader(std::span<const uint8_t> buffer);
void WriteBlockHeader(std::span<uint8_t> buffer, uint16_t widthMinus1, uint16_t heightMinus1);

// Bytes a block buffer of width x height pixels needs in the current format (0 for sizes
// below 1).
uint32_t ImageBufferSize(const GraphicsCore& core, int16_t width, int16_t height);

// Copies the target's rectangle (corners in any order, clipped to the target's size, not to
// the clip rectangle) into `buffer`, opaque. The header gets the whole rectangle; pixels outside
// the target keep the buffer's old bytes. Nothing is written when x2 or y2 (after ordering) is
// negative, or when the buffer is smaller than ImageBufferSize of the rectangle.
void CaptureBlock(GraphicsCore& core, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  std::span<uint8_t> buffer);

// Draws a block buffer with its top-left pixel at (x, y), clipped to the clip rectangle. Pixels
// equal to TransparentColour (all their bytes) are skipped; the rest follow the block rule at
// AlphaLevel. A buffer shorter than its header says draws nothing.
void DrawBlock(GraphicsCore& core, int16_t x, int16_t y, std::span<const uint8_t> buffer);

// Draws a row buffer at x1..x2 of row y (ends in any order; the buffer is read from its start),
// clipped to the clip rectangle and to the pixels the buffer holds. 3- and 4-byte pixels match
// TransparentColour by their low three bytes.
void DrawRow(GraphicsCore& core, int16_t y, int16_t x1, int16_t x2, std::span<const uint8_t> row);

// Copies x1..x2 of row y of the target into a row buffer, clipped to the target's size and to
// the buffer; buffer pixels left of x = 0 are left alone.
void ReadRow(GraphicsCore& core, int16_t y, int16_t x1, int16_t x2, std::span<uint8_t> row);

// Mixes the source block into the destination block of the same size: each channel of a
// destination pixel becomes s + floor((d - s) * level / 256), so level is the destination's
// weight in 256ths. Destination pixels whose bytes are all zero are kept as they are (black is
// the see-through key). 24- and 32-bit pixels mix their three colour bytes, 15- and 16-bit
// pixels their channels; 8-bit palette indices cannot be mixed and stay unchanged.
void BlendImages(const GraphicsCore& core, int16_t level, std::span<uint8_t> destination,
                 std::span<const uint8_t> source);

} // namespace wenlo
