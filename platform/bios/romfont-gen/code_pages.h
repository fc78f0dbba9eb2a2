// Unicode meanings of the PC code pages the ROM font tool knows: 437 (the ROM's own order) and
// 865 (the order of fonts without a Unicode table), control codes read as their graphic shapes.
#pragma once

#include <array>
#include <string>

namespace platform {

using CodePageTable = std::array<char32_t, 256>;

// The table of code page 437 or 865; nullptr for any other number.
const CodePageTable* FindCodePage(int codePage);

// The code page 437 meaning of each ROM code (00h maps to U+0000, read as blank).
const CodePageTable& RomCodePage();

// "9Bh U+00A2 ¢": the code, its code point and, when printable, the character itself.
std::string DescribeRomCode(int code);

// UTF-8 form of a code point.
std::string Utf8(char32_t codePoint);

} // namespace platform
