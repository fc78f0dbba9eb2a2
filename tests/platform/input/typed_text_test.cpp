// Host text into code page 437 key codes, and the code page's way back.
#include "platform/input/code_page_437.h"
#include "platform/input/typed_text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TypedText, CharactersBecomeCodePage437Keys) {
    struct Case {
        const char* utf8;
        std::vector<uint16_t> codes;
    } cases[] = {
        {"a", {0x1E61}},
        {"Z~", {0x2C5A, 0x297E}},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", {0x84, 0x94, 0x81, 0xE1}}, // ä ö ü ß
        {"\xC3\xA9\xC3\xB1\xC2\xA3\xC3\x84", {0x82, 0xA4, 0x9C, 0x8E}}, // é ñ £ Ä
        {"\xE2\x82\xAC", {}},                                           // € is not there
        {"\xE2\x98\xBA\x7F\x01", {}},                                   // ☺, DEL, ^A
        {"\xC3", {}},                                                   // cut short
        {"\xC0\x80\xED\xA0\x80", {}},                                   // overlong, surrogate
        {"\xFF"
         "b",
         {0x3062}},                      // a bad byte is skipped
        {"\xF0\x9F\x98\x80x", {0x2D78}}, // emoji, then x
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedTextCodes(c.utf8), c.codes) << c.utf8;
}

TEST(TypedText, TheCodePageMapsBothWays) {
    for (int b = 0x20; b < 0x100; ++b) {
        if (b == 0x7F) continue;
        EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode[b]), b) << b;
    }
    EXPECT_FALSE(Cp437FromUnicode(0x20AC));
}
