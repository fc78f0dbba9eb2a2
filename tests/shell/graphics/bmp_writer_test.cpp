// The BMP writer: surfaces of every pixel format, with exact and padded scan lines, written and
// read back by ImageMagick; header fields, a longer old file cut to size, name completion, and
// rectangles that start at their first corner and reach past the screen.
#include "picture_rig.h"

#include "shell/graphics/bmp_writer.h"
#include "shell/graphics/ems_module.h"
#include "shell/graphics/image_blocks.h"

#include <gtest/gtest.h>

namespace wenlo {
namespace {

using testing::PictureRig;
using testing::TempDir;

// Assembles a little-endian 32-bit value, so bytes 36 04 00 00 give 1078. The casts widen each
// byte before its shift, which keeps a top byte of 0x80 or more out of an int's sign bit. No
// bounds check: callers assert the file size first.
uint32_t Field32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

struct ModeCase {
    uint8_t Bits;
    uint16_t BytesPerLine; // 0: exact
};

// A width of 37 makes both row kinds need padding in the file: 37 bytes round up to 40, and 3 * 37
// = 111 round up to 112.
constexpr int Width = 37, Height = 11;

class BmpWriterTest : public ::testing::TestWithParam<ModeCase> {
protected:
    // A machine in a small mode of the case's depth and line length.
    std::unique_ptr<PictureRig> MakeRig(const TempDir& dir) {
        const ModeCase c = GetParam();
        constexpr uint16_t Number = 0x110;
        platform::VbeModeEntry mode = c.Bits == 8 ? platform::Mode8(Number, Width, Height)
                                                  : platform::Direct(Number, Width, Height, c.Bits);
        // A padded length must still hold the visible row: 64 against 37 bytes, 128 against 74,
        // 160 against 111.
        if (c.BytesPerLine != 0) mode = mode.Padded(c.BytesPerLine);
        return std::make_unique<PictureRig>(dir.Path(), c.Bits,
                                            std::vector<platform::VbeModeEntry>{mode}, Number);
    }
};

// Channels every format stores exactly: multiples of 8.
uint8_t Channel(int x, int y, int k) {
    // Gives 0 to 248 in steps of 8, so a five-bit channel loses nothing when it drops the low
    // three bits. For x = 1, y = 2, k = 1: 7 + 26 + 5 = 38, modulo 32 is 6, times 8 is 48.
    return uint8_t(((x * 7 + y * 13 + k * 5) % 32) * 8);
}

// Fills the surface with a pattern; the red, green, blue triples a correct file shows.
std::vector<uint8_t> DrawPattern(PictureRig& rig, int width, int height) {
    std::vector<uint8_t> rgb;
    GraphicsCore& core = rig.Core();
    // An indexed surface needs its palette set here as well, because the expected triples are
    // worked out from these same entries.
    const bool indexed = rig.Format() == PixelFormat::Indexed8;
    if (indexed) {
        for (int i = 0; i < 256; ++i)
            rig.Machine().Palette().SetEntry(
                uint8_t(i), {uint8_t(i % 64), uint8_t((i * 3) % 64), uint8_t(63 - i % 64)});
    }
    // Scales a six-bit DAC level to eight bits as v * 4.05, rounded: 63 gives 25565 / 100 = 255,
    // and 32 gives 13010 / 100 = 130.
    auto dac = [](int v) { return uint8_t((v * 405 + 50) / 100); };
    // Rows run from the top down and pixels from left to right, so channel k of (x, y) sits at (y
    // * width + x) * 3 + k. The region test indexes the result that way.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                const int i = (x * 5 + y * 31) % 256;
                core.PutPixel(int16_t(x), int16_t(y), i);
                rgb.insert(rgb.end(), {dac(i % 64), dac((i * 3) % 64), dac(63 - i % 64)});
            } else {
                const uint8_t r = Channel(x, y, 0), g = Channel(x, y, 1), b = Channel(x, y, 2);
                // PutPixel takes the colour value MakeColour builds for the current depth, not a
                // raw pixel word.
                core.PutPixel(int16_t(x), int16_t(y), core.MakeColour(r, g, b));
                rgb.insert(rgb.end(), {r, g, b});
            }
        }
    return rgb;
}

TEST_P(BmpWriterTest, SurfacesReadBackInImageMagick) {
    TempDir dir;
    auto rig = MakeRig(dir);
    const std::vector<uint8_t> rgb = DrawPattern(*rig, Width, Height);
    std::string name = "shot";
    // The name is passed as a variable because the call writes the completed file name back into
    // it.
    ASSERT_TRUE(SaveSurfaceBmp(rig->Module, name));
    EXPECT_EQ(name, "shot.bmp");
    testing::WritePpm(dir / "expected.ppm", Width, Height, rgb);
    EXPECT_EQ(testing::ImageMagickDifference(dir / "shot.bmp", dir / "expected.ppm"), 0);

    const std::vector<uint8_t> file = testing::ReadBytes(dir / "shot.bmp");
    const bool indexed = GetParam().Bits == 8;
    // Scan lines are rounded up to a multiple of four by adding 3 and clearing the low two bits.
    // Depths 15, 16, 24 and 32 are all expected as three bytes a pixel.
    const uint32_t rowLength = ((indexed ? Width : 3 * Width) + 3) & ~3u;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 in total; an indexed
    // file adds 256 palette entries of four bytes, 1078 in total.
    const uint32_t offset = indexed ? 1078 : 54;
    // Asserted rather than expected, since the field reads below index straight into the vector.
    ASSERT_EQ(file.size(), offset + rowLength * Height);
    EXPECT_EQ(Field32(file, 2), file.size());
    EXPECT_EQ(Field32(file, 10), offset);
    EXPECT_EQ(Field32(file, 18), uint32_t(Width));
    // A positive height means the rows are stored from the bottom up.
    EXPECT_EQ(Field32(file, 22), uint32_t(Height));
    EXPECT_EQ(file[28], indexed ? 8 : 24);
    EXPECT_EQ(Field32(file, 34), rowLength * Height);
}

// The non-zero lengths leave unused bytes after each surface row; were they copied or the row step
// miscounted, the picture would shear and the comparison fail.
INSTANTIATE_TEST_SUITE_P(Modes, BmpWriterTest,
                         ::testing::Values(ModeCase{8, 0}, ModeCase{8, 64}, ModeCase{15, 0},
                                           ModeCase{16, 0}, ModeCase{16, 128}, ModeCase{24, 0},
                                           ModeCase{24, 160}, ModeCase{32, 0}));

TEST(BmpWriterSpotTest, KnownBytesAndTheDacTable) {
    TempDir dir;
    PictureRig rig(dir.Path(), 16);
    // 0xF800 is red 31 with green and blue 0 in 5-6-5. It comes out as 31 * 8 = 248 in the third
    // byte of the file's first pixel, because the order there is blue, green, red.
    rig.Base.SetPixel(0, 479, 0xF800); // bottom row: the first row of the file
    std::string name = "red";
    ASSERT_TRUE(SaveSurfaceBmp(rig.Module, name));
    const std::vector<uint8_t> file = testing::ReadBytes(dir / "red.bmp");
    // A row of 640 * 3 = 1920 bytes is already a multiple of four, so nothing is added.
    ASSERT_EQ(file.size(), 54u + 1920 * 480);
    EXPECT_EQ(Field32(file, 34), 921600u);
    EXPECT_EQ(file[54], 0);
    EXPECT_EQ(file[55], 0);
    EXPECT_EQ(file[56], 248);

    PictureRig indexed(dir.Path(), 8);
    indexed.Machine().Palette().SetEntry(1, {63, 32, 0});
    std::string eight = "eight";
    ASSERT_TRUE(SaveSurfaceBmp(indexed.Module, eight));
    const std::vector<uint8_t> bytes = testing::ReadBytes(dir / "eight.bmp");
    ASSERT_EQ(bytes.size(), 1078u + 640 * 480);
    // Palette entries also run blue, green, red and a spare byte, so entry 1 starts at 54 + 4 and
    // its red is two bytes further.
    EXPECT_EQ(bytes[54 + 4 + 2], 255); // red 63
    EXPECT_EQ(bytes[54 + 4 + 1], 130); // green 32
    EXPECT_EQ(bytes[54 + 4 + 0], 0);
}

TEST(BmpWriterSpotTest, OldFilesAreCutAndNamesCompleted) {
    TempDir dir;
    // Far longer than the 1126 bytes the save produces, so leftover old content would show in the
    // file size.
    testing::WriteBytes(dir / "old.bmp", std::vector<uint8_t>(2'000'000, 0xAA));
    PictureRig rig(dir.Path(), 8, {platform::Mode8(0x100, 10, 4)}, 0x100);
    // Trailing blanks are dropped before the extension is added.
    std::string old = "old  ";
    ASSERT_TRUE(SaveSurfaceBmp(rig.Module, old));
    EXPECT_EQ(old, "old.bmp");
    // Ten-byte rows are padded to 12, and there are four of them.
    EXPECT_EQ(std::filesystem::file_size(dir / "old.bmp"), 1078u + 12 * 4);

    std::string empty;
    EXPECT_FALSE(SaveSurfaceBmp(rig.Module, empty));
    // The one entry left is old.bmp, so the refused empty name created no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(BmpWriterSpotTest, RegionsStartAtTheirFirstCornerAndReachPastTheScreen) {
    TempDir dir;
    PictureRig rig(dir.Path(), 24, {platform::Direct(0x110, 20, 10, 24)}, 0x110);
    const std::vector<uint8_t> screen = DrawPattern(rig, 20, 10);
    // From (16, 7) five columns to the right and four rows down: the last two columns and the
    // last row lie outside the screen and are written black.
    std::string name = "part.bmp";
    // The second corner sets just the extents: |12 - 16| + 1 = 5 columns and 10 - 7 + 1 = 4 rows.
    // Although x2 is smaller than x1, the columns still run rightwards from 16.
    ASSERT_TRUE(SaveRegionToBmp(rig.Module, 16, 7, 12, 10, name));
    std::vector<uint8_t> expected;
    for (int y = 7; y < 11; ++y)
        for (int x = 16; x < 21; ++x)
            for (int k = 0; k < 3; ++k)
                expected.push_back(x < 20 && y < 10 ? screen[(size_t(y) * 20 + x) * 3 + k] : 0);
    testing::WritePpm(dir / "expected.ppm", 5, 4, expected);
    EXPECT_EQ(testing::ImageMagickDifference(dir / "part.bmp", dir / "expected.ppm"), 0);
    EXPECT_EQ(rig.Core().ActivePage(), 0);
}

TEST(BmpWriterSpotTest, AVirtualScreenIsWrittenAtItsOwnSize) {
    TempDir dir;
    PictureRig rig(dir.Path(), 16);
    EmsModule ems(rig.Core());
    // Sized for 30 by 9 pixels, while CreateVirtualScreen below takes the last coordinates, 29 and
    // 8.
    const uint16_t handle = ems.EmsAllocate(int32_t(ImageBufferSize(rig.Core(), 30, 9)));
    ASSERT_NE(handle, 0);
    ems.Surfaces().CreateVirtualScreen(handle, 29, 8, 0);
    ASSERT_EQ(rig.Core().ScreenWidth(), 30);
    const std::vector<uint8_t> rgb = DrawPattern(rig, 30, 9);
    std::string name = "surface";
    ASSERT_TRUE(SaveSurfaceBmp(rig.Module, name));
    testing::WritePpm(dir / "expected.ppm", 30, 9, rgb);
    EXPECT_EQ(testing::ImageMagickDifference(dir / "surface.bmp", dir / "expected.ppm"), 0);
    // Drawing goes back to page 0 before the handle that holds the virtual screen is released;
    // keep this order.
    rig.Core().SetActivePage(0);
    ems.EmsFree(handle);
}

} // namespace
} // namespace wenlo
