// The divider, totals and free-space views: their texts, the tagged totals' running count,
// and a divider drag sharing the width between the tree and the file list.
#include "filemanager/windows/pane_views.h"

#include "filemanager/fsmodel/file_item.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "kit/views/scroll_bar.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

TEST(PaneTextsTest, TotalsAndFreeSpace) {
    EXPECT_EQ(TotalsText(1234567, 12, false), " 1,234,567 bytes in 12 files");
    EXPECT_EQ(TotalsText(0, 0, true), " 0 bytes in 0 tagged files");
    // Past 32 bits the counts still read right.
    EXPECT_EQ(TotalsText(5000000000ull, 70000, false), " 5,000,000,000 bytes in 70,000 files");
    // The argument is in kilobytes. From 1024 up it is divided by 1024 and shown in Mb with one
    // decimal, so 1536 reads 1.5 and 1024 reads 1.0, while 1023 stays in kb.
    EXPECT_EQ(FreeSpaceText(1536), "1.5Mb free");
    EXPECT_EQ(FreeSpaceText(1023), "1,023kb free");
    EXPECT_EQ(FreeSpaceText(1024), "1.0Mb free");
    EXPECT_EQ(FreeSpaceText(40000000), "39,062.5Mb free");
    // A negative amount gives an empty text, not a negative number.
    EXPECT_EQ(FreeSpaceText(-1), "");
}

TEST(PaneTextsTest, TaggedTotalsCountTagsWithoutAScanAndTakeTheNextTotals) {
    TaggedTotalsView view(kit::Rect{0, 0, 100, 16});
    FileItem item("a", nullptr, 0x20, 1000, 0);
    item.tagged = true;
    // The notice carries only the item, so the view tells tagging from untagging by the item's
    // flag. The flag must therefore be set before the notice is sent.
    kit::SendViewMessage(&view, kit::EvBroadcast, Notice::TagChanged, &item);
    EXPECT_EQ(view.files, 1u);
    EXPECT_EQ(view.bytes, 1000u);
    EXPECT_EQ(view.Text(), " 1,000 bytes in 1 tagged files");
    FileTotals counted{10, 50, 2, 7};
    // The last two fields are the tagged count and bytes. They replace the running values and are
    // not added to them: 1 file and 1000 bytes become 2 and 7.
    kit::SendViewMessage(&view, kit::EvBroadcast, Notice::Totals, &counted);
    EXPECT_EQ(view.files, 2u);
    EXPECT_EQ(view.bytes, 7u);
    item.tagged = false;
    // 7 bytes less 100 stops at 0, since unsigned subtraction would give a huge number. The file
    // count still drops from 2 to 1.
    item.size = 100; // untagging more than is counted never wraps
    kit::SendViewMessage(&view, kit::EvBroadcast, Notice::TagChanged, &item);
    EXPECT_EQ(view.bytes, 0u);
    EXPECT_EQ(view.files, 1u);
}

TEST(DividerTest, AMoveSharesTheWidthAndStopsAtTheMinimums) {
    testing::ModelDrives drives;
    testing::WindowDesk desk;
    TreeWindow* w = desk.Open('C');
    PaneDivider* divider = nullptr;
    FileTotalsView* totals = nullptr;
    for (kit::View* v : w->Children()) {
        if (auto* d = dynamic_cast<PaneDivider*>(v)) divider = d;
        if (auto* t = dynamic_cast<FileTotalsView*>(v); t && !totals) totals = t;
    }
    ASSERT_NE(divider, nullptr);
    ASSERT_EQ(divider->leftPane, w->tree);
    ASSERT_EQ(divider->rightPane, w->fileList);
    // Positions are saved before the move because the notice changes these same views in place.
    const int treeWidth = w->tree->Size.X, paneLeft = w->fileList->Origin.X;
    const int paneRight = w->fileList->Bounds().Right, totalsLeft = totals->Origin.X;
    kit::Event move = kit::Event::MakeBroadcast(Notice::DividerMoved);
    // The distance travels inside the Info pointer itself. This event serves only to pack the 30
    // that the next line sends.
    move.SetInfoInt(30);
    kit::SendViewMessage(w, kit::EvBroadcast, Notice::DividerMoved, move.Info);
    EXPECT_EQ(w->tree->Size.X, treeWidth + 30);
    EXPECT_EQ(w->fileList->Origin.X, paneLeft + 30);
    // The right edge stays put, so the list loses the 30 that the tree gains.
    EXPECT_EQ(w->fileList->Bounds().Right, paneRight);
    EXPECT_EQ(w->fileList->HScrollBar->Origin.X, paneLeft - 1 + 30);
    EXPECT_EQ(totals->Origin.X, totalsLeft + 30);
    EXPECT_EQ(divider->Origin.X, 207 + 30);
    // The slack is what each side may give up.
    int left = 0, right = 0;
    // Slack is measured after the move, from the current sizes less each pane's minimum.
    divider->Slack(left, right);
    kit::Point min, max;
    w->tree->SizeRange(min, max);
    EXPECT_EQ(left, w->tree->Size.X - min.X);
    w->fileList->SizeRange(min, max);
    EXPECT_EQ(right, w->fileList->Size.X - min.X);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

} // namespace
} // namespace norp
