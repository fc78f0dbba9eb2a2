// Image blocks and rows: capture, draw, transparency, translucency and clipping through the
// banked adapter, checked against a flat copy of video memory in every pixel format, window
// granularity and scan-line length; the edge cases of the block header, the row converters
// and the blend.
#include "test_rig.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/row_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace wenlo {
namespace {

using testing::ConfigWith;
using testing::Rig;

// One video mode for the comparison test. Depth, bank step and line length together decide where a
// pixel lands in the windowed memory, so each case puts the window ends somewhere else.
struct ModeCase {
    const char* Name;
    uint8_t Bits;
    uint16_t GranularityKb;
    uint16_t BytesPerLine; // 0: exactly the row
};

// The same number builds the mode entry and selects it in the Rig, so the two uses must agree.
constexpr uint16_t Width = 640, Height = 480, ModeNumber = 0x120;

// The unpadded 24-bit cases are the awkward ones: 65536 is not a multiple of 3, so a pixel can lie
// across a 64 KB end. With lines of 2048 bytes each 64 KB end falls between two lines instead.
const ModeCase ModeCases[] = {
    {"8", 8, 64, 0},     {"8-4k-padded", 8, 4, 1024}, {"15", 15, 64, 0},
    {"16-4k", 16, 4, 0}, {"16-padded", 16, 64, 2048}, {"24", 24, 64, 0},
    {"24-4k", 24, 4, 0}, {"24-padded", 24, 64, 2048}, {"32", 32, 64, 0},
    {"32-4k", 32, 4, 0},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ModeCase.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.Name;
}

// The builder calls return the changed entry, hence the reassignments. A zero line length skips
// Padded and leaves the length the entry was made with.
platform::VbeModeEntry EntryFor(const ModeCase& c) {
    platform::VbeModeEntry entry = c.Bits == 8
                                       ? platform::Mode8(ModeNumber, Width, Height)
                                       : platform::Direct(ModeNumber, Width, Height, c.Bits);
    entry = entry.Granularity(c.GranularityKb);
    if (c.BytesPerLine != 0) entry = entry.Padded(c.BytesPerLine);
    return entry;
}

// Video memory as a flat array: pixel (x, y) of page 0 at y * bytes per line + x * size.
struct Flat {
    std::vector<uint8_t> Memory;
    uint32_t BytesPerLine, Size;
    PixelFormat Format;
    // Puts the bytes together lowest first, so 34 12 in memory reads as 0x1234. Each byte is
    // widened before the shift because a fourth byte of 0x80 or more would not fit a signed int at
    // bit 24.
    uint32_t Load(int x, int y) const {
        uint32_t pixel = 0;
        for (uint32_t i = 0; i < Size; ++i)
            pixel |= uint32_t{Memory[size_t(y) * BytesPerLine + size_t(x) * Size + i]} << 8 * i;
        return pixel;
    }
    // Writes the low Size bytes only; higher bits of the value are dropped and the neighbouring
    // pixel stays as it was.
    void Store(int x, int y, uint32_t pixel) {
        for (uint32_t i = 0; i < Size; ++i)
            Memory[size_t(y) * BytesPerLine + size_t(x) * Size + i] = uint8_t(pixel >> 8 * i);
    }
    // One pixel written by a block or a row at `level`.
    void Write(int x, int y, uint32_t pixel, DrawKind kind, uint8_t level,
               const std::vector<uint8_t>& table) {
        // The mixing rules read the pixel that is in Memory now, so writes must be replayed here
        // in the order in which the core drew them.
        switch (MixRuleFor(kind, Format, level)) {
        case MixRule::Opaque:
            return Store(x, y, pixel);
        case MixRule::Weighted:
            return Store(x, y, MixWeighted(Format, pixel, Load(x, y), level));
        case MixRule::Half:
            return Store(x, y, MixHalf(Format, pixel, Load(x, y)));
        case MixRule::Table:
            // The source picks the row of 256 entries and the destination the column: source 2
            // over destination 3 reads entry 515.
            return Store(x, y, table[(pixel & 255) * 256 + (Load(x, y) & 255)]);
        case MixRule::Skip:
            return;
        }
    }
};

// Pixels follow the header with no padding between rows, so a caller passes y * width + x. Index
// 35 at two bytes per pixel starts 70 bytes after the header.
uint32_t PixelIn(const std::vector<uint8_t>& buffer, size_t index, uint32_t size) {
    uint32_t pixel = 0;
    for (uint32_t i = 0; i < size; ++i)
        pixel |= uint32_t{buffer[BlockHeaderBytes + index * size + i]} << 8 * i;
    return pixel;
}

class ImageBlocksOracleTest : public ::testing::TestWithParam<ModeCase> {};

// Each draw goes both to the adapter and to the flat copy, which knows nothing of windows.
// Captures and row reads are checked at once, drawing by comparing the whole memory at the end.
TEST_P(ImageBlocksOracleTest, BlocksAndRowsMatchAFlatCopy) {
    const ModeCase& c = GetParam();
    Rig rig(ConfigWith({EntryFor(c)}), ModeNumber, c.Bits);
    GraphicsCore& core = rig.Core;
    auto vram = rig.Machine.Vesa().Vram();
    // The seed comes from the mode, so a failing case repeats with the same bytes; "16-4k" gives
    // 16 * 131 + 4 = 2100.
    std::mt19937 random(c.Bits * 131u + c.GranularityKb + c.BytesPerLine);
    for (auto& byte : vram)
        byte = uint8_t(random());
    // Copied after the random fill and before the first draw, so both sides start equal.
    Flat flat{std::vector<uint8_t>(vram.begin(), vram.end()), uint16_t(core.BytesPerLine()),
              core.State().BytesPerPixel, core.Format()};
    const uint32_t size = flat.Size;
    auto& table = core.State().TranslucencyTable;
    // Modulo 256 an entry is source + 7 * destination, which shows up swapped operands: source 2
    // over destination 3 gives 23, the reverse 17.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 7 + (i >> 8));

    // A capture across the left edge and the 64 KB ends keeps the buffer's bytes off screen.
    const int x1 = -3, y1 = 20, x2 = 150, y2 = 75, w = x2 - x1 + 1, h = y2 - y1 + 1;
    std::vector<uint8_t> block(ImageBufferSize(core, w, h), 0xA5);
    // The corners are passed in reverse on purpose; the header and the pixels must come out as if
    // the top left had been given first.
    CaptureBlock(core, x2, y2, x1, y1, block);
    ASSERT_EQ(ReadBlockHeader(block).WidthMinus1, w - 1);
    ASSERT_EQ(ReadBlockHeader(block).HeightMinus1, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The first three columns lie at x = -3 to -1 and must still hold the fill byte, cut
            // to the pixel size: 0xA5A5 for two bytes, 0xA5A5A5 for three.
            const uint32_t want = x1 + x < 0
                                      ? (size == 4 ? 0xA5A5A5A5u : 0xA5A5A5A5u >> (32 - 8 * size))
                                      : flat.Load(x1 + x, y1 + y);
            ASSERT_EQ(PixelIn(block, size_t(y) * w + x, size), want) << x << "," << y;
        }

    // Drawn back elsewhere: opaque, then with a transparent value, then translucent, each
    // under a clip rectangle that cuts the block on two sides.
    const uint32_t see = PixelIn(block, 5, size) & 0x7FFFFFFF; // a non-negative value
    // Plants the transparent value in every third pixel. The width of 154 leaves 1 when divided by
    // 3, so the planted columns shift from row to row.
    for (int i = 0; i < w * h; i += 3)
        for (uint32_t k = 0; k < size; ++k)
            block[BlockHeaderBytes + size_t(i) * size + k] = uint8_t(see >> 8 * k);
    struct Pass {
        int16_t X, Y, Level;
        bool Transparent;
        ClipRectangle Clip;
    };
    // The 154 x 56 block loses 20 columns on the left, 34 on the right and 16 rows below in the
    // first pass, 60 columns at the screen edge in the second, 54 on the right in the third, and
    // 10 columns and 10 rows in the last.
    const Pass passes[] = {
        {400, 300, 0, false, {420, 0, 520, 340}},
        {-60, 410, 0, true, {0, 0, 640, 480}},
        {500, 100, 128, false, {0, 0, 600, 480}},
        {300, 200, 1, true, {310, 210, 640, 480}},
    };
    for (const Pass& pass : passes) {
        core.SetClipRect(pass.Clip.X1, pass.Clip.Y1, pass.Clip.X2, pass.Clip.Y2);
        core.SetAlphaLevel(pass.Level);
        // The state holds a packed pixel value, with -1 for none, so it is set directly here;
        // SetTransparentColour takes an unpacked colour.
        core.State().TransparentColour = pass.Transparent ? int32_t(see) : -1;
        DrawBlock(core, pass.X, pass.Y, block);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = pass.X + x, sy = pass.Y + y;
                // The right and bottom edges of the clip rectangle are exclusive: with X2 = 520
                // the last column drawn is 519.
                if (sx < pass.Clip.X1 || sx >= pass.Clip.X2 || sy < pass.Clip.Y1 ||
                    sy >= pass.Clip.Y2)
                    continue;
                const uint32_t pixel = PixelIn(block, size_t(y) * w + x, size);
                if (pass.Transparent && pixel == see) continue;
                flat.Write(sx, sy, pixel, DrawKind::Span, uint8_t(pass.Level), table);
            }
    }
    // Both settings outlast the passes, and the rows below are expected to reach every column of
    // the screen.
    core.State().TransparentColour = -1;
    core.SetClipRect(0, 0, Width, Height);

    // Rows read and drawn across window ends, including the 24-bit pixel that straddles one.
    std::vector<uint8_t> row(700 * size, 0x5A);
    const std::vector<uint8_t> before = row;
    ReadRow(core, 34, 700, -10, row);
    for (int i = 0; i < 700; ++i) {
        const int x = i - 10;
        for (uint32_t k = 0; k < size; ++k) {
            const uint8_t want =
                x < 0 || x >= Width ? before[i * size + k] : uint8_t(flat.Load(x, 34) >> 8 * k);
            ASSERT_EQ(row[i * size + k], want) << i;
        }
    }
    for (int16_t level : {0, 200}) {
        core.SetAlphaLevel(level);
        // The colour is taken from the row itself, so at least the pixel read from x = 5 is
        // skipped. The mask keeps the value non-negative for four-byte pixels.
        core.State().TransparentColour = level == 0 ? int32_t(flat.Load(5, 34) & 0xFFFFFF) : -1;
        // Each level gets a line of its own, so the second row blends with the random fill and not
        // with the first row.
        const int16_t y = level == 0 ? 90 : 91;
        DrawRow(core, y, -10, 689, row);
        // Buffer pixels 10 to 649 fall on x = 0 to 639; the ten before and the forty after are off
        // screen and must write nothing.
        for (int i = 10; i < 650; ++i) {
            uint32_t pixel = 0;
            for (uint32_t k = 0; k < size; ++k)
                pixel |= uint32_t{row[i * size + k]} << 8 * k;
            // Rows ignore the fourth byte when they compare with the transparent colour. That byte
            // is random here, so comparing all 32 bits would expect pixels that the row leaves
            // out.
            const uint32_t mask = size >= 3 ? 0xFFFFFF : 0xFFFFFFFF;
            if (level == 0 && (pixel & mask) == (uint32_t(core.State().TransparentColour) & mask))
                continue;
            flat.Write(i - 10, y, pixel, DrawKind::Row, uint8_t(level), table);
        }
    }

    // Covers all of video memory, so a stray write outside the rectangle, in the line padding or
    // in another bank fails too.
    ASSERT_TRUE(std::equal(vram.begin(), vram.end(), flat.Memory.begin()));
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageBlocksOracleTest, ::testing::ValuesIn(ModeCases),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "8-4k-padded" becomes "bits8_4k_padded".
                             std::string name = info.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return "bits" + name;
                         });

TEST(ImageBlocksTest, CaptureHeaderOrderAndClipping) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    // Each value tells its own position: 505 is (5, 5) and 1010 is (10, 10).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            rig.SetPixel(x, y, uint32_t(y * 100 + x));

    // Corners in either order give the header 5, 5 and the 6 x 6 pixels from (5, 5).
    std::vector<uint8_t> block(ImageBufferSize(core, 6, 6));
    CaptureBlock(core, 10, 10, 5, 5, block);
    EXPECT_EQ(ReadBlockHeader(block).WidthMinus1, 5);
    EXPECT_EQ(ReadBlockHeader(block).HeightMinus1, 5);
    EXPECT_EQ(PixelIn(block, 0, 2), 505u);
    EXPECT_EQ(PixelIn(block, 35, 2), 1010u);

    // Left of the screen the buffer keeps its bytes; x2 < 0 writes nothing, header included.
    std::vector<uint8_t> row(ImageBufferSize(core, 8, 1), 0xEE);
    CaptureBlock(core, -3, 0, 4, 0, row);
    // The header records the width asked for, 8 pixels, although three of them are off screen.
    EXPECT_EQ(ReadBlockHeader(row).WidthMinus1, 7);
    EXPECT_EQ(PixelIn(row, 0, 2), 0xEEEEu);
    EXPECT_EQ(PixelIn(row, 2, 2), 0xEEEEu);
    EXPECT_EQ(PixelIn(row, 3, 2), 0u);
    EXPECT_EQ(PixelIn(row, 7, 2), 4u);
    std::vector<uint8_t> untouched(20, 0x11);
    // Five 16-bit pixels and the header need 14 of the 20 bytes, so it is the position and not the
    // buffer size that stops this capture.
    CaptureBlock(core, -5, 0, -1, 0, untouched);
    EXPECT_EQ(untouched, std::vector<uint8_t>(20, 0x11));

    // A buffer too small for the rectangle is left alone rather than overrun.
    std::vector<uint8_t> small(ImageBufferSize(core, 6, 6) - 1, 0x22);
    CaptureBlock(core, 0, 0, 5, 5, small);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0x22));
    // 4 header bytes and 16 * 16 * 2 pixel bytes. An empty rectangle gives 0, without even the
    // header.
    EXPECT_EQ(ImageBufferSize(core, 16, 16), 516u);
    EXPECT_EQ(ImageBufferSize(core, 0, 16), 0u);
}

TEST(ImageBlocksTest, DrawBlockTransparencyAndShortBuffers) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    std::vector<uint8_t> block(ImageBufferSize(core, 4, 2), 0);
    WriteBlockHeader(block, 3, 1);
    for (size_t i = BlockHeaderBytes; i < block.size(); i += 2)
        block[i] = 0x34, block[i + 1] = 0x12;

    // Every pixel equal to the transparent colour: nothing; transparency off: all of it.
    core.SetTransparentColour(core.UnpackPixel(0x1234));
    DrawBlock(core, 10, 10, block);
    EXPECT_EQ(rig.Pixel(10, 10), 0u);
    core.SetTransparentColour(-1);
    DrawBlock(core, 10, 10, block);
    EXPECT_EQ(rig.Pixel(10, 10), 0x1234u);
    EXPECT_EQ(rig.Pixel(13, 11), 0x1234u);
    EXPECT_EQ(rig.Pixel(14, 11), 0u);

    // A header promising more pixels than the buffer holds draws nothing.
    WriteBlockHeader(block, 4, 1);
    // 5 x 2 pixels need 24 bytes with the header, and the buffer has 20.
    DrawBlock(core, 100, 100, block);
    EXPECT_EQ(rig.Pixel(100, 100), 0u);
    // Three bytes do not even hold the header, so no size can be read from them.
    DrawBlock(core, 100, 100, std::span<const uint8_t>(block).first(3));
    EXPECT_EQ(rig.Pixel(100, 100), 0u);
}

TEST(ImageBlocksTest, RowEdgeCases) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    std::vector<uint8_t> row;
    for (uint16_t i = 1; i <= 8; ++i)
        row.push_back(uint8_t(i)), row.push_back(0);

    // Ends swapped: the first six buffer pixels go to x = 5..10.
    DrawRow(core, 3, 10, 5, row);
    for (int x = 5; x <= 10; ++x)
        EXPECT_EQ(rig.Pixel(x, 3), uint32_t(x - 4));
    EXPECT_EQ(rig.Pixel(11, 3), 0u);
    // The row never reads past the buffer: 8 pixels held, 8 drawn of the 20 asked.
    DrawRow(core, 4, 0, 19, row);
    EXPECT_EQ(rig.Pixel(7, 4), 8u);
    EXPECT_EQ(rig.Pixel(8, 4), 0u);

    // Lines -1 and 480 are the nearest ones outside the screen; reading them must leave the buffer
    // alone.
    std::vector<uint8_t> read(8, 0x77);
    ReadRow(core, -1, 0, 3, read);
    ReadRow(core, 480, 0, 3, read);
    EXPECT_EQ(read, std::vector<uint8_t>(8, 0x77));
    ReadRow(core, 3, 5, 8, read);
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST(RowConvertTest, FormatsTablesAndCounts) {
    // Two pixels, blue byte first. The first has blue 8, green 4, red 8: in 5-6-5 each channel
    // becomes 1, giving 0x0821, while 5-5-5 cuts the green to 0, giving 0x0401.
    const std::vector<uint8_t> bgr = {0x08, 0x04, 0x08, 0xFF, 0x80, 0x01};
    struct Case {
        PixelFormat Format;
        std::vector<uint8_t> Want;
    };
    const Case cases[] = {
        {PixelFormat::Rgb565, {0x21, 0x08, 0x1F, 0x04}},
        {PixelFormat::Rgb555, {0x01, 0x04, 0x1F, 0x02}},
        {PixelFormat::Bgr24, {0x08, 0x04, 0x08, 0xFF, 0x80, 0x01}},
        {PixelFormat::Bgrx32, {0x08, 0x04, 0x08, 0x00, 0xFF, 0x80, 0x01, 0x00}},
        {PixelFormat::Indexed8, {0xCC, 0xCC}},
    };
    for (const Case& c : cases) {
        // The 0xCC fill shows that Indexed8 output is not touched, and that the fourth byte of a
        // Bgrx32 pixel is really written as 0.
        std::vector<uint8_t> out(c.Want.size(), 0xCC);
        ConvertRgbRow(c.Format, out, bgr, 2);
        EXPECT_EQ(out, c.Want) << int(c.Format);
    }

    const std::vector<PixelValue> table = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    std::vector<uint8_t> out(12, 0);
    // Index 9 is past the four table entries and its pixel is expected as zero. The others take
    // the low three bytes of their entry, so 0x99AABBCC gives CC BB AA.
    ConvertIndexedRow(PixelFormat::Bgr24, table, out, std::vector<uint8_t>{2, 0, 9, 1}, 4);
    EXPECT_EQ(
        out, (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0x44, 0x33, 0x22, 0, 0, 0, 0x88, 0x77, 0x66}));
    // Count 5 is two and a half bytes: 4 pixels, the next left alone.
    std::vector<uint8_t> nibbles(12, 0xEE);
    // The high nibble comes first: 0x31 draws entry 3, then entry 1, each cut to its low 16 bits.
    ConvertNibbleRow(PixelFormat::Rgb565, table, nibbles, std::vector<uint8_t>{0x31, 0x02, 0x10},
                     5);
    EXPECT_EQ(nibbles, (std::vector<uint8_t>{0x00, 0xFF, 0x88, 0x77, 0x44, 0x33, 0xCC, 0xBB, 0xEE,
                                             0xEE, 0xEE, 0xEE}));
    std::vector<uint8_t> indices(4, 0xEE);
    // For Indexed8 the nibbles themselves are stored; 0xA and 0xC would be outside the table.
    ConvertNibbleRow(PixelFormat::Indexed8, table, indices, std::vector<uint8_t>{0xA5, 0x3C}, 4);
    EXPECT_EQ(indices, (std::vector<uint8_t>{0x0A, 0x05, 0x03, 0x0C}));
    // A destination shorter than the count is filled and no further.
    std::vector<uint8_t> shortOut(3, 0);
    ConvertRgbRow(PixelFormat::Bgrx32, shortOut, bgr, 2);
    EXPECT_EQ(shortOut, (std::vector<uint8_t>{0, 0, 0}));

    // The top bit comes back in at the bottom. Counts work modulo 16, so -8 rotates like 8 and 16
    // changes nothing.
    static_assert(RotateWordLeft(0x8001, 1) == 0x0003);
    static_assert(RotateWordLeft(0x1234, 8) == 0x3412);
    static_assert(RotateWordLeft(0x1234, 16) == 0x1234);
    static_assert(RotateWordLeft(0x1234, -8) == 0x3412);
}

TEST(BlendImagesTest, ChannelsZeroKeyAndWholeBlock) {
    Rig rig(32);
    std::vector<uint8_t> destination(ImageBufferSize(rig.Core, 2, 2)), source(destination.size());
    WriteBlockHeader(destination, 1, 1);
    WriteBlockHeader(source, 1, 1);
    const uint8_t dst[16] = {200, 100, 0, 7, 0, 0, 0, 0, 10, 20, 30, 0, 255, 255, 255, 9};
    const uint8_t src[16] = {100, 200, 50, 1, 90, 90, 90, 90, 30, 20, 10, 0, 0, 0, 0, 0};
    std::copy(dst, dst + 16, destination.begin() + 4);
    std::copy(src, src + 16, source.begin() + 4);
    // Level 128 averages each colour channel, rounding down: 200 and 100 give 150, 255 and 0 give
    // 127. The fourth byte stays the destination's. A destination pixel of zero is kept, whereas a
    // zero source pixel still darkens what it meets.
    BlendImages(rig.Core, 128, destination, source);
    const std::vector<uint8_t> want = {1, 0, 1,  0,  150, 150, 25,  7,   0,   0,
                                       0, 0, 20, 20, 20,  0,   127, 127, 127, 9};
    EXPECT_EQ(destination, want); // every pixel of the 2 x 2 block, the zero one kept

    // Level 0 puts the source's 100 in place of the 150 left by the first blend.
    BlendImages(rig.Core, 0, destination, source);
    EXPECT_EQ(destination[4], 100);
    BlendImages(rig.Core, 256, destination, source);
    EXPECT_EQ(destination[4], 100);

    Rig rig16(16);
    std::vector<uint8_t> d16(ImageBufferSize(rig16.Core, 1, 1)), s16(d16.size());
    WriteBlockHeader(d16, 0, 0);
    d16[4] = 0xFF, d16[5] = 0xFF; // white
    // the source stays black
    BlendImages(rig16.Core, 128, d16, s16);
    // The channels are halved separately: white is 31, 63, 31 and becomes 15, 31, 15, with no bit
    // carried into the next field.
    EXPECT_EQ(d16[4] | d16[5] << 8, 15 << 11 | 31 << 5 | 15);
}

} // namespace
} // namespace wenlo
