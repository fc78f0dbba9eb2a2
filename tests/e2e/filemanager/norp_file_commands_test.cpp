// NORP run headless from scripts over a folder of its own: files tagged by clicks, keys, the
// reverse and clear commands and "Tag per wildcard" and copied into the directory another
// tree window shows (the files arrive, that window's totals follow); a file dragged onto the
// trash can and gone after the confirmation; a rename and a new directory with invalid names
// refused with their error boxes and nothing changed.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::e2e::RunResult;
using platform::e2e::Shell;

namespace {

// Where the start-up window (C:\, the test's folder) shows its rows: the tree's "docs" and
// "work" rows, and the file list's rows of C:\docs (alpha, beta, delta, gamma, notes).
constexpr int TreeX = 58, DocsY = 95, WorkY = 103;
constexpr int ListX = 250, FirstFileY = 71, FileStep = 8;
// A point of a file row right of its texts, where a tag shows as the halftone.
constexpr int RowSampleX = 560;

// The session's start: the no-configuration notice, then the splash.
const std::string Start = "wait 300\nkey Enter\nwait 3000\n";

class NorpFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("norp-files-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* d : {"docs", "dest", "work", "data"})
            fs::create_directories(dir / d);
        for (const char* f : {"alpha.txt", "beta.txt", "delta.exe", "gamma.doc", "notes.txt"})
            std::ofstream(dir / "docs" / f) << "content of " << f << "\n";
        fs::copy_file(fs::path(BINARY_ROOT) / "bin" / "norp", dir / "norp");
        fs::permissions(dir / "norp", fs::perms::owner_all);
        fs::copy_file(fs::path(BINARY_ROOT) / "bin" / "NORP.WKR", dir / "NORP.WKR");
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult Run(const std::string& script, const std::string& faults = {}) {
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> env = {"PLATFORM_DISPLAY=headless",
                                        norp::e2e::DriveMapIn(dir),
                                        "XDG_DATA_HOME=" + (dir / "data").string(),
                                        "HOME=" + dir.string(),
                                        "NORP",
                                        "PLATFORM_SCRIPT=" + (dir / "script.txt").string()};
        if (!faults.empty()) env.push_back("DOS_FAULTS=" + faults);
        RunResult r = platform::e2e::RunProgram(norp::e2e::StartIn(dir, dir / "norp"), env,
                                                std::chrono::seconds(60));
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        return r;
    }
    std::string Shot(const std::string& name) const {
        return "shot " + (dir / name).string() + "\n";
    }
    std::string Pixel(const std::string& shot, int x, int y) const {
        return Shell("convert '" + (dir / shot).string() + "' -format '%[pixel:p{" +
                     std::to_string(x) + "," + std::to_string(y) + "}]' info: 2>&1");
    }
    // Whether file row i of the start-up window shows a tag: the halftone leaves no white
    // in two neighbouring pixels.
    bool RowTagged(const std::string& shot, int row) const {
        const int y = FirstFileY + row * FileStep;
        const std::string white = "srgb(255,255,255)";
        return Pixel(shot, RowSampleX, y) != white || Pixel(shot, RowSampleX + 1, y) != white;
    }
    static std::string Click(int x, int y) {
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
    }

    fs::path dir;
};

TEST_F(NorpFileCommands, TaggedFilesCopiedIntoAnotherWindowArriveAndItsTotalsFollow) {
    const std::string menuTags = "key Alt+F\nwait 200\ntype t\nwait 200\n";
    const RunResult r =
        Run(Start +
            // A second window, moved down, on C:\dest; then the first one on C:\docs.
            "key F3\nwait 300\ndrag 300 40 300 208\nwait 300\n" + Click(TreeX, 263) +
            Click(TreeX, DocsY) +
            // A click tags alpha; Down moves the tag to beta; Ctrl+Down moves the focus alone,
            // the next Ctrl+Down tags gamma as well.
            Click(ListX, FirstFileY) + "key Down\nkey Ctrl+Down\nkey Ctrl+Down\nwait 200\n" +
            Shot("keys.bmp") + menuTags + "type r\nwait 300\n" + Shot("reversed.bmp") + menuTags +
            "type c\nwait 300\n" + Shot("cleared.bmp") + menuTags + "type w\nwait 300\n" +
            "type *.TXT\nkey Enter\nwait 300\n" + Shot("wildcard.bmp") +
            // Copy: "Copy Tagged Files", the target, the confirmation.
            "key Ins\nwait 300\ntype C:\\dest\nkey Enter\nwait 300\nkey Enter\nwait 1000\n" +
            Shot("copied.bmp") + "key Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const bool keys[] = {false, true, false, true, false};
    const bool reversed[] = {true, false, true, false, true};
    const bool wildcard[] = {true, true, false, false, true};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowTagged("keys.bmp", row), keys[row]) << row;
        EXPECT_EQ(RowTagged("reversed.bmp", row), reversed[row]) << row;
        EXPECT_FALSE(RowTagged("cleared.bmp", row)) << row;
        EXPECT_EQ(RowTagged("wildcard.bmp", row), wildcard[row]) << row;
    }
    for (const char* f : {"alpha.txt", "beta.txt", "notes.txt"})
        EXPECT_TRUE(fs::exists(dir / "dest" / f)) << f;
    for (const char* f : {"delta.exe", "gamma.doc"})
        EXPECT_FALSE(fs::exists(dir / "dest" / f)) << f;
    // The second window's totals line changed from "0 bytes in 0 files".
    EXPECT_NE(Shell("convert '" + (dir / "wildcard.bmp").string() +
                    "' -crop 150x10+222+422 +repage -format '%#' info: 2>&1"),
              Shell("convert '" + (dir / "copied.bmp").string() +
                    "' -crop 150x10+222+422 +repage -format '%#' info: 2>&1"));
}

// DOS_FAULTS makes the copy's read of alpha fail after 4 bytes: the error box shows, the copy
// leaves nothing in the target, the source stays.
TEST_F(NorpFileCommands, ACopyThatMeetsAReadErrorReportsItAndLeavesNothingBehind) {
    const RunResult r =
        Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                "key Ins\nwait 300\ntype C:\\dest\\alpha.txt\nkey Enter\nwait 1000\n" +
                Shot("failed.bmp") + "key Enter\nwait 500\nkey Alt+X\nwait 500\n",
            "read,31,4,0,C:\\DOCS\\ALPHA.TXT");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Pixel("failed.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_FALSE(fs::exists(dir / "dest" / "alpha.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "dest"));
    EXPECT_TRUE(fs::exists(dir / "docs" / "alpha.txt"));
}

// Drive A: over a diskette image that cannot be read: choosing it reports the error once (its
// box, gone after one Enter) instead of showing an empty disk.
TEST_F(NorpFileCommands, AnUnreadableDisketteIsReportedOnceWhenChosen) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& img) { std::ofstream(img, std::ios::binary); }},
        {"truncated", [](const fs::path& img) { std::ofstream(img) << std::string(100, 'x'); }},
        {"boot record zeros",
         [](const fs::path& img) { std::ofstream(img) << std::string(1474560, '\0'); }},
        {"FIFO", [](const fs::path& img) { ASSERT_EQ(::mkfifo(img.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "a.img");
        c.make(dir / "a.img");
        const RunResult r =
            Run(Start + "click 60 54\ntype a\nwait 500\n" + Shot("chosen.bmp") +
                "key Enter\nwait 300\n" + Shot("after.bmp") + "key Alt+X\nwait 500\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(Pixel("chosen.bmp", 200, 173), "srgb(0,0,170)");
        EXPECT_NE(Pixel("after.bmp", 200, 173), "srgb(0,0,170)");
        fs::remove(dir / "norp.CFG");
    }
    fs::remove(dir / "a.img");
}

// A rule the program cannot read ends the start with its message.
TEST_F(NorpFileCommands, AMalformedFaultRuleStopsTheStart) {
    const RunResult r = Run(Start, "read,31,4");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("DOS_FAULTS: rule 1"), std::string::npos) << r.err;
}

TEST_F(NorpFileCommands, AFileDraggedOntoTheTrashIsGoneAfterTheConfirmation) {
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "wait 1500\ndrag 250 71 605 420\nwait 500\n" + Shot("asked.bmp") +
                            "key Enter\nwait 1000\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The question's title bar.
    EXPECT_EQ(Pixel("asked.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_FALSE(fs::exists(dir / "docs" / "alpha.txt"));
    for (const char* f : {"beta.txt", "delta.exe", "gamma.doc", "notes.txt"})
        EXPECT_TRUE(fs::exists(dir / "docs" / f)) << f;
}

TEST_F(NorpFileCommands, InvalidNamesForRenameAndNewDirectoriesAreRefusedWithTheirMessages) {
    const RunResult r =
        Run(Start + Click(TreeX, WorkY) + "key Alt+R\nwait 300\nkey End\ntype *x\nkey Enter\n" +
            "wait 300\n" + Shot("rename.bmp") + "key Enter\nwait 300\n" +
            "key Alt+Ins\nwait 300\ntype a?b\nkey Enter\nwait 300\n" + Shot("create.bmp") +
            "key Enter\nwait 300\n" + Click(TreeX, DocsY) +
            "key Alt+R\nwait 300\nkey End\ntype 2\nkey Enter\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Each refusal shows its error box (its title bar over the window).
    EXPECT_EQ(Pixel("rename.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_EQ(Pixel("create.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_TRUE(fs::exists(dir / "work"));
    EXPECT_TRUE(fs::is_empty(dir / "work"));
    // A valid name goes through.
    EXPECT_TRUE(fs::exists(dir / "docs2" / "alpha.txt"));
    EXPECT_FALSE(fs::exists(dir / "docs"));
}

TEST_F(NorpFileCommands, TheFocusedTaggedRowStaysReadableWhileADialogHasTheFocus) {
    // beta and gamma tagged, the focus on gamma; then the delete question takes the focus.
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "key Down\nkey Ctrl+Down\nkey Ctrl+Down\nwait 300\n" +
                            "key Del\nwait 300\n" + Shot("asked.bmp") +
                            "key Esc\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Pixel("asked.bmp", 200, 173), "srgb(0,0,170)");
    // Inside the focus frame of gamma's row, the name's pixels are dark on the light halftone
    // (both rows tagged: the other one reads the same way).
    for (int row : {1, 3}) {
        const int top = FirstFileY + row * FileStep - 3;
        EXPECT_EQ(Shell("convert '" + (dir / "asked.bmp").string() + "' -crop 60x5+222+" +
                        std::to_string(top) + " +repage -format '%[min]' info: 2>&1"),
                  "0")
            << row;
    }
    EXPECT_TRUE(fs::exists(dir / "docs" / "gamma.doc"));
}

TEST_F(NorpFileCommands, TheTextAndHexViewersKeepTheirLeftEdgeOnTheScreen) {
    // Their 71 columns of the fixed font are wider than the screen: the windows take the
    // desktop's width, their frame at the left edge, the first column readable.
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "key Ctrl+F4\nwait 800\n" + Shot("text.bmp") +
                            "key Alt+F3\nwait 300\nkey Alt+F4\nwait 800\n" + Shot("hex.bmp") +
                            "key Alt+F3\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* shot : {"text.bmp", "hex.bmp"})
        EXPECT_EQ(Pixel(shot, 0, 200), "srgb(255,255,255)") << shot;
}

} // namespace
