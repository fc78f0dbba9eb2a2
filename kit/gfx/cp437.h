// Code page 437 as drawn on screen: the Unicode code point of each byte's glyph (the table
// lives in the platform's input layer, which turns typed text into the same code page).
#pragma once

#include "platform/input/code_page_437.h"

namespace kit {

// Byte 0 maps to 0 (a blank glyph); 01h-1Fh and 7Fh are the graphic characters of the PC.
using platform::Cp437ToUnicode;

} // namespace kit
