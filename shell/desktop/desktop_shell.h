// The desktop shell's main module: start-up, the full desktop redraw, themed windows, the main
// loop with its hot spots, launching the desktop's programs, the start menu, the shut-down
// dialog and the credits.
#pragma once

#include "shell/desktop/desktop_layout.h"
#include "shell/desktop/desktop_services.h"
#include "shell/desktop/desktop_settings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wenlo {

// The module state shared by the redraw and the main loop.
struct DesktopState {
    uint16_t StartMenuSaveHandle = 0; // expanded memory under the start menu, made once
    ThemeDesktop Theme;               // taskbar, start button, clock colour
    std::string LastClockText;        // the clock text the minute check drew last
    bool StartMenuOpen = false;       // the menu is on the screen and its area is saved
};

class DesktopShell {
public:
    DesktopShell(DesktopLibrary& library, DesktopHost& host);

    // Sets the mode, makes the start menu's save-under allocation and runs the desktop until
    // the shell ends. Returns the exit code (0).
    int StartShell();
    // Redraws the desktop and runs the main loop, again after every program and every return
    // from the shut-down dialog; returns 0 when the shell ends (the screen back in text mode).
    int RunDesktop();

    // The full redraw from the settings files and pictures; leaves the cursor shown.
    void DrawDesktop();
    // A window frame with a gradient title bar and the close button, in the theme's colours.
    void DrawThemedWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view title);

    // The clock text of a time: hour and minute, two digits each, 24-hour.
    static std::string ClockText(const TimeOfDay& time);
    // How long until the clock text next changes (at least 1 ms).
    static std::chrono::milliseconds UntilNextMinute(const TimeOfDay& time);

    const DesktopState& State() const { return state_; }

private:
    enum class LoopEnd { Redraw, Launch, ShutDown };

    // Passes of the main loop until one ends it; `program` is set for a launch.
    LoopEnd MainLoop(std::string& program);
    // True when this pass took a press of the left button that lies strictly inside the spot.
    bool ClickedIn(const HotSpot& spot) const {
        return press_ && spot.Contains(press_->X, press_->Y);
    }
    void OpenStartMenu();
    void MinuteCheck();
    // Erases the clock's box, then draws the taskbar, the start button and the time.
    void DrawTaskbarAndClock(const std::string& text);
    // Runs the program; the caller redraws.
    void Launch(const std::string& program);
    // The dialog; true when the shell is to end, false to go back to the desktop.
    bool ShowShutDownDialog();
    void ShowCredits();

    // A settings file's text; a file that cannot be read ends the shell with a report.
    std::string SettingsText(std::string_view name);
    // Ends the shell with a report naming the file and the failure.
    [[noreturn]] void SettingsFailure(std::string_view name, SettingsError error);
    [[noreturn]] void Failure(std::string_view report);

    ColourValue Colour(const ChannelTriple& c) { return library_.MakeColour(c[0], c[1], c[2]); }
    ColourValue DesktopBlue();

    DesktopLibrary& library_;
    DesktopHost& host_;
    DesktopState state_;
    std::optional<ScreenPoint> press_; // the press this pass tests the hot spots with
};

} // namespace wenlo
