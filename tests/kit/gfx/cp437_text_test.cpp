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

} // namespace
} // namespace kit
