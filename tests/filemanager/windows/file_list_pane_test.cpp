// The file list pane over temporary drives: the idle scan and its commit, tags and focus
// carried over by a rescan, the totals, the row texts, and a drive change in mid-scan.
#include "filemanager/windows/file_list_pane.h"

#include "filemanager/app/display_settings.h"

#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "filemanager/windows/window_notices.h"
#include "kit/dos/drive.h"
#include "kit/views/scroll_bar.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace norp {
namespace {

using testing::ModelDrives;
using testing::WindowDesk;

std::vector<std::string> Names(const FileListPane& pane) {
    std::vector<std::string> names;
    for (int i = 0; i < pane.Items->Count(); ++i)
        names.push_back(pane.Items->ItemAt(i)->name);
    return names;
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.File("c/f/b.txt", "12345"));
        ASSERT_TRUE(drives.File("c/f/a.exe", std::string(1000, 'x')));
        ASSERT_TRUE(drives.File("c/f/c.doc", ""));
        ASSERT_TRUE(drives.Dir("c/f/sub"));
        ASSERT_TRUE(drives.Dir("c/empty"));
        window = desk.Open('C');
        totals = window->Insert(std::make_unique<testing::TotalsRecorder>());
        pane = window->fileList;
    }
    // Focuses the tree row of a directory of the root and reads it whole.
    void Show(const std::string& name) {
        DirTreeView& tree = *window->tree;
        for (int row = 0; row < tree.Range; ++row)
            if (tree.NodeAtRow(row)->name == name) tree.MoveFocusTo(row);
        testing::FinishScan(*window);
    }
    ModelDrives drives;
    WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    TreeWindow* window = nullptr;
    FileListPane* pane = nullptr;
    testing::TotalsRecorder* totals = nullptr;
};

TEST_F(FileListTest, ListsFilesOnlySortedWithTotals) {
    Show("f");
    EXPECT_EQ(Names(*pane), (std::vector<std::string>{"a.exe", "b.txt", "c.doc"}));
    EXPECT_EQ(pane->Range, 3);
    EXPECT_EQ(pane->FocusIndex, -1);
    EXPECT_EQ(totals->Last, (std::vector<std::uint64_t>{3, 1005, 0, 0}));
    // An empty directory, and a mask that matches nothing, report nothing.
    Show("empty");
    EXPECT_EQ(pane->Range, 0);
    EXPECT_EQ(totals->Last, (std::vector<std::uint64_t>{0, 0, 0, 0}));
    window->settings.FileMask = "*.zzz";
    window->BroadcastSettings();
    Show("f");
    EXPECT_EQ(pane->Range, 0);
}

TEST_F(FileListTest, ARescanKeepsTagsByNameAndTheFocusedFile) {
    Show("f");
    pane->Items->ItemAt(1)->tagged = true; // b.txt
    pane->KeepTags = true;                 // the focus alone moves
    pane->MoveFocusTo(2);                  // c.doc
    pane->KeepTags = false;
    ASSERT_TRUE(drives.File("c/f/0new.txt", "n"));
    kit::SendViewMessage(window, kit::EvBroadcast, Notice::Rescan, nullptr);
    testing::FinishScan(*window);
    EXPECT_EQ(Names(*pane), (std::vector<std::string>{"0new.txt", "a.exe", "b.txt", "c.doc"}));
    EXPECT_TRUE(pane->Items->ItemAt(2)->tagged);
    EXPECT_FALSE(pane->Items->ItemAt(0)->tagged);
    EXPECT_EQ(pane->FocusIndex, 3);
    EXPECT_EQ(totals->Last, (std::vector<std::uint64_t>{4, 1006, 1, 5}));
    // A path-changed notice for another directory does not rescan; another spelling of this
    // one names the same host directory and does.
    const int before = totals->Count;
    const std::string other = "C:\\EMPTY";
    kit::SendViewMessage(window, kit::EvBroadcast, CmdPathChanged, const_cast<std::string*>(&other));
    testing::FinishScan(*window);
    EXPECT_EQ(totals->Count, before);
    const std::string spelling = "C:\\F";
    kit::SendViewMessage(window, kit::EvBroadcast, CmdPathChanged,
                         const_cast<std::string*>(&spelling));
    testing::FinishScan(*window);
    EXPECT_GT(totals->Count, before);
    // Another directory starts untagged and unfocused.
    Show("empty");
    Show("f");
    EXPECT_EQ(pane->FocusIndex, -1);
    for (int i = 0; i < pane->Items->Count(); ++i)
        EXPECT_FALSE(pane->Items->ItemAt(i)->tagged);
}

TEST_F(FileListTest, TheOldRowsStayUntilTheScanCommitsAndSortingWaitsForTheNextScan) {
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(drives.File("c/f/n" + std::to_string(100 + i), "x"));
    Show("f");
    ASSERT_EQ(pane->Range, 43);
    // The pane alone (the window would show its directory anew at once).
    window->settings.SortKey = SortBySize;
    window->settings.SortDescending = 1;
    kit::SendViewMessage(pane, kit::EvBroadcast, Notice::SettingsChanged, &window->settings);
    EXPECT_EQ(pane->Items->ItemAt(0)->name, "a.exe"); // by name still
    kit::SendViewMessage(pane, kit::EvBroadcast, Notice::Rescan, nullptr);
    EXPECT_FALSE(pane->ScanComplete);
    EXPECT_TRUE(pane->ScanStep()); // 16 entries read, more to come
    EXPECT_EQ(pane->Range, 43);
    testing::FinishScan(*window);
    EXPECT_EQ(pane->Items->ItemAt(0)->name, "a.exe"); // the biggest first now
    EXPECT_EQ(pane->Items->ItemAt(42)->name, "c.doc");
}

TEST_F(FileListTest, ReadingOrderDescendingIsTheReadingOrderReversed) {
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(drives.File("c/f/n" + std::to_string(100 + i), "x"));
    Show("f");
    auto listIn = [&](std::uint16_t descending) {
        window->settings.SortKey = SortUnsorted;
        window->settings.SortDescending = descending;
        window->BroadcastSettings();
        kit::SendViewMessage(pane, kit::EvBroadcast, Notice::Rescan, nullptr);
        testing::FinishScan(*window);
        return Names(*pane);
    };
    std::vector<std::string> reading = listIn(0);
    ASSERT_EQ(reading.size(), 43u);
    std::reverse(reading.begin(), reading.end());
    EXPECT_EQ(listIn(1), reading);
}

TEST_F(FileListTest, EachWindowShowsNamesInItsOwnCaseWhicheverWindowIsFocused) {
    ASSERT_TRUE(drives.Dir("c/Temp"));
    kit::SendViewMessage(window, kit::EvBroadcast, CmdDriveReread, drives.Drive('C'));
    Show("f");
    TreeWindow& other = *desk.Open('C');
    // This window keeps names unchanged, the other lowers them; the other one's case is the
    // program's (it was focused last).
    window->settings.NameCase = 0;
    window->BroadcastSettings();
    other.settings.NameCase = 1;
    other.BroadcastSettings();
    SetNameCaseMode(other.settings.NameCase);
    FileItem item("ReadMe.TXT", nullptr, 0x20, 1, 0);
    auto caption = [](TreeWindow& w) {
        DirTreeView& tree = *w.tree;
        for (int row = 0; row < tree.Range; ++row) {
            std::uint8_t icon = 0;
            if (tree.NodeAtRow(row)->name == "Temp")
                return tree.NodeCaption(*tree.NodeAtRow(row), icon);
        }
        return std::string();
    };
    std::string name, size, rest;
    pane->FormatColumns(item, name, size, rest);
    EXPECT_EQ(name, "ReadMe.TXT");
    EXPECT_EQ(caption(*window), "Temp");
    other.fileList->FormatColumns(item, name, size, rest);
    EXPECT_EQ(name, "readme.txt");
    EXPECT_EQ(caption(other), "temp");
    SetNameCaseMode(DisplaySettings{}.NameCase);
}

TEST_F(FileListTest, RowTextsFollowTheDisplayFields) {
    Show("f");
    FileItem big("big", nullptr, 0x20, 1234567, (44u << 25) | (3u << 21) | (9u << 16) |
                                                      (13u << 11) | (5u << 5) | 4u);
    struct Case {
        std::uint32_t fields;
        std::uint64_t size;
        std::string size_text;
        std::string rest;
    } cases[] = {
        {1, 1234567, "  1,234,567 ", ""},
        {1, 123456, "  123,456 ", ""},
        {1, 999, "  999 ", ""},
        {8, 1, "", "   a\x7F\x7F\x7F"},
        {2, 1, "", "   03-09-2024"},
        {4, 1, "", "   13:05:08"},
        {6, 1, "", "   03-09-2024 13:05:08"},
    };
    for (const Case& c : cases) {
        window->settings.DisplayFields = c.fields;
        big.size = c.size;
        std::string name, size, rest;
        pane->FormatColumns(big, name, size, rest);
        EXPECT_EQ(name, "big");
        EXPECT_EQ(size, c.size_text) << c.fields;
        EXPECT_EQ(rest, c.rest) << c.fields;
    }
}

TEST_F(FileListTest, ChangingTheDriveWhileABigDirectoryIsReadDropsTheScan) {
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(drives.File("c/f/m" + std::to_string(i), ""));
    ASSERT_TRUE(drives.File("d/on-d.txt", "d"));
    DirTreeView& tree = *window->tree;
    tree.MoveFocusTo(2); // f
    ASSERT_EQ(pane->Directory->name, "f");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pane->ScanStep());
    window->driveSelector->SelectDrive(kit::LookupDrive("D:"), true);
    // The old tree is gone; the pane reads the new drive's root.
    ASSERT_NE(pane->Directory, nullptr);
    EXPECT_EQ(pane->Directory->name, "D:");
    testing::FinishScan(*window);
    EXPECT_EQ(Names(*pane), (std::vector<std::string>{"on-d.txt"}));
    EXPECT_EQ(window->GetTitle(), "D:\\*.*");
}

TEST_F(FileListTest, MovingTheFocusLeavesTheHorizontalScrollWhereItIs) {
    Show("f");
    ASSERT_NE(pane->HScrollBar, nullptr);
    // Not scrolled: moving the focus down keeps the rows at their left edge.
    pane->MoveFocusTo(2);
    EXPECT_EQ(pane->hOffset, 0);
    EXPECT_EQ(pane->HScrollBar->Value, 0);
    // Narrower than its rows and scrolled by the user: the offset stays through focus moves.
    kit::Rect narrow = pane->Bounds();
    narrow.Right = narrow.Left + 40;
    pane->BoundsChanged(narrow);
    ASSERT_GT(pane->HScrollBar->Max, 5);
    pane->HScrollBar->SetValue(5);
    ASSERT_EQ(pane->hOffset, 5);
    pane->MoveFocusTo(0);
    pane->MoveFocusTo(1);
    EXPECT_EQ(pane->hOffset, 5);
    EXPECT_EQ(pane->HScrollBar->Value, 5);
}

TEST_F(FileListTest, NamesAreDrawnInTheFontsCodePage) {
    // The model keeps the host's bytes; the row and the tree caption show code page 437.
    ASSERT_TRUE(drives.Dir("c/caf\xC3\xA9"));
    Show("f");
    FileItem item("na\xC3\xAFve \xE6\x97\xA5.txt", nullptr, 0x20, 1, 0);
    std::string name, size, rest;
    pane->FormatColumns(item, name, size, rest);
    EXPECT_EQ(name, "na\x8Bve ?.txt");
    EXPECT_EQ(item.name, "na\xC3\xAFve \xE6\x97\xA5.txt");
    DirTreeView& tree = *desk.Open('C')->tree;
    bool found = false;
    for (int row = 0; row < tree.Range; ++row) {
        std::uint8_t icon = 0;
        if (tree.NodeAtRow(row)->name == "caf\xC3\xA9") {
            EXPECT_EQ(tree.NodeCaption(*tree.NodeAtRow(row), icon), "caf\x82");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace norp
