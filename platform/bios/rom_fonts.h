// The PC's ROM fonts: code page 437 in 8x8, 8x14 and 8x16 cells, 256 glyphs each, one byte per
// row with bit 7 the leftmost pixel; glyph c starts at byte c * cell height.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

extern const std::array<uint8_t, 2048> RomFont8x8;
extern const std::array<uint8_t, 3584> RomFont8x14;
extern const std::array<uint8_t, 4096> RomFont8x16;

// The table for a cell height of 8, 14 or 16; empty for any other height.
std::span<const uint8_t> RomFont(int cellHeight);

} // namespace platform
