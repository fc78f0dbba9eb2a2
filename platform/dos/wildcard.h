// The one DOS wildcard matcher, shared by the directory search and tagging by wildcard.
#pragma once

#include <string_view>

namespace platform::dos {

// Name and mask split at their last dot into base and extension (no dot: empty extension);
// each part is matched on its own, folding ASCII case. In a part, '*' matches the rest of the
// part, '?' matches one character or nothing once the name's part has ended.
bool MatchWildcard(std::string_view mask, std::string_view name);

// ASCII-only case folding, the same everywhere names are compared case-blind.
char FoldAscii(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace platform::dos
