// The settings readers: fields as the shell's text input reads them, the theme file's keys
// and the nine window colours.
#include "shell/desktop/desktop_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wenlo;

namespace {

// Collects fields until the end or the first error. The error itself is not passed on; it shows
// only as a list shorter than expected.
std::vector<std::string> Strings(std::string_view text) {
    SettingsFields fields(text);
    std::vector<std::string> out;
    std::string field;
    while (!fields.AtEnd() && fields.ReadString(field) == SettingsError::None)
        out.push_back(field);
    return out;
}

} // namespace

// Blanks and line ends before a field are skipped and blanks after it are dropped, while a comma
// with nothing before it gives an empty field. Quotes protect commas, and text between the closing
// quote and the next comma is thrown away.
TEST(SettingsFields, StringFieldsEndAtCommasAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"backgrnd.bmp\r\n", {"backgrnd.bmp"}},
        {"a,b\r\nc\rd\ne", {"a", "b", "c", "d", "e"}},
        {"  \t\n  name with blanks   \r\n", {"name with blanks"}},
        {"\"quoted, with comma\",next", {"quoted, with comma", "next"}},
        {"\"quoted\" ignored,after", {"quoted", "after"}},
        {"tsbar,taskbar.bmp", {"tsbar", "taskbar.bmp"}},
        {"tsbar\r\ntaskbar.bmp\r\n", {"tsbar", "taskbar.bmp"}},
        {",x", {"", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings(c.text), c.fields) << c.text;
}

TEST(SettingsFields, IntegersAlsoEndAtBlanks) {
    // The blank ends 12, and the comma after "-5 " belongs to that field, so no extra zero
    // appears. Text that is no number, x7, reads as 0, and 99999 is held at the 16-bit maximum of
    // 32767.
    SettingsFields fields("12 34\r\n-5 ,x7\r\n99999\r\n");
    int16_t v = 0;
    std::vector<int> got;
    while (!fields.AtEnd()) {
        // ASSERT leaves the loop at the first error; with EXPECT, a failing read that does not
        // advance would repeat for ever.
        ASSERT_EQ(fields.ReadInteger(v), SettingsError::None);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<int>{12, 34, -5, 0, 32767}));
}

TEST(SettingsFields, ReadingAtTheEndIsInputPastEnd) {
    // After the first field only blanks and a line end remain. They do not count as an empty
    // field, so the second read already fails, and reading on keeps failing.
    SettingsFields fields("only\r\n  \n");
    std::string s;
    int16_t v = 0;
    EXPECT_EQ(fields.ReadString(s), SettingsError::None);
    EXPECT_EQ(fields.ReadString(s), SettingsError::InputPastEnd);
    EXPECT_EQ(fields.ReadInteger(v), SettingsError::InputPastEnd);
    EXPECT_EQ(SettingsErrorText(SettingsError::InputPastEnd), "Input past end of file");
    EXPECT_EQ(SettingsErrorText(SettingsError::FileNotFound), "File not found");
}

TEST(ThemeFile, KeysGiveTheTaskbarStartButtonAndClock) {
    // These are the nine integers that stand before the keys.
    const std::string head = "228,231,238\r\n120,165,235\r\n255,255,255\r\n";
    struct Case {
        std::string text;
        std::string taskbar, start;
        ChannelTriple clock;
    } cases[] = {
        {head, "", "", {0, 0, 0}}, // only the nine integers
        {head + "tsbar,taskbar.bmp\r\nstart,start.bmp\r\nclock,255,228,150\r\n",
         "taskbar.bmp",
         "start.bmp",
         {255, 228, 150}},
        {head + "tsbar\r\ntaskbar.bmp\r\nstart\r\nstart.bmp\r\nclock\r\n255\r\n228\r\n150",
         "taskbar.bmp",
         "start.bmp",
         {255, 228, 150}}, // values on the next lines
        {head + "TSBAR,taskbar.bmp\r\nStart,start.bmp\r\n", "", "", {0, 0, 0}}, // case counts
        {head + "tsbar,\"bar, wide.bmp\"\r\n", "bar, wide.bmp", "", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new object for each case is needed because the reader leaves a value alone when its
        // key is absent, so results would carry over from the case before.
        ThemeDesktop theme;
        EXPECT_EQ(ReadThemeDesktop(c.text, theme), SettingsError::None) << c.text;
        EXPECT_EQ(theme.TaskbarImage, c.taskbar) << c.text;
        EXPECT_EQ(theme.StartButtonImage, c.start) << c.text;
        EXPECT_EQ(theme.ClockColour, c.clock) << c.text;
    }
}

TEST(ThemeFile, AKeyThatDisappearsKeepsItsValue) {
    // Both reads fill the same object: the second file replaces a.bmp with b.bmp but has no clock
    // key, so the clock keeps 10, 20, 30. Only three integers precede the keys here, so the keys
    // are found without a full set of nine.
    ThemeDesktop theme;
    ASSERT_EQ(ReadThemeDesktop("1,2,3\r\nclock,10,20,30\r\ntsbar,a.bmp\r\n", theme),
              SettingsError::None);
    ASSERT_EQ(ReadThemeDesktop("1,2,3\r\ntsbar,b.bmp\r\n", theme), SettingsError::None);
    EXPECT_EQ(theme.ClockColour, (ChannelTriple{10, 20, 30}));
    EXPECT_EQ(theme.TaskbarImage, "b.bmp");
}

TEST(ThemeFile, AValueMissingAtTheEndIsInputPastEnd) {
    // A key with no value fails with or without a line end after it, and so does a clock with two
    // of its three numbers.
    for (const char* text :
         {"1,2,3\r\ntsbar", "1,2,3\r\nstart\r\n", "clock,1,2", "clock,1,2\r\n"}) {
        ThemeDesktop theme;
        EXPECT_EQ(ReadThemeDesktop(text, theme), SettingsError::InputPastEnd) << text;
    }
}

TEST(ThemeFile, TheNineWindowColours) {
    // The integers fill three triples in file order. The final 250 differs from its neighbours so
    // that a repeated channel would show, and the key after the ninth integer does no harm.
    ThemeColours colours;
    ASSERT_EQ(
        ReadThemeColours("228,231,238\r\n120,165,235\r\n255,255,250\r\ntsbar,x.bmp\r\n", colours),
        SettingsError::None);
    EXPECT_EQ(colours.Body, (ChannelTriple{228, 231, 238}));
    EXPECT_EQ(colours.TitleBarBase, (ChannelTriple{120, 165, 235}));
    EXPECT_EQ(colours.TitleText, (ChannelTriple{255, 255, 250}));
    // Eight integers leave the last channel of the third triple without a value, which is an error
    // and not a zero.
    EXPECT_EQ(ReadThemeColours("1,2,3,4,5,6,7,8\r\n", colours), SettingsError::InputPastEnd);
}

TEST(FirstField, NamesTheBackgroundOrTheTheme) {
    std::string name;
    EXPECT_EQ(ReadFirstField("wenlo.thm\r\nignored\r\n", name), SettingsError::None);
    EXPECT_EQ(name, "wenlo.thm");
    // An empty file has no first field, so it is reported as an error instead of giving an empty
    // name.
    EXPECT_EQ(ReadFirstField("", name), SettingsError::InputPastEnd);
}
