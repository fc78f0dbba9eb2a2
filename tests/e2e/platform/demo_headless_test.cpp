// platform-demo run headless from scripts: it draws, follows the script's mouse and keys,
// takes screenshots that ImageMagick reads, and exits with the expected codes.
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::e2e;
namespace fs = std::filesystem;

namespace {

// Drives the demo without a display from small scripts, then checks its exit code, the event lines
// it printed and the pictures it saved. Each test gets a fresh temporary directory that holds the
// script and the screenshots and is deleted afterwards, so pictures have to be examined inside the
// test body. RunScript blocks until the program has ended, and only then do Pixel and Shell read
// the saved pictures through ImageMagick. The tests cover a full session, a script that runs out
// and scripts that cannot be used.
struct HeadlessDemo : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "demo-e2e-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of `t` and not a
        // constant string.
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult RunScript(const std::string& text) {
        const std::string script = (dir / "run.script").string();
        { std::ofstream(script) << text; }
        // The stream above is a temporary, so the script is flushed and closed before the program
        // opens it. A run that passes 30 seconds is killed and reports exit code -1.
        return RunProgram({DemoPath()}, {"PLATFORM_DISPLAY=headless", "PLATFORM_SCRIPT=" + script},
                          std::chrono::seconds(30));
    }
    std::string Pixel(const fs::path& file, int x, int y) {
        // With 2>&1 an error from convert becomes part of the returned text, so a failed
        // comparison shows its cause.
        return Shell("convert '" + file.string() + "' -format '%[pixel:p{" + std::to_string(x) +
                     "," + std::to_string(y) + "}]' info: 2>&1");
    }
};

} // namespace

TEST_F(HeadlessDemo, DrawsFollowsInputTakesShotsAndExits) {
    const fs::path graphics = dir / "graphics.bmp", text = dir / "text.bmp";
    const RunResult r = RunScript("# the demo, driven from a script\n"
                                  "wait 100\n"
                                  "move 300 200\n"
                                  "click 100 120\n"
                                  "shot " +
                                  graphics.string() +
                                  "\n"
                                  "key t\n"
                                  "type Hi!\n"
                                  "shot " +
                                  text.string() +
                                  "\n"
                                  "key Esc\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One click in the script gives three lines: a move to the point, the press and the release.
    // Searching for them as one string also requires that nothing comes between them.
    EXPECT_NE(r.out.find("mouse 0001 0 300 200\nmouse 0001 0 100 120\n"
                         "mouse 0002 1 100 120\nmouse 0004 0 100 120\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("key 1474\n"), std::string::npos) << r.out;
    // The low byte of each code is the typed character: 48 is H, 69 is i and 21 is the exclamation
    // mark.
    EXPECT_NE(r.out.find("key 2348\nkey 1769\nkey 0221\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key 011B\n"), std::string::npos) << r.out;

    EXPECT_EQ(Shell("identify -format '%w %h %m' '" + graphics.string() + "' 2>&1"),
              "640 480 BMP3");
    struct Sample {
        int x, y;
        const char* pixel;
    };
    const Sample graphicsSamples[] = {
        {60, 100, "srgb(170,0,0)"},                // red box
        {220, 100, "srgb(0,170,0)"},               // green box
        {400, 100, "srgb(255,255,85)"},            // yellow box
        {600, 400, "srgb(0,0,170)"},               // blue background
        {200 + 15 * 16, 270, "srgb(255,255,255)"}, // the grey ramp's last entry
        {100, 120, "srgb(255,255,255)"},           // the pointer's cross where the click was
        {106, 120, "srgb(255,255,255)"},
        {100, 114, "srgb(255,255,255)"},
    };
    for (const Sample& s : graphicsSamples)
        EXPECT_EQ(Pixel(graphics, s.x, s.y), s.pixel) << s.x << "," << s.y;

    EXPECT_EQ(Shell("identify -format '%w %h' '" + text.string() + "' 2>&1"), "640 400");
    // "Typed: Hi!" on row 3: the cursor after it is steady in rows 14-15 of column 10.
    EXPECT_EQ(Pixel(text, 10 * 8 + 4, 3 * 16 + 15), "srgb(170,170,170)");
    // Row 12 of the same cell lies above the cursor, so it must still be background; a full block
    // cursor would fail here.
    EXPECT_EQ(Pixel(text, 10 * 8 + 4, 3 * 16 + 12), "srgb(0,0,0)");
    EXPECT_EQ(Pixel(text, 600, 300), "srgb(0,0,0)");
    // The 'H' typed in column 7 is drawn with the ROM font in light grey.
    const std::string column = Shell("convert '" + text.string() +
                                     "' -crop 8x16+56+48 -format '%[fx:maxima.r]' info: 2>&1");
    // The crop offset 56,48 is column 7 times 8 and row 3 times 16. The result is the brightest
    // red in that cell on a scale from 0 to 1, and 170 / 255 gives 0.666667.
    EXPECT_EQ(column, "0.666667");
}

TEST_F(HeadlessDemo, AUsedUpScriptEndsWithCode3) {
    const RunResult r = RunScript("wait 10\nmove 5 5\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.out.find("ended 3"), std::string::npos);
}

TEST_F(HeadlessDemo, ABadScriptLineStopsTheProgramWithFileLineAndFault) {
    const RunResult r = RunScript("wait 10\n\nclick 1\n");
    EXPECT_EQ(r.exitCode, 2);
    const std::string where = (dir / "run.script").string();
    EXPECT_EQ(r.err, "platform-demo: " + where + ":3: usage: click X Y [left|right|middle]\n");
    EXPECT_EQ(r.out, ""); // stopped before it drew anything

    // RunScript would create the script file, so this case calls RunProgram itself with a path
    // that was never written.
    const RunResult missing = RunProgram(
        {DemoPath()}, {"PLATFORM_DISPLAY=headless", "PLATFORM_SCRIPT=" + (dir / "none").string()},
        std::chrono::seconds(30));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none: cannot read: No such file or directory"), std::string::npos);
}
