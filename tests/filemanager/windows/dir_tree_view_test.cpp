// The directory tree view over temporary drives: the glyph prefixes, the visible rows, opening
// and closing, the stored form (with its bounds) and following the model's changes.
#include "filemanager/windows/dir_tree_view.h"

#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "kit/core/memory_stream.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace norp {
namespace {

using testing::ModelDrives;
using testing::WindowDesk;

std::vector<std::string> RowNames(const DirTreeView& tree) {
    std::vector<std::string> names;
    tree.WalkVisible(
        [&](DirectoryNode& node, int level, int, const ContinuationSet&, int) {
            names.push_back(std::string(std::size_t(level), ' ') + node.name);
            return false;
        },
        false);
    return names;
}

TEST(LinePrefixTest, GlyphsByLevelMarksAndFlags) {
    const std::string none = "\xFF", bar = "\xB3", tee = "\xC3", corner = "\xC0", line = "\xC4";
    struct Case {
        int level;
        ContinuationSet continuation;
        int flags;
        std::string expected;
    } cases[] = {
        // The root: one horizontal line.
        {0, {}, RowFlag::LastChild | RowFlag::NothingToOpen, line},
        {1, {false}, 0, none + tee + line},
        {1, {false}, RowFlag::LastChild, none + corner + line},
        // A parent that goes on below draws its vertical line in its column.
        {2, {false, true}, 0, none + bar + none + tee + line},
        {2, {false, false}, RowFlag::LastChild, none + none + none + corner + line},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildLinePrefix(c.level, c.continuation, c.flags), c.expected) << c.level;
    // Deeper than any fixed set: every level keeps its own mark.
    ContinuationSet deep(40, false);
    deep[37] = true;
    const std::string prefix = BuildLinePrefix(40, deep, 0);
    ASSERT_EQ(prefix.size(), 2u * 40 + 1);
    EXPECT_EQ(prefix[2 * 37 - 1], bar[0]);
    EXPECT_EQ(prefix[2 * 36 - 1], none[0]);
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"c/a/x", "c/a/y", "c/b", "c/c/d", "d/only"})
            ASSERT_TRUE(drives.Dir(d));
    }
    ModelDrives drives;
    WindowDesk desk;
    testing::ScriptedMessageBoxes boxes;
};

TEST_F(TreeViewTest, SelectingADriveFocusesTheRootAndOpensOneLevel) {
    TreeWindow* w = desk.Open('C');
    DirTreeView& tree = *w->tree;
    ASSERT_NE(tree.TreeRoot(), nullptr);
    EXPECT_EQ(RowNames(tree), (std::vector<std::string>{"C:", " a", " b", " c"}));
    EXPECT_EQ(tree.Range, 4);
    EXPECT_EQ(tree.FocusIndex, 0);
    EXPECT_EQ(w->GetTitle(), "C:\\*.*");
    // Rows outside the tree give no node.
    EXPECT_EQ(tree.NodeAtRow(4), nullptr);
    EXPECT_EQ(tree.NodeAtRow(-1), nullptr);
    // Icons: leaf 0, closed with subdirectories 1, open 2.
    std::uint8_t icon = 9;
    tree.NodeCaption(*tree.NodeAtRow(1), icon);
    EXPECT_EQ(icon, 1);
    tree.NodeCaption(*tree.NodeAtRow(2), icon);
    EXPECT_EQ(icon, 0);
    tree.NodeCaption(*tree.NodeAtRow(0), icon);
    EXPECT_EQ(icon, 2);
}

TEST_F(TreeViewTest, SelectNodeOpensAndClosesAndTheFileListFollows) {
    TreeWindow* w = desk.Open('C');
    DirTreeView& tree = *w->tree;
    tree.SelectNode(1);
    EXPECT_EQ(RowNames(tree), (std::vector<std::string>{"C:", " a", "  x", "  y", " b", " c"}));
    EXPECT_EQ(w->fileList->Directory, tree.NodeAtRow(1));
    EXPECT_EQ(w->GetTitle(), "C:\\a\\*.*");
    // Focus on a child, then close the parent from its own row: the list moves up to it.
    tree.MoveFocusTo(3);
    EXPECT_EQ(w->fileList->Directory->name, "y");
    tree.SetBranchOpen(*tree.NodeAtRow(1), false);
    EXPECT_EQ(w->fileList->Directory, tree.NodeAtRow(1));
    tree.TreeChanged();
    EXPECT_EQ(RowNames(tree), (std::vector<std::string>{"C:", " a", " b", " c"}));
    EXPECT_EQ(tree.FocusIndex, 1);
}

TEST_F(TreeViewTest, StoredTreeComesBackWithItsBranchesAndWithoutVanishedOnes) {
    TreeWindow* w = desk.Open('C');
    DirTreeView& tree = *w->tree;
    tree.SelectNode(1); // a open
    tree.SelectNode(5); // c open
    ASSERT_EQ(RowNames(tree),
              (std::vector<std::string>{"C:", " a", "  x", "  y", " b", " c", "  d"}));
    tree.MoveFocusTo(6);
    const std::vector<std::uint8_t> bytes = testing::StoredBytes(*w);

    auto back = testing::StoredAndLoaded(*w);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RowNames(*back->tree), RowNames(tree));
    EXPECT_EQ(back->tree->FocusIndex, 6);
    EXPECT_EQ(testing::StoredBytes(*back), bytes);

    // The saved expanded branch c is gone: read past, the row count matches the rows and the
    // focus is clamped to the last one.
    std::filesystem::remove_all(drives.Map.Host("c/c"));
    kit::MemoryStream stream(bytes);
    auto pruned = stream.ReadObjectAs<TreeWindow>();
    ASSERT_NE(pruned, nullptr);
    EXPECT_EQ(RowNames(*pruned->tree),
              (std::vector<std::string>{"C:", " a", "  x", "  y", " b"}));
    EXPECT_EQ(pruned->tree->Range, 5);
    EXPECT_EQ(pruned->tree->FocusIndex, 4);
    EXPECT_TRUE(pruned->Validate(0));
}

TEST_F(TreeViewTest, StoredTreeOfAVanishedDriveMakesTheWindowInvalid) {
    TreeWindow* w = desk.Open('C');
    std::vector<std::uint8_t> bytes = testing::StoredBytes(*w);
    // The root record's name "C:" becomes a drive that is not mapped.
    const std::string root("\x02" "C:", 3);
    auto at = std::search(bytes.begin(), bytes.end(), root.begin(), root.end());
    ASSERT_NE(at, bytes.end());
    at[1] = 'Q';
    kit::MemoryStream stream(bytes);
    auto back = stream.ReadObjectAs<TreeWindow>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->tree->TreeRoot(), nullptr);
    EXPECT_FALSE(back->Validate(0));
    ASSERT_FALSE(boxes.Shown.empty());
    EXPECT_EQ(boxes.Shown.back().Id, 21015);
}

// A tree record: name string[255], mask byte, u16 child count.
void PutRecord(kit::Stream& s, std::string_view name, std::uint16_t children) {
    s.WriteFixedString(name, 255);
    s.WriteU8(0x31);
    s.WriteU16(children);
}

TEST_F(TreeViewTest, MalformedStoredTreesAreRefusedWithinBounds) {
    TreeWindow* w = desk.Open('C');
    // Everything up to the tree records, from a window whose tree is one bare root.
    w->tree->SetDrive(desk.Open('D')->tree->GetDrive());
    w->tree->SetBranchOpen(*w->tree->TreeRoot(), false);
    const std::vector<std::uint8_t> whole = testing::StoredBytes(*w->tree);
    const std::size_t head = whole.size() - 259;

    struct Case {
        const char* what;
        std::function<void(kit::Stream&)> records;
    } cases[] = {
        {"a child count past the end",
         [](kit::Stream& s) { PutRecord(s, "D:", 60000); }},
        {"nested deeper than any tree is kept",
         [](kit::Stream& s) {
             PutRecord(s, "D:", 1);
             for (int i = 0; i < MaxStoredTreeDepth + 10; ++i)
                 PutRecord(s, "only", 1);
         }},
        {"a truncated record",
         [](kit::Stream& s) {
             PutRecord(s, "D:", 1);
             s.WriteU8(4);
         }},
    };
    for (const Case& c : cases) {
        kit::MemoryStream s;
        s.Write(whole.data(), head);
        c.records(s);
        kit::MemoryStream in(s.Bytes());
        auto tree = in.ReadObjectAs<DirTreeView>();
        EXPECT_EQ(tree, nullptr) << c.what;
        EXPECT_FALSE(in.Ok()) << c.what;
    }
}

TEST_F(TreeViewTest, ADirectoryDeletedInOneWindowLeavesNoneShowingIt) {
    TreeWindow* first = desk.Open('C');
    TreeWindow* second = desk.Open('C');
    first->tree->SelectNode(5);  // c open in both, c\d shown in the second
    second->tree->SelectNode(3);
    second->tree->SelectNode(4);
    ASSERT_EQ(second->fileList->Directory->name, "d");
    first->tree->MoveFocusTo(0);
    // Deleted through the first window's tree (an empty directory): the second window's own
    // node of it goes too, and its list moves to the parent.
    DirectoryNode* c = first->tree->NodeAtRow(3);
    DirectoryNode* d = c->FindChild("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c->DeleteEntry(*d), 0);
    EXPECT_EQ(second->fileList->Directory->name, "c");
    EXPECT_EQ(RowNames(*second->tree), (std::vector<std::string>{"C:", " a", " b", " c"}));
    EXPECT_EQ(second->GetTitle(), "C:\\c\\*.*");
    EXPECT_EQ(RowNames(*first->tree), (std::vector<std::string>{"C:", " a", " b", " c"}));
    // Both lists can read again (no node of the old tree is left behind).
    second->fileList->StartScan(nullptr);
    testing::FinishScan(*second);
}

} // namespace
} // namespace norp

namespace norp {
namespace {

TEST_F(TreeViewTest, ADirectoryMadeInOneWindowShowsInTheOtherAndTheQueryAnswersThePath) {
    TreeWindow* first = desk.Open('C');
    TreeWindow* second = desk.Open('C');
    second->tree->SelectNode(1); // a open in the second window only
    DirectoryNode* a = first->tree->NodeAtRow(1);
    ASSERT_NE(a->MakeSubdirectory("new"), nullptr);
    EXPECT_EQ(RowNames(*second->tree),
              (std::vector<std::string>{"C:", " a", "  new", "  x", "  y", " b", " c"}));
    EXPECT_EQ(second->tree->FocusIndex, 1); // still on a
    // The front window answers with the directory it shows.
    std::string path = "unchanged";
    EXPECT_NE(kit::SendViewMessage(&desk.Desk, kit::EvBroadcast, 120, &path), nullptr);
    EXPECT_EQ(path, "C:\\a");
}

} // namespace
} // namespace norp
