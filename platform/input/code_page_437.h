// Code page 437, the character set of the PC's fonts: the Unicode character each byte shows,
// and the byte of a Unicode character. The input layer turns typed text into it; the kit's
// fonts and text drawing use the same table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// Byte 0 maps to 0 (a blank glyph); 01h-1Fh and 7Fh are the graphic characters of the PC.
extern const std::array<uint16_t, 256> Cp437ToUnicode;

// The byte that shows `code`; empty when the code page lacks it. ASCII maps to itself.
std::optional<uint8_t> Cp437FromUnicode(char32_t code);

} // namespace platform
