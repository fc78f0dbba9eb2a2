// Host text in code page 437 for drawing: names are the host's bytes (UTF-8), the fonts hold
// the 256 glyphs of code page 437.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Every character of the text as its code page 437 byte; one the code page lacks, and each
// byte of a malformed sequence, becomes '?'. Characters below 80h stay as they are.
std::string Utf8ToCp437(std::string_view text);

} // namespace kit
