// NORP run headless from a script over a drive of its own: File > Search with a mask and a
// start directory typed in another case opens the search window, which walks the tree (a
// directory with an extension and a hidden one included) and shows the newest path as the
// focused row at the bottom of the scrolled list; Close takes the window away again.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using platform::e2e::RunResult;
using platform::e2e::Shell;

namespace {

class NorpSearch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "c" / "work" / "sub.dir" / ".hid");
        for (int i = 0; i < 25; ++i)
            std::ofstream(dir / "c" / "work" / ("a" + std::to_string(100 + i) + ".txt")) << "x";
        std::ofstream(dir / "c" / "work" / "a.doc") << "x";
        std::ofstream(dir / "c" / "work" / "sub.dir" / ".hid" / "last.txt") << "x";
    }

    std::string Pixel(const fs::path& file, int x, int y) {
        return Shell("convert '" + file.string() + "' -format '%[pixel:p{" + std::to_string(x) +
                     "," + std::to_string(y) + "}]' info: 2>&1");
    }
    // Pixels that differ between two shots below the menu bar (whose clock moves on).
    std::string Difference(const fs::path& a, const fs::path& b) {
        return Shell("convert '" + a.string() + "' '" + b.string() +
                     "' -crop 640x440+0+20 +repage miff:- | compare -metric AE - null: 2>&1");
    }

    const norp::e2e::ProgramFolder folder{"search"};
    const fs::path dir = folder.Root();
};

TEST_F(NorpSearch, SearchWindowShowsTheNewestPathAndClosesAgain) {
    const fs::path before = dir / "before.bmp", found = dir / "found.bmp",
                   closed = dir / "closed.bmp";
    std::ofstream(dir / "script.txt")
        << "wait 300\nkey Enter\nwait 3000\n"
           "shot "
        << before.string()
        << "\n"
           "key Alt+S\nwait 500\ntype *.txt\nkey Tab\nkey Home\nkey Shift+End\n"
           "type C:\\WORK\nkey Enter\nwait 1000\n"
           "shot "
        << found.string()
        << "\n"
           "key Alt+C\nwait 500\n"
           "shot "
        << closed.string()
        << "\n"
           "key Alt+X\nwait 300\nkey Enter\nwait 300\n";
    const RunResult r = platform::e2e::RunProgram(
        {folder.Program().string()},
        {"PLATFORM_DISPLAY=headless", "DOS_DRIVES=C:=" + (dir / "c").string(),
         "XDG_DATA_HOME=" + (dir / "data").string(), "HOME=" + dir.string(),
         "NORP=" + (dir / "NORP.CFG").string(), "PLATFORM_SCRIPT=" + (dir / "script.txt").string()},
        std::chrono::seconds(60));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    // 26 paths in a list of 12 rows: the last one found is the focused bottom row (the
    // focus colour across the row), the row above it is a plain one.
    for (int x : {60, 300, 560})
        EXPECT_EQ(Pixel(found, x, 343), "srgb(0,0,170)") << x;
    EXPECT_EQ(Pixel(found, 300, 330), "srgb(255,255,255)");
    EXPECT_EQ(Pixel(found, 300, 356), "srgb(255,255,255)");
    // Closed: the desktop as it was before the search.
    EXPECT_NE(Difference(before, found), "0");
    EXPECT_EQ(Difference(before, closed), "0");
}

} // namespace
