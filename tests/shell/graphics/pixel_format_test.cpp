// Colour conversions and translucency rules of the five pixel formats.
#include "shell/graphics/pixel_format.h"

#include <gtest/gtest.h>

namespace wenlo {
namespace {

using F = PixelFormat;

// Three representations meet here: 8-bit channels, a colour value with one channel per byte at the
// format's precision, and the packed pixel. Full 16-bit white therefore reads 0x1F3F1F as a colour
// value, for 31, 63 and 31.
TEST(PixelFormatTest, ConversionsFollowEachFormatsPrecision) {
    // 16-bit white through every conversion.
    EXPECT_EQ(MakeColourValue(F::Rgb565, 255, 255, 255), 0x001F3F1Fu);
    // The three fields fill the word: 31 << 11 | 63 << 5 | 31 = 0xFFFF.
    EXPECT_EQ(PackChannels(F::Rgb565, 255, 255, 255), 0xFFFFu);
    EXPECT_EQ(UnpackPixelValue(F::Rgb565, 0xFFFF), 0x001F3F1Fu);
    EXPECT_EQ(PackColourValue(F::Rgb565, 0x001F3F1F), 0xFFFFu);
    int16_t r = 0, g = 0, b = 0;
    SplitColourValue(F::Rgb565, 0x001F3F1F, r, g, b);
    // Going back only shifts the channels up, 31 << 3 = 248 and 63 << 2 = 252, so white does not
    // return as 255.
    EXPECT_EQ((std::array{r, g, b}), (std::array<int16_t, 3>{248, 252, 248}));

    EXPECT_EQ(PackChannels(F::Rgb555, 255, 0, 0), 0x7C00u);
    // Green 50 >> 3 = 6 and blue 140 >> 3 = 17 (0x11) give 0x0611; packing then gives 6 << 5 | 17
    // = 0xD1.
    EXPECT_EQ(MakeColourValue(F::Rgb555, 0, 50, 140), 0x00000611u);
    EXPECT_EQ(PackColourValue(F::Rgb555, 0x00000611), 0x00D1u);
    EXPECT_EQ(UnpackPixelValue(F::Rgb555, 0x7FFF), 0x001F1F1Fu);
    SplitColourValue(F::Rgb555, 0x001F1F1F, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array<int16_t, 3>{248, 248, 248}));

    // 8-bit: the blue byte is the palette index.
    EXPECT_EQ(MakeColourValue(F::Indexed8, 0, 50, 140), 0x0000328Cu);
    EXPECT_EQ(PackColourValue(F::Indexed8, 0x0000328C), 140u);
    EXPECT_EQ(PackChannels(F::Indexed8, 1, 2, 3), 3u);
    // Only the low byte of the stored value counts as the index, so bit 8 is dropped.
    EXPECT_EQ(UnpackPixelValue(F::Indexed8, 0x1FF), 0xFFu);

    // 24- and 32-bit keep the bytes; 32-bit packs the whole value.
    EXPECT_EQ(MakeColourValue(F::Bgr24, 1, 2, 3), 0x010203u);
    EXPECT_EQ(PackColourValue(F::Bgr24, 0x7F010203), 0x010203u);
    EXPECT_EQ(PackColourValue(F::Bgrx32, 0x7F010203), 0x7F010203u);
    // Unpacking clears the fourth byte although packing keeps it, so a 32-bit value with a nonzero
    // top byte does not survive the round trip.
    EXPECT_EQ(UnpackPixelValue(F::Bgrx32, 0x7F010203), 0x010203u);

    // A channel above the precision spills into its neighbour, as the packing says.
    EXPECT_EQ(PackColourValue(F::Rgb565, 0x00004000), 0x0800u);
}

TEST(PixelFormatTest, FormatForBitsAndSizes) {
    EXPECT_EQ(FormatForBits(8), F::Indexed8);
    EXPECT_EQ(FormatForBits(15), F::Rgb555);
    EXPECT_EQ(FormatForBits(16), F::Rgb565);
    EXPECT_EQ(FormatForBits(24), F::Bgr24);
    EXPECT_EQ(FormatForBits(32), F::Bgrx32);
    // Depths without a format of their own, such as 0 and 4, fall back to the 8-bit format.
    EXPECT_EQ(FormatForBits(0), F::Indexed8);
    EXPECT_EQ(FormatForBits(4), F::Indexed8);
    EXPECT_EQ(BytesOf(F::Bgr24), 3);
}

TEST(PixelFormatTest, WeightedMixRoundsDownOnNegativeDifferences) {
    // Green 0 over green 63 at level 128: 63 + floor(-63 * 128 / 256) = 31, not 32.
    EXPECT_EQ(MixWeighted(F::Rgb565, 0x0000, 63 << 5, 128), 31u << 5);
    // With the operands swapped the difference is positive: 0 + floor(63 * 128 / 256) = 31, so
    // both orders agree at level 128.
    EXPECT_EQ(MixWeighted(F::Rgb565, 63 << 5, 0x0000, 128), 31u << 5);
    // Red channel of 15-bit: 0 over 31 at 1 gives 31 + floor(-31 / 256) = 30.
    EXPECT_EQ(MixWeighted(F::Rgb555, 0x0000, 31 << 10, 1), 30u << 10);
    // 255 almost replaces, the fourth byte of a 32-bit result is 0.
    EXPECT_EQ(MixWeighted(F::Bgrx32, 0x00FF0000, 0xAA0000FF, 255), 0x00FE0000u);
    // Equal pixels have no difference to weight, so the level has no effect.
    EXPECT_EQ(MixWeighted(F::Bgrx32, 0x00000010, 0x00000010, 77), 0x00000010u);
}

TEST(PixelFormatTest, HalfMix) {
    EXPECT_EQ(MixHalf(F::Bgr24, 200, 100), 150u);
    // Each channel is halved before the sum, 127 + 127 = 254, so mixing a colour with itself can
    // darken it by one.
    EXPECT_EQ(MixHalf(F::Bgr24, 0xFFFFFF, 0xFFFFFF), 0xFEFEFEu);
    // 63 and 1 halve to 31 and 0, giving 31 where a true average would be 32.
    EXPECT_EQ(MixHalf(F::Rgb565, 63 << 5, 1 << 5), 31u << 5);
    // The fourth byte takes no part in the mix and comes out 0.
    EXPECT_EQ(MixHalf(F::Bgrx32, 0xFF000000, 0xFF000000), 0u);
}

TEST(PixelFormatTest, RuleTableByOperationFormatAndLevel) {
    struct Row {
        DrawKind Kind;
        F Format;
        uint8_t Level;
        MixRule Rule;
    };
    // The same level means different things by format: 15-, 16- and 32-bit pixels use it as a
    // weight, while 8- and 24-bit pixels mix at level 1 and are opaque at 2. The rows also pin the
    // differences between operations, such as 24-bit mixing for single pixels but not for spans.
    const Row rows[] = {
        {DrawKind::Pixel, F::Rgb565, 0, MixRule::Opaque},
        {DrawKind::Pixel, F::Indexed8, 1, MixRule::Table},
        {DrawKind::Pixel, F::Indexed8, 2, MixRule::Opaque},
        {DrawKind::Pixel, F::Rgb555, 9, MixRule::Weighted},
        {DrawKind::Pixel, F::Bgr24, 1, MixRule::Half},
        {DrawKind::Pixel, F::Bgr24, 2, MixRule::Opaque},
        {DrawKind::Pixel, F::Bgrx32, 200, MixRule::Weighted},
        {DrawKind::Span, F::Indexed8, 1, MixRule::Table},
        {DrawKind::Span, F::Bgr24, 1, MixRule::Opaque},
        {DrawKind::Span, F::Rgb565, 1, MixRule::Weighted},
        {DrawKind::Row, F::Indexed8, 1, MixRule::Opaque},
        {DrawKind::Row, F::Bgrx32, 1, MixRule::Weighted},
        {DrawKind::Row, F::Bgr24, 1, MixRule::Opaque},
        {DrawKind::Triangle, F::Rgb565, 1, MixRule::Half},
        {DrawKind::Triangle, F::Rgb565, 2, MixRule::Opaque},
        {DrawKind::Triangle, F::Indexed8, 1, MixRule::Opaque},
        {DrawKind::Triangle, F::Bgr24, 0, MixRule::Skip},
    };
    // The streamed numbers identify the failing row, since all rows share one assertion.
    for (const Row& row : rows)
        EXPECT_EQ(MixRuleFor(row.Kind, row.Format, row.Level), row.Rule)
            << int(row.Kind) << " " << int(row.Format) << " " << int(row.Level);
}

} // namespace
} // namespace wenlo
