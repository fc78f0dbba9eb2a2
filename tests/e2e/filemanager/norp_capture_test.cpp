// NORP run headless from a script over a drive of its own: a palette file chosen with
// Options > Palette changes the screen's colours, and Ctrl+PrtSc, pressed while a menu is
// open, writes SCRNDUMP.BMP beside the program, which ImageMagick reads as the very picture
// a screenshot taken just before shows.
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

// The 16 standard colours with light grey (7) made green, and no colour scheme.
std::string GreenPalette() {
    static const unsigned char rgb[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {40, 160, 40},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::string bytes("\x0fWKP palette 14\0", 16);
    for (const auto& c : rgb)
        bytes += {static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2]), 0};
    return bytes + '\0';
}

class NorpCapture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "GREEN.WKP", std::ios::binary) << GreenPalette();
    }

    RunResult Run(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        RunResult r = platform::e2e::RunProgram(
            {folder.Program().string()},
            {"PLATFORM_DISPLAY=headless", "DOS_DRIVES=C:=" + dir.string(),
             "XDG_DATA_HOME=" + (dir / "data").string(), "HOME=" + dir.string(), "NORP",
             "PLATFORM_SCRIPT=" + (dir / "script.txt").string()},
            std::chrono::seconds(60));
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }
    std::string Pixel(const fs::path& file, int x, int y) {
        return Shell("convert '" + file.string() + "' -format '%[pixel:p{" + std::to_string(x) +
                     "," + std::to_string(y) + "}]' info: 2>&1");
    }

    const norp::e2e::ProgramFolder folder{"capture"};
    const fs::path dir = folder.Root();
};

TEST_F(NorpCapture, PaletteFileThenScreenDumpEqualToTheScreenshot) {
    const fs::path before = dir / "before.bmp", asked = dir / "asked.bmp";
    // The notice about the missing configuration file first; then Options > Palette, the file
    // typed and opened; then the Help menu open, a screenshot, Ctrl+PrtSc and Yes.
    const RunResult r = Run("wait 300\nkey Enter\nwait 3000\n"
                            "key Alt+O\nwait 500\ntype p\nwait 500\n"
                            "type green\nkey Enter\nwait 500\n"
                            "key Alt+H\nwait 500\n"
                            "shot " +
                            before.string() +
                            "\n"
                            "key Ctrl+PrtSc\nwait 300\n"
                            "shot " +
                            asked.string() +
                            "\n"
                            "key Enter\nwait 300\nkey Esc\nwait 100\nkey Alt+X\nwait 500\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const fs::path dump = dir / "SCRNDUMP.BMP";
    ASSERT_TRUE(fs::exists(dump));
    // 640 x 480, 8 bits per pixel with the 16 colours of mode 12h.
    EXPECT_EQ(Shell("identify -format '%m %w %h %z' '" + dump.string() + "' 2>&1"),
              "BMP3 640 480 8");
    std::ifstream in(dump, std::ios::binary);
    std::string header(54, '\0');
    in.read(header.data(), 54);
    EXPECT_EQ(static_cast<unsigned char>(header[46]), 16);

    // The dump is the screenshot's picture, pixel for pixel; the question came after it.
    EXPECT_EQ(
        Shell("compare -metric AE '" + before.string() + "' '" + dump.string() + "' null: 2>&1"),
        "0");
    EXPECT_NE(
        Shell("compare -metric AE '" + asked.string() + "' '" + dump.string() + "' null: 2>&1"),
        "0");
    // The palette file's green is on screen where light grey was: the menu bar.
    EXPECT_EQ(Pixel(dump, 400, 5), "srgb(40,160,40)");
    EXPECT_EQ(Pixel(before, 400, 5), "srgb(40,160,40)");
}

} // namespace
