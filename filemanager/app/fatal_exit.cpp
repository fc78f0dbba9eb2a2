// The program's fatal exit.
#include "filemanager/app/fatal_exit.h"

#include "platform/input/program_end.h"

#include <cstdio>

namespace norp {

// One record, built on the first call and shared by the application that fills it and FatalExit
// that reads it; a hook left empty is skipped.
FatalExitHooks& TheFatalExitHooks() {
    static FatalExitHooks hooks;
    return hooks;
}

void PrintToStdout(std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void FatalExit(std::string_view boxText, std::string_view printedText, int code) {
    FatalExitHooks& hooks = TheFatalExitHooks();
    if (!boxText.empty() && hooks.GraphicsActive && hooks.GraphicsActive() && hooks.ShowBox)
        hooks.ShowBox(std::string(boxText));
    else
        PrintToStdout(printedText);
    // Comes after the text, since the box needs the graphics screen still up.
    if (hooks.RestoreScreen) hooks.RestoreScreen();
    // Only the low byte survives: 256 would end as 0.
    throw platform::ProgramEnded{static_cast<std::uint8_t>(code)};
}

} // namespace norp
