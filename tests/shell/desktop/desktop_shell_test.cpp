// The desktop's main module on test doubles: the redraw, the minute check, launching on a
// press, the start menu's save-under, the shut-down dialog, the credits and the themed window.
#include "shell/desktop/desktop_shell.h"
#include "tests/shell/desktop/fake_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace wenlo;
using namespace wenlo::testing;

namespace {

// Runs the desktop shell against a fake library that logs each drawing or system call as a line of
// text, and a fake host that supplies files, the time and scripted input. A test queues clicks,
// keys and idle passes, runs the shell until the script is used up or the shell ends, and then
// compares the log. Settings files are plain strings in the host, so a test changes the theme by
// replacing one before the shell reads it.
constexpr uint16_t Esc = 0x011B;
// Nine integers come first, as three colours: window body, title bar, title text. The named
// entries follow; the clock's 255,228,150 shows up in the log as FFE496.
const char* const Theme = "228,231,238\r\n120,165,235\r\n255,255,255\r\n"
                          "tsbar,taskbar.bmp\r\nstart,start.bmp\r\nclock,255,228,150\r\n";

// The shell is built on the library and the host, so both must be declared before it. GoogleTest
// makes a new fixture for each test, which leaves the log and the script empty at the start.
struct Desktop : ::testing::Test {
    FakeLibrary library;
    FakeHost host{library};
    DesktopShell shell{library, host};

    void SetUp() override {
        host.files["bkrnd.ini"] = "backgrnd.bmp\r\n";
        host.files["theme.ini"] = "wenlo.thm\r\n";
        host.files["wenlo.thm"] = Theme;
    }
    // Runs the shell until the steps are used up (false) or it ends (true, code in `code`).
    bool Run(int* code = nullptr) {
        // The shell's loop has no end of its own while input is awaited, so the fake host breaks
        // it with an exception. ShellFailed is not caught here and therefore fails the test that
        // called Run.
        try {
            const int c = shell.StartShell();
            if (code) *code = c;
            return true;
        } catch (const StepsUsedUp&) {
            return false;
        }
    }
    // Gives the report of a failed shell. An empty string means that it ended normally or ran out
    // of steps.
    std::string Failure() {
        try {
            shell.StartShell();
        } catch (const ShellFailed& f) {
            return f.report;
        } catch (const StepsUsedUp&) {
        }
        return "";
    }
    // The background picture is drawn once per full redraw and not by the minute check, so its
    // count is the number of full redraws.
    size_t Redraws() const { return library.Count("DrawImageFile backgrnd.bmp 0 0"); }
    // The log from the first entry equal to `first` to the end; empty when there is none, so
    // callers check the size before they index.
    std::vector<std::string> From(const std::string& first) const {
        auto it = std::find(library.log.begin(), library.log.end(), first);
        return {it, library.log.end()};
    }
};

} // namespace

TEST_F(Desktop, StartsInTheModeWithTheSaveUnderAndDrawsEverythingInOrder) {
    EXPECT_FALSE(Run());
    const std::vector<std::string> expected = {
        "SetMode640x480",
        "EmsAllocate 256000",
        "HideMouse",
        "ClearScreen 00328C",
        "DrawImageFile backgrnd.bmp 0 0",
        "DrawImageFile taskbar.bmp 0 452",
        "DrawImageFile system.BMP 20 40",
        "PrintText 5 95 'My Computer' 000000 none",
        "DrawImageFile mestel.bmp 20 120",
        "PrintText 5 180 ' Note pad' 000000 none",
        "DrawImageFile haldo.bmp 20 220",
        "PrintText 5 280 'Video Player' 000000 none",
        "DrawImageFile ribbe.bmp 20 320",
        "PrintText 5 380 'Picture Viewer' 000000 none",
        "DrawImageFile start.bmp 0 452",
        "PrintText 596 457 '09:41' FFE496 none",
        "ShowMouse",
        // The first pass's minute check: the clock's box is erased under the taskbar first.
        "HideMouse",
        "FillBox 596 457 635 472 00328C",
        "DrawImageFile taskbar.bmp 0 452",
        "DrawImageFile start.bmp 0 452",
        "PrintText 596 457 '09:41' FFE496 none",
        "ShowMouse",
    };
    // The whole log is compared, so an extra call or a changed order fails here as well as a
    // missing one.
    EXPECT_EQ(library.log, expected);
    // The handle the fake gave out for the allocation; it returns as the last argument of
    // GetEmsImage and PutEmsImage in the menu tests.
    EXPECT_EQ(shell.State().StartMenuSaveHandle, 7);
    // Idle: it waits until the next minute instead of spinning.
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(host.waits[0], std::chrono::milliseconds(29750));
}

TEST_F(Desktop, TheClockChangesOnTheMinuteOnly) {
    host.Idle(2);
    host.steps.push_back([this] { host.now = {9, 42, 0, 5}; });
    host.Idle(2);
    EXPECT_FALSE(Run());
    // Once from the redraw and once from the first minute check. The idle passes within the same
    // minute add nothing.
    EXPECT_EQ(library.Count("PrintText 596 457 '09:41' FFE496 none"), 2u);
    EXPECT_EQ(library.Count("PrintText 596 457 '09:42' FFE496 none"), 1u);
    // Only the minute check erases the clock's box: once at the start and once for 09:42.
    EXPECT_EQ(library.Count("FillBox 596 457 635 472 00328C"), 2u);
    // Seconds are cut off, not rounded: 00:05:59.999 is still 00:05.
    EXPECT_EQ(DesktopShell::ClockText({0, 5, 59, 999}), "00:05");
    EXPECT_EQ(DesktopShell::UntilNextMinute({23, 59, 59, 999}), std::chrono::milliseconds(1));
}

TEST_F(Desktop, OneClickStartsOneProgram) {
    // A double click on the file manager icon: the second press came before the program ran.
    host.Click(40, 60, 2);
    // Further passes, in which a second press that had survived would start the program again.
    host.Idle(3);
    EXPECT_FALSE(Run());
    EXPECT_EQ(library.Count("RunProgram norp.exe"), 1u);
    const std::vector<std::string> around = From("ReturnToTextMode");
    ASSERT_GE(around.size(), 6u);
    // The buttons are forgotten after the program returns and before the desktop takes input
    // again; otherwise the press left over from the double click would count as a new one.
    EXPECT_EQ(std::vector<std::string>(around.begin(), around.begin() + 6),
              (std::vector<std::string>{"ReturnToTextMode", "RunProgram norp.exe", "SetMode640x480",
                                        "ForgetMouseButtons", "ClearScreen 00328C", "HideMouse"}));
    EXPECT_EQ(Redraws(), 2u); // the whole desktop again, from the settings files
}

TEST_F(Desktop, EachIconStartsItsProgramAndBordersDoNothing) {
    // An icon is 48 pixels square and only its inside counts. For the first, at 20,40, x 21 to 67
    // and y 41 to 87 hit, while 20, 68, 40 and 88 miss.
    struct Case {
        int16_t x, y;
        const char* program; // nullptr: nothing runs
    } cases[] = {
        {44, 64, "norp.exe"},   {44, 144, "mestel.exe"}, {44, 244, "haldo.exe"},
        {44, 344, "ribbe.exe"}, {20, 64, nullptr},       {68, 64, nullptr},
        {44, 40, nullptr},      {44, 88, nullptr},       {21, 41, "norp.exe"},
        {67, 367, "ribbe.exe"}, {300, 300, nullptr},
    };
    // Each case gets its own library, host and shell, so a program started by one click cannot be
    // counted for the next.
    for (const Case& c : cases) {
        FakeLibrary lib;
        FakeHost h{lib};
        h.files = host.files;
        DesktopShell s{lib, h};
        h.Click(c.x, c.y);
        try {
            s.StartShell();
        } catch (const StepsUsedUp&) {
        }
        // Counts starts of any program, so a wrong one is noticed too; the check below then asks
        // for the right name.
        const size_t runs = std::count_if(lib.log.begin(), lib.log.end(), [](const auto& e) {
            return e.rfind("RunProgram", 0) == 0;
        });
        EXPECT_EQ(runs, c.program ? 1u : 0u) << c.x << "," << c.y;
        if (c.program) {
            EXPECT_EQ(lib.Count(std::string("RunProgram ") + c.program), 1u) << c.x << "," << c.y;
        }
    }
}

TEST_F(Desktop, TheMenuAreaIsSavedOnlyWhenTheMenuOpens) {
    host.Click(10, 460);
    host.Idle(3);
    host.Click(10, 460, 2); // the menu is open already
    EXPECT_FALSE(Run());
    // A second save would copy the open menu itself, and closing the menu would then put the menu
    // back instead of the desktop. The area, 0 to 146 by 149 to 449, is the 147 by 301 pixels of
    // menu.bmp.
    EXPECT_EQ(library.Count("GetEmsImage 0 149 146 449 7"), 1u);
    const std::vector<std::string> menu = From("GetEmsImage 0 149 146 449 7");
    ASSERT_GE(menu.size(), 9u);
    EXPECT_EQ(
        std::vector<std::string>(menu.begin(), menu.begin() + 8),
        (std::vector<std::string>{
            "GetEmsImage 0 149 146 449 7", "DrawImageFile menu.bmp 0 149",
            "DrawImageFile exit2.bmp 12 425", "DrawImageFile additem.bmp 12 400",
            "DrawImageFile run.bmp 12 375", "PrintText 36 403 'Add Item' 000000 none",
            "PrintText 36 428 'Shut Down' 000000 none", "PrintText 36 378 'Run' 000000 none"}));
    EXPECT_TRUE(shell.State().StartMenuOpen);
}

TEST_F(Desktop, ShutDownEntryRestoresTheAreaAndOpensTheDialog) {
    host.Click(10, 460);
    host.Click(50, 435);
    EXPECT_FALSE(Run());
    const std::vector<std::string> after = From("PutEmsImage 0 149 7");
    ASSERT_FALSE(after.empty());
    // The entry just before the restore. The pointer has to be off the screen while the saved
    // pixels go back, or its own handling could spoil them.
    EXPECT_EQ(library.log[library.log.size() - after.size() - 1], "HideMouse");
    // E4E7EE is the theme's first colour, 228,231,238.
    EXPECT_EQ(after[1], "FillBox 150 100 450 300 E4E7EE"); // the dialog's window
    EXPECT_NE(std::find(after.begin(), after.end(), "PrintText 156 103 'Shut down?' FFFFFF none"),
              after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "DrawImageFile exit.bmp 250 170"), after.end());
}

TEST_F(Desktop, AfterTheDialogsEscTheMenuIsClosedAndItsEntryIsDead) {
    host.Click(10, 460);
    host.Key(Esc); // the dialog over the open menu
    host.Key(Esc); // back to a redrawn desktop
    // The same point opens the dialog in the test above; here the menu is no longer open, so it
    // must do nothing.
    host.Click(50, 435);
    host.Idle(1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(Redraws(), 2u);
    // The full redraw has already painted over the menu, so the saved area is not put back.
    EXPECT_EQ(library.Count("PutEmsImage 0 149 7"), 0u);
    EXPECT_FALSE(shell.State().StartMenuOpen);
    EXPECT_EQ(library.Count("DrawImageFile exit.bmp 250 170"), 1u);
}

TEST_F(Desktop, EscTwiceReturnsToTheDesktopAndOtherKeysAreIgnored) {
    host.Key('a');
    host.Key(Esc);
    host.Key('x');
    host.Key(Esc);
    host.Idle(1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(library.Count("DrawImageFile exit.bmp 250 170"), 1u);
    // One redraw at the start and one on leaving the dialog. The 'x' in between must not close it.
    EXPECT_EQ(Redraws(), 2u);
    EXPECT_EQ(library.Count("ReturnToTextMode"), 0u);
}

TEST_F(Desktop, TheDialogsPictureEndsTheShell) {
    host.Key(Esc);
    // The picture lies at 250,170, so x 250 is its edge. If this click closed the dialog, the next
    // one would land on the desktop and the shell would not end.
    host.Click(250, 190); // on the border: nothing
    host.Click(270, 190);
    int code = -1;
    ASSERT_TRUE(Run(&code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(library.log.back(), "ReturnToTextMode");
}

TEST_F(Desktop, CreditsPlayThenTheDesktopIsRedrawn) {
    host.Click(630, 470);
    host.Idle(1);
    EXPECT_FALSE(Run());
    // The credits clear to 003296 and the desktop to 00328C, so this entry marks where the credits
    // begin.
    const std::vector<std::string> after = From("ClearScreen 003296");
    ASSERT_FALSE(after.empty());
    std::vector<std::string> lines, pauses;
    for (const std::string& e : after) {
        // The desktop prints its own captions after this redraw, and they must not be counted as
        // credits.
        if (e.rfind("DrawImageFile backgrnd.bmp", 0) == 0) break;
        if (e.rfind("PrintText", 0) == 0) lines.push_back(e);
        if (e.rfind("Pause", 0) == 0) pauses.push_back(e);
    }
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "PrintText 110 200 'The Coolness of Wenlo was created by these dudes:' "
                        "FFFFFF none");
    EXPECT_EQ(lines[4], "PrintText 120 200 'For saying that Wenlo sucks' FFFFFF none");
    EXPECT_EQ(lines[8], "PrintText 130 200 '' FFFFFF none");
    EXPECT_EQ(pauses.size(), 8u + 7u); // eight lines shown, seven pauses after wiping
    EXPECT_EQ(library.Count("FillBox 100 100 600 400 003296"), 10u);
    EXPECT_EQ(Redraws(), 2u);
}

TEST_F(Desktop, ThemedWindowTitleBarRunsDownByFiveAndWraps) {
    host.files["wenlo.thm"] = "1,2,3\r\n255,40,255\r\n9,9,9\r\n";
    // Called without StartShell, so the window reads the theme file itself and the log holds
    // nothing but its drawing.
    shell.DrawThemedWindow(10, 20, 110, 120, "T");
    std::vector<std::string> lines;
    for (const std::string& e : library.log)
        if (e.rfind("DrawLine", 0) == 0) lines.push_back(e);
    // Twenty coloured lines, y 21 to 40, and the black one. Line i has the base colour less 5 * (i
    // + 1), each part kept to 8 bits: for i = 8 green is 40 - 45 = -5, which becomes 251.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "DrawLine 10 21 110 21 FA23FA");  // 250, 35, 250
    EXPECT_EQ(lines[7], "DrawLine 10 28 110 28 D700D7");  // 215, 0, 215
    EXPECT_EQ(lines[8], "DrawLine 10 29 110 29 D2FBD2");  // 210, 251, 210
    EXPECT_EQ(lines[18], "DrawLine 10 39 110 39 A0C9A0"); // 160 at y1 + 19
    EXPECT_EQ(lines[20], "DrawLine 10 40 110 40 000000"); // black over the last one
    EXPECT_EQ(library.log.front(), "FillBox 10 20 110 120 010203");
    EXPECT_EQ(library.log[library.log.size() - 3], "DrawImageFile xbut.bmp 95 23");
    EXPECT_EQ(library.log[library.log.size() - 2], "DrawBox 10 20 110 120 000000");
    EXPECT_EQ(library.log.back(), "PrintText 16 23 'T' 090909 none");
}

TEST_F(Desktop, ThemeWithoutPicturesDrawsNoTaskbarAndABlackClock) {
    host.files["wenlo.thm"] = "1,2,3\r\n4,5,6\r\n7,8,9\r\n";
    EXPECT_FALSE(Run());
    // Two pictures, taskbar and start button, each drawn by the redraw and again by the first
    // minute check.
    EXPECT_EQ(library.Count("DrawImageFile  0 452"), 4u); // empty names: the picture module skips
    EXPECT_EQ(library.Count("PrintText 596 457 '09:41' 000000 none"), 2u);
}

TEST_F(Desktop, SettingsFailuresEndTheShellWithAReport) {
    struct Case {
        const char* file;
        const char* text; // nullptr: the file is missing
        const char* report;
    } cases[] = {
        {"bkrnd.ini", nullptr, "bkrnd.ini: File not found"},
        {"theme.ini", nullptr, "theme.ini: File not found"},
        {"wenlo.thm", nullptr, "wenlo.thm: File not found"},
        {"bkrnd.ini", "", "bkrnd.ini: Input past end of file"},
        {"wenlo.thm", "1,2,3\r\ntsbar", "wenlo.thm: Input past end of file"},
        {"wenlo.thm", "1,2,3\r\nclock,1,2\r\n", "wenlo.thm: Input past end of file"},
    };
    for (const Case& c : cases) {
        FakeLibrary lib;
        FakeHost h{lib};
        h.files = host.files;
        // An empty text is not a null pointer: it leaves an empty file in place, which gives a
        // different report from a missing one.
        if (c.text)
            h.files[c.file] = c.text;
        else
            h.files.erase(c.file);
        DesktopShell s{lib, h};
        std::string report;
        try {
            s.StartShell();
        } catch (const ShellFailed& f) {
            report = f.report;
        } catch (const StepsUsedUp&) {
        }
        EXPECT_EQ(report, c.report) << c.file;
        // The shell leaves graphics mode before the failure reaches its caller.
        EXPECT_EQ(lib.log.back(), "ReturnToTextMode") << c.file;
    }
}

TEST_F(Desktop, ThemedWindowNeedsNineIntegers) {
    host.files["wenlo.thm"] = "1,2,3,4,5,6,7,8\r\n";
    // Eight integers are enough to start the desktop; the ninth is missed only when Esc has the
    // dialog's themed window drawn.
    host.Key(Esc);
    EXPECT_EQ(Failure(), "wenlo.thm: Input past end of file");
}

TEST_F(Desktop, NoFreeExpandedMemoryForTheMenuEndsTheShell) {
    // Makes the fake answer the allocation with handle 0, which the shell takes as a refusal.
    library.nextHandle = 0;
    EXPECT_EQ(Failure(), "Not enough free expanded memory for the start menu");
    EXPECT_EQ(library.log.back(), "ReturnToTextMode");
}
