// The wildcard test of "Tag per wildcard".
#include "filemanager/app/wildcard.h"

#include "platform/dos/wildcard.h"

namespace norp {

bool MatchWildcard(std::string_view name, std::string_view mask) {
    return platform::dos::MatchWildcard(mask, name);
}

} // namespace norp
