// NORP's tree windows as a scripted headless session over temporary drives: the window opened
// at start-up, a branch opened and closed, another drive chosen, the divider dragged, the
// window resized and copied with F3; then the configuration written at the end brings the
// same windows back, and the next run writes the same file again.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::e2e::Shot;

namespace {

// The colours the checks look for.
constexpr std::array<std::uint8_t, 3> FocusBlue = {0, 0, 170};
constexpr std::array<std::uint8_t, 3> Black = {0, 0, 0};
constexpr std::array<std::uint8_t, 3> White = {255, 255, 255};

// Screen positions: the first window lies at the desktop's top-left corner, below the menu
// bar; its tree's rows are the "File Manager" font's 8 pixels.
constexpr int WindowTop = 20;
constexpr int TreeLeft = 5, TreeTop = WindowTop + 48, TreeRow = 8;
// The folder icon of a first-level row: after its glyphs, three characters of the 9-pixel
// fixed font less half a glyph.
constexpr int IconX = TreeLeft + 3 * 9 - 4 + 5;
int RowMiddle(int row) {
    return TreeTop + row * TreeRow + TreeRow / 2;
}

class Session {
public:
    Session() {
        for (const char* d : {"data", "c/alpha/inner", "c/beta", "d"})
            fs::create_directories(dir_ / d);
        std::ofstream(dir_ / "c" / "readme.txt") << "hello";
        std::ofstream(dir_ / "d" / "one.txt") << "1";
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }
    std::string Shot(const std::string& name) const { return (dir_ / (name + ".bmp")).string(); }

    platform::e2e::RunResult Run(const std::string& script) const {
        std::ofstream(dir_ / "script.txt") << script;
        // The start-up directory is the root of C:, where the first window opens.
        const fs::path before = fs::current_path();
        fs::current_path(dir_ / "c");
        platform::e2e::RunResult r = platform::e2e::RunProgram(
            {folder_.Program().string()},
            {"PLATFORM_DISPLAY=headless",
             "DOS_DRIVES=C:=" + (dir_ / "c").string() + ";D:=" + (dir_ / "d").string(),
             "XDG_DATA_HOME=" + (dir_ / "data").string(), "HOME=" + dir_.string(), "NORP",
             "NORP_LASTDIR", "PLATFORM_SCRIPT=" + (dir_ / "script.txt").string()},
            std::chrono::seconds(60));
        fs::current_path(before);
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }

    std::vector<char> Config() const {
        for (const char* name : {"norp.CFG", "NORP.CFG"}) {
            std::ifstream in(dir_ / "prog" / name, std::ios::binary);
            if (in) return {std::istreambuf_iterator<char>(in), {}};
        }
        return {};
    }

private:
    const norp::e2e::ProgramFolder folder_{"tree", "prog"};
    const fs::path dir_ = folder_.Root();
};

platform::e2e::Shot Load(const std::string& file) {
    platform::e2e::Shot s;
    EXPECT_TRUE(s.Load(file)) << file;
    return s;
}

// Text pixels in a tree row, left of the view's vertical bar.
int RowInk(const platform::e2e::Shot& s, int row) {
    return s.CountColor(TreeLeft, TreeTop + row * TreeRow, TreeLeft + 185,
                        TreeTop + (row + 1) * TreeRow, Black);
}

TEST(TreeWindowSession, OpenCloseSwitchDragResizeAndComeBack) {
    Session session;
    const std::string script = "wait 500\n"
                               "key Enter\n" // no configuration file yet
                               "wait 3000\n" // the splash box's time
                               "shot " + session.Shot("open") + "\n"
                               "key Down\n"
                               "key Enter\n"
                               "wait 200\n"
                               "shot " + session.Shot("expanded") + "\n"
                               "key Enter\n"
                               "wait 200\n"
                               "shot " + session.Shot("collapsed") + "\n"
                               "click " + std::to_string(IconX) + " " +
                               std::to_string(RowMiddle(1)) + "\n" // alpha's folder
                               "wait 200\n"
                               "shot " + session.Shot("clicked") + "\n"
                               "click " + std::to_string(IconX) + " " +
                               std::to_string(RowMiddle(1)) + "\n"
                               "wait 200\n"
                               "click 60 54\n"
                               "type d\n"
                               "wait 300\n"
                               "shot " + session.Shot("drive") + "\n"
                               "drag 208 150 248 150\n"
                               "wait 200\n"
                               "shot " + session.Shot("divider") + "\n"
                               "drag 622 290 682 370\n"
                               "wait 200\n"
                               "shot " + session.Shot("resized") + "\n"
                               "key F3\n"
                               "wait 300\n"
                               "key F3\n"
                               "wait 300\n"
                               "shot " + session.Shot("copies") + "\n"
                               "key Alt+P\n" // the front window's display preferences
                               "wait 200\n"
                               "shot " + session.Shot("preferences") + "\n"
                               "type *.zzz\n"
                               "key Enter\n"
                               "wait 300\n"
                               "shot " + session.Shot("masked") + "\n"
                               "key Alt+X\n";
    platform::e2e::RunResult first = session.Run(script);
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // The root of C: focused, its two directories below it.
    const Shot open = Load(session.Shot("open"));
    EXPECT_GT(open.CountColor(TreeLeft, RowMiddle(0), 190, RowMiddle(0) + 1, FocusBlue), 100);
    EXPECT_GT(RowInk(open, 1), 10);
    EXPECT_GT(RowInk(open, 2), 10);
    EXPECT_EQ(RowInk(open, 3), 0);
    // alpha focused and opened: inner shows below it, beta moves down a row.
    const Shot expanded = Load(session.Shot("expanded"));
    EXPECT_GT(expanded.CountColor(TreeLeft, RowMiddle(1), 190, RowMiddle(1) + 1, FocusBlue), 100);
    EXPECT_GT(RowInk(expanded, 3), 10);
    EXPECT_EQ(RowInk(expanded, 4), 0);
    const Shot collapsed = Load(session.Shot("collapsed"));
    EXPECT_EQ(RowInk(collapsed, 3), 0);
    EXPECT_GT(RowInk(collapsed, 2), 10);
    // A click on alpha's folder opens it again without moving the focus.
    const Shot clicked = Load(session.Shot("clicked"));
    EXPECT_GT(RowInk(clicked, 3), 10);
    EXPECT_GT(clicked.CountColor(TreeLeft, RowMiddle(1), 190, RowMiddle(1) + 1, FocusBlue), 50);
    // D: has no directories: the root alone, focused (the list keeps the keys now, so the
    // tree's focused row may be the light grey of a list without focus).
    const Shot drive = Load(session.Shot("drive"));
    EXPECT_EQ(RowInk(drive, 1), 0);
    EXPECT_GT(drive.CountColor(TreeLeft, RowMiddle(0), 190, RowMiddle(0) + 1, FocusBlue) +
                  drive.CountColor(TreeLeft, RowMiddle(0), 190, RowMiddle(0) + 1,
                                   {170, 170, 170}),
              100);
    EXPECT_GT(drive.DifferentPixels(collapsed, WindowTop, WindowTop + 20), 20); // the title
    // The divider's edge lines moved 40 pixels right; the tree widened by as much.
    const Shot divider = Load(session.Shot("divider"));
    EXPECT_EQ(drive.At(207, 150), Black);
    EXPECT_EQ(divider.At(247, 150), Black);
    EXPECT_EQ(divider.At(207, 150), White);
    // The window grew by 80 down (and right to the screen's edge): the desktop's pattern
    // below it is covered.
    const Shot resized = Load(session.Shot("resized"));
    EXPECT_GT(resized.DifferentPixels(divider, 300, 360), 5000);
    EXPECT_EQ(resized.DifferentPixels(divider, 380, 460), 0);
    // F3 in a tree window copies it 8 pixels further right and down, twice.
    const Shot copies = Load(session.Shot("copies"));
    EXPECT_GT(copies.DifferentPixels(resized, WindowTop, WindowTop + 40), 1000);

    // The preferences dialog over the window; its new mask shows in the title and the list.
    const Shot preferences = Load(session.Shot("preferences"));
    EXPECT_GT(preferences.DifferentPixels(copies, 100, 400), 20000);
    const Shot masked = Load(session.Shot("masked"));
    EXPECT_GT(masked.DifferentPixels(copies, WindowTop + 8, WindowTop + 28), 20);
    const int paneRow = WindowTop + 8 + 48;
    EXPECT_GT(copies.CountColor(300, paneRow, 600, paneRow + 8, Black), 10); // one.txt's row
    EXPECT_EQ(masked.CountColor(300, paneRow, 600, paneRow + 8, Black), 0);

    const std::vector<char> saved = session.Config();
    ASSERT_FALSE(saved.empty());
    // The next run restores the three windows and writes the same file again.
    platform::e2e::RunResult second =
        session.Run("wait 3500\nshot " + session.Shot("restored") + "\nkey Alt+X\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(session.Config(), saved);
    const Shot restored = Load(session.Shot("restored"));
    // The same picture below the free space (which the host's disk changes meanwhile).
    EXPECT_EQ(restored.DifferentPixels(masked, WindowTop + 8 + 50, 400), 0);
}

} // namespace
