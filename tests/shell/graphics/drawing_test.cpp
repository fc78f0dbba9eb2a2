// Primitives, clipping, colour entry points and text, checked pixel by pixel on small cases.
#include "test_rig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace wenlo {
namespace {

using testing::Rig;
using Points = std::set<std::pair<int, int>>;

// The pixels of page 0 in [0, w) x [0, h) that are no longer 0 (a mode set clears memory).
Points Drawn(Rig& rig, int w = 64, int h = 48) {
    // The set sorts by x and then y, so begin() is the leftmost column's topmost point and
    // rbegin() the rightmost column's lowest. A pixel drawn with the value 0 can't be told from
    // cleared memory, which is why the tests draw in nonzero colours.
    Points points;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rig.Pixel(x, y) != 0) points.insert({x, y});
    return points;
}

TEST(PrimitivesTest, LinesFollowBresenhamAndTheStylePattern) {
    Rig rig(8);
    rig.Core.DrawLine(0, 0, 5, 2, 9, -1);
    // The slope is 2/5, so y runs 0, 0.4, 0.8, 1.2, 1.6, 2 and rounds to 0, 0, 1, 1, 2, 2. The
    // style -1 has all 16 bits set and gives a solid line.
    EXPECT_EQ(Drawn(rig), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));

    Rig diagonal(8);
    // Drawn from the lower right end to the upper left; both end points belong to the line.
    diagonal.Core.DrawLine(7, 7, 2, 2, 9, -1);
    EXPECT_EQ(Drawn(diagonal), (Points{{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));

    Rig styled(8);
    styled.Core.DrawLine(0, 1, 40, 1, 9, 0);
    EXPECT_TRUE(Drawn(styled).empty());
    // The top bit of the style stands for the first pixel and the pattern repeats every 16, so a
    // lone 0x8000 hits x = 0, 16 and 32; the next, 48, lies past the end at 40.
    styled.Core.DrawLine(0, 1, 40, 1, 9, int16_t(0x8000));
    EXPECT_EQ(Drawn(styled), (Points{{0, 1}, {16, 1}, {32, 1}}));
}

TEST(PrimitivesTest, SmallestCircles) {
    Rig outline(8);
    outline.Core.DrawCircle(10, 10, 1, 9);
    // At radius 1 the outline is the whole ring of eight neighbours, corners included, with the
    // centre left empty.
    EXPECT_EQ(Drawn(outline),
              (Points{{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}));

    Rig filled(8);
    filled.Core.FillCircle(10, 10, 1, 9);
    // Radius 0 and a negative radius draw nothing: the expected set holds just the 3 x 3 block of
    // the first circle.
    filled.Core.FillCircle(30, 30, 0, 9);
    filled.Core.DrawCircle(30, 30, -4, 9);
    EXPECT_EQ(
        Drawn(filled),
        (Points{
            {9, 9}, {10, 9}, {11, 9}, {9, 10}, {10, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}));
}

TEST(PrimitivesTest, CirclesAreClosedAndFilledWithinTheirOutline) {
    Rig outline(8), filled(8);
    outline.Core.DrawCircle(30, 24, 17, 9);
    filled.Core.FillCircle(30, 24, 17, 9);
    const Points ring = Drawn(outline), disc = Drawn(filled);
    for (const auto& point : ring)
        EXPECT_TRUE(disc.count(point)) << point.first << "," << point.second;
    // Every row of the disc is one unbroken span, symmetric about the centre.
    for (int y = 7; y <= 41; ++y) {
        // The starting values lie outside the disc's columns 13 to 47, so the first pixel found
        // replaces both.
        int left = 99, right = -1, count = 0;
        for (const auto& [x, py] : disc)
            if (py == y) left = std::min(left, x), right = std::max(right, x), ++count;
        ASSERT_GT(count, 0) << y;
        // A gap in the row would make the count smaller than the distance between its ends.
        EXPECT_EQ(count, right - left + 1) << y;
        EXPECT_EQ(30 - left, right - 30) << y;
    }
    // The four extreme points lie exactly 17 from the centre (30, 24).
    EXPECT_TRUE(ring.count({30, 7}) && ring.count({30, 41}) && ring.count({13, 24}) &&
                ring.count({47, 24}));
}

TEST(PrimitivesTest, ClipRectangleIsClampedOrderedAndHalfOpen) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    core.SetClipRect(-5, -5, 9999, 9999);
    EXPECT_EQ(core.State().ClipRect, (ClipRectangle{0, 0, 640, 480}));
    // x1 and x2 arrive swapped and are put in order; y is already ordered.
    core.SetClipRect(20, 10, 10, 20);
    EXPECT_EQ(core.State().ClipRect, (ClipRectangle{10, 10, 20, 20}));

    core.PutPixel(20, 15, 7); // x2 is outside
    core.PutPixel(15, 20, 7); // so is y2
    core.PutPixel(10, 10, 7); // x1, y1 are inside
    EXPECT_EQ(Drawn(rig), (Points{{10, 10}}));

    // This pixel holds a value but lies outside the clip rectangle, so GetPixel answers -1 for it,
    // the same value that means no colour when drawing.
    rig.SetPixel(30, 30, 0x1234);
    EXPECT_EQ(core.GetPixel(30, 30), -1);
    EXPECT_EQ(core.GetPixel(10, 10), 7);
}

TEST(PrimitivesTest, ClearScreenFillsOnlyTheClipRectangleAndIgnoresTranslucency) {
    Rig rig(16);
    rig.Core.SetClipRect(100, 100, 200, 200);
    rig.Core.SetAlphaLevel(128);
    rig.Core.ClearScreen(0x001F3F1F);
    const Points points = Drawn(rig, 640, 480);
    // Half-open edges give columns and rows 100 to 199, so 100 x 100 pixels.
    EXPECT_EQ(points.size(), 10000u);
    EXPECT_EQ(*points.begin(), std::make_pair(100, 100));
    EXPECT_EQ(*points.rbegin(), std::make_pair(199, 199));
    // 31, 63 and 31 in the colour value pack to 0xFFFF. Mixing at level 128 over the cleared
    // screen would have left a darker value.
    EXPECT_EQ(rig.Pixel(150, 150), 0xFFFFu);
}

// A box of whole rows across several bank windows, in every depth (3-byte pixels straddle the
// window ends), on scan lines with and without padding: every pixel of its rows gets the
// colour, the rows around it and the padding bytes keep theirs.
TEST(PrimitivesTest, BoxesOfWholeRowsFillTheirRowsAndNothingElse) {
    for (const uint8_t bits : {8, 15, 16, 24, 32})
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (padded ? " bits, padded" : " bits"));
            const uint16_t mode = Rig::ModeFor(bits);
            platform::VbeModeEntry entry = bits == 8 ? platform::Mode8(mode, 640, 480)
                                                     : platform::Direct(mode, 640, 480, bits);
            // Rounding up matters for 15 bits: (15 + 7) / 8 is 2 bytes.
            const uint16_t bytes = (bits + 7) / 8;
            if (padded) entry = entry.Padded(uint16_t(640 * bytes + 24));
            Rig rig(testing::ConfigWith({entry}), mode, bits);
            const ColourValue colour = bits == 8 ? 0x5A : rig.Core.MakeColour(200, 100, 50);
            // A single pixel on row 400, well below the box, shows how this mode stores the
            // colour; the box is then compared with that.
            rig.Core.PutPixel(0, 400, colour);
            const uint32_t stored = rig.Pixel(0, 400);
            // With a stored value of 0 a box that was never drawn would pass the comparison below.
            ASSERT_NE(stored, 0u);
            rig.Core.FillBox(0, 10, 639, 300, colour);
            const auto vram = rig.Machine.Vesa().Vram();
            const size_t line = size_t(rig.Core.BytesPerLine());
            size_t wrong = 0, outside = 0;
            // The box's corners are inclusive, so rows 10 to 300 are filled; 9 and 301 are the
            // neighbours that must stay 0.
            for (int y = 9; y <= 301; ++y) {
                for (int x = 0; x < 640; ++x)
                    wrong += rig.Pixel(x, y) != (y == 9 || y == 301 ? 0u : stored);
                // Padding starts after the 640 visible pixels. It is read from video memory by
                // byte offset because no pixel coordinate reaches it.
                for (size_t at = 640 * size_t(bytes); at < line; ++at)
                    outside += vram[size_t(y) * line + at] != 0;
            }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(outside, 0u);
        }
}

TEST(PrimitivesTest, BoxesOrderTheirCornersAndDegenerate) {
    Rig forward(8), backward(8);
    forward.Core.FillBox(5, 5, 10, 10, 3);
    backward.Core.FillBox(10, 10, 5, 5, 3);
    // Both corners belong to the box: 6 x 6 pixels.
    EXPECT_EQ(Drawn(forward).size(), 36u);
    EXPECT_EQ(Drawn(forward), Drawn(backward));

    Rig row(8), column(8), dot(8), frame(8);
    row.Core.DrawBox(2, 4, 9, 4, 3);
    EXPECT_EQ(Drawn(row).size(), 8u);
    column.Core.DrawBox(4, 9, 4, 2, 3);
    EXPECT_EQ(Drawn(column).size(), 8u);
    dot.Core.DrawBox(6, 6, 6, 6, 3);
    EXPECT_EQ(Drawn(dot), (Points{{6, 6}}));
    frame.Core.DrawBox(1, 1, 4, 3, 3);
    // A 4 x 3 frame has 12 pixels less the two inside, (2, 2) and (3, 2).
    EXPECT_EQ(
        Drawn(frame),
        (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
}

TEST(PrimitivesTest, NoColourDrawsNothing) {
    Rig rig(32);
    GraphicsCore& core = rig.Core;
    core.PutPixel(1, 1, -1);
    core.ClearScreen(-1);
    core.DrawHLine(2, 0, 50, -1);
    core.FillBox(0, 0, 60, 40, -1);
    core.DrawBox(0, 0, 60, 40, -1);
    // The first -1 is the colour and the second the solid style, so it is the missing colour that
    // suppresses the line.
    core.DrawLine(0, 0, 60, 40, -1, -1);
    core.DrawCircle(20, 20, 10, -1);
    core.FillCircle(20, 20, 10, -1);
    core.DrawString(0, 0, "text", -1, -1);
    EXPECT_TRUE(Drawn(rig).empty());
}

TEST(PrimitivesTest, ExtremeCoordinatesNeitherWrapNorOverflow) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    // The line spans 65535 in both directions, more than a signed 16-bit difference can hold, yet
    // must still run exactly along x = y.
    core.DrawLine(-32768, -32768, 32767, 32767, 0x1F, -1);
    EXPECT_EQ(rig.Pixel(0, 0), 0x1Fu);
    EXPECT_EQ(rig.Pixel(479, 479), 0x1Fu);
    // 0x3E0 is a stored 16-bit pixel (green 31), while drawing calls take a colour value with one
    // byte per channel, hence the unpacking. The 0x1F above is plain blue and reads the same in
    // both forms.
    core.DrawHLine(5, -32768, 32767, core.UnpackPixel(0x3E0));
    EXPECT_EQ(rig.Pixel(0, 5), 0x3E0u);
    EXPECT_EQ(rig.Pixel(639, 5), 0x3E0u);

    // A string long enough to wrap a 16-bit x back onto the screen stays off it.
    core.ClearScreen(0);
    // Cells are 8 wide, so after 4097 characters x reaches 32760 + 32776 = 65536, which is 0 in 16
    // bits; the remaining 103 characters would then cover the top rows.
    core.DrawString(32760, 0, std::string(4200, 'A'), 0xFFFF, 0x1234);
    EXPECT_TRUE(Drawn(rig, 640, 20).empty());

    core.SetClipRect(0, 0, 64, 48);
    core.FillCircle(0, 0, 32767, 0x7E0);
    EXPECT_EQ(Drawn(rig).size(), 64u * 48);
    core.ClearScreen(0);
    core.DrawCircle(-32767, 0, 32767, 0x7E0); // passes through (0, 0) only
    EXPECT_TRUE(Drawn(rig).count({0, 0}));
}

TEST(PrimitivesTest, GetPixelAnswersInEachFormsColourValue) {
    Rig sixteen(16);
    sixteen.SetPixel(1, 1, 0xFFFF);
    // The channels keep the mode's own width, one per byte: red 31, green 63, blue 31.
    EXPECT_EQ(sixteen.Core.GetPixel(1, 1), 0x001F3F1F);
    Rig fifteen(15);
    fifteen.SetPixel(1, 1, 0x7C00);
    EXPECT_EQ(fifteen.Core.GetPixel(1, 1), 0x001F0000);
    Rig truecolour(32);
    truecolour.SetPixel(1, 1, 0x7F112233);
    // In 32-bit modes the fourth byte comes back along with the colour.
    EXPECT_EQ(truecolour.Core.GetPixel(1, 1), 0x7F112233);
    Rig packed(24);
    packed.SetPixel(1, 1, 0x112233);
    EXPECT_EQ(packed.Core.GetPixel(1, 1), 0x112233);
}

TEST(PrimitivesTest, PixelStraddlingAWindowEnd) {
    // 640x480x24 with 1920-byte lines: pixel (85, 34) starts at byte 65535.
    Rig rig(24);
    // 34 x 1920 + 85 x 3 = 65535, so the blue byte ends one 64 KB window and green and red begin
    // the next.
    rig.Core.PutPixel(85, 34, 0x112233);
    const auto vram = rig.Machine.Vesa().Vram();
    EXPECT_EQ(vram[65535], 0x33);
    EXPECT_EQ(vram[65536], 0x22);
    EXPECT_EQ(vram[65537], 0x11);
    EXPECT_EQ(rig.Core.GetPixel(85, 34), 0x112233);
    // The span covers pixel 85 in its middle, so the window must change within a pixel during a
    // run as well.
    rig.Core.DrawHLine(34, 80, 90, 0x445566);
    for (int x = 80; x <= 90; ++x)
        EXPECT_EQ(rig.Pixel(x, 34), 0x445566u) << x;
    EXPECT_EQ(rig.Pixel(91, 34), 0u);
}

TEST(ColourValuesTest, EntryPointsFollowTheModesDepth) {
    Rig sixteen(16);
    EXPECT_EQ(sixteen.Core.MakeColour(255, 255, 255), 0x001F3F1F);
    EXPECT_EQ(sixteen.Core.PackColour(255, 255, 255), 0xFFFFu);
    EXPECT_EQ(sixteen.Core.UnpackPixel(0xFFFF), 0x001F3F1F);
    int16_t r = 0, g = 0, b = 0;
    sixteen.Core.SplitColour(0x001F3F1F, r, g, b);
    // Splitting scales the channels back towards 8 bits by shifting: 31 << 3 is 248 and 63 << 2 is
    // 252.
    EXPECT_EQ((std::array{r, g, b}), (std::array<int16_t, 3>{248, 252, 248}));
    // Only the low byte of each argument counts.
    EXPECT_EQ(sixteen.Core.MakeColour(0x1FF, 0, 0), 0x001F0000);

    Rig fifteen(15);
    EXPECT_EQ(fifteen.Core.PackColour(255, 0, 0), 0x7C00u);
    // Five bits per channel remain: 50 >> 3 is 6 and 140 >> 3 is 17, or 0x11.
    EXPECT_EQ(fifteen.Core.MakeColour(0, 50, 140), 0x00000611);

    Rig indexed(8);
    indexed.Core.PutPixel(0, 0, indexed.Core.MakeColour(0, 50, 140));
    // In 8-bit modes the last argument is taken as the palette index.
    EXPECT_EQ(indexed.Pixel(0, 0), 140u);
    EXPECT_EQ(indexed.Core.PackColour(1, 2, 3), 3u);
}

TEST(ColourValuesTest, PixelSizeTransparentColourAndLevel) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    EXPECT_EQ(core.State().BytesPerPixel, 2);
    // An index outside the known formats leaves the current one in place.
    core.SetPixelFormatIndex(7);
    EXPECT_EQ(core.State().BytesPerPixel, 2);
    core.SetPixelFormatIndex(4);
    EXPECT_EQ(core.State().BytesPerPixel, 3);
    core.SetPixelFormatIndex(3);
    EXPECT_EQ(core.State().BytesPerPixel, 4);
    EXPECT_EQ(core.State().BytesPerPixelShift, 2);
    // Back to the 16-bit format, since the packing of the transparent colour below depends on it.
    core.SetPixelFormatIndex(2);

    core.SetTransparentColour(core.MakeColour(255, 255, 255));
    EXPECT_EQ(core.State().TransparentColour, 0xFFFF);
    core.SetTransparentColour(-1);
    EXPECT_EQ(core.State().TransparentColour, -1);
    // Any negative value is stored as -1, meaning no transparent colour.
    core.SetTransparentColour(-7);
    EXPECT_EQ(core.State().TransparentColour, -1);

    Rig indexed(8);
    indexed.Core.SetTransparentColour(200);
    EXPECT_EQ(indexed.Core.State().TransparentColour, 200);

    // The level keeps its low byte: 256 becomes 0, which is opaque, and 0x1FF becomes 255.
    core.SetAlphaLevel(256);
    EXPECT_EQ(core.State().AlphaLevel, 0);
    core.SetAlphaLevel(0x1FF);
    EXPECT_EQ(core.State().AlphaLevel, 255);
}

TEST(TranslucencyTest, RulesPerOperationAndFormat) {
    // 16-bit weighted: green 0 over green 63 at 128 gives 31.
    Rig weighted(16);
    weighted.SetPixel(0, 0, 63 << 5);
    weighted.Core.SetAlphaLevel(128);
    weighted.Core.PutPixel(0, 0, 0);
    // Half of 63 is 31.5, and the fraction is dropped.
    EXPECT_EQ(weighted.Pixel(0, 0), 31u << 5);

    // 24-bit: the half rule for pixels at level 1, opaque spans.
    Rig half(24);
    half.SetPixel(0, 0, 100);
    half.SetPixel(1, 0, 100);
    half.Core.SetAlphaLevel(1);
    half.Core.PutPixel(0, 0, 200);
    // The same level and colour as the pixel before, but a span: it replaces the 100 instead of
    // averaging to 150.
    half.Core.DrawHLine(0, 1, 1, 200);
    EXPECT_EQ(half.Pixel(0, 0), 150u);
    EXPECT_EQ(half.Pixel(1, 0), 200u);
    half.Core.SetAlphaLevel(2);
    half.Core.PutPixel(0, 0, 7);
    EXPECT_EQ(half.Pixel(0, 0), 7u);

    // 8-bit: the table at level 1 for pixels and spans, opaque at any other level.
    Rig table(8);
    // XOR gives the same result whichever index byte is the source, so the expected values don't
    // depend on the table's orientation: 0xF0 with 0x0F gives 0xFF, 0x30 with 0x0F gives 0x3F.
    for (size_t i = 0; i < 65536; ++i)
        table.Core.State().TranslucencyTable[i] = uint8_t(i ^ (i >> 8));
    table.SetPixel(0, 0, 0x0F);
    table.SetPixel(1, 0, 0x0F);
    table.Core.SetAlphaLevel(1);
    table.Core.PutPixel(0, 0, 0xF0);
    table.Core.FillBox(1, 0, 1, 0, 0x30);
    EXPECT_EQ(table.Pixel(0, 0), 0xFFu);
    EXPECT_EQ(table.Pixel(1, 0), 0x3Fu);
    table.Core.SetAlphaLevel(3);
    table.Core.PutPixel(0, 0, 0x42);
    EXPECT_EQ(table.Pixel(0, 0), 0x42u);

    // 32-bit weighted leaves the fourth byte 0.
    Rig truecolour(32);
    truecolour.SetPixel(0, 0, 0xFF000000);
    truecolour.Core.SetAlphaLevel(255);
    truecolour.Core.DrawHLine(0, 0, 0, 0x00FF0000);
    // Red 255 over 0 at level 255 gives 255 x 255 / 256, cut to 254, so even the highest level
    // falls short of opaque.
    EXPECT_EQ(truecolour.Pixel(0, 0), 0x00FE0000u);
}

TEST(TextTest, CellsGlyphsAndTransparentColours) {
    Rig rig(8);
    GraphicsCore& core = rig.Core;
    const auto glyphs = core.State().Font.Glyphs;
    ASSERT_EQ(core.State().Font.Height, 16);

    core.DrawString(0, 0, "AB", 1, 2);
    // Foreground and background are both nonzero, so two full 8 x 16 cells count as drawn.
    EXPECT_EQ(Drawn(rig).size(), 16u * 16);
    EXPECT_EQ(rig.Pixel(16, 0), 0u);
    for (int row = 0; row < 16; ++row)
        for (int k = 0; k < 8; ++k) {
            // A glyph is 16 bytes, one per row, with bit 7 as its leftmost pixel.
            const bool on = (glyphs['B' * 16 + row] >> (7 - k)) & 1;
            EXPECT_EQ(rig.Pixel(8 + k, row), on ? 1u : 2u) << row << "," << k;
        }

    // Background -1 changes only the set bits; a line feed is just glyph 10.
    Rig over(8);
    over.Core.DrawString(0, 0, "\n", 5, -1);
    Points expected;
    for (int row = 0; row < 16; ++row)
        for (int k = 0; k < 8; ++k)
            if ((glyphs[10 * 16 + row] >> (7 - k)) & 1) expected.insert({k, row});
    EXPECT_EQ(Drawn(over), expected);

    // The text ends at a zero byte; an empty text draws nothing.
    Rig ended(8);
    // The explicit length carries the zero byte into the call; without it the view itself would
    // end after the A.
    ended.Core.DrawString(0, 0, std::string_view("A\0B", 3), 1, 2);
    ended.Core.DrawString(0, 20, "", 1, 2);
    EXPECT_EQ(Drawn(ended).size(), 8u * 16);
}

TEST(TextTest, FontsAndTheStateBeforeAnyFont) {
    // No font is loaded here, and text is then skipped without drawing even its background.
    Rig none(8, false);
    none.Core.DrawString(0, 0, "A", 1, 2);
    EXPECT_TRUE(Drawn(none).empty());

    Rig rig(8);
    rig.Core.SelectFont(0);
    EXPECT_EQ(rig.Core.State().Font.Height, 8);
    rig.Core.DrawString(0, 0, "\xDB", 1, 2); // the full block, also above code 127
    EXPECT_EQ(Drawn(rig).size(), 64u);
    // The size check would also pass with background pixels; this one shows the last corner in the
    // foreground colour. The code 0xDB is negative as a signed char, so the glyph lookup has to
    // treat it as unsigned.
    EXPECT_EQ(rig.Pixel(7, 7), 1u);
    rig.Core.SelectFont(2);
    EXPECT_EQ(rig.Core.State().Font.Height, 14);
    // An unknown font number keeps the font selected before.
    rig.Core.SelectFont(3);
    EXPECT_EQ(rig.Core.State().Font.Height, 14);
    EXPECT_EQ(rig.Core.State().Font.Width, 8);
}

} // namespace
} // namespace wenlo
