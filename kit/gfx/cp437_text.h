// Host text in code page 437 for drawing and back: names are the host's bytes (UTF-8), the
// fonts hold the 256 glyphs of code page 437 and input lines take code page 437 characters.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Every character of the text as its code page 437 byte; one the code page lacks, and each
// byte of a malformed sequence, becomes '?'. Characters below 80h stay as they are.
std::string Utf8ToCp437(std::string_view text);

// Code page 437 text (what the user typed) as UTF-8; bytes below 80h stay as they are.
std::string Cp437ToUtf8(std::string_view text);

// The host text an input line stands for after the user edited a preset: host is the text
// the preset was made from (shown as Utf8ToCp437(host)), typed the line as it is now. What
// the user left of the preset at its start and at its end keeps the host's own bytes, so a
// name whose characters showed as '?' still names the same file; the rest is converted from
// code page 437. An untouched preset gives host itself.
std::string EditedHostText(std::string_view typed, std::string_view host);

} // namespace kit
