// Drawing against expected pixels: fills, patterns, lines, text, bevel boxes and images, each
// clipped at every edge of the clip rectangle and of the target.
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// An image target filled with 0; rows rendered as text, one hex digit per pixel.
struct Canvas {
    // Must stay declared before Ctx: members are constructed in declaration order, and Ctx's
    // initialiser allocates this bitmap through Prepare before the context is built on it.
    Bitmap Image;
    DrawContext Ctx;
    Canvas(int w, int h) : Ctx(Prepare(Image, w, h)) {}
    static Bitmap& Prepare(Bitmap& b, int w, int h) {
        b.Allocate(w, h);
        return b;
    }
    // Only the low four bits of a pixel are shown, so 16 would print as 0. Tests that expect
    // larger values read Image.Pixel instead.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int y = 0; y < Image.Height(); ++y) {
            std::string row;
            for (int x = 0; x < Image.Width(); ++x)
                row += "0123456789ABCDEF"[Image.Pixel(x, y) & 15];
            rows.push_back(row);
        }
        return rows;
    }
};

// A small font: glyph 'A' is a 3x3 block in a 4-wide cell of height 5 (rows 1-3);
// every other glyph is blank and 2 wide.
const Font& TestFont() {
    // One shared instance, so its address stays the same and can be compared after a state is
    // restored.
    static const Font font = [] {
        Font f("Test", 5, 5, 4, 2);
        // Bit 31 is the leftmost pixel of a row, so E0000000h sets the three left columns and
        // leaves the fourth as the gap between letters.
        const std::uint32_t block = 0xE0000000u;
        const std::uint32_t rows[5] = {0, block, block, block, 0};
        f.SetGlyph('A', 4, rows);
        const std::uint32_t bar[5] = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u,
                                      0x80000000u};
        f.SetGlyph(0x00, 2, bar); // byte 0 is a glyph like any other
        f.SetGlyph('~', 2, bar);
        return f;
    }();
    return font;
}

TEST(DrawContext, FillRectIsClippedAtEveryEdgeOfClipAndTarget) {
    struct Case {
        Rect Fill;
    };
    // Origin (2, 1), clip (1, 1)-(9, 6) in target pixels; the target is 10x7.
    const Case cases[] = {
        {{-5, -5, 3, 3}},   // beyond the left and top
        {{4, 2, 20, 4}},    // beyond the right
        {{1, 2, 3, 20}},    // beyond the bottom
        {{-9, -9, 99, 99}}, // all of it
        {{20, 20, 30, 30}}, // outside
        {{3, 3, 3, 5}},     // empty
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 7);
        canvas.Ctx.SetViewport(Viewport{{2, 1}, {1, 1, 9, 6}});
        canvas.Ctx.FillRect(c.Fill, 7);
        // The expected area is the rectangle moved by the origin and then cut by the clip. Right
        // and bottom are exclusive: (-5, -5)-(3, 3) moves to (-3, -4)-(5, 4), and the clip leaves
        // (1, 1)-(5, 4), which is 4 x 3 pixels. Every pixel of the target is compared, so paint
        // outside the area fails as well.
        const Rect expect = c.Fill.Moved(2, 1).Intersect({1, 1, 9, 6});
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(canvas.Image.Pixel(x, y), expect.Contains({x, y}) ? 7 : 0)
                    << "fill " << c.Fill.Left << "," << c.Fill.Top << " at " << x << "," << y;
    }
}

TEST(DrawContext, ViewportClipStaysInsideTheTarget) {
    Canvas canvas(6, 4);
    canvas.Ctx.SetViewport(Viewport{{-3, -2}, {-10, -10, 100, 100}});
    canvas.Ctx.FillRect({0, 0, 100, 100}, 1);
    // The clip is first cut to the target, (0, 0)-(6, 4), and then expressed in local coordinates
    // by subtracting the origin (-3, -2), which gives (3, 2)-(9, 6).
    EXPECT_EQ(canvas.Ctx.LocalClip(), Rect(3, 2, 9, 6));
    for (const std::string& row : canvas.Rows())
        EXPECT_EQ(row, "111111");
}

TEST(DrawContext, FrameLinesAndPatternMatchTheirPixels) {
    Canvas canvas(8, 6);
    canvas.Ctx.FillPattern({0, 4, 8, 6}, PatternHalftone, 3, 4);
    canvas.Ctx.FrameRect({0, 0, 5, 4}, 1);
    // Both end points are drawn. The line takes one pixel in each row, with x going 5, 5, 6, 6, 7,
    // 7, and it comes last so that it overwrites the pattern in column 7 of the two bottom rows.
    canvas.Ctx.Line({5, 0}, {7, 5}, 2);
    const std::vector<std::string> expect = {
        "11111200", //
        "10001200", //
        "10001020", //
        "11111020", //
        "43434342", //
        "34343432", //
    };
    EXPECT_EQ(canvas.Rows(), expect);
}

TEST(DrawContext, PatternFollowsTheTargetGridSoFillsJoin) {
    Canvas a(8, 4), b(8, 4);
    a.Ctx.FillPattern({0, 0, 8, 4}, PatternById(15), 5, 12);
    // The two fills meet at x = 3. A pattern counted from each rectangle's own corner would start
    // over there; counted from the target's grid, the pair must equal the single fill.
    b.Ctx.FillPattern({0, 0, 3, 4}, PatternById(15), 5, 12);
    b.Ctx.FillPattern({3, 0, 8, 4}, PatternById(15), 5, 12);
    EXPECT_EQ(a.Rows(), b.Rows());
    EXPECT_EQ(a.Image.Pixel(1, 0), 5);
    EXPECT_EQ(a.Image.Pixel(0, 0), 12);
}

TEST(DrawContext, ClippedLinesAreTheUnclippedLinesCut) {
    struct Case {
        Point A, B;
    };
    const Case cases[] = {
        {{-4, -3}, {12, 9}}, {{11, 1}, {-2, 6}}, {{3, -5}, {6, 12}}, {{-6, 4}, {15, 3}},
        {{0, 8}, {9, -1}},   {{4, 2}, {4, 2}},   {{-3, 5}, {-1, 1}},
    };
    const Rect clip{2, 1, 8, 6};
    for (const Case& c : cases) {
        // The larger canvas is the reference. With its origin at (10, 10), the cases' coordinates,
        // from -6 to 15, land between 4 and 25, so nothing is clipped there.
        Canvas whole(30, 30), cut(10, 8);
        whole.Ctx.SetViewport(Viewport{{10, 10}, {0, 0, 30, 30}});
        whole.Ctx.Line(c.A, c.B, 9);
        cut.Ctx.SetViewport(Viewport{{0, 0}, clip});
        cut.Ctx.Line(c.A, c.B, 9);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                // Clipping may only remove pixels. Restarting the line at the point where it
                // enters the clip could round its steps differently and shift the pixels inside.
                const int expect = clip.Contains({x, y}) ? whole.Image.Pixel(x + 10, y + 10) : 0;
                ASSERT_EQ(cut.Image.Pixel(x, y), expect) << x << "," << y;
            }
    }
}

TEST(DrawContext, TextGlyphsAreClippedAtEveryEdge) {
    // Each place cuts the letters differently. From (8, 3) the first block covers columns 8 to 10
    // and loses the last to the exclusive right edge at 10, while the second begins at 12 and
    // vanishes. From (20, 20) nothing is visible. The reference canvas is 40 wide because that
    // text, moved by 10, reaches column 38.
    const Point places[] = {{-3, 0}, {5, -2}, {8, 3}, {2, 5}, {-1, -1}, {20, 20}};
    const Rect clip{1, 1, 10, 7};
    for (Point p : places) {
        Canvas whole(40, 40), cut(12, 8);
        whole.Ctx.SetFont(&TestFont());
        cut.Ctx.SetFont(&TestFont());
        whole.Ctx.SetViewport(Viewport{{10, 10}, {0, 0, 40, 40}});
        whole.Ctx.DrawText(p, "AA", 6);
        cut.Ctx.SetViewport(Viewport{{0, 0}, clip});
        cut.Ctx.DrawText(p, "AA", 6);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                const int expect = clip.Contains({x, y}) ? whole.Image.Pixel(x + 10, y + 10) : 0;
                ASSERT_EQ(cut.Image.Pixel(x, y), expect) << p.X << "," << p.Y << " at " << x;
            }
    }
}

TEST(DrawContext, EveryByteIsAGlyph) {
    Canvas canvas(10, 5);
    canvas.Ctx.SetFont(&TestFont());
    // The length is given explicitly, since a plain C string would end at the zero byte.
    const std::string text("~\0A", 3);
    // The advances add up: 2 for '~', 2 for byte 0 and 4 for 'A' make 8.
    EXPECT_EQ(canvas.Ctx.DrawText({0, 0}, text, 1), 8);
    const std::vector<std::string> expect = {
        "1010000000", //
        "1010111000", //
        "1010111000", //
        "1010111000", //
        "1010000000", //
    };
    EXPECT_EQ(canvas.Rows(), expect);
}

TEST(DrawContext, TextInRectIsCentredVerticallyFromTheFirstChar) {
    Canvas canvas(10, 9);
    canvas.Ctx.SetFont(&TestFont());
    // Height 9, font height 5: the line starts at row 2. Starts at 'A' (index 1); the text
    // runs past the right edge and is cut there.
    canvas.Ctx.DrawTextInRect({1, 0, 7, 9}, "~AAA", 1, MakeColorWord(3, 2), TextFillBackground);
    // The first block fills columns 1 to 3, column 4 is its gap showing the background 2, and the
    // second block keeps only columns 5 and 6 because the rectangle ends at 7. The third letter
    // lies wholly outside.
    const std::vector<std::string> expect = {
        "0222222000", //
        "0222222000", //
        "0222222000", //
        "0333233000", //
        "0333233000", //
        "0333233000", //
        "0222222000", //
        "0222222000", //
        "0222222000", //
    };
    EXPECT_EQ(canvas.Rows(), expect);
    // Without option 8 only the glyphs are drawn.
    Canvas bare(10, 9);
    bare.Ctx.SetFont(&TestFont());
    bare.Ctx.DrawTextInRect({1, 0, 7, 9}, "A", 0, MakeColorWord(3, 2), 0);
    EXPECT_EQ(bare.Rows()[0], "0000000000");
    EXPECT_EQ(bare.Rows()[3], "0333000000");
}

TEST(DrawContext, BevelBoxStyles) {
    Canvas plain(12, 9), bevelled(12, 9);
    for (Canvas* c : {&plain, &bevelled})
        c->Ctx.SetFont(&TestFont());
    plain.Ctx.DrawBevelBox({0, 0, 12, 9}, MakeColorWord(1, 7), "A", 0x58);
    bevelled.Ctx.DrawBevelBox({0, 0, 12, 9}, MakeColorWord(1, 7), "A", 0x358);
    // 58h: filled face, light top-left edge, dark bottom-right edge, the text centred.
    const std::vector<std::string> expect = {
        "FFFFFFFFFFFF", //
        "F77777777778", //
        "F77777777778", //
        "F77711177778", //
        "F77711177778", //
        "F77711177778", //
        "F77777777778", //
        "F77777777778", //
        "F88888888888", //
    };
    EXPECT_EQ(plain.Rows(), expect);
    // 358h adds a light copy below-right and a dark one above-left of the text.
    EXPECT_EQ(bevelled.Image.Pixel(7, 6), 15);
    EXPECT_EQ(bevelled.Image.Pixel(3, 2), 8);
    // Both shifted copies cover this pixel too: the light one spans (5, 4) to (7, 6) and the dark
    // one (3, 2) to (5, 4). Colour 1 here shows that the text itself is drawn last.
    EXPECT_EQ(bevelled.Image.Pixel(5, 4), 1);
    EXPECT_EQ(bevelled.Rows()[0], expect[0]);
    EXPECT_EQ(bevelled.Rows()[8], expect[8]);
}

TEST(DrawContext, ImageModesAndClipping) {
    Bitmap icon;
    ASSERT_EQ(icon.Allocate(3, 2), 0);
    // The values stay below 4 while the canvases are filled with 4, so an exclusive or simply adds
    // them: 4 with 1 gives 5, and with 3 gives 7.
    const std::uint8_t pixels[2][3] = {{1, 0, 2}, {0, 3, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            icon.Row(y)[x] = pixels[y][x];
    icon.TransparentKey = 0;

    Canvas copy(5, 3), keyed(5, 3), xored(5, 3);
    for (Canvas* c : {&copy, &keyed, &xored})
        c->Ctx.FillRect({0, 0, 5, 3}, 4);
    copy.Ctx.DrawImage({-1, 1}, icon, ImageCopy);        // cut at the left and the bottom
    keyed.Ctx.DrawImage({3, 0}, icon, ImageTransparent); // cut at the right
    xored.Ctx.DrawImage({0, 0}, icon, ImageXor);
    // A plain copy ignores the transparent key, so the zeros overwrite the 4s. The keyed drawing
    // leaves the 4s standing wherever the image holds 0.
    EXPECT_EQ(copy.Rows(), (std::vector<std::string>{"44444", "02444", "30444"}));
    EXPECT_EQ(keyed.Rows(), (std::vector<std::string>{"44414", "44443", "44444"}));
    EXPECT_EQ(xored.Rows(), (std::vector<std::string>{"54644", "47444", "44444"}));
}

TEST(DrawContext, ImageThroughItsRealisedPalette) {
    PaletteManager palettes;
    palettes.SetColorCount(256);
    Bitmap picture;
    ASSERT_EQ(picture.Allocate(2, 1), 0);
    picture.Row(0)[0] = 0;
    picture.Row(0)[1] = 1;
    const ColorEntry colors[] = {{10, 20, 30, 0x90}, {40, 50, 60, 0x90}};
    picture.SetPalette(colors);
    // Realising must come before drawing: it assigns the device entries through which DrawImage
    // translates the pixels. Here index 0 becomes 16 and index 1 becomes 17.
    palettes.Realize(*picture.Palette());
    Canvas canvas(2, 1);
    canvas.Ctx.DrawImage({0, 0}, picture);
    EXPECT_EQ(canvas.Image.Pixel(0, 0), 16);
    EXPECT_EQ(canvas.Image.Pixel(1, 0), 17);
}

TEST(DrawContext, CopyToImageTakesOnlyWhatLiesOnTheTarget) {
    Canvas screen(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            screen.Image.Row(y)[x] = static_cast<std::uint8_t>(y * 6 + x);
    Bitmap image;
    ASSERT_EQ(image.Allocate(4, 3), 0);
    // From (-1, 2): one column and one row lie off the target; the rest lands at (1, 0).
    EXPECT_EQ(screen.Ctx.CopyToImage({-1, 2, 3, 5}, image), 6u);
    EXPECT_EQ(image.Pixel(0, 0), 0);
    EXPECT_EQ(image.Pixel(1, 0), 12);
    EXPECT_EQ(image.Pixel(3, 1), 20);
    EXPECT_EQ(image.Pixel(1, 2), 0);
}

TEST(DrawContext, SaveAndRestoreState) {
    Canvas canvas(4, 4);
    canvas.Ctx.SetFont(&TestFont());
    canvas.Ctx.SetColor(0x1234);
    const DrawState saved = canvas.Ctx.Save();
    // Viewport, font and colour are each changed after the save, so a part that Restore left out
    // would show up below.
    canvas.Ctx.SetViewport(Rect{1, 1, 2, 2});
    canvas.Ctx.SetFont(nullptr);
    canvas.Ctx.SetColor(0);
    canvas.Ctx.Restore(saved);
    EXPECT_EQ(canvas.Ctx.GetViewport(), saved.View);
    EXPECT_EQ(canvas.Ctx.FontSet(), &TestFont());
    EXPECT_EQ(canvas.Ctx.Color(), 0x1234);
}

} // namespace
} // namespace kit
