// The program's status line: the kit's status bar (its stored form unchanged) whose hint for
// a help context is the string-list text with that id, cached for the context last asked.
#pragma once

#include "kit/menus/status_bar.h"

#include <cstdint>
#include <string>

namespace norp {

class HintStatusBar : public kit::StatusBar {
public:
    using kit::StatusBar::StatusBar;

    // The text whose id is the context (empty for context 0).
    std::string Hint(std::uint16_t context) override;

private:
    std::uint16_t cachedContext_ = 0;
    std::string cachedHint_;
};

} // namespace norp
