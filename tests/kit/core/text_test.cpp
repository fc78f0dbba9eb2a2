// Text helpers: FormatText, the case tables and the case-blind comparison.
#include "kit/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

TEST(FormatTextTest, Fields) {
    struct Case {
        const char* format;
        std::vector<FormatParam> params;
        std::string expected;
    };
    const std::string name = "readme.txt";
    const Case cases[] = {
        {"%04x", {255}, "00FF"},
        {"%x", {0xDEADBEEFu}, "DEADBEEF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%d", {-5}, "-5"},
        {"%u", {-5}, "4294967291"},
        {"%d", {INT32_MIN}, "-2147483648"},
        {"%02d:%02d", {7, 5}, "07:05"},
        {"%1d", {123}, "123"},
        {"%10d|", {42}, "        42|"},
        {"%-10d|", {42}, "42        |"},
        {"%05d", {-42}, "-0042"},
        {"%-13s %s", {".txt", "C:\\EDIT.COM"}, ".txt          C:\\EDIT.COM"},
        {"%-13s|", {".averylongextension"}, ".averylongext|"},
        {"%6s|", {"ab"}, "    ab|"},
        {"Save captured image to %s?", {name}, "Save captured image to readme.txt?"},
        {"100%% done", {}, "100% done"},
        {"Files found: %d\rDirs searched: %d", {12, 3}, "Files found: 12\rDirs searched: 3"},
        // Missing or mismatched parameters never read anything they were not given.
        {"%s and %d", {}, " and 0"},
        {"%d %s", {"text", 5}, "0 "},
        {"%q %", {1}, "%q %"},
        {"%99999999d", {1}, std::string(254, ' ') + "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatText(c.format, c.params), c.expected);
    }
    EXPECT_EQ(FormatText("%d.%d", {1, 2}), "1.2");
}

TEST(CaseTest, TablesAndConversion) {
    EXPECT_EQ(UpperCaseString("readme.txt"), "README.TXT");
    EXPECT_EQ(LowerCaseString(".TXT"), ".txt");
    // Code page 437: \x84 (a umlaut) <-> \x8E, \x82 (e acute) -> \x90; \x85 (a grave) has
    // no capital of its own and upper-cases to A.
    EXPECT_EQ(UpperCaseString("\x84\x82\x85"), "\x8E\x90"
                                               "A");
    EXPECT_EQ(LowerCaseString("\x8E\x90"), "\x84\x82");
    EXPECT_EQ(UpperCaseTable['z'], 'Z');
    EXPECT_EQ(LowerCaseTable[0xA5], 0xA4);
    // A UTF-8 host name keeps its characters: only ASCII letters change.
    EXPECT_EQ(UpperCaseString("gr\xC3\xA4"
                              "ber.txt"),
              "GR\xC3\xA4"
              "BER.TXT");
    EXPECT_EQ(LowerCaseString("\xC3\x84"
                              "X"),
              "\xC3\x84"
              "x");
}

TEST(CaseTest, CompareTextNoCase) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a.txt", "A.TXT", 0}, {"a.txt", "B.TXT", -1}, {"c.txt", "B.TXT", 1},
        {"abc", "ab", 1},      {"ab", "abc", -1},      {"", "", 0},
        {"", "a", -1},         {"_", "a", 1}, // "_" sorts after the capitals         {"\x84",
                                              // "\x8E", 0},
        {"\xE0", "a", 1},                     // bytes compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.expected);
    }
    EXPECT_EQ(CompareTextNoCase("README.TXT", "readme.doc", 6), 0);
    EXPECT_EQ(CompareTextNoCase("READ", "readme", 6), -1);
}

} // namespace
} // namespace kit
