// The desktop shell: start-up, redraw, main loop, launching, start menu, shut-down, credits.
#include "shell/desktop/desktop_shell.h"

#include <cstdio>
#include <cstdlib>

namespace wenlo {

namespace {

// Runs the desktop as a cycle of full redraw, waiting for a click or key, and acting on it.
// StartShell sets the graphics mode and makes the menu's save area, then RunDesktop alternates
// DrawDesktop with MainLoop, whose result says whether to redraw, launch a program or show the
// shut-down dialog. Clicks travel through press_, which MainLoop and the dialog refill on each
// pass and ClickedIn tests. The theme, the menu's handle and the last clock text live in state_
// and outlast the redraws.
constexpr uint16_t EscCharacter = 27;
constexpr int16_t SolidBlack[3] = {0, 0, 0};

// The people the credits thank.
constexpr const char* CreditNames[4] = {"Tam Orrin", "Bex Vance", "Juno Marsh", "Pip Calloway"};

// One step of the credits: a pause after wiping, the line, where it starts, how long it stays.
struct CreditStep {
    // In whole seconds, like ShownFor; 0 skips the pause altogether.
    int PauseBefore;
    std::string Line;
    int16_t X;
    int ShownFor;
};

} // namespace

// Both references are kept and not owned, so the library and the host must outlive the shell.
DesktopShell::DesktopShell(DesktopLibrary& library, DesktopHost& host)
    : library_(library), host_(host) {}

ColourValue DesktopShell::DesktopBlue() {
    return library_.MakeColour(desktop::Blue[0], desktop::Blue[1], desktop::Blue[2]);
}

// The remainders hold each number to two digits, so five characters and the terminator fit the
// buffer: 9:05 becomes "09:05".
std::string DesktopShell::ClockText(const TimeOfDay& time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.Hour % 100, time.Minute % 100);
    return text;
}

// At 56 seconds and 250 ms into a minute, 3750 ms are left. The clamp covers odd times: a second
// of 60 leaves 0, which is raised to 1 ms so that the wait is never empty.
std::chrono::milliseconds DesktopShell::UntilNextMinute(const TimeOfDay& time) {
    const int intoMinute = time.Second * 1000 + time.Millisecond;
    const int left = 60000 - intoMinute;
    return std::chrono::milliseconds(left < 1 ? 1 : left > 60000 ? 60000 : left);
}

// The first start has to come through here: OpenStartMenu saves into the handle made below, and
// RunDesktop on its own neither sets the mode nor allocates.
int DesktopShell::StartShell() {
    library_.SetMode640x480();
    state_.StartMenuSaveHandle = library_.EmsAllocate(startmenu::SaveBytes);
    if (state_.StartMenuSaveHandle == 0)
        Failure("Not enough free expanded memory for the start menu");
    return RunDesktop();
}

int DesktopShell::RunDesktop() {
    // Every way back to the desktop is a fresh redraw: after a program, after the dialog's Esc
    // and after the credits.
    for (;;) {
        DrawDesktop();
        std::string program;
        switch (MainLoop(program)) {
        case LoopEnd::Redraw:
            break;
        case LoopEnd::Launch:
            Launch(program);
            break;
        case LoopEnd::ShutDown:
            if (ShowShutDownDialog()) {
                library_.ReturnToTextMode();
                return 0;
            }
            break;
        }
    }
}

std::string DesktopShell::SettingsText(std::string_view name) {
    std::string text;
    if (SettingsError e = host_.ReadSettingsFile(name, text); e != SettingsError::None)
        SettingsFailure(name, e);
    return text;
}

// A failure in the theme setting reads "theme.ini: " followed by the error's text.
void DesktopShell::SettingsFailure(std::string_view name, SettingsError error) {
    std::string report(name);
    report += ": ";
    report += SettingsErrorText(error);
    Failure(report);
}

void DesktopShell::Failure(std::string_view report) {
    // Text mode has to return first, because Fail prints its report on the text screen and does
    // not come back.
    library_.ReturnToTextMode();
    host_.Fail(report);
    std::abort(); // a host's Fail never returns
}

void DesktopShell::DrawDesktop() {
    // The cursor stays hidden until the last line of the redraw, so that no piece of the old
    // screen saved under it is put back over the new one.
    library_.HideMouse();
    library_.ClearScreen(DesktopBlue());
    // Whatever the menu covered is gone with the redraw, so its saved area no longer fits.
    state_.StartMenuOpen = false;

    std::string background;
    if (SettingsError e = ReadFirstField(SettingsText(BackgroundSettingsFile), background);
        e != SettingsError::None)
        SettingsFailure(BackgroundSettingsFile, e);
    library_.DrawImageFile(background, desktop::BackgroundAt.X, desktop::BackgroundAt.Y);

    std::string themeFile;
    if (SettingsError e = ReadFirstField(SettingsText(ThemeSettingsFile), themeFile);
        e != SettingsError::None)
        SettingsFailure(ThemeSettingsFile, e);
    // The theme goes into state_ and not into a local, because the minute check draws the taskbar
    // and clock from it later without reading the files again.
    if (SettingsError e = ReadThemeDesktop(SettingsText(themeFile), state_.Theme);
        e != SettingsError::None)
        SettingsFailure(themeFile, e);

    // From here the order is back to front. The start button shares the taskbar's corner at (0,
    // 452), so the taskbar drawn after it would cover it; the clock comes last for the same
    // reason.
    library_.DrawImageFile(state_.Theme.TaskbarImage, desktop::TaskbarAt.X, desktop::TaskbarAt.Y);
    const ColourValue black = library_.MakeColour(SolidBlack[0], SolidBlack[1], SolidBlack[2]);
    for (const DesktopIcon& icon : desktop::Icons) {
        library_.DrawImageFile(icon.Picture, icon.PictureAt.X, icon.PictureAt.Y);
        library_.PrintText(icon.CaptionAt.X, icon.CaptionAt.Y, icon.Caption, black, NoColour);
    }
    library_.DrawImageFile(state_.Theme.StartButtonImage, desktop::StartButtonAt.X,
                           desktop::StartButtonAt.Y);
    library_.PrintText(desktop::ClockAt.X, desktop::ClockAt.Y, ClockText(host_.Now()),
                       Colour(state_.Theme.ClockColour), NoColour);
    library_.ShowMouse();
}

void DesktopShell::DrawThemedWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                    std::string_view title) {
    std::string themeFile;
    if (SettingsError e = ReadFirstField(SettingsText(ThemeSettingsFile), themeFile);
        e != SettingsError::None)
        SettingsFailure(ThemeSettingsFile, e);
    ThemeColours colours;
    if (SettingsError e = ReadThemeColours(SettingsText(themeFile), colours);
        e != SettingsError::None)
        SettingsFailure(themeFile, e);

    library_.FillBox(x1, y1, x2, y2, Colour(colours.Body));
    // The title bar darkens by 5 a line; the colour keeps each channel's low 8 bits, so a
    // dark base wraps round to bright lines.
    for (int16_t d = 1; d <= 20; ++d) {
        const ChannelTriple& base = colours.TitleBarBase;
        // A base channel of 50 gives 45 on the first line and 0 on the tenth; the eleventh asks
        // for -5, whose low 8 bits are 251.
        const ColourValue line = library_.MakeColour(static_cast<int16_t>(base[0] - 5 * d),
                                                     static_cast<int16_t>(base[1] - 5 * d),
                                                     static_cast<int16_t>(base[2] - 5 * d));
        library_.DrawLine(x1, static_cast<int16_t>(y1 + d), x2, static_cast<int16_t>(y1 + d), line);
    }
    const ColourValue black = library_.MakeColour(SolidBlack[0], SolidBlack[1], SolidBlack[2]);
    // This replaces the twentieth gradient line, so for a window at y 100 the gradient shows on
    // rows 101 to 119 and the black rule on row 120.
    library_.DrawLine(x1, static_cast<int16_t>(y1 + 20), x2, static_cast<int16_t>(y1 + 20), black);
    library_.DrawImageFile("xbut.bmp", static_cast<int16_t>(x2 - 15), static_cast<int16_t>(y1 + 3));
    // The frame follows the gradient because those lines run from x1 to x2 and would otherwise cut
    // through its sides.
    library_.DrawBox(x1, y1, x2, y2, black);
    library_.PrintText(static_cast<int16_t>(x1 + 6), static_cast<int16_t>(y1 + 3), title,
                       Colour(colours.TitleText), NoColour);
}

DesktopShell::LoopEnd DesktopShell::MainLoop(std::string& program) {
    using namespace desktop;
    for (;;) {
        library_.PollMouse();
        // A press, not a held button: one click starts one program, opens the menu once.
        press_ = library_.TakeLeftPress();
        if (ClickedIn(CreditsCorner)) {
            ShowCredits();
            return LoopEnd::Redraw;
        }
        if (ClickedIn(Icons[EditorIcon].Spot)) {
            program = Icons[EditorIcon].Program;
            return LoopEnd::Launch;
        }
        // This branch does not end the pass, so the same press goes on to the test below. It
        // cannot open the menu and choose from it at once: the button is hit at y 451 to 481, the
        // entry at y 426 to 446. While the menu is open, another press on the button changes
        // nothing.
        if (ClickedIn(StartButton) && !state_.StartMenuOpen) OpenStartMenu();
        if (state_.StartMenuOpen && ClickedIn(ShutDownEntry)) {
            library_.HideMouse();
            // The dialog starts at x 150 and the menu reaches x 146, so the dialog would not cover
            // the menu; the saved area has to go back first. The cursor stays hidden until the
            // dialog is drawn.
            library_.PutEmsImage(startmenu::SavedX1, startmenu::SavedY1,
                                 state_.StartMenuSaveHandle);
            state_.StartMenuOpen = false;
            return LoopEnd::ShutDown;
        }
        for (size_t icon : {VideoIcon, PictureIcon, FileManagerIcon}) {
            if (ClickedIn(Icons[icon].Spot)) {
                program = Icons[icon].Program;
                return LoopEnd::Launch;
            }
        }
        // The wait that ends a pass lasts no longer than the rest of the minute, so an idle shell
        // comes back here when the text is due to change.
        MinuteCheck();
        const std::optional<uint16_t> key = host_.ReadKey();
        // Only the character byte counts: Esc arrives from the BIOS as 0x011B, and its low byte is
        // 27.
        if (key && (*key & 0xFF) == EscCharacter) {
            library_.HideMouse();
            return LoopEnd::ShutDown;
        }
        // Keys and presses still queued are taken by the next passes; otherwise sleep until
        // input comes or the clock is due to change.
        if (!key && !press_) host_.WaitForInput(UntilNextMinute(host_.Now()));
    }
}

void DesktopShell::OpenStartMenu() {
    using namespace startmenu;
    state_.StartMenuOpen = true;
    // Without the cursor in the picture: it is neither saved with the area nor left as a
    // stale save-under over the menu when it moves.
    library_.HideMouse();
    // The save must come before the first menu picture, or putting the area back would bring part
    // of the menu with it.
    library_.GetEmsImage(SavedX1, SavedY1, SavedX2, SavedY2, state_.StartMenuSaveHandle);
    library_.DrawImageFile("menu.bmp", PanelAt.X, PanelAt.Y);
    library_.DrawImageFile("exit2.bmp", ShutDownPictureAt.X, ShutDownPictureAt.Y);
    library_.DrawImageFile("additem.bmp", AddItemPictureAt.X, AddItemPictureAt.Y);
    library_.DrawImageFile("run.bmp", RunPictureAt.X, RunPictureAt.Y);
    const ColourValue black = library_.MakeColour(SolidBlack[0], SolidBlack[1], SolidBlack[2]);
    library_.PrintText(AddItemTextAt.X, AddItemTextAt.Y, "Add Item", black, NoColour);
    library_.PrintText(ShutDownTextAt.X, ShutDownTextAt.Y, "Shut Down", black, NoColour);
    library_.PrintText(RunTextAt.X, RunTextAt.Y, "Run", black, NoColour);
    library_.ShowMouse();
}

// Comparing the text and not a timer catches every change, a clock set backwards included.
// LastClockText starts empty, so the first pass after start-up draws once more.
void DesktopShell::MinuteCheck() {
    const std::string text = ClockText(host_.Now());
    if (text == state_.LastClockText) return;
    library_.HideMouse();
    DrawTaskbarAndClock(text);
    state_.LastClockText = text;
    library_.ShowMouse();
}

// The caller hides the cursor first. The erased box is 40 by 16 pixels, from (596, 457) to (635,
// 472). An open menu is left whole, since it ends at y 449 and the taskbar starts at y 452.
void DesktopShell::DrawTaskbarAndClock(const std::string& text) {
    using namespace desktop;
    // Without a taskbar picture under it the old time would show through the new one.
    library_.FillBox(ClockAt.X, ClockAt.Y, static_cast<int16_t>(ClockAt.X + ClockWidth - 1),
                     static_cast<int16_t>(ClockAt.Y + ClockHeight - 1), DesktopBlue());
    library_.DrawImageFile(state_.Theme.TaskbarImage, TaskbarAt.X, TaskbarAt.Y);
    library_.DrawImageFile(state_.Theme.StartButtonImage, StartButtonAt.X, StartButtonAt.Y);
    library_.PrintText(ClockAt.X, ClockAt.Y, text, Colour(state_.Theme.ClockColour), NoColour);
}

void DesktopShell::Launch(const std::string& program) {
    library_.ReturnToTextMode();
    std::string why;
    // False means the command interpreter did not start, and that ends the shell. A program's own
    // result is not looked at.
    if (!host_.RunProgram(program, why)) Failure(why);
    library_.SetMode640x480();
    // The press that started the program must not start it again.
    library_.ForgetMouseButtons();
    press_.reset();
    library_.ClearScreen(DesktopBlue());
}

// Expects the cursor hidden, as both of MainLoop's shut-down exits leave it, and shows it once the
// window is complete.
bool DesktopShell::ShowShutDownDialog() {
    DrawThemedWindow(shutdown::X1, shutdown::Y1, shutdown::X2, shutdown::Y2, shutdown::Title);
    library_.DrawImageFile("exit.bmp", shutdown::PictureAt.X, shutdown::PictureAt.Y);
    library_.ShowMouse();
    for (;;) {
        library_.PollMouse();
        press_ = library_.TakeLeftPress();
        if (ClickedIn(desktop::ShutDownPicture)) return true;
        const std::optional<uint16_t> key = host_.ReadKey();
        if (key && (*key & 0xFF) == EscCharacter) return false;
        // No clock is kept up here, so the minute is just an upper limit; when it runs out, the
        // loop goes round and waits again.
        if (!key && !press_) host_.WaitForInput(std::chrono::milliseconds(60000));
    }
}

void DesktopShell::ShowCredits() {
    const ColourValue blue = library_.MakeColour(0, 50, 150);
    const ColourValue white = library_.MakeColour(255, 255, 255);
    // Uninterrupted, the steps take 39 seconds: 14 of pauses before lines and 25 of showing them.
    // A key cuts short one pause, not the whole sequence. The last step has no text and leaves the
    // box empty for two seconds.
    const CreditStep steps[] = {
        {0, "The Coolness of Wenlo was created by these dudes:", 110, 4},
        {2, CreditNames[0], 130, 3},
        {2, "For saying that Wenlo was cool", 120, 3},
        {2, CreditNames[1], 130, 3},
        {0, "For saying that Wenlo sucks", 120, 3},
        {2, CreditNames[2], 130, 3},
        {2, "For turning off the power when I was working", 120, 3},
        {2, std::string(CreditNames[3]) + " For turning off the internet when I was working", 130,
         3},
        {2, "", 130, 0},
    };
    library_.ClearScreen(blue);
    library_.FillBox(100, 100, 600, 400, blue);
    for (const CreditStep& step : steps) {
        // Wiping before the pause makes the gap between two lines an empty box; the other way
        // round, the old line would stay up longer.
        library_.FillBox(100, 100, 600, 400, blue);
        if (step.PauseBefore > 0) host_.Pause(step.PauseBefore);
        library_.PrintText(step.X, 200, step.Line, white, NoColour);
        if (step.ShownFor > 0) host_.Pause(step.ShownFor);
    }
}

} // namespace wenlo
