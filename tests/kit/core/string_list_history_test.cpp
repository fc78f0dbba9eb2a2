// The string list and the input-line history block.
#include "kit/core/history.h"
#include "kit/core/memory_stream.h"
#include "kit/core/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Stores string lists and history blocks to a memory stream and reads them back, first intact and
// then from hand-built damaged bytes. A damaged string list leaves an error in the stream's
// status, while a damaged history block is skipped and the stream stays readable. The installed
// string list, the history and HistorySize are global, so the tests that change them put them back
// at the end.
TEST(StringListTest, TextsByIdRoundTripAndAbsentIsEmpty) {
    StringList list;
    list.Put(11461, "\x03There is not enough memory to complete this operation.");
    list.Put(63, "No");
    list.Put(2, std::string(MaxStringListText, 'x'));
    MemoryStream s;
    list.Store(s);
    ASSERT_TRUE(s.Ok());
    s.Seek(0);
    StringList back;
    back.Load(s);
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(back.Count(), 3u);
    EXPECT_EQ(back.Get(63), "No");
    EXPECT_EQ(back.Get(2).size(), MaxStringListText);
    EXPECT_EQ(back.Get(64), "");
    EXPECT_FALSE(back.Has(64));
}

TEST(StringListTest, DamagedListsAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int status;
    };
    // All numbers are low byte first: a count word, then for each entry an id word, a length word
    // and the text. In the third case the length is 0x2001 = 8193 and no text follows, yet a data
    // error is expected, so the limit has to be checked before the text is read.
    const Case cases[] = {
        {"ids out of order", {2, 0, 5, 0, 1, 0, 'a', 4, 0, 1, 0, 'b'}, StreamDataError},
        {"repeated id", {2, 0, 5, 0, 1, 0, 'a', 5, 0, 1, 0, 'b'}, StreamDataError},
        {"text over the limit", {1, 0, 5, 0, 0x01, 0x20}, StreamDataError},
        {"text past the end", {1, 0, 5, 0, 9, 0, 'a'}, StreamReadError},
        {"count past the end", {3, 0, 5, 0, 1, 0, 'a'}, StreamReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream s(c.bytes);
        StringList list;
        list.Load(s);
        EXPECT_EQ(s.Status, c.status);
        // Entries read before the damage was met must not be kept either.
        EXPECT_EQ(list.Count(), 0u);
    }
}

TEST(StringListTest, BuiltInListHoldsTheKitTextsUntilReplaced) {
    EXPECT_EQ(TheStringList().Get(63), "No");
    EXPECT_EQ(TheStringList().Get(64), "Yes");
    EXPECT_EQ(TheStringList().Get(418), "~Alt+X~ Exit");
    EXPECT_FALSE(TheStringList().Get(157).empty());
    EXPECT_FALSE(TheStringList().Get(158).empty());
    auto program = std::make_unique<StringList>();
    program->Put(10050, "Reading configuration file...");
    InstallStringList(std::move(program));
    EXPECT_EQ(TheStringList().Get(10050), "Reading configuration file...");
    EXPECT_EQ(TheStringList().Get(63), ""); // replaced, not merged
    // Null brings the built-in list back, which later users of the global list rely on.
    InstallStringList(nullptr);
    EXPECT_EQ(TheStringList().Get(63), "No");
}

TEST(HistoryTest, NewestFirstRepeatsMoveToFrontOldestDropOut) {
    // An entry costs its text plus 2 bytes. Before "four" the order is one, three, two with 17
    // bytes; 6 more make 23, and dropping "two" leaves 18.
    HistoryBlock h(20);
    h.Add(102, "one");   // 5 bytes
    h.Add(102, "two");   // 10
    h.Add(112, "three"); // 17
    h.Add(102, "one");   // moves to the front
    EXPECT_EQ(h.Count(102), 2);
    EXPECT_EQ(h.Text(102, 0), "one");
    EXPECT_EQ(h.Text(102, 1), "two");
    EXPECT_EQ(h.Text(112, 0), "three");
    EXPECT_EQ(h.Text(102, 2), "");
    h.Add(134, "four"); // 6 more bytes: the oldest ("two") drops out
    EXPECT_EQ(h.Count(102), 1);
    EXPECT_EQ(h.Text(134, 0), "four");
    EXPECT_LE(h.Used(), 20u);
    h.Add(102, "");                   // empty: not added
    // 19 + 2 = 21 bytes exceed even an empty block of 20, so nothing may be dropped to make room.
    h.Add(102, std::string(19, 'x')); // cannot fit the block: not added
    EXPECT_EQ(h.Text(134, 0), "four");
    // The same text under another id is another entry.
    h.Add(112, "four");
    // 18 + 6 = 24 bytes are too many again; this time "three" is the oldest, and 17 remain.
    EXPECT_EQ(h.Text(134, 0), "four");
    EXPECT_EQ(h.Text(112, 0), "four");
}

TEST(HistoryTest, BlockRoundTripsAndDamagedBlocksAreSkipped) {
    HistorySize = 64;
    InitHistory();
    TheHistory().Add(102, "C:\\WORK");
    TheHistory().Add(135, "*.TXT");
    MemoryStream s;
    WriteHistoryList(s);
    s.WriteU16(0xBEEF); // what follows the block must stay readable
    // A length word, two entries of id byte, length byte and text, then the trailing word: 20
    // bytes.
    EXPECT_EQ(s.GetSize(), 2 + 2 + 5 + 2 + 7 + 2);
    s.Seek(0);
    InitHistory();
    ReadHistoryList(s);
    EXPECT_EQ(TheHistory().Text(102, 0), "C:\\WORK");
    EXPECT_EQ(TheHistory().Text(135, 0), "*.TXT");
    EXPECT_EQ(s.ReadU16(), 0xBEEF);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> tooLong = {65, 0};
    tooLong.resize(2 + 65, 0);
    // The second block is 4 bytes long, but its entry claims 5 characters where 2 are left. The
    // third ends after the id byte.
    const Case cases[] = {
        {"length over the block", tooLong},
        {"entry past the block", {4, 0, 102, 5, 'a', 'b'}},
        {"half an entry header", {1, 0, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.bytes;
        bytes.push_back(0xEF);
        bytes.push_back(0xBE);
        MemoryStream r(bytes);
        // A leftover entry shows that a refused block empties the history instead of leaving the
        // old one.
        TheHistory().Add(102, "old");
        ReadHistoryList(r);
        EXPECT_EQ(TheHistory().Used(), 0u);
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.ReadU16(), 0xBEEF);
    }
    DoneHistory();
    HistorySize = 2048;
}

} // namespace
} // namespace kit
