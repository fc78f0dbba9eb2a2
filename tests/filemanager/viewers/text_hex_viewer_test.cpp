// The text viewer (tabs, line ends, long lines, NUL bytes, the line limit, short memory) and
// the hex viewer (rows, the 64 KB cut, memory, a file that shrinks, read errors).
#include "filemanager/viewers/hex_viewer.h"
#include "filemanager/viewers/text_viewer.h"
#include "viewer_fixture.h"

#include <string>
#include <vector>

namespace norp {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Tab stops lie 8 columns apart, so a tab adds 8 blanks less the characters since the last stop:
// after "ab" that is 8 - 2 = 6, and after 249 characters (249 = 31 * 8 + 1) it is 7.
TEST(ExpandTabs, TabsMoveToTheNextStopAndLongLinesStayWhole) {
    struct Case {
        std::string In, Out;
    } cases[] = {
        {"\t", std::string(8, ' ')},                             // column 1: 8 blanks
        {"ab\tc", "ab" + std::string(6, ' ') + "c"},             // column 3: 6 blanks
        {"12345678\tx", "12345678" + std::string(8, ' ') + "x"}, // column 9: 8 blanks
        {"no tabs", "no tabs"},
        // A tab at column 250 goes to column 257; the text after it is kept.
        {std::string(249, 'a') + "\tend", std::string(249, 'a') + std::string(7, ' ') + "end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTabs(c.In), c.Out) << c.In.size();
}

class TextViewerTest : public testing::ViewerFixture {
protected:
    // The file has to be written before the viewer is made, because the constructor does the
    // loading; lines and messages can be checked as soon as this returns. A budget passed in must
    // outlive the viewer, which gives its memory back when it is destroyed.
    std::unique_ptr<TextViewer> Open(const std::string& content,
                                     kit::MemoryBudget* budget = nullptr) {
        Write("t.txt", content);
        return std::make_unique<TextViewer>(kit::Rect{0, 0, 400, 200}, nullptr, nullptr,
                                            "C:\\T.TXT", budget);
    }
};

TEST_F(TextViewerTest, LinesEndAtLfCrLfAndLoneCr) {
    auto v = Open("one\r\ntwo\nthree\rfour\r\n\r\n\tsix\x1A");
    // An empty line is kept as one blank, the last line counts without a line end, and the 0x1A
    // byte stays in the text instead of ending it.
    EXPECT_EQ(v->Lines(), (Lines{"one", "two", "three", "four", " ", "        six\x1A"}));
    // The width is that of the longest line: 8 blanks from the tab, "six" and the 0x1A byte make
    // 12. The height is 6 lines plus 1.
    EXPECT_EQ(v->Limit, (kit::Point{12, 7})); // the vertical range is one line longer
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TextViewerTest, EmptyFileHasNoLines) {
    auto v = Open("");
    EXPECT_TRUE(v->Lines().empty());
    // Nothing is read, yet the extra line of the vertical range remains: 0 + 1.
    EXPECT_EQ(v->Limit, (kit::Point{0, 1}));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TextViewerTest, LoadStopsWithItsMessageAndKeepsTheLinesBefore) {
    struct Case {
        const char* Name;
        std::string Content;
        std::size_t Kept;
        int Error;
        std::string Message;
    } cases[] = {
        {"NUL in line 5", "1\n2\n3\n4\nfi\0ve\n6\n"s, 4, TextLoadError::NulCharacter,
         "\x03Null characters encountered in file.\r\x03"
         "File truncated at first binary "
         "zero\r\x03(Found in line 5)"},
        {"300 characters in line 3", "a\nb\n" + std::string(300, 'x') + "\nd\n", 2,
         TextLoadError::LineTooLong,
         "\x03Line length greater than 254 characters\r\r\x03"
         "File truncated at line 2"},
        // A NUL past the first 255 bytes is not reached: the length stops the load.
        {"NUL in a long line", "a\n" + std::string(256, 'y') + "\0"s + "\n", 1,
         TextLoadError::LineTooLong, "File truncated at line 1"},
        {"NUL within the first 255 of a long line", "a\n\0"s + std::string(300, 'y'), 1,
         TextLoadError::NulCharacter, "(Found in line 2)"},
    };
    for (const Case& c : cases) {
        // The fixture gathers messages over the whole test, so they are cleared for the count of
        // one to hold in each case.
        Messages.clear();
        auto v = Open(c.Content);
        EXPECT_EQ(v->Lines().size(), c.Kept) << c.Name;
        EXPECT_EQ(v->LoadError(), c.Error) << c.Name;
        ASSERT_EQ(Messages.size(), 1u) << c.Name;
        EXPECT_NE(Messages[0].Text.find(c.Message), std::string::npos)
            << c.Name << ": " << Messages[0].Text;
        // Centring is masked out and may be set or not; the remaining option bits must match
        // exactly.
        EXPECT_EQ(Messages[0].Options & ~MessageOption::Centred,
                  MessageOption::Error | MessageOption::Ok);
    }
}

TEST_F(TextViewerTest, LineLimit) {
    std::string exact;
    for (int i = 0; i < MaxTextLines; ++i)
        exact += "l\n";
    // The line end after the last permitted line does not start another one, so a file of exactly
    // the limit loads without a message.
    auto whole = Open(exact);
    EXPECT_EQ(whole->Lines().size(), std::size_t(MaxTextLines));
    EXPECT_TRUE(Messages.empty());

    auto cut = Open(exact + "one more\n");
    EXPECT_EQ(cut->Lines().size(), std::size_t(MaxTextLines));
    ASSERT_EQ(Messages.size(), 1u);
    // The number is written out here, so a change of MaxTextLines that alters the message needs a
    // change here too.
    EXPECT_NE(Messages[0].Text.find("Too Many Lines in file.\r\r\x03"
                                    "File truncated at line "
                                    "16380"),
              std::string::npos);
}

TEST_F(TextViewerTest, ShortMemoryGivesBackFortyLines) {
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += "line\n"; // 5 bytes of memory a line: the text and its end byte
    kit::MemoryBudget budget(5 * 70);
    auto v = Open(content, &budget);
    EXPECT_EQ(v->Lines().size(), 30u);
    EXPECT_EQ(v->LoadError(), TextLoadError::OutOfMemory);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].Text.find("Out of memory reading file\r\r\x03"
                                    "File truncated at line 30"),
              std::string::npos);
    // The viewer holds its share of the budget until it is destroyed, so it must go before the
    // budget is checked for leftovers.
    v.reset();
    EXPECT_EQ(budget.Used(), 0u);
}

TEST_F(TextViewerTest, ReadErrorIsReportedWithTheLinesBeforeIt) {
    platform::dos::FaultRule rule;
    rule.op = platform::dos::FaultOp::Read;
    rule.pattern = "C:\\T.TXT";
    rule.error = 31;
    rule.after = 6;
    drives_.Faults().AddRule(rule);
    Write("t.txt", "one\ntwo\nthree\n");
    TextViewer v(kit::Rect{0, 0, 100, 100}, nullptr, nullptr, "C:\\T.TXT");
    // An upper bound: the fault comes before "three" can be read, and the test leaves open how
    // much of the text ahead of it is shown.
    EXPECT_LE(v.Lines().size(), 2u);
    ASSERT_EQ(FileReports.size(), 1u);
    EXPECT_EQ(FileReports[0].Op, FileOp::Read);
    EXPECT_EQ(FileReports[0].Code, 31);
    EXPECT_EQ(FileReports[0].Name, "C:\\T.TXT");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TextViewerTest, MissingFileIsReportedAndTheViewStaysEmpty) {
    TextViewer v(kit::Rect{0, 0, 100, 100}, nullptr, nullptr, "C:\\NONE.TXT");
    EXPECT_TRUE(v.Lines().empty());
    ASSERT_EQ(FileReports.size(), 1u);
    EXPECT_EQ(FileReports[0].Op, FileOp::Open);
    // 2 is the DOS code for a file that was not found.
    EXPECT_EQ(FileReports[0].Code, 2);
}

// A row is 71 characters: 6 for the offset, 16 * 3 = 48 for the hex column, the divider at index
// 54 and 16 for the characters.
TEST(HexRow, ColumnsOfARow) {
    std::vector<std::uint8_t> bytes(17);
    // 17 bytes fill one row and start a second. Byte 1 becomes 0xFF to check a high value in both
    // columns.
    for (int i = 0; i < 17; ++i)
        bytes[i] = static_cast<std::uint8_t>(i == 1 ? 0xFF : i);
    const std::string first = HexRow(bytes, 0);
    ASSERT_EQ(first.size(), 71u);
    EXPECT_EQ(first.substr(0, 12), "0000: 00 FF ");
    // Byte 15 stands at 6 + 15 * 3 = 51, right before the divider.
    EXPECT_EQ(first.substr(51, 4), "0F \xB3");
    EXPECT_EQ(static_cast<std::uint8_t>(first[56]), 0xFF);
    // Bytes go into the character column unchanged, even NUL, so the row must be handled by its
    // length and not as a C string.
    EXPECT_EQ(first[55], '\0');
    const std::string second = HexRow(bytes, 1);
    EXPECT_EQ(second.substr(0, 9), "0010: 10 ");
    // The 15 absent bytes leave 15 * 3 = 45 blanks, which keeps the divider in its place.
    EXPECT_EQ(second.substr(9, 45), std::string(45, ' '));
    EXPECT_EQ(second.substr(54), "\xB3\x10" + std::string(15, ' '));
    // A row past the data has no offset either, just the divider.
    EXPECT_EQ(HexRow(bytes, 2), std::string(54, ' ') + "\xB3" + std::string(16, ' '));
}

class HexViewerTest : public testing::ViewerFixture {
protected:
    std::unique_ptr<HexViewer> Open(const std::string& content, std::int64_t knownSize = -1,
                                    kit::MemoryBudget* budget = nullptr) {
        Write("h.bin", content);
        return std::make_unique<HexViewer>(kit::Rect{0, 0, 600, 300}, nullptr, "C:\\H.BIN",
                                           knownSize, budget);
    }
};

// Rows are the shown bytes divided by 16, rounded up: 17 give 2, 600 give 38 and 65534 give 4096.
// Short memory shows the part that fits; with none at all the view is empty and the notice is a
// different one.
TEST_F(HexViewerTest, SizesAndNotices) {
    struct Case {
        const char* Name;
        std::size_t FileSize;
        std::uint64_t Budget;
        std::uint32_t Shown;
        int Rows;
        std::uint16_t Message;
    } cases[] = {
        {"empty", 0, ~0ull, 0, 0, 0},
        {"17 bytes", 17, ~0ull, 17, 2, 0},
        {"65535 bytes", 65535, ~0ull, 65534, 4096, HexMessage::Truncated},
        {"memory for some", 1000, 600, 600, 38, HexMessage::MemoryShort},
        {"no memory", 1000, 0, 0, 0, HexMessage::NoMemory},
    };
    for (const Case& c : cases) {
        Messages.clear();
        kit::MemoryBudget budget(c.Budget);
        auto v = Open(std::string(c.FileSize, 'x'), -1, &budget);
        EXPECT_EQ(v->BufferSize(), c.Shown) << c.Name;
        EXPECT_EQ(v->RowCount(), c.Rows) << c.Name;
        // Unlike in the text viewer, the vertical range has no extra line.
        EXPECT_EQ(v->Limit, (kit::Point{0, c.Rows})) << c.Name;
        if (c.Message == 0) {
            EXPECT_TRUE(Messages.empty()) << c.Name;
        } else {
            ASSERT_EQ(Messages.size(), 1u) << c.Name;
            EXPECT_EQ(Messages[0].Id, c.Message) << c.Name;
            EXPECT_EQ(Messages[0].Options & ~MessageOption::Centred,
                      MessageOption::Information | MessageOption::Ok);
        }
        v.reset();
        EXPECT_EQ(budget.Used(), 0u) << c.Name;
    }
}

TEST_F(HexViewerTest, FileThatShrankShowsOnlyTheBytesRead) {
    // The listing knew 100 bytes; the file now holds 20.
    auto v = Open(std::string(20, 'a'), 100);
    // The size from the listing is just an expectation: the buffer ends at the 20 bytes read, and
    // the short read is not reported as an error.
    EXPECT_EQ(v->BufferSize(), 20u);
    EXPECT_EQ(v->RowCount(), 2);
    EXPECT_TRUE(FileReports.empty());
}

TEST_F(HexViewerTest, ReadErrorIsReported) {
    platform::dos::FaultRule rule;
    rule.op = platform::dos::FaultOp::Read;
    rule.pattern = "C:\\H.BIN";
    rule.error = 30; // read fault
    rule.after = 32;
    drives_.Faults().AddRule(rule);
    auto v = Open(std::string(100, 'b'));
    EXPECT_LE(v->BufferSize(), 32u);
    ASSERT_EQ(FileReports.size(), 1u);
    EXPECT_EQ(FileReports[0].Op, FileOp::Read);
    EXPECT_EQ(FileReports[0].Code, 30);
}

TEST_F(HexViewerTest, OpenFailureGivesBothReports) {
    HexViewer v(kit::Rect{0, 0, 600, 300}, nullptr, "C:\\MISSING.BIN");
    EXPECT_EQ(v.BufferSize(), 0u);
    // The failed open is reported as a file error and then also by the viewer's own notice, so
    // both lists hold one entry.
    ASSERT_EQ(FileReports.size(), 1u);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Id, HexMessage::CannotOpen);
}

} // namespace
} // namespace norp
