// The program's one non-local exit: restores the screen and the terminal, prints or shows the
// text and ends the program with an exit code. The application plugs in how the screen is
// restored and how a box is shown; the main sequence catches the end and returns the code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace norp {

struct FatalExitHooks {
    // True while the graphics screen is up (a box can be shown).
    std::function<bool()> GraphicsActive;
    // Shows a message box with the text (options 401h) and waits for it to be closed.
    std::function<void(const std::string& text)> ShowBox;
    // Leaves graphics mode and gives the terminal back.
    std::function<void()> RestoreScreen;
};

// Set by the application while it exists.
FatalExitHooks& TheFatalExitHooks();

// Shows boxText in a box when the graphics screen is active, else prints printedText on
// standard output; restores the screen; ends the program (platform::ProgramEnded with the
// code, caught by main, which leaves without writing any configuration).
[[noreturn]] void FatalExit(std::string_view boxText, std::string_view printedText, int code = 1);
// Prints the text on standard output (start-up failures before the screen exists).
void PrintToStdout(std::string_view text);

} // namespace norp
