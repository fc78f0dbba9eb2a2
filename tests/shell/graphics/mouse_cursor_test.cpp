// The software cursor: the default arrow in each format, save-under that puts back the exact
// background across moves, screen edges and page flips, the mouse driver calls and the
// rebuild of the arrow after a mode set.
#include "test_rig.h"

#include "shell/graphics/mouse_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace wenlo {
namespace {

using testing::ConfigWith;
using testing::Rig;

void FillRandom(std::span<uint8_t> memory, uint32_t seed) {
    std::mt19937 random(seed);
    for (auto& byte : memory)
        byte = uint8_t(random());
}

// Moves the driver's pointer as the host would, so the event handler records it.
void MoveTo(Rig& rig, int x, int y) {
    rig.Machine.Mouse().InjectMove(x, y);
    rig.Machine.Pump();
}

std::vector<uint8_t> Copy(std::span<const uint8_t> memory) {
    return {memory.begin(), memory.end()};
}

TEST(SoftwareCursorTest, ArrowPixelsInEveryFormat) {
    struct Case {
        uint8_t Bits;
        uint32_t White;
    };
    for (const Case c : {Case{8, 0x0F}, Case{15, 0xFFFF}, Case{16, 0xFFFF}, Case{24, 0xFFFFFF},
                         Case{32, 0x00FFFFFF}}) {
        SCOPED_TRACE(int(c.Bits));
        Rig rig(c.Bits);
        const uint32_t back = c.Bits == 8 ? 0x42 : 0x1234;
        rig.Core.ClearScreen(rig.Core.UnpackPixel(back));
        SoftwareCursor cursor(rig.Core);
        rig.Machine.Mouse().SetPosition(200, 100);
        cursor.ShowMouse();
        EXPECT_EQ(cursor.MouseX(), 200);
        EXPECT_EQ(rig.Pixel(201, 100), 0u);      // row 0: the tip, black
        EXPECT_EQ(rig.Pixel(202, 100), back);    // transparent
        EXPECT_EQ(rig.Pixel(201, 101), c.White); // row 1: white inside
        EXPECT_EQ(rig.Pixel(200, 108), 0u);      // row 8 outline
        EXPECT_EQ(rig.Pixel(208, 108), c.White);
        EXPECT_EQ(rig.Pixel(209, 108), 0u);
        EXPECT_EQ(rig.Pixel(210, 108), back);
        EXPECT_EQ(rig.Pixel(207, 114), c.White); // row 14: the tail, F87Fh / 0300h
        EXPECT_EQ(rig.Pixel(204, 114), back);
        EXPECT_EQ(rig.Pixel(215, 115), back);
        cursor.HideMouse();
        for (int y = 100; y < 116; ++y)
            for (int x = 200; x < 216; ++x)
                ASSERT_EQ(rig.Pixel(x, y), back) << x << "," << y;
    }
}

TEST(SoftwareCursorTest, SaveUnderRestoresTheExactBackgroundAcrossMovesAndFlips) {
    for (uint8_t bits : {8, 16, 24}) {
        SCOPED_TRACE(int(bits));
        Rig rig(ConfigWith({bits == 8 ? platform::Mode8(0x101, 640, 480)
                                      : platform::Direct(0x111, 640, 480, bits).Granularity(4)}),
                bits == 8 ? 0x101 : 0x111, bits);
        GraphicsCore& core = rig.Core;
        ASSERT_GE(core.LastPage(), 1);
        auto vram = rig.Machine.Vesa().Vram();
        FillRandom(vram, bits);
        const std::vector<uint8_t> original = Copy(vram);

        SoftwareCursor cursor(core);
        MoveTo(rig, 100, 50);
        cursor.ShowMouse();
        cursor.ShowMouse(); // a second show draws nothing more
        EXPECT_NE(Copy(vram), original);
        // Moves, across window ends and to the right and bottom edges (5 columns, 3 rows).
        for (auto [x, y] : {std::pair{101, 50}, {300, 102}, {635, 200}, {634, 477}, {0, 0}}) {
            MoveTo(rig, x, y);
            cursor.PollMouse();
            EXPECT_EQ(core.State().Cursor.DrawnX, x);
        }
        cursor.HideMouse();
        cursor.HideMouse();
        ASSERT_EQ(Copy(vram), original);

        // A flip carries the cursor to page 1 and erases it from page 0 after a retrace.
        MoveTo(rig, 320, 240);
        cursor.ShowMouse();
        const uint64_t retraceReads = rig.Machine.Counters().retraceReads;
        core.SetVisualPage(1);
        EXPECT_GT(rig.Machine.Counters().retraceReads, retraceReads);
        const size_t pageBytes = size_t(uint16_t(core.BytesPerLine())) * 480;
        EXPECT_TRUE(std::equal(vram.begin(), vram.begin() + pageBytes, original.begin()));
        EXPECT_FALSE(std::equal(vram.begin() + pageBytes, vram.begin() + 2 * pageBytes,
                                original.begin() + pageBytes));
        // The cursor follows on the visual page while drawing still goes to page 0.
        MoveTo(rig, 630, 470);
        cursor.PollMouse();
        EXPECT_EQ(core.ActivePage(), 0);
        EXPECT_EQ(core.State().ActiveLineOffset, 0u);
        // Showing the page already shown neither waits nor draws.
        const uint64_t reads = rig.Machine.Counters().retraceReads;
        core.SetVisualPage(1);
        EXPECT_EQ(rig.Machine.Counters().retraceReads, reads);
        core.SetVisualPage(0);
        cursor.HideMouse();
        ASSERT_EQ(Copy(vram), original);
    }
}

TEST(SoftwareCursorTest, ClipRectAndTranslucencyAreHonoured) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    core.ClearScreen(core.UnpackPixel(0x0841));
    SoftwareCursor cursor(core);
    core.SetClipRect(0, 0, 105, 480);
    core.SetAlphaLevel(128);
    rig.Machine.Mouse().SetPosition(100, 100);
    cursor.ShowMouse();
    EXPECT_EQ(rig.Pixel(105, 106), 0x0841u); // outside the clip rectangle: not drawn
    // White at level 128 over 0841h, the channels halved towards it.
    EXPECT_EQ(rig.Pixel(101, 101), uint32_t(MixWeighted(PixelFormat::Rgb565, 0xFFFF, 0x0841, 128)));
    EXPECT_EQ(core.State().AlphaLevel, 128);
    EXPECT_EQ(core.State().TransparentColour, -1);
    cursor.HideMouse(); // restored opaque
    EXPECT_EQ(rig.Pixel(101, 101), 0x0841u);
    EXPECT_EQ(rig.Pixel(100, 100), 0x0841u);
}

TEST(SoftwareCursorTest, CursorImageTransparentValueAndModeSets) {
    Rig rig(8);
    GraphicsCore& core = rig.Core;
    core.ClearScreen(7);
    SoftwareCursor cursor(core);
    rig.Machine.Mouse().SetPosition(10, 10);

    // An installed image shows the cursor even when it was hidden; 255 is not drawn.
    std::vector<uint8_t> image(256, 0x30);
    image[0] = 0xFF;
    image[1] = 0xEE;
    cursor.SetCursorImage(image);
    EXPECT_TRUE(core.State().Cursor.Shown);
    EXPECT_EQ(rig.Pixel(10, 10), 7u);
    EXPECT_EQ(rig.Pixel(11, 10), 0xEEu);
    EXPECT_EQ(rig.Pixel(25, 25), 0x30u);
    cursor.SetCursorTransparentColour(0x30);
    cursor.HideMouse();
    cursor.ShowMouse();
    EXPECT_EQ(rig.Pixel(25, 25), 7u);
    EXPECT_EQ(rig.Pixel(10, 10), 0xFFu);
    // A short image is refused.
    cursor.SetCursorImage(std::span<const uint8_t>(image).first(255));
    EXPECT_EQ(rig.Pixel(11, 10), 0xEEu);

    // After a mode set the next show draws the default arrow; the old screen's save-under is
    // not painted into the new one.
    core.SetVideoMode(0x101);
    core.ClearScreen(9);
    cursor.PollMouse();
    cursor.ShowMouse();
    EXPECT_EQ(rig.Pixel(10, 10), 0u);
    EXPECT_EQ(rig.Pixel(11, 11), 0x0Fu);
    EXPECT_EQ(rig.Pixel(12, 10), 9u);
    cursor.HideMouse();
    EXPECT_EQ(rig.Pixel(10, 10), 9u);
    EXPECT_EQ(core.State().Cursor.TransparentPixel, 0xFFu);
}

TEST(SoftwareCursorTest, DriverCalls) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    auto& mouse = rig.Machine.Mouse();
    SoftwareCursor cursor(core);

    // Moving while hidden moves the pointer and the stored position only.
    cursor.SetMousePosition(40, 30);
    EXPECT_EQ(mouse.CurrentState().x, 40);
    EXPECT_EQ(cursor.MouseY(), 30);
    EXPECT_FALSE(core.State().Cursor.Shown);
    EXPECT_EQ(rig.Pixel(40, 30), 0u);
    cursor.ShowMouse();
    cursor.SetMousePosition(60, 70);
    EXPECT_TRUE(core.State().Cursor.Shown);
    EXPECT_EQ(core.State().Cursor.DrawnX, 60);
    EXPECT_EQ(rig.Pixel(61, 71), 0xFFFFu);
    EXPECT_EQ(rig.Pixel(41, 31), 0u);

    cursor.SetMouseWindow(100, 100, 50, 50);
    EXPECT_EQ(mouse.MinX(), 50);
    EXPECT_EQ(mouse.MaxX(), 100);
    EXPECT_EQ(mouse.MinY(), 50);
    EXPECT_EQ(mouse.MaxY(), 100);
    cursor.SetMouseSensitivity(30, 40);
    EXPECT_EQ(mouse.GetSensitivity(), (platform::MouseSensitivity{30, 40, 64}));

    rig.Machine.Mouse().InjectButton(platform::MouseButton::Left, true);
    rig.Machine.Pump();
    EXPECT_EQ(cursor.MouseButtons(), 1);
}

} // namespace
} // namespace wenlo
