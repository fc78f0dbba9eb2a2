// The screen conversion on tiny table modes with known video memory and DAC: every pixel
// format, the display start, padded scan lines, the 8-bit DAC path and text mode.
#include "platform/machine/machine.h"

#include "platform/machine/convert_visible.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// The mode table holds just the given mode, and video memory is 64 KB, 65536 bytes;
// BytesPastVideoMemoryShowBlack works out its display start from that size.
MachineConfig Tiny(VbeModeEntry mode) {
    MachineConfig c;
    c.videoMemoryKb = 64;
    c.modes = {mode};
    return c;
}

// Copies straight into video memory without a bounds check: at plus the number of bytes must stay
// within Vram().
void Fill(Machine& m, size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), m.Vesa().Vram().begin() + at);
}

// Takes a fresh snapshot on each call, so a changed display start or palette shows in the next
// result.
std::vector<uint32_t> Pixels(Machine& m) {
    RgbImage image = m.Display().Snapshot();
    return image.pixels;
}

TEST(ConvertVisible, DirectFormatsByTheirMasks) {
    struct Row {
        const char* name;
        VbeModeEntry mode;
        std::vector<uint8_t> firstRow; // 4 pixels
        std::vector<uint32_t> want;    // first row as XRGB
    };
    // Pixels are little-endian: bytes 00 F8 form 0xF800, full red in 5:6:5. Short channels are
    // widened by repeating their top bits: 0x4210 has 16 in each 5-bit channel, and 16 * 8 + 16 /
    // 4 = 132, or 0x84. In the mode reported as 16-bit, red is still 0x7C00, which a 5:6:5 reading
    // would show as a mix of red and green.
    const Row rows[] = {
        {"16-bit 5:6:5",
         Direct(0x110, 4, 2, 16),
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"15-bit 5:5:5",
         Direct(0x110, 4, 2, 15),
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x848484}},
        {"15 reported as 16 shows by its masks",
         Direct(0x110, 4, 2, 15).ReportAs(16),
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"24-bit B,G,R",
         Direct(0x110, 4, 2, 24),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
        {"32-bit B,G,R,x ignores x",
         Direct(0x110, 4, 2, 32),
         {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0, 10, 11, 12, 0x80},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new machine for each row keeps one format's bytes out of the next one's picture.
        Machine m(Tiny(r.mode));
        ASSERT_TRUE(m.Vesa().SetMode(0x110).Ok());
        Fill(m, 0, r.firstRow);
        std::vector<uint32_t> px = Pixels(m);
        ASSERT_EQ(px.size(), 8u);
        EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + 4), r.want);
        // Only the first scan line was filled, so the second must be black; a wrong scan line
        // length would pull filled bytes into it or misplace them.
        EXPECT_EQ(std::vector<uint32_t>(px.begin() + 4, px.end()), std::vector<uint32_t>(4, 0));
    }
}

TEST(ConvertVisible, EightBitThroughTheDacWithPaddingAndDisplayStart) {
    // Scan lines are 8 bytes long but only 4 pixels are shown, so the lines start at bytes 0, 8
    // and 16.
    Machine m(Tiny(Mode8(0x110, 4, 2).Padded(8)));
    ASSERT_TRUE(m.Vesa().SetMode(0x110).Ok());
    // Palette entries have 6 bits per channel and are widened by repeating the top bits: 0x3F
    // gives 0xFF, 0x20 gives 0x80 + 0x02 = 0x82, and 0x01 gives 0x04.
    m.Palette().SetEntry(1, {0x3F, 0, 0});
    m.Palette().SetEntry(2, {0, 0x20, 0});
    m.Palette().SetEntry(3, {0, 0, 0x01});
    // The 9s fill the padding, so a conversion that ignored the scan line length would show them.
    // Values 15 and 0 rely on the default palette's white and black. Row 2 lies below the two-line
    // picture until the display start moves.
    Fill(m, 0,
         {1,
          2,
          3,
          15,
          9,
          9,
          9,
          9,
          /* row 1 */ 3,
          2,
          1,
          0,
          9,
          9,
          9,
          9,
          /* row 2 */ 2,
          2,
          2,
          2});
    EXPECT_EQ(Pixels(m), (std::vector<uint32_t>{0xFF0000, 0x008200, 0x000004, 0xFFFFFF, 0x000004,
                                                0x008200, 0xFF0000, 0}));
    // Page flip by one line: row 1 becomes the top, the padding never shows.
    ASSERT_TRUE(m.Vesa().SetDisplayStart(0, 1).Ok());
    EXPECT_EQ(Pixels(m), (std::vector<uint32_t>{0x000004, 0x008200, 0xFF0000, 0, 0x008200, 0x008200,
                                                0x008200, 0x008200}));
    ASSERT_TRUE(m.Vesa().SetDisplayStart(1, 0).Ok());
    EXPECT_EQ(Pixels(m)[0], 0x008200u);
}

TEST(ConvertVisible, BytesPastVideoMemoryShowBlack) {
    Machine m(Tiny(Direct(0x110, 4, 2, 16)));
    ASSERT_TRUE(m.Vesa().SetMode(0x110).Ok());
    auto vram = m.Vesa().Vram();
    std::fill(vram.begin(), vram.end(), uint8_t{0xFF});
    // A scan line is 4 * 2 = 8 bytes, so the start is 8191 * 8 + 2 * 2 = 65532. Just two of the
    // 16-bit pixels fit before 65536.
    ASSERT_TRUE(m.Vesa().SetDisplayStart(2, 8191).Ok()); // 4 bytes before the end
    std::vector<uint32_t> px = Pixels(m);
    EXPECT_EQ(px[0], 0xFFFFFFu);
    EXPECT_EQ(px[1], 0xFFFFFFu);
    EXPECT_EQ(px[2], 0u) << "the slack after video memory is never shown";
}

TEST(ConvertVisible, PlanarModesAreBlackAtTheirSize) {
    Machine m(Tiny(Mode8(0x110, 4, 2)));
    // Mode 12h is the planar 640x480 mode. The byte set below must leave no trace in the picture,
    // while the size still follows the mode.
    ASSERT_TRUE(m.Bios().SetMode(0x12));
    m.Vesa().Vram()[0] = 0xFF;
    RgbImage image = m.Display().Snapshot();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p == 0; }));
}

TEST(ConvertVisible, Mode13ShowsVramFromZero) {
    Machine m(Tiny(Mode8(0x110, 4, 2)));
    ASSERT_TRUE(m.Bios().SetMode(0x13));
    // Lines are 320 bytes long in mode 13h, so offset 321 is pixel (1, 1).
    m.Vesa().WindowA()[321] = 4; // red
    RgbImage image = m.Display().Snapshot();
    ASSERT_EQ(image.width, 320);
    EXPECT_EQ(image.At(1, 1), 0xAA0000u);
    EXPECT_EQ(image.At(0, 0), 0u);
}

TEST(ConvertVisible, TextFullBlockIsASolidCell) {
    Machine m(Tiny(Mode8(0x110, 4, 2)));
    // A visible cursor could draw over the cells that are compared below.
    m.Text().SetCursorVisible(false);
    // The arguments are column, row and a cell word with the attribute in the high byte: 1Fh is
    // bright white on blue, and DBh is the full block character.
    m.Text().SetCell(1, 0, 0x1FDB); // white full block on blue
    m.Text().SetCell(2, 0, 0x1F20); // a blank on blue
    RgbImage image = m.Display().Snapshot();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    // Cells are 8 by 16 pixels, so column 1 covers x 8 to 15. Checking all of it catches a gap at
    // any edge of the block.
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(image.At(x, y), 0xFFFFFFu) << x << "," << y;
    // x 20 falls in column 2 (16 to 23), where the blank shows its blue background; column 0 was
    // never written and stays black.
    EXPECT_EQ(image.At(20, 3), 0x0000AAu);
    EXPECT_EQ(image.At(0, 0), 0u);
}

} // namespace
} // namespace platform
