// The wildcard test of "Tag per wildcard": a DOS-style mask against a file name, through the
// same matcher the directory search uses, so both always agree.
#pragma once

#include <string_view>

namespace norp {

// The extension is what follows the last dot of the name and of the mask; "*" takes the rest
// of its part, "?" one character (or nothing once the part has ended); case is ignored.
bool MatchWildcard(std::string_view name, std::string_view mask);

} // namespace norp
