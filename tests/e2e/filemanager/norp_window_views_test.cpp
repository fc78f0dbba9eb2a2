// NORP's windows drawn headless from scripts over a folder of its own: the hex viewer's rows
// whole on a 640-pixel screen, and the rows of the file lists and trees as the user sees them.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::e2e::RunResult;

namespace {

constexpr platform::e2e::Colour ViewerText = {170, 170, 170};

// The session's start: the no-configuration notice, then the splash.
const std::string Start = "wait 300\nkey Enter\nwait 3000\n";
// The start-up window's file rows (C:\, the test's folder).
constexpr int ListX = 250, FirstFileY = 71, FileStep = 8;

class NorpWindowViews : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir / "data"); }

    // Runs the script with the drive map (the test's folder as C: when none is given),
    // started in the folder start.
    RunResult Run(const std::string& script, const std::string& driveMap = {},
                  const fs::path& start = {}) {
        std::ofstream(dir / "script.txt") << script;
        RunResult r = platform::e2e::RunProgram(
            norp::e2e::StartIn(start.empty() ? dir : start, folder.Program()),
            {"PLATFORM_DISPLAY=headless", driveMap.empty() ? norp::e2e::DriveMapIn(dir) : driveMap,
             "XDG_DATA_HOME=" + (dir / "data").string(), "HOME=" + dir.string(), "NORP",
             "PLATFORM_SCRIPT=" + (dir / "script.txt").string()},
            std::chrono::seconds(60));
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }
    std::string Shot(const std::string& name) const {
        return "shot " + (dir / name).string() + "\n";
    }
    platform::e2e::Shot Load(const std::string& name) const {
        platform::e2e::Shot s;
        EXPECT_TRUE(s.Load(dir / name)) << name;
        return s;
    }
    static std::string Click(int x, int y) {
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
    }
    const norp::e2e::ProgramFolder folder{"views"};
    const fs::path dir = folder.Root();
};

TEST_F(NorpWindowViews, TheHexViewerShowsAllSixteenCharactersOfARowAt640Pixels) {
    // Fifteen blanks and a P: the P is the row's last character, nothing else is drawn in
    // the character columns. It is the third file, after the program and its resources.
    std::ofstream(dir / "row.bin") << "               P";
    const RunResult r =
        Run(Start + Click(ListX, FirstFileY + 2 * FileStep) + "key Alt+F4\nwait 500\n" +
            Shot("hex.bmp") + "key Alt+F3\nwait 200\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const platform::e2e::Shot s = Load("hex.bmp");
    ASSERT_EQ(s.Width, 640);
    // The viewer fills the screen's width, centred: its text starts 6 pixels in, its first
    // row below the title bar; the 9-pixel font's columns are 8 pixels apart there, so the
    // 71st column (the 16th character) lies at 566 and the bar starts at 620.
    constexpr int RowTop = 129, RowBottom = 144, Pitch = 8, TextLeft = 6;
    const int last = TextLeft + 70 * Pitch;
    EXPECT_GT(s.CountColor(last, RowTop, last + Pitch, RowBottom, ViewerText), 10);
    // The fifteen blanks before it, after the bar of column 55.
    EXPECT_EQ(s.CountColor(TextLeft + 55 * Pitch, RowTop, last, RowBottom, ViewerText), 0);
    // The offset "0000:" starts the row.
    EXPECT_GT(s.CountColor(TextLeft, RowTop, TextLeft + 4 * Pitch, RowBottom, ViewerText), 20);
}

TEST_F(NorpWindowViews, TheDriveDropDownShowsEveryDriveWithTheProgramsOwnLast) {
    // Six mapped drives; the program's folder lies on none of them and becomes G:.
    std::string map =
        "DOS_DRIVES=A:[1440]=" + (dir / "a.img").string() + ";B:[720]=" + (dir / "b.img").string();
    for (const char* letter : {"C", "D", "E", "F"}) {
        fs::create_directories(dir / letter);
        map += std::string(";") + letter + ":=" + (dir / letter).string();
    }
    const RunResult r = Run(Start + Click(207, 52) + "key End\nwait 300\n" + Shot("drives.bmp") +
                                "key Esc\nwait 200\nkey Alt+X\nwait 500\n",
                            map, dir / "C");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const platform::e2e::Shot s = Load("drives.bmp");
    // The list's rows are 17 pixels, the first (A:) from y 86 below the list's title bar;
    // End put the highlight on the last drive, G:, in the seventh row, where it shows.
    constexpr int FirstRow = 86, Row = 17, Left = 30, Right = 150;
    constexpr platform::e2e::Colour Highlight = {0, 0, 170}, White = {255, 255, 255};
    const int g = FirstRow + 6 * Row;
    EXPECT_GT(s.CountColor(Left, g + 2, Right, g + Row - 2, Highlight), (Right - Left) * 8);
    // The rows above it are the list's own, not highlighted.
    EXPECT_GT(s.CountColor(Left, FirstRow + 5 * Row, Right, g, White), (Right - Left) * 8);
}

// The ink of a file list row: the dark pixels of the band from (left, top), 380 wide.
std::vector<bool> RowInk(const platform::e2e::Shot& s, int left, int top) {
    std::vector<bool> ink;
    for (int y = top; y < top + FileStep; ++y)
        for (int x = left; x < left + 380; ++x) {
            const platform::e2e::Colour c = s.At(x, y);
            ink.push_back(c[0] + c[1] + c[2] < 200);
        }
    return ink;
}

TEST_F(NorpWindowViews, NewAndRestoredWindowsLayOutTheirFirstListingLikeTheFirstWindow) {
    fs::create_directories(dir / "f");
    for (const char* f : {"alpha.txt", "beta.doc", "gamma.exe"})
        std::ofstream(dir / "f" / f) << "content of " << f;
    // The first window on C:\f (below data); F3 copies it, and the copy is dragged down.
    const RunResult first = Run(Start + "key Down\nkey Down\nwait 300\nkey F3\nwait 500\n" +
                                "drag 300 40 300 208\nwait 300\n" + Shot("new.bmp") +
                                "key Alt+X\nwait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    // The next run brings both windows back from the configuration.
    const RunResult second =
        Run("wait 3000\n" + Shot("restored.bmp") + "key Alt+X\nwait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    const platform::e2e::Shot made = Load("new.bmp"), restored = Load("restored.bmp");
    // The first window's list at (210, 71); the copy 8 pixels right and 176 down.
    constexpr int Left = 210, CopyLeft = Left + 8, CopyTop = FirstFileY + 176;
    for (int row = 0; row < 3; ++row) {
        const std::vector<bool> shown = RowInk(made, Left, FirstFileY + row * FileStep);
        EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0) << row;
        EXPECT_EQ(RowInk(made, CopyLeft, CopyTop + row * FileStep), shown) << row;
        EXPECT_EQ(RowInk(restored, Left, FirstFileY + row * FileStep), shown) << row;
        EXPECT_EQ(RowInk(restored, CopyLeft, CopyTop + row * FileStep), shown) << row;
    }
}

TEST_F(NorpWindowViews, ARowTaggedByAClickStaysTheOnlyTaggedRowThroughDisplayPreferences) {
    fs::create_directories(dir / "f");
    for (const char* f : {"alpha.txt", "beta.doc", "gamma.exe"})
        std::ofstream(dir / "f" / f) << "content of " << f;
    // C:\f below data; a click tags beta; the preferences closed with OK, nothing changed.
    const RunResult r =
        Run(Start + "key Down\nkey Down\nwait 300\n" + Click(ListX, FirstFileY + FileStep) +
            "key Alt+P\nwait 300\n" + "key Enter\nwait 500\n" + Shot("after.bmp") +
            "key Alt+X\nwait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const platform::e2e::Shot s = Load("after.bmp");
    // A tagged row is a halftone right of its texts: no two white pixels side by side.
    constexpr platform::e2e::Colour White = {255, 255, 255};
    auto tagged = [&](int row) {
        const int y = FirstFileY + row * FileStep + 2;
        return s.CountColor(520, y, 600, y + 1, White) < 40;
    };
    EXPECT_FALSE(tagged(0));
    EXPECT_TRUE(tagged(1));
    EXPECT_FALSE(tagged(2));
}

} // namespace
