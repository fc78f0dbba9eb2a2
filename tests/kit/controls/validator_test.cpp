// The picture grammar, the filter validator, and the date and time validators.
#include "kit/controls/validator.h"
#include "kit/core/memory_stream.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Checks the validators from the bare picture matcher up to the date and time validators that move
// packed values. The grammar test runs a table of these cases through MatchPicture, which returns
// a result and may also rewrite the text it is given. The later tests go through the validator
// objects, where AcceptsText judges a finished text and AcceptsInput one still being typed, and
// then check storing, parsing and formatting by converting values both ways.
struct PictureCase {
    const char* picture;
    const char* input;
    PictureResult result;
    const char* after; // the text as the match leaves it (nil: unchanged)
};

TEST(PictureValidatorTest, GrammarTable) {
    // In these pictures # takes a digit, brackets enclose an optional part, braces a choice, *
    // repeats and ; makes the next character a literal. An optional part once begun must be
    // finished: "1/2/20" would be complete, but "1/2/200" is incomplete because [##] has only one
    // of its two digits.
    const PictureCase cases[] = {
        // The date picture of the properties dialog.
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "1/2/03", PictureResult::Complete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "12-31-2003", PictureResult::Complete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "12:31:20", PictureResult::Complete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "12", PictureResult::Incomplete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "1/2/0", PictureResult::Incomplete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "1/2/200", PictureResult::Incomplete, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "123", PictureResult::Error, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "1.2.03", PictureResult::Error, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "1/2/20034", PictureResult::Error, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "a", PictureResult::Error, nullptr},
        {"#[#]{:,-,/}#[#]{:,-,/}##[##]", "", PictureResult::Empty, nullptr},
        // "Not empty": one character, then any more.
        {"@*[@]", "x", PictureResult::Complete, nullptr},
        {"@*[@]", "C:\\BIN\\EDIT.EXE -n", PictureResult::Complete, nullptr},
        {"@*[@]", "", PictureResult::Empty, nullptr},
        // Classes, case and literals.
        {"&&&", "abc", PictureResult::Complete, "ABC"},
        {"!!", "a1", PictureResult::Complete, "A1"},
        {"???", "ab1", PictureResult::Error, nullptr},
        {"ABC", "abc", PictureResult::Complete, "ABC"},
        {"*3#", "123", PictureResult::Complete, nullptr},
        {"*3#", "1234", PictureResult::Error, nullptr},
        {"*#", "", PictureResult::Empty, nullptr},
        {"*#", "0042", PictureResult::Complete, nullptr},
        {"{yes,no}", "no", PictureResult::Complete, nullptr},
        {"{yes,no}", "y", PictureResult::Incomplete, nullptr},
        {"yes,no", "ye", PictureResult::Incomplete, nullptr},
        {";#", "#", PictureResult::Complete, nullptr},
        {";#", "1", PictureResult::Error, nullptr},
        {"#[#]", "12", PictureResult::Complete, nullptr},
    };
    for (const PictureCase& c : cases) {
        // A copy is needed because the match changes its text in place, as when "&&&" turns "abc"
        // into "ABC".
        std::string text = c.input;
        EXPECT_EQ(MatchPicture(c.picture, text, false), c.result)
            << "picture " << c.picture << " input " << c.input;
        if (c.after != nullptr) {
            EXPECT_EQ(text, c.after) << c.picture;
        }
    }
}

TEST(PictureValidatorTest, MalformedPicturesAreSyntaxErrors) {
    for (const char* bad : {"[#", "#]", "{a,b", "*", "#;", "*,", "}"}) {
        std::string text = "1";
        EXPECT_EQ(MatchPicture(bad, text, false), PictureResult::Syntax) << bad;
        // A malformed picture can still be given to the constructor; the validator then reports
        // itself unusable and refuses even a text that a digit picture would take.
        PictureValidator v(bad, false);
        EXPECT_FALSE(v.Usable()) << bad;
        EXPECT_FALSE(v.AcceptsText("1")) << bad;
    }
}

TEST(PictureValidatorTest, FillTypesForcedLiterals) {
    std::string text = "12";
    // Only the dash can follow "12", so it is appended, yet the result stays incomplete because
    // two digits are still to come.
    EXPECT_EQ(MatchPicture("##-##", text, true), PictureResult::Incomplete);
    EXPECT_EQ(text, "12-");
    // Several literals could follow: nothing is filled.
    text = "12";
    EXPECT_EQ(MatchPicture("##{-,/}##", text, true), PictureResult::Incomplete);
    EXPECT_EQ(text, "12");
}

TEST(PictureValidatorTest, EndCheckAndKeystrokes) {
    PictureValidator v(std::string(DatePicture), false);
    EXPECT_TRUE(v.AcceptsText("5/1/2003"));
    EXPECT_TRUE(v.AcceptsText(""));
    // The same unfinished date is refused as a final text but accepted below as input, since more
    // keys may complete it.
    EXPECT_FALSE(v.AcceptsText("5/1/"));
    std::string typing = "5/1/";
    EXPECT_TRUE(v.AcceptsInput(typing, false));
    typing = "5/1/x";
    EXPECT_FALSE(v.AcceptsInput(typing, false));
}

TEST(PictureValidatorTest, HostilePictureStopsInsteadOfRunningAway) {
    // The nested repeats can divide 200 digits among themselves in a huge number of ways, and the
    // closing x makes each of them fail. The matcher has to give up with an error instead of
    // trying them all.
    std::string text(200, '1');
    text += "x";
    const PictureResult r = MatchPicture("*{*{*#}}", text, false);
    EXPECT_EQ(r, PictureResult::Error);
}

TEST(FilterValidatorTest, AllowedSetAndStoredForm) {
    FilterValidator v(MakeCharSet("ABC") | CharRange('0', '9'));
    v.Options = ValidatorOnAppend;
    EXPECT_TRUE(v.AcceptsText("AB12"));
    EXPECT_FALSE(v.AcceptsText("ABd"));
    MemoryStream s;
    v.Store(s);
    // The allowed set takes 32 bytes, one bit for each of 256 characters; the other 2 bytes are
    // for the options.
    EXPECT_EQ(s.GetSize(), 2 + 32);
    // Storing left the position at the end, so loading has to start from the beginning again.
    s.Seek(0);
    FilterValidator back;
    back.Load(s);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(back.Allowed, v.Allowed);
    EXPECT_EQ(back.Options, ValidatorOnAppend);
}

TEST(DateTimeTest, PackedValuesAsTextAndBack) {
    DateTimeFormat mdy;
    // A packed date holds the years since 1980 from bit 9, the month from bit 5 and the day in the
    // low five bits: 23, 5 and 1 give 0x2EA1.
    const std::uint16_t date = static_cast<std::uint16_t>(((2003 - 1980) << 9) | (5 << 5) | 1);
    EXPECT_EQ(FormatDosDate(date, mdy), "05-01-2003");
    std::uint16_t back = 0;
    ASSERT_TRUE(ParseDosDate("5/1/03", mdy, back));
    EXPECT_EQ(back, date);
    DateTimeFormat dmy;
    dmy.DateOrder = 1;
    dmy.DateSeparator = '.';
    EXPECT_EQ(FormatDosDate(date, dmy), "01.05.2003");
    // Parsing takes a dash although this format writes dots; the order of day and month still
    // comes from the format.
    ASSERT_TRUE(ParseDosDate("1-5-2003", dmy, back));
    EXPECT_EQ(back, date);
    // In turn: no such day, no such month, a year before 1980, a missing year, a part too many,
    // and no number.
    for (const char* bad : {"2/30/2003", "13/1/2003", "1/1/1979", "1/1", "1/1/2003/4", "x"})
        EXPECT_FALSE(ParseDosDate(bad, mdy, back)) << bad;
    EXPECT_TRUE(ParseDosDate("2/29/2004", mdy, back));

    // Seconds are stored in units of two, so 15 stands for 30 seconds.
    const std::uint16_t time = static_cast<std::uint16_t>((13 << 11) | (5 << 5) | 15);
    EXPECT_EQ(FormatDosTime(time, mdy), "13:05:30");
    DateTimeFormat twelve;
    twelve.TwelveHour = true;
    EXPECT_EQ(FormatDosTime(time, twelve), "1:05:30p");
    ASSERT_TRUE(ParseDosTime("1:05:30p", twelve, back));
    EXPECT_EQ(back, time);
    // Missing seconds count as zero, and a dot may separate the parts.
    ASSERT_TRUE(ParseDosTime("13.05", mdy, back));
    EXPECT_EQ(back, static_cast<std::uint16_t>((13 << 11) | (5 << 5)));
    for (const char* bad : {"24:00", "12:60", "13:00p", "1"})
        EXPECT_FALSE(ParseDosTime(bad, mdy, back)) << bad;
}

TEST(DateTimeTest, ValidatorsMoveThePackedValue) {
    DateValidator v;
    std::uint16_t field = static_cast<std::uint16_t>(((2003 - 1980) << 9) | (5 << 5) | 1);
    std::string text;
    // TransferSet writes the field into the text and TransferGet reads the text back into the
    // field; both return the 2 bytes of the packed value.
    EXPECT_EQ(v.TransferValue(text, &field, TransferSet), 2u);
    EXPECT_EQ(text, "05-01-2003");
    EXPECT_TRUE(v.AcceptsText(text));
    text = "12/24/1999";
    EXPECT_EQ(v.TransferValue(text, &field, TransferGet), 2u);
    EXPECT_EQ(field, static_cast<std::uint16_t>(((1999 - 1980) << 9) | (12 << 5) | 24));
    // This text has the form of a date, so the refusal comes from checking the calendar.
    EXPECT_FALSE(v.AcceptsText("2/30/2003"));
    TimeValidator t;
    EXPECT_TRUE(t.AcceptsText("13:05:30"));
    EXPECT_FALSE(t.AcceptsText("25:00"));
}

} // namespace
} // namespace kit
