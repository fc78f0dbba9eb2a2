// The DOS wildcard matcher.
#include "platform/dos/wildcard.h"

namespace platform::dos {

// Matches names against DOS masks by splitting both at the last dot and comparing base with base
// and extension with extension, ignoring ASCII case. A missing extension counts as an empty one,
// so "*.*" matches "README" while "*" does not match "A.TXT".
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

namespace {

// One part (base or extension): '*' takes the rest, '?' one character or nothing at the end.
bool MatchPart(std::string_view mask, std::string_view name) {
    std::size_t n = 0;
    for (std::size_t m = 0; m < mask.size(); ++m) {
        char c = mask[m];
        // Whatever follows the '*' in this part is ignored: "A*B" matches "AXC".
        if (c == '*')
            return true;
        if (c == '?') {
            if (n < name.size())
                ++n;
            continue;
        }
        if (n >= name.size() || FoldAscii(name[n]) != FoldAscii(c))
            return false;
        ++n;
    }
    // The mask has ended, so the name must have too: "AB" leaves one character of "ABC" over and
    // fails.
    return n == name.size();
}

void Split(std::string_view s, std::string_view& base, std::string_view& ext, bool& hasDot) {
    auto dot = s.rfind('.');
    hasDot = dot != std::string_view::npos;
    base = hasDot ? s.substr(0, dot) : s;
    ext = hasDot ? s.substr(dot + 1) : std::string_view{};
}

} // namespace

bool MatchWildcard(std::string_view mask, std::string_view name) {
    std::string_view mb, me, nb, ne;
    bool maskDot, nameDot;
    Split(mask, mb, me, maskDot);
    Split(name, nb, ne, nameDot);
    return MatchPart(mb, nb) && MatchPart(me, ne);
}

} // namespace platform::dos
