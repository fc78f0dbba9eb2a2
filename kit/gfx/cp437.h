// Code page 437 as drawn on screen: the Unicode code point of each byte's glyph.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

// Byte 0 maps to 0 (a blank glyph); 01h-1Fh and 7Fh are the graphic characters of the PC.
extern const std::array<std::uint16_t, 256> Cp437ToUnicode;

} // namespace kit
