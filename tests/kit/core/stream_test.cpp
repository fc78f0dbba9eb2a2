// Streams: little-endian fields, strings, status and error report, memory stream budget.
#include "kit/core/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Checks the typed fields, the error status and the block storage of MemoryStream by comparing
// bytes, positions and sizes after each step. The status is sticky: after a failure, reads give
// zeros and writes do nothing until ClearError, so a test that goes on after an error has to clear
// it first. Reads and writes share one position, which is why tests seek back before reading what
// they wrote. Where a MemoryBudget is attached, it counts whole blocks, not the bytes in use, and
// it is declared before the stream that gives blocks back to it.
TEST(StreamTest, FieldsAreLittleEndianAndRoundTrip) {
    MemoryStream s;
    s.WriteU8(0x12);
    s.WriteU16(0x3456);
    s.WriteU32(0x789ABCDE);
    s.WriteI16(-2);
    s.WriteI32(-70000);
    s.WriteString("abc");
    s.WriteFixedString("xy", 4);
    ASSERT_TRUE(s.Ok());
    // -70000 is 0xFFFEEE90, hence 90 EE FE FF. The plain string is a length byte and its text; the
    // fixed string of 4 takes five bytes whatever its text, here length 2, "xy" and two zeros.
    std::vector<std::uint8_t> expected = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE,
                                          0xFF, 0x90, 0xEE, 0xFE, 0xFF, 3,    'a',  'b',
                                          'c',  2,    'x',  'y',  0,    0};
    EXPECT_EQ(s.Bytes(), expected);

    s.Seek(0);
    EXPECT_EQ(s.ReadU8(), 0x12);
    EXPECT_EQ(s.ReadU16(), 0x3456);
    EXPECT_EQ(s.ReadU32(), 0x789ABCDEu);
    EXPECT_EQ(s.ReadI16(), -2);
    EXPECT_EQ(s.ReadI32(), -70000);
    EXPECT_EQ(s.ReadString(), "abc");
    // The size must match the one used for writing, or the read would not consume the padding and
    // bytes would remain.
    EXPECT_EQ(s.ReadFixedString(4), "xy");
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(StreamTest, ReadPastEndZeroFillsAndSticksUntilCleared) {
    std::vector<std::uint8_t> data = {0xAA, 0xBB, 0xCC};
    MemoryStream s(data);
    // Filled with ones, so the zeros expected after the third byte prove that the failed read
    // wrote them.
    std::uint8_t out[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(s.Read(out, 6));
    EXPECT_EQ(s.Status, StreamReadError);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6),
              (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0, 0, 0}));
    // Nothing more is read while the status is bad, not even what would be there.
    s.Seek(0);
    EXPECT_EQ(s.ReadU8(), 0);
    s.ClearError();
    s.Seek(1);
    EXPECT_EQ(s.ReadU8(), 0xBB);
    EXPECT_TRUE(s.Ok());
}

TEST(StreamTest, StringsAreNeverCutAndStoredLengthsAreChecked) {
    MemoryStream s;
    // The length byte holds at most 255, so 256 characters are refused before anything is written,
    // the length byte included.
    s.WriteString(std::string(256, 'a'));
    EXPECT_EQ(s.Status, StreamDataError);
    EXPECT_EQ(s.GetSize(), 0);

    MemoryStream f;
    f.WriteFixedString("abcde", 4);
    EXPECT_EQ(f.Status, StreamDataError);

    // A string[4] whose length byte says 9.
    std::vector<std::uint8_t> bad = {9, 'a', 'b', 'c', 'd'};
    MemoryStream r(bad);
    // The stored length 9 exceeds the 4 characters of room, which makes it a data error and not a
    // read past the end.
    EXPECT_EQ(r.ReadFixedString(4), "");
    EXPECT_EQ(r.Status, StreamDataError);

    // A length-prefixed string longer than the data.
    std::vector<std::uint8_t> shortData = {200, 'a', 'b'};
    MemoryStream t(shortData);
    // The text read in part is dropped: the result is empty, not "ab".
    EXPECT_EQ(t.ReadString(), "");
    EXPECT_EQ(t.Status, StreamReadError);
}

// Counts the error reports and passes each on to the base class, which keeps the status up to
// date.
class CountingStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    void ReportError(int code, int info) override {
        ++Reports;
        MemoryStream::ReportError(code, info);
    }
    int Reports = 0;
};

TEST(StreamTest, ErrorReportIsVirtualAndOnlyTheFirstFailureReported) {
    std::vector<std::uint8_t> data = {1};
    CountingStream s(data);
    // Four bytes are asked of one, which is the failure that gets reported. The read and the write
    // after it find the status already bad and add no report.
    s.ReadU32();
    s.ReadU32();
    s.WriteU8(1);
    EXPECT_EQ(s.Reports, 1);
    EXPECT_EQ(s.Status, StreamReadError);
}

TEST(MemoryStreamTest, BudgetLimitsGrowthAndTruncateGivesBlocksBack) {
    // Room for exactly three blocks of 16 bytes.
    MemoryBudget budget(3 * 16);
    {
        MemoryStream s(16, &budget);
        std::vector<std::uint8_t> data(40, 7);
        EXPECT_TRUE(s.Write(data.data(), data.size()));
        // 40 bytes need three blocks, and the budget is charged for all 48.
        EXPECT_EQ(budget.Used(), 48u);
        // The fourth block does not fit: what fits is written, and the status tells.
        EXPECT_FALSE(s.Write(data.data(), 10));
        EXPECT_EQ(s.Status, StreamWriteError);
        // Writing went on from 40: eight of the ten bytes filled the third block, and the other
        // two needed a fourth.
        EXPECT_EQ(s.GetSize(), 48);
        s.ClearError();
        s.Seek(10);
        s.Truncate();
        EXPECT_EQ(s.GetSize(), 10);
        EXPECT_EQ(s.BlockCount(), 1u);
        EXPECT_EQ(budget.Used(), 16u);
        // Growing again after a truncation reads zeros where nothing was written.
        s.Seek(20);
        // Bytes 10 to 15 lie in the block that was kept and held sevens before the truncation, so
        // the gap has to be cleared and not just left as it was.
        s.WriteU8(5);
        s.Seek(10);
        std::uint8_t gap[10];
        s.Read(gap, 10);
        EXPECT_EQ(std::vector<std::uint8_t>(gap, gap + 10), std::vector<std::uint8_t>(10, 0));
        EXPECT_EQ(s.ReadU8(), 5);
    }
    EXPECT_EQ(budget.Used(), 0u);
}

TEST(MemoryStreamTest, AWritePastTheEndThatGetsNoBlockLeavesTheSizeAlone) {
    MemoryBudget budget(16);
    MemoryStream s(16, &budget);
    s.WriteU8(1);
    // Past the held block, with no budget left: nothing is written and the size stays.
    s.Seek(100);
    EXPECT_FALSE(s.Write("abc", 3));
    EXPECT_EQ(s.Status, StreamWriteError);
    EXPECT_EQ(s.GetSize(), 1);
    s.ClearError();
    s.Seek(0);
    std::uint8_t all[8] = {};
    s.Read(all, 1);
    EXPECT_EQ(all[0], 1);
    // The block has 16 bytes, but only one belongs to the stream, so the read must stop at the
    // size and not at the block's end.
    EXPECT_FALSE(s.Read(all, 8)) << "bytes past the end were read";
}

TEST(MemoryStreamTest, ReadFromFillsTheBlocksAndStopsAtTheFirstFailure) {
    std::vector<std::uint8_t> data(100);
    // The values run from 1 to 100 and none is zero, so a zero in the target can only come from
    // the gap.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    {
        // Across block boundaries, after a gap: the gap reads as zeros.
        MemoryStream source(data);
        MemoryStream target(16);
        target.Seek(5);
        // The copy covers bytes 5 to 44 and so crosses the block ends at 16 and 32.
        EXPECT_TRUE(target.ReadFrom(source, 40));
        EXPECT_EQ(target.GetPos(), 45);
        std::vector<std::uint8_t> expected(5, 0);
        expected.insert(expected.end(), data.begin(), data.begin() + 40);
        EXPECT_EQ(target.Bytes(), expected);
    }
    {
        // The source ends early: what came before stays, the failed piece is not taken in.
        MemoryStream source(std::span<const std::uint8_t>(data.data(), 20));
        MemoryStream target(16);
        EXPECT_FALSE(target.ReadFrom(source, 40));
        EXPECT_EQ(source.Status, StreamReadError);
        EXPECT_EQ(target.Status, StreamOk);
        // The first 16 bytes arrive as a whole block. The next piece finds only four bytes in the
        // source, so none of it counts.
        EXPECT_EQ(target.GetSize(), 16);
    }
    {
        // No block to be had: the memory error, with what the held blocks took.
        MemoryBudget budget(32);
        MemoryStream source(data);
        MemoryStream target(16, &budget);
        EXPECT_FALSE(target.ReadFrom(source, 40));
        EXPECT_EQ(target.Status, StreamWriteError);
        // 8 is the DOS error for insufficient memory.
        EXPECT_EQ(target.ErrorInfo, 8);
        EXPECT_EQ(target.GetPos(), 32);
        // The source stops level with the target: no bytes are taken from it that had no block to
        // go to.
        EXPECT_EQ(source.GetPos(), 32);
    }
}

TEST(MemoryStreamTest, BlocksGivenBackServeOnlyStreamsOfTheirSize) {
    std::vector<std::uint8_t> data(200);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 3);
    for (int round = 0; round < 3; ++round) {
        // The sizes change from stream to stream, so each new one follows blocks of another size
        // being given back. For 200 bytes, 16 needs 13 blocks (208 bytes charged) and 64 needs
        // four (256).
        for (std::size_t size : {16u, 64u, 16u, 128u}) {
            SCOPED_TRACE(size);
            // A new budget for each stream, so that Used counts this stream's blocks alone.
            MemoryBudget budget(1024);
            MemoryStream s(size, &budget);
            EXPECT_TRUE(s.Write(data.data(), data.size()));
            EXPECT_EQ(s.Bytes(), data);
            EXPECT_EQ(budget.Used(), s.BlockCount() * size);
        }
    }
}

TEST(MemoryStreamTest, CopyFromMovesBytesAndStopsAtTheSourceEnd) {
    std::vector<std::uint8_t> data(10000);
    // The pattern repeats every 256 bytes, which doesn't line up with the 100-byte blocks, so
    // swapped neighbouring blocks would show.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    MemoryStream source(data);
    MemoryStream target(100);
    target.CopyFrom(source, 10000);
    EXPECT_TRUE(target.Ok());
    EXPECT_EQ(target.Bytes(), data);
    // The source is at its end, so even one byte fails. Unlike with ReadFrom, the read error is
    // expected in the target's own status.
    target.CopyFrom(source, 1);
    EXPECT_EQ(target.Status, StreamReadError);
}

} // namespace
} // namespace kit
