// TextStream: line ends of every kind, also where one falls across the edge of the read
// buffer, and lines longer than the caller's limit.
#include "kit/core/memory_stream.h"
#include "kit/core/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

std::vector<std::string> ReadAll(const std::string& text, std::size_t bufferSize,
                                 std::size_t max = 255) {
    MemoryStream stream(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    TextStream lines(stream, bufferSize);
    std::vector<std::string> out;
    std::string line;
    while (!lines.AtEnd()) {
        const bool ended = lines.ReadLine(line, max);
        out.push_back(ended ? line : line + "<cut>");
    }
    return out;
}

TEST(TextStream, LineEndsAcrossTheBufferEdge) {
    using L = std::vector<std::string>;
    // With a 16-byte buffer the CR LF pair of the first line straddles two reads.
    const std::string text = std::string(15, 'a') + "\r\nb\rc\n\x1A\nlast";
    EXPECT_EQ(ReadAll(text, 16), (L{std::string(15, 'a'), "b", "c", "\x1A", "last"}));
    EXPECT_EQ(ReadAll(text, 4096), ReadAll(text, 16));
    EXPECT_EQ(ReadAll("", 16), L{});
    EXPECT_EQ(ReadAll("\n\n", 16), (L{"", ""}));
}

TEST(TextStream, LineLongerThanTheLimitIsReportedAndGoesOn) {
    using L = std::vector<std::string>;
    EXPECT_EQ(ReadAll("abcdef\nxy\n", 16, 4), (L{"abcd<cut>", "ef", "xy"}));
    EXPECT_EQ(ReadAll("abcd\n", 16, 4), (L{"abcd"}));
}

} // namespace
} // namespace kit
