// The screen driver: video modes and their changes, the driver information, the frame with
// the software cursor, and a screen capture written as an 8-bit BMP.
#include "kit/gfx/bmp_file.h"
#include "kit/gfx/cursor.h"
#include "kit/gfx/graphics.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "platform/input/mouse_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kit {
namespace {

TEST(Screen, ModeListAsTheFileManagerKnowsIt) {
    const auto modes = VideoModeList();
    ASSERT_EQ(modes.size(), 6u);
    EXPECT_EQ(modes[0].Mode, 0x12);
    EXPECT_EQ(modes[0].Colors, 16);
    EXPECT_EQ(FindVideoMode(0x100)->Height, 400);
    EXPECT_EQ(FindVideoMode(0x107)->Width, 1280);
    EXPECT_EQ(FindVideoMode(0x13), nullptr);
}

TEST(Graphics, StartsInTwelveHexWithTheProgramsColours) {
    Graphics g;
    g.StandardColors16[3] = {192, 160, 0, 0xC0};
    g.StandardColors16[5] = {100, 100, 152, 0xC0};
    ASSERT_EQ(g.EnterGraphicsMode(), 0);
    EXPECT_EQ(g.ScreenPixelWidth(), 640);
    EXPECT_EQ(g.ScreenPixelHeight(), 480);
    EXPECT_EQ(g.MaxColorIndex(), 15);
    EXPECT_EQ(g.ScreenClip(), Rect(0, 0, 640, 480));
    EXPECT_EQ(g.SystemColors()[3], (ColorEntry{192, 160, 0, 0xC0}));
    const auto bytes = g.SystemColorBytes();
    EXPECT_EQ(bytes[5 * 4 + 2], 152);
}

TEST(Graphics, ChangeVideoModeReentersFailsSafelyAndTellsTheApplication) {
    Graphics g;
    ASSERT_EQ(g.EnterGraphicsMode(), 0);
    int changes = 0;
    g.ModeChanged = [&] { ++changes; };

    ASSERT_EQ(g.ChangeVideoMode(0x103), 0);
    EXPECT_EQ(g.VideoMode, 0x103);
    EXPECT_EQ(g.ScreenPixelWidth(), 800);
    EXPECT_EQ(g.MaxColorIndex(), 255);
    EXPECT_EQ(g.Context().LocalClip(), Rect(0, 0, 800, 600));
    EXPECT_EQ(changes, 1);

    EXPECT_NE(g.ChangeVideoMode(0x6A), 0); // unknown: the mode in force stays
    EXPECT_EQ(g.VideoMode, 0x103);
    EXPECT_EQ(g.ScreenPixelWidth(), 800);
    EXPECT_EQ(changes, 1);

    // The forced refresh: VideoMode 0, then the same mode again is a real change.
    g.Context().FillRect({0, 0, 10, 10}, 9);
    const std::uint16_t remembered = g.VideoMode;
    g.VideoMode = 0;
    ASSERT_EQ(g.ChangeVideoMode(remembered), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(g.VideoMode, 0x103);
    EXPECT_EQ(g.Context().GetPixel({5, 5}), 0);

    g.VideoMode = 0;
    EXPECT_NE(g.ChangeVideoMode(0x6A), 0);
    EXPECT_EQ(g.VideoMode, 0x103); // put back after the failure
}

TEST(Graphics, DriverInformationPerMode) {
    Graphics g;
    ASSERT_EQ(g.EnterGraphicsMode(), 0);
    DriverInfo planar = g.DriverInformation();
    EXPECT_EQ(planar.ModeAttributes & 0x80, 0);
    // One screen fits in 64 KB of each layer: the fast bank switching is "Not applicable".
    EXPECT_LE(std::int64_t(planar.Width) * planar.Height * planar.BitsPerPixel /
                  (planar.Layers * 8),
              65536);
    ASSERT_EQ(g.ChangeVideoMode(0x101), 0);
    DriverInfo packed = g.DriverInformation();
    EXPECT_NE(packed.ModeAttributes & 0x80, 0);
    EXPECT_EQ(packed.BitsPerPixel, 8);
    EXPECT_EQ(packed.VbeMajor, 2);
    EXPECT_FALSE(packed.OemText.empty());
    EXPECT_GT(packed.MemoryBytes, 640u * 480);
}

struct Machine {
    platform::Clock Clock;
    platform::HeadlessPresenter Presenter;
    platform::EventPump Pump{Clock, Presenter};
    platform::MouseDriver Mouse{Pump, true};
};

TEST(Graphics, FrameShowsPaletteColoursAndTheCursorOnTop) {
    Machine m;
    Graphics g;
    g.AttachMouse(&m.Mouse);
    g.AttachPresenter(&m.Presenter);
    ASSERT_EQ(g.EnterGraphicsMode(), 0);
    g.Context().FillRect({0, 0, 640, 480}, 1);
    g.Context().PutPixel({100, 100}, 20); // past 15 in the 16-colour mode: shows as 4

    CursorBitmap arrow;
    ASSERT_EQ(arrow.Allocate(2, 2), 0);
    arrow.Row(0)[0] = 15;
    arrow.Row(0)[1] = 15;
    arrow.Row(1)[0] = 15;
    arrow.HotSpot = {1, 0};
    arrow.Mask = {1, 1, 1, 0};
    EXPECT_EQ(g.UseMouseCursor(&arrow), nullptr);
    m.Mouse.SetPosition(50, 60);
    m.Mouse.ShowCursor();

    const platform::RgbImage frame = m.Presenter.Snapshot();
    ASSERT_EQ(frame.width, 640);
    const std::uint32_t blue = platform::PackRgb(0, 0, 170), white = 0xFFFFFF;
    EXPECT_EQ(frame.At(0, 0), blue);
    EXPECT_EQ(frame.At(100, 100), platform::PackRgb(170, 0, 0));
    EXPECT_EQ(frame.At(49, 60), white);
    EXPECT_EQ(frame.At(50, 60), white);
    EXPECT_EQ(frame.At(49, 61), white);
    EXPECT_EQ(frame.At(50, 61), blue); // outside the mask
    // The cursor never reaches the screen's pixels.
    EXPECT_EQ(g.Context().GetPixel({50, 60}), 1);
    m.Mouse.HideCursor();
    EXPECT_EQ(m.Presenter.Snapshot().At(50, 60), blue);
    // The previous cursor comes back for restoring.
    EXPECT_EQ(g.UseMouseCursor(nullptr), &arrow);
    g.Present();
    EXPECT_EQ(m.Presenter.Presents(), 1u);
}

TEST(Graphics, ScreenCaptureIsAnEightBitBmpWithTheModesPalette) {
    platform::dos::ScopedDriveMap drives;
    ASSERT_TRUE(drives.Ok()) << drives.Error();
    Graphics g;
    ASSERT_EQ(g.EnterGraphicsMode(), 0);
    g.Context().FillRect({10, 10, 20, 20}, 12);
    auto image =
        NewBmpWriter(g.ScreenPixelWidth(), g.ScreenPixelHeight(), g.Palettes().CaptureEntries());
    ASSERT_NE(image, nullptr);
    g.Context().SetViewport(g.ScreenClip());
    EXPECT_EQ(g.Context().CopyToImage(g.ScreenClip(), *image), 640u * 480);
    ASSERT_EQ(SaveBitmapFile(*image, "C:\\SCRNDUMP.BMP"), 0);
    std::ifstream in(drives.Host("c/SCRNDUMP.BMP"), std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    ASSERT_EQ(file.size(), 14u + 40 + 16 * 4 + 640 * 480);
    EXPECT_EQ(file[28], 8);  // bits per pixel
    EXPECT_EQ(file[46], 16); // palette entries
    // Row 10 from the top is file row 469; pixel 10 is light red (index 12).
    EXPECT_EQ(file[14 + 40 + 64 + 469 * 640 + 10], 12);
    EXPECT_EQ(file[14 + 40 + 12 * 4 + 2], 255); // entry 12's red
}

} // namespace
} // namespace kit
