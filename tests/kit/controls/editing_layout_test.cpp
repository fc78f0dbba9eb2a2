// The input line's editing state and the layout of static and message texts.
#include "kit/controls/line_editor.h"
#include "kit/controls/text_layout.h"
#include "kit/controls/validator.h"
#include "kit/gfx/font.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Tests the line editor and the message layout on small objects built inside each test. The editor
// cases feed key codes to HandleKey and read back text, cursor and selection, so a step depends on
// the state left by the one before. The layout cases give LayoutMessageText marked-up text and a
// pixel width, then check the lines it returns.
constexpr std::uint16_t Left = 0x4B00, Right = 0x4D00, Home = 0x4700, End = 0x4F00;
constexpr std::uint16_t Backspace = 0x0E08, Del = 0x5300, Ins = 0x5200, CtrlBackspace = 0x0E7F;
constexpr std::uint16_t CtrlLeft = 0x7300;

// Sends the characters one by one, without a shift state. The cast to an unsigned byte keeps a
// character above 0x7F from being sign-extended into the high byte of the key code.
void Type(LineEditor& e, std::string_view text) {
    for (char c : text)
        e.HandleKey(static_cast<std::uint8_t>(c), 0);
}

TEST(LineEditorTest, EditingKeys) {
    LineEditor e(10);
    e.SetText("hello");
    EXPECT_TRUE(e.HasSelection()); // a new text is selected: typing replaces it
    Type(e, "ab");
    EXPECT_EQ(e.Text(), "ab");
    EXPECT_TRUE(e.HandleKey(Home, 0));
    Type(e, "x");
    EXPECT_EQ(e.Text(), "xab");
    e.HandleKey(End, 0);
    e.HandleKey(Backspace, 0);
    EXPECT_EQ(e.Text(), "xa");
    e.HandleKey(Home, 0);
    e.HandleKey(Del, 0);
    EXPECT_EQ(e.Text(), "a");
    e.HandleKey(Ins, 0); // overwrite
    e.HandleKey(Home, 0);
    // The b replaces the a under the cursor and the c is added at the end; insert mode would have
    // given "bca".
    Type(e, "bc");
    EXPECT_EQ(e.Text(), "bc");
    // Shift+Right selects, typing replaces the selection.
    e.InsertMode = true;
    e.HandleKey(Home, 0);
    e.HandleKey(Right, 0x02);
    EXPECT_EQ(e.SelStart(), 0u);
    EXPECT_EQ(e.SelEnd(), 1u);
    Type(e, "Z");
    EXPECT_EQ(e.Text(), "Zc");
    // Word keys.
    e.SetText("C:\\DOS\\EDIT");
    e.HandleKey(End, 0);
    // The deletion stops behind the backslash, which leaves the cursor at 7; the next word step
    // goes back over "DOS\" to 3.
    e.HandleKey(CtrlBackspace, 0);
    EXPECT_EQ(e.Text(), "C:\\DOS\\");
    e.HandleKey(CtrlLeft, 0);
    EXPECT_EQ(e.Cursor(), 3u);
    // Keys the line never takes.
    for (std::uint16_t k : {0x1C0D, 0x011B, 0x0F09, 0x0F00, 0x3B00})
        EXPECT_FALSE(e.HandleKey(k, 0));
    e.HandleKey(Left, 0);
}

TEST(LineEditorTest, MaximumLengthAndValidator) {
    LineEditor e(3);
    Type(e, "abcd");
    EXPECT_EQ(e.Text(), "abc");
    FilterValidator digits(CharRange('0', '9'));
    LineEditor d(8);
    d.Filter = &digits;
    Type(d, "1a2");
    EXPECT_EQ(d.Text(), "12");
    PictureValidator time("##:##", true);
    LineEditor t(5);
    t.Filter = &time;
    Type(t, "1234");
    EXPECT_EQ(t.Text(), "12:34"); // the colon typed by the picture
}

TEST(TextLayoutTest, CentringBreaksAndWrap) {
    const Font& f = FallbackFont(); // 8 pixels a character
    auto lines = LayoutMessageText("\x03Title\rplain line\r\n\x03two", 400, f);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (MessageLine{"Title", true}));
    EXPECT_EQ(lines[1], (MessageLine{"plain line", false}));
    EXPECT_EQ(lines[2], (MessageLine{"two", true}));
    EXPECT_EQ(MessageLineOffset(lines[0], 400, f), (400 - 5 * 8) / 2);
    EXPECT_EQ(MessageLineOffset(lines[1], 400, f), 0);

    // Words wrap at blanks; a centred paragraph stays centred on every line.
    lines = LayoutMessageText("\x03one two three four", 80, f);
    // A line of 80 pixels holds 10 characters: "one two three" would need 13, while "three four"
    // fits exactly.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, "one two");
    EXPECT_EQ(lines[1].Text, "three four");
    EXPECT_TRUE(lines[1].Centred);

    // A word wider than the line breaks inside.
    lines = LayoutMessageText("C:\\VERY\\LONG\\PATH\\NAME.TXT", 64, f);
    // At 8 characters a line, the 26 characters of the path need four lines.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines)
        EXPECT_LE(f.TextWidth(l.Text), 64);
    EXPECT_EQ(lines[0].Text + lines[1].Text + lines[2].Text + lines[3].Text,
              "C:\\VERY\\LONG\\PATH\\NAME.TXT");
}

TEST(TextLayoutTest, ShortensFromTheMiddleOnlyWhenItCannotFit) {
    const Font& f = FallbackFont();
    std::string path = "C:\\" + std::string(120, 'A') + "\\END.TXT";
    // The path has 131 characters and a line holds 25, so the whole text fits within the limit of
    // 8 lines.
    auto wrapped = LayoutMessageText("Error with " + path, 200, f, 8);
    EXPECT_GT(wrapped.size(), 1u);
    std::string joined;
    for (const auto& l : wrapped)
        joined += l.Text;
    EXPECT_NE(joined.find("END.TXT"), std::string::npos); // nothing shortened yet

    // The literal is split because E is a hex digit and would otherwise join the \x03 escape. With
    // a limit of 2 lines, "Error" takes the first and the path must be shortened to fit the
    // second.
    auto tight = LayoutMessageText("\x03"
                                   "Error\r" +
                                       path,
                                   200, f, 2);
    ASSERT_EQ(tight.size(), 2u);
    EXPECT_EQ(tight[0].Text, "Error");
    EXPECT_LE(f.TextWidth(tight[1].Text), 200);
    EXPECT_NE(tight[1].Text.find("..."), std::string::npos);
    EXPECT_EQ(tight[1].Text.substr(0, 3), "C:\\");
}

TEST(TextLayoutTest, ControlBytesOfNamesStayVisible) {
    // The carriage return in the parameter must not break the line, nor its \x03 act as a mark;
    // only the \x03 of the format itself still centres.
    const FormatParam params[] = {FormatParam("a\rb\x03"), FormatParam(5)};
    const std::string text = FormatMessage("\x03%s (%d)", params);
    EXPECT_EQ(text, "\x03"
                    "a^Mb^C (5)");
    auto lines = LayoutMessageText(text, 400, FallbackFont());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].Centred);
}

} // namespace
} // namespace kit
