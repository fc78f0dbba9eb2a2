// NORP run headless from scripts that hold modifier keys and act while an operation runs:
// a drag onto another drive copies and the same drag with Shift held moves; Shift+click and
// Ctrl+click tag the files Del then deletes; Cancel clicked, Enter and Esc in the progress
// dialog in the middle of a copy of several files stop it with nothing partial left and the
// file it would have replaced intact; the format shows the operation's progress dialog.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using platform::e2e::RunResult;

namespace {

// The start-up window on C:\ (the test's folder): its tree rows (data, dest, docs, src) and
// the file list's rows.
constexpr int TreeX = 58, DocsY = 95, SrcY = 103;
constexpr int ListX = 250, FirstFileY = 71, FileStep = 8;
// Where the progress dialog's Cancel button lies.
constexpr int CancelX = 475, CancelY = 134;
constexpr int CopiedFiles = 8;

// The session's start: the no-configuration notice, then the splash.
const std::string Start = "wait 300\nkey Enter\nwait 3000\n";

std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
}
std::string FileRow(int row) {
    return Click(ListX, FirstFileY + row * FileStep);
}

std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class NorpOperationInput : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"c/data", "c/docs", "c/src", "c/dest", "d"})
            fs::create_directories(dir / d);
        for (const char* f : {"alpha.txt", "beta.txt", "delta.exe", "gamma.doc", "notes.txt"})
            std::ofstream(dir / "c" / "docs" / f) << "content of " << f << "\n";
        // Files a copy reads one after the other; two of their names are taken in the target.
        for (int i = 1; i <= CopiedFiles; ++i) {
            std::ofstream out(dir / "c" / "src" / Name(i), std::ios::binary);
            for (int k = 0; k < 8192; ++k)
                out << "f" << i << ":" << k % 10 << "\n";
        }
        std::ofstream(dir / "c" / "dest" / Name(3)) << "old third";
        std::ofstream(dir / "c" / "dest" / Name(CopiedFiles)) << "old last";
    }

    static std::string Name(int i) { return "f" + std::to_string(i) + ".bin"; }
    fs::path C(const std::string& relative) const { return dir / "c" / relative; }

    RunResult Run(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const fs::path c = dir / "c";
        RunResult r = platform::e2e::RunProgram(
            {"/bin/sh", "-c", "cd \"$1\" && exec ./norp", "sh", c.string()},
            {"PLATFORM_DISPLAY=headless",
             "DOS_DRIVES=A:[1440]=" + (dir / "a.img").string() + ";C:=" + c.string() +
                 ";D:=" + (dir / "d").string(),
             "XDG_DATA_HOME=" + (c / "data").string(), "HOME=" + dir.string(), "NORP",
             "PLATFORM_SCRIPT=" + (dir / "script.txt").string()},
            std::chrono::seconds(60));
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }
    std::string Shot(const std::string& name) const {
        return "shot " + (dir / name).string() + "\n";
    }

    // The program and its resources in C:'s folder.
    const norp::e2e::ProgramFolder folder{"input", "c"};
    const fs::path dir = folder.Root();
};

TEST_F(NorpOperationInput, ADragToAnotherDriveCopiesAndWithShiftHeldMoves) {
    const RunResult r =
        Run(Start +
            // A second window, moved down, switched to D: by its drive selector.
            "key F3\nwait 300\ndrag 300 40 300 208\nwait 300\n" + Click(100, 219) +
            "type d\nwait 500\n" +
            // alpha dragged onto D:'s file list copies; beta dragged with Shift held moves.
            Click(TreeX, DocsY) + FileRow(0) + "wait 1500\ndrag 250 71 400 350\nwait 500\n" +
            "key Enter\nwait 1000\n" + Click(TreeX, DocsY) + FileRow(1) +
            "wait 1500\nhold Shift\ndrag 250 79 400 350\nwait 500\nrelease Shift\n" +
            "key Enter\nwait 1000\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(dir / "d" / "alpha.txt"));
    EXPECT_TRUE(fs::exists(C("docs/alpha.txt")));
    EXPECT_EQ(Content(dir / "d" / "beta.txt"), "content of beta.txt\n");
    EXPECT_FALSE(fs::exists(C("docs/beta.txt")));
}

TEST_F(NorpOperationInput, ShiftAndCtrlClicksTagTheFilesDelDeletes) {
    // alpha clicked; Shift+click on gamma tags alpha to gamma; Ctrl+click on beta (tagged, not
    // focused) untags it; Ctrl+click on notes only moves the focus there.
    const RunResult r =
        Run(Start + Click(TreeX, DocsY) + FileRow(0) + "hold Shift\n" + FileRow(3) +
            "release Shift\nhold Ctrl\n" + FileRow(1) + FileRow(4) +
            "release Ctrl\nkey Del\nwait 300\nkey Enter\nwait 1000\n" + "key Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* f : {"alpha.txt", "delta.exe", "gamma.doc"})
        EXPECT_FALSE(fs::exists(C("docs/") / f)) << f;
    for (const char* f : {"beta.txt", "notes.txt"})
        EXPECT_TRUE(fs::exists(C("docs/") / f)) << f;
}

TEST_F(NorpOperationInput, CancelInTheMiddleOfACopyStopsItWithNothingPartialLeft) {
    const struct {
        const char* what;
        std::string cancel;
    } cases[] = {
        {"Cancel clicked", "click " + std::to_string(CancelX) + " " + std::to_string(CancelY)},
        {"Enter on Cancel, the default button", "key Enter"},
        {"Esc", "key Esc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 1; i <= CopiedFiles; ++i)
            if (i != 3 && i != CopiedFiles) fs::remove(C("dest/" + Name(i)));
        std::ofstream(C("dest/" + Name(3))) << "old third";
        // All of C:\src tagged (a click and a Shift+click), copied to C:\dest; the question
        // for the third file answered Yes; then the cancel while the copy goes on.
        const RunResult r = Run(Start + Click(TreeX, SrcY) + FileRow(0) + "hold Shift\n" +
                                FileRow(CopiedFiles - 1) + "release Shift\n" +
                                "key Ins\nwait 300\ntype C:\\dest\nkey Enter\nwait 300\n" +
                                "key Enter\nwait 300\n" + Shot("asked.bmp") + "key Enter\n" +
                                c.cancel + "\nwait 1000\nkey Alt+X\nwait 500\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // The copy was running: it asked whether to replace the third file.
        platform::e2e::Shot asked;
        ASSERT_TRUE(asked.Load(dir / "asked.bmp"));
        EXPECT_EQ(asked.At(200, 173), (platform::e2e::Colour{0, 0, 170}));
        // Every file there is whole: its old content or the whole new one; nothing else is
        // left in the target (no half-written or temporary file).
        int arrived = 0;
        for (const auto& entry : fs::directory_iterator(C("dest"))) {
            const std::string name = entry.path().filename().string();
            const int i = name.size() == 6 && name[0] == 'f' ? name[1] - '0' : 0;
            ASSERT_TRUE(i >= 1 && i <= CopiedFiles && name == Name(i)) << name;
            const std::string now = Content(entry.path());
            if (now == Content(C("src/" + name)))
                ++arrived;
            else
                EXPECT_TRUE((i == 3 && now == "old third") ||
                            (i == CopiedFiles && now == "old last"))
                    << name;
        }
        // The copy stopped well before its end: the last files are not there, and the last
        // one, which it would have replaced, is as it was.
        EXPECT_LE(arrived, CopiedFiles - 3);
        EXPECT_FALSE(fs::exists(C("dest/" + Name(CopiedFiles - 1))));
        EXPECT_EQ(Content(C("dest/" + Name(CopiedFiles))), "old last");
    }
}

TEST_F(NorpOperationInput, TheFormatShowsTheOperationsProgressDialog) {
    // The Disk menu, Format, OK, Yes; the shot is taken at the formatter's first progress call.
    const RunResult r = Run(Start + "click 68 9\nwait 300\nkey f\nwait 300\n" +
                            "click 230 335\nwait 300\nkey Enter\n" + Shot("format.bmp") +
                            "wait 20000\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(fs::file_size(dir / "a.img"), 1474560u);
    platform::e2e::Shot shot;
    ASSERT_TRUE(shot.Load(dir / "format.bmp"));
    // Its active title bar over the window, its first line ("Drive A:") in black, the second
    // still blank; the question box before it is gone.
    EXPECT_EQ(shot.At(300, 56), (platform::e2e::Colour{0, 0, 170}));
    EXPECT_GT(shot.CountColor(100, 80, 170, 92, {0, 0, 0}), 20);
    EXPECT_EQ(shot.CountColor(40, 94, 500, 108, {0, 0, 0}), 0);
    EXPECT_NE(shot.At(200, 173), (platform::e2e::Colour{0, 0, 170}));
}

} // namespace
