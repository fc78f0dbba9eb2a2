// The screen dump: the file it writes (size, depth, palette, pixels), No keeping an old file,
// a failed write reported with the old file kept.
#include "filemanager/app/screen_dump.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/graphics.h"
#include "palette_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace norp {
namespace {

// Answers the dump's question from a script and decodes the BMP that SaveScreenAsBitmap writes to
// the temporary drive. U32 reads the header's little-endian fields, and Paint sets single marks
// whose places in the file show the row order. Replies has to be filled before the call, as the
// dump asks before it writes. The result is then compared with the boxes shown or with the bytes
// on disk.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened first: shifted by 24 as an int, a value of 128 or more would run
    // into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

class ScreenDump : public testing::AppOnDrives {
protected:
    void Paint() {
        // A few marks of known colours on the screen's pixels.
        kit::Screen& screen = App().Gfx.TheScreen();
        std::memset(screen.Pixels(), 1, screen.Stride() * screen.Height());
        screen.Pixels()[0] = 14;                                      // top-left
        screen.Pixels()[(screen.Height() - 1) * screen.Stride()] = 4; // bottom-left
        screen.Pixels()[10 * screen.Stride() + 20] = 9;
    }
};

TEST_F(ScreenDump, YesWritesTheWholeScreenAsAnEightBitBmp) {
    Paint();
    boxes.Replies = {kit::Cmd::Yes};
    EXPECT_EQ(SaveScreenAsBitmap(App(), "c:\\PROG\\scrndump.bmp"), CaptureResult::Written);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    // The drive letter and the directory appear as the map and the host directory spell them; the
    // file does not exist yet and keeps its typed name.
    EXPECT_EQ(boxes.Shown[0].Text, "Save captured image to C:\\prog\\scrndump.bmp?");
    EXPECT_EQ(boxes.Shown[0].Options & ~kit::MessageCentred, 0x303);

    const std::vector<std::uint8_t> b = ReadFile("c/prog/scrndump.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 14), 40u);  // the information header
    EXPECT_EQ(U32(b, 18), 640u); // 640 x 480 in mode 12h
    EXPECT_EQ(U32(b, 22), 480u);
    EXPECT_EQ(b[28], 8);        // bits per pixel
    EXPECT_EQ(U32(b, 46), 16u); // the mode's 16 colours
    const std::uint32_t data = U32(b, 10);
    // 640 is a multiple of four, so the rows need no padding: 54 header bytes, 64 of palette and
    // 307,200 pixels.
    ASSERT_EQ(b.size(), data + 640u * 480u);
    // Rows bottom up: the first stored row is the screen's last.
    EXPECT_EQ(b[data], 4);
    EXPECT_EQ(b[data + 479u * 640u], 14);
    // Screen row 10 is stored as row 469, so the mark is 300,180 bytes into the pixels.
    EXPECT_EQ(b[data + (479u - 10u) * 640u + 20u], 9);
    // Palette entry 14 as blue, green, red.
    const kit::ColorEntry yellow = App().Gfx.Palettes().Entry(14);
    // Entry 14 starts at 54 + 56 = 110, with four bytes to an entry.
    EXPECT_EQ(b[54 + 14 * 4 + 2], yellow.R);
    EXPECT_EQ(b[54 + 14 * 4 + 1], yellow.G);
    EXPECT_EQ(b[54 + 14 * 4 + 0], yellow.B);
}

TEST_F(ScreenDump, A256ColourModeGivesAll256Entries) {
    ASSERT_EQ(App().Gfx.ChangeVideoMode(0x103), 0);
    boxes.Replies = {kit::Cmd::Yes};
    EXPECT_EQ(SaveScreenAsBitmap(App(), "C:\\wide.bmp"), CaptureResult::Written);
    const std::vector<std::uint8_t> b = ReadFile("c/wide.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(U32(b, 18), 800u);
    EXPECT_EQ(U32(b, 22), 600u);
    EXPECT_EQ(U32(b, 46), 256u);
    EXPECT_EQ(b.size(), 54u + 256u * 4u + 800u * 600u);
}

TEST_F(ScreenDump, APartIsClippedToTheScreen) {
    Paint();
    boxes.Replies = {kit::Cmd::Yes};
    // Only 600 to 640 across and 470 to 480 down lie on the 640 x 480 screen, which leaves 40 by
    // 10 pixels.
    EXPECT_EQ(SaveScreenAsBitmap(App(), "C:\\part.bmp", kit::Rect(600, 470, 700, 500)),
              CaptureResult::Written);
    const std::vector<std::uint8_t> b = ReadFile("c/part.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(U32(b, 18), 40u);
    EXPECT_EQ(U32(b, 22), 10u);
}

TEST_F(ScreenDump, NoKeepsTheOldFile) {
    ASSERT_TRUE(WriteFile("c/prog/SCRNDUMP.BMP", "old picture"));
    boxes.Replies = {kit::Cmd::No};
    EXPECT_EQ(SaveScreenAsBitmap(App(), "C:\\prog\\SCRNDUMP.BMP"), CaptureResult::Declined);
    const std::vector<std::uint8_t> b = ReadFile("c/prog/SCRNDUMP.BMP");
    EXPECT_EQ(std::string(b.begin(), b.end()), "old picture");
}

TEST_F(ScreenDump, AFailedWriteIsReportedAndKeepsTheOldFile) {
    ASSERT_TRUE(WriteFile("c/prog/SCRNDUMP.BMP", "old picture"));
    // Writes are made to fail with code 39, which the second message must name.
    drives.Faults().AddRule({platform::dos::FaultOp::Write, "", 39, 1000, 0, 0});
    boxes.Replies = {kit::Cmd::Yes};
    EXPECT_EQ(SaveScreenAsBitmap(App(), "C:\\prog\\SCRNDUMP.BMP"), CaptureResult::WriteFailed);
    // The question comes first, the error report second.
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_NE(boxes.Shown[1].Text.find("Error 39"), std::string::npos) << boxes.Shown[1].Text;
    EXPECT_NE(boxes.Shown[1].Text.find("C:\\prog\\SCRNDUMP.BMP"), std::string::npos);
    const std::vector<std::uint8_t> b = ReadFile("c/prog/SCRNDUMP.BMP");
    EXPECT_EQ(std::string(b.begin(), b.end()), "old picture");
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drives.Host("c/prog")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"SCRNDUMP.BMP"}));
}

} // namespace
} // namespace norp
