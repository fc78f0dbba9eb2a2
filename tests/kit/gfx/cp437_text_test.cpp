// Host names drawn in code page 437: characters the code page has become their byte, the
// others and malformed bytes a question mark.
#include "kit/gfx/cp437_text.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Utf8ToCp437, CharactersOfTheCodePageAndTheOthers) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"na\xC3\xAFve caf\xC3\xA9.txt", "na\x8Bve caf\x82.txt"}, // ï é
        {"\xE2\x94\x80\xE2\x96\x91", "\xC4\xB0"},                  // box line, light shade
        {"\xCF\x80r\xC2\xB2", "\xE3r\xFD"},                        // π r ²
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},               // two CJK characters
        {"\xF0\x9F\x98\x80!", "?!"},                               // outside the BMP
        {"bad\xFF\xC3", "bad??"},                                  // stray and cut bytes
        {"\xC0\xAF", "??"},                                        // over-long slash
        {"\xED\xA0\x80x", "???x"},                                 // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp437(c.in), c.out) << c.in;
}

TEST(Cp437ToUtf8, TypedCharactersBecomeTheirUnicodeLetters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"\x8Erger.txt", "\xC3\x84rger.txt"},     // Ä
        {"\xE3r\xFD", "\xCF\x80r\xC2\xB2"},       // π r ²
        {"\xC4\xB0", "\xE2\x94\x80\xE2\x96\x91"}, // box line, light shade
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437ToUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(Utf8ToCp437(c.out), c.in) << c.in;
    }
}

TEST(EditedHostText, WhatIsLeftOfThePresetKeepsTheHostBytes) {
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC.txt"; // shown "??.txt"
    const std::string bad = "a\xFF\xFE.b";                  // shown "a??.b"
    const struct {
        std::string typed, host, out;
    } cases[] = {
        {"??.txt", cjk, cjk},                               // untouched
        {"??.bak", cjk, "\xE6\x97\xA5\xE6\x9C\xAC.bak"},    // end changed
        {"D:\\OLD\\??.txt", cjk, "D:\\OLD\\" + cjk},        // start added
        {"?x?.txt", cjk, "\xE6\x97\xA5x\xE6\x9C\xAC.txt"},  // typed between
        {"new.txt", cjk, "new.txt"},                        // replaced whole
        {"a??.b", bad, bad},                                // malformed bytes kept
        {"a?.b", bad, "a\xFF.b"},                           // one of them deleted
        {"\x8Erger.txt", "Kummer.txt", "\xC3\x84rger.txt"}, // typed Ä is UTF-8
        {"\x81.txt", "", "\xC3\xBC.txt"},                   // no preset: ü
        {"", cjk, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditedHostText(c.typed, c.host), c.out) << c.typed;
}

} // namespace
} // namespace kit
