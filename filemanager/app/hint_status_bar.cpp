// The program's status line with its hints from the string list.
#include "filemanager/app/hint_status_bar.h"

#include "kit/core/string_list.h"

namespace norp {

std::string HintStatusBar::Hint(std::uint16_t context) {
    if (context != cachedContext_) {
        cachedHint_ = context == 0 ? std::string() : std::string(kit::TheStringList().Get(context));
        cachedContext_ = context;
    }
    return cachedHint_;
}

} // namespace norp
