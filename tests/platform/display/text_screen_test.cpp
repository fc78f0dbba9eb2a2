// The text screen's teletype writer and its drawing with a font.
#include "platform/display/text_screen.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::string RowText(const TextScreen& s, int row) {
    std::string text;
    for (int c = 0; c < s.Columns(); ++c)
        text.push_back(static_cast<char>(s.Cell(c, row) & 0xFF));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

TEST(TextScreenTest, TeletypeControlsMoveTheCursor) {
    struct Row {
        const char* text;
        int column, row;
        const char* line0;
        const char* line1;
    };
    const Row rows[] = {
        {"abc", 3, 0, "abc", ""},
        {"abc\rX", 1, 0, "Xbc", ""},
        {"ab\ncd", 4, 1, "ab", "  cd"}, // LF keeps the column
        {"ab\r\ncd", 2, 1, "ab", "cd"},
        {"abc\b\bZ", 2, 0, "aZc", ""},
        {"\b\bq", 1, 0, "q", ""}, // BS stops at column 0
        {"a\tb", 9, 0, "a       b", ""},
        {"12345678\tx", 17, 0, "12345678        x", ""},
        {"a\x07"
         "b",
         2, 0, "ab", ""}, // BEL is ignored
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        TextScreen s;
        s.WriteText(r.text);
        EXPECT_EQ(s.CursorColumn(), r.column);
        EXPECT_EQ(s.CursorRow(), r.row);
        EXPECT_EQ(RowText(s, 0), r.line0);
        EXPECT_EQ(RowText(s, 1), r.line1);
        EXPECT_EQ(s.Transcript(), r.text);
    }
}

TEST(TextScreenTest, WritesWrapAndScrollWithBlankLines) {
    TextScreen s;
    s.WriteText(std::string(80, 'x') + "y"); // the 81st character wraps
    EXPECT_EQ(RowText(s, 1), "y");
    EXPECT_EQ(s.CursorColumn(), 1);

    TextScreen t;
    for (int i = 0; i < 25; ++i)
        t.WriteText("line " + std::to_string(i) + "\r\n", 0x1E);
    // 25 line feeds scrolled once: line 0 is gone, the last row is blank with attribute 07h.
    EXPECT_EQ(RowText(t, 0), "line 1");
    EXPECT_EQ(RowText(t, 23), "line 24");
    EXPECT_EQ(t.Cell(0, 24), BlankCell);
    EXPECT_EQ(t.Cell(0, 0), 0x1E00 | 'l');
    EXPECT_EQ(t.CursorRow(), 24);

    // A tab at the end of the line wraps like the spaces it stands for.
    TextScreen u;
    u.SetCursor(75, 3);
    u.WriteText("\t");
    EXPECT_EQ(u.CursorColumn(), 0);
    EXPECT_EQ(u.CursorRow(), 4);
}

TEST(TextScreenTest, GeometryAndCellAccessStayInside) {
    TextScreen s(40, 25);
    EXPECT_EQ(s.Columns(), 40);
    s.SetCell(39, 24, 0x4F41);
    s.SetCell(40, 0, 0x1111); // outside: ignored
    EXPECT_EQ(s.Cell(39, 24), 0x4F41);
    EXPECT_EQ(s.Cell(-1, 0), 0);
    s.SetCursor(100, -3);
    EXPECT_EQ(s.CursorColumn(), 39);
    EXPECT_EQ(s.CursorRow(), 0);
    s.SetGeometry(80);
    EXPECT_EQ(s.Cells().size(), 2000u);
    EXPECT_EQ(s.Cell(39, 24), BlankCell);
}

TEST(TextScreenTest, DrawsCellsWithTheFontAndAttributeColours) {
    // A font where glyph 1 is a solid left half and glyph 2 only its top row.
    std::vector<uint8_t> font(4096, 0);
    for (int r = 0; r < 16; ++r)
        font[16 + r] = 0xF0;
    font[32] = 0xFF;
    TextScreen s;
    s.SetCell(0, 0, 0x1E01); // yellow on blue
    s.SetCell(1, 0, 0xC702); // grey on red: bit 7 is background, not blink
    s.SetCursor(79, 24);
    const auto colours = StandardTextColours();
    RgbImage out;
    RenderTextScreen(s, font, colours, out);
    ASSERT_EQ(out.width, 640);
    ASSERT_EQ(out.height, 400);
    EXPECT_EQ(out.At(0, 0), 0xFFFF55u); // foreground (14)
    EXPECT_EQ(out.At(3, 15), 0xFFFF55u);
    EXPECT_EQ(out.At(4, 0), 0x0000AAu); // background (1)
    EXPECT_EQ(out.At(8, 0), 0xAAAAAAu); // glyph 2 top row in colour 7
    EXPECT_EQ(out.At(8, 1), 0xFF5555u); // background 12
    // The cursor: rows 14 and 15 of its cell in the foreground colour, steady.
    EXPECT_EQ(out.At(79 * 8, 24 * 16 + 13), 0x000000u);
    EXPECT_EQ(out.At(79 * 8 + 7, 24 * 16 + 14), 0xAAAAAAu);
    EXPECT_EQ(out.At(79 * 8, 24 * 16 + 15), 0xAAAAAAu);
    s.SetCursorVisible(false);
    RenderTextScreen(s, font, colours, out);
    EXPECT_EQ(out.At(79 * 8, 24 * 16 + 15), 0x000000u);

    // 40 columns: the same picture size, cells 16 pixels wide.
    TextScreen narrow(40, 25);
    narrow.SetCell(0, 0, 0x0F01);
    narrow.SetCursorVisible(false);
    RenderTextScreen(narrow, font, colours, out);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.At(7, 5), 0xFFFFFFu);
    EXPECT_EQ(out.At(8, 5), 0x000000u);
}

TEST(TextScreenTest, StandardColoursHaveBrownAndBrightLevels) {
    const auto c = StandardTextColours();
    EXPECT_EQ(c[0], (Rgb8{0, 0, 0}));
    EXPECT_EQ(c[6], (Rgb8{0xAA, 0x55, 0x00}));
    EXPECT_EQ(c[7], (Rgb8{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(c[8], (Rgb8{0x55, 0x55, 0x55}));
    EXPECT_EQ(c[9], (Rgb8{0x55, 0x55, 0xFF}));
    EXPECT_EQ(c[15], (Rgb8{0xFF, 0xFF, 0xFF}));
}
