// Directory nodes: the child chain, busy marks, rescans and masks, clones, file lists and the
// notices they send.
#include "filemanager/fsmodel/directory_node.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "fsmodel_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

using testing::Child;
using testing::ChildNames;
using Names = std::vector<std::string>;

// Checks directory trees against host folders mapped as DOS drives: a root comes from its drive,
// and Rescan reads in one level at a time. The parent owns its children, so raw pointers held by a
// test go stale when a rescan or a removal drops the node. Error questions and change notices land
// in recorders, which the tests read back. Those are declared after the drives, so the drives are
// torn down last.
class DirectoryNodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error(); }
    // A node named name under parent, made by cloning an existing one (no disk needed).
    std::unique_ptr<DirectoryNode> Named(const DirectoryNode& model, DirectoryNode* parent,
                                         std::string_view name) {
        // false leaves the model's children out, so the copy is a single node. It already points
        // at parent but joins the chain only through InsertChild.
        auto node = model.Clone(parent, false);
        node->SetName(name);
        return node;
    }
    testing::ModelDrives drives;
    testing::ScriptedFileErrors errors;
    testing::NoticeRecorder notices;
};

TEST_F(DirectoryNodeTest, ChainIsSortedCaseBlindNewestFirstOnEqualNames) {
    auto root = drives.Root('C');
    ASSERT_TRUE(root);
    // A goes before b; then a, equal to A when case is ignored, is put in front of it at index 0,
    // which lastChange reports.
    for (const char* n : {"b", "A", "a"})
        root->InsertChild(Named(*root, root.get(), n));
    EXPECT_EQ(ChildNames(*root), (Names{"a", "A", "b"}));
    EXPECT_EQ(root->lastChange, 0);
    // c lands behind three nodes, so lastChange is 3. A null node is refused and sets it back to
    // 0.
    root->InsertChild(Named(*root, root.get(), "c"));
    EXPECT_EQ(root->lastChange, 3);
    EXPECT_EQ(root->InsertChild(nullptr), nullptr);
    EXPECT_EQ(root->lastChange, 0);
    EXPECT_EQ(root->ChildAt(4), nullptr);
}

TEST_F(DirectoryNodeTest, RemoveChildSendsOnlyWhenAskedAndKeepsBusyNodes) {
    auto root = drives.Root('C');
    DirectoryNode* a = root->InsertChild(Named(*root, root.get(), "A"));
    DirectoryNode* b = root->InsertChild(Named(*root, root.get(), "B"));
    root->hasSubdirectories = true;
    EXPECT_TRUE(root->RemoveChild(a, 0));
    EXPECT_TRUE(notices.Notices.empty());
    b->Lock();
    EXPECT_FALSE(root->RemoveChild(b, CmdDirectoryRemoved)) << "a busy node is never freed";
    EXPECT_EQ(root->ChildCount(), 1);
    b->Unlock();
    EXPECT_TRUE(root->RemoveChild(b, CmdDirectoryRemoved));
    // The refused removal sent nothing, so this is the only notice. Its Info pointer now refers to
    // a freed node, and only the path recorded during sending can be used.
    ASSERT_EQ(notices.Notices.size(), 1u);
    EXPECT_EQ(notices.Notices[0].Command, CmdDirectoryRemoved);
    EXPECT_EQ(notices.Notices[0].Path, "C:\\B") << "still linked to its parent while sent";
    EXPECT_FALSE(root->hasSubdirectories);
}

TEST_F(DirectoryNodeTest, BusyMarksReachEveryAncestorOnce) {
    ASSERT_TRUE(drives.Dir("c/x/y"));
    auto root = drives.Root('C');
    root->Rescan(true, false);
    DirectoryNode* x = root->FindChild("x");
    x->Rescan(true, false);
    DirectoryNode* y = x->FindChild("y");
    y->Lock();
    // y's own count goes to 2, but only the step from 0 to 1 is passed up, so x and root stay at 1
    // and the first Unlock leaves them alone.
    y->Lock();
    y->Unlock();
    EXPECT_TRUE(y->IsBusy());
    EXPECT_EQ(x->busyCount, 1);
    EXPECT_EQ(root->busyCount, 1);
    y->Unlock();
    EXPECT_FALSE(y->IsBusy());
    EXPECT_FALSE(x->IsBusy());
    EXPECT_FALSE(root->IsBusy());
    y->Unlock(); // at 0: nothing
    EXPECT_EQ(root->busyCount, 0);
}

TEST_F(DirectoryNodeTest, RescanCountsTheNetChangeAndKeepsBusyChildren) {
    for (const char* d : {"c/P/1", "c/P/2", "c/P/3", "c/Q/1", "c/Q/2", "c/Q/3", "c/R"})
        ASSERT_TRUE(drives.Dir(d));
    auto root = drives.Root('C');
    ASSERT_TRUE(root->hasSubdirectories);
    EXPECT_FALSE(root->HasChildren()) << "read lazily";
    root->Rescan(true, true);
    EXPECT_EQ(ChildNames(*root), (Names{"P", "Q", "R"}));
    EXPECT_EQ(root->lastChange, 3);
    Child(*root, "P")->Rescan(true, false);
    Child(*root, "Q")->Rescan(true, false);
    EXPECT_EQ(CountTreeNodes(*root), 9);
    root->Rescan(true, true);
    // The nine nodes (three under root, three each under P and Q) are dropped and only the top
    // three are read again, so the net change is -6.
    EXPECT_EQ(root->lastChange, 3 - 9);
    EXPECT_EQ(notices.Commands(), (std::vector<std::uint16_t>{CmdNodeRescanned, CmdNodeRescanned}));

    // Looked up afresh because the rescan above freed the former P.
    DirectoryNode* p = Child(*root, "P");
    p->Rescan(true, false);
    p->Lock();
    root->Rescan(true, false);
    EXPECT_EQ(Child(*root, "P"), p) << "the busy node and its tree stay";
    EXPECT_EQ(p->ChildCount(), 3);
    EXPECT_EQ(ChildNames(*root), (Names{"P", "Q", "R"})) << "not doubled";
    p->Unlock();
    // With false first, the children are dropped and not read again, while hasSubdirectories still
    // says that there is something to read.
    root->Rescan(false, false);
    EXPECT_FALSE(root->HasChildren());
    EXPECT_TRUE(root->hasSubdirectories);
}

TEST_F(DirectoryNodeTest, DotNamesAreHiddenEntriesNotSkipped) {
    // No attribute is set on the host side; the leading dot alone makes the entry hidden.
    ASSERT_TRUE(drives.Dir("c/.git"));
    ASSERT_TRUE(drives.Dir("c/src"));
    ASSERT_TRUE(drives.File("c/.profile"));
    auto all = drives.Root('C', MaskAllDirectories);
    all->Rescan(true, false);
    EXPECT_EQ(ChildNames(*all), (Names{".git", "src"}));
    EXPECT_TRUE(Child(*all, ".git")->attributes & FileAttr::Hidden);
    auto visible = drives.Root('C', MaskVisibleDirectories);
    visible->Rescan(true, false);
    EXPECT_EQ(ChildNames(*visible), (Names{"src"}));

    auto files = all->ListFiles("*.*", AllFilesMask);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->Count(), 1);
    EXPECT_EQ(files->ItemAt(0)->name, ".profile");
    EXPECT_TRUE(files->ItemAt(0)->tagged);
    EXPECT_TRUE(files->ItemAt(0)->attributes & FileAttr::Hidden);
}

TEST_F(DirectoryNodeTest, ApplyMaskKeepsReadLevelsRead) {
    for (const char* d : {"c/A/.h1", "c/A/v1", "c/.H", "c/B"})
        ASSERT_TRUE(drives.Dir(d));
    auto root = drives.Root('C', MaskAllDirectories);
    root->Rescan(true, false);
    Child(*root, "A")->Rescan(true, false);
    // A, B and .H, plus .h1 and v1 under A; the root itself is not counted.
    EXPECT_EQ(CountTreeNodes(*root), 5);
    EXPECT_TRUE(root->ApplyMask(MaskVisibleDirectories));
    EXPECT_EQ(ChildNames(*root), (Names{"A", "B"}));
    EXPECT_EQ(ChildNames(*Child(*root, "A")), (Names{"v1"}));
    EXPECT_FALSE(root->ApplyMask(MaskVisibleDirectories));
    // Widening the mask has to bring back nodes that the narrower one dropped, so levels already
    // read are read again, A's included.
    EXPECT_TRUE(root->ApplyMask(MaskAllDirectories));
    EXPECT_EQ(ChildNames(*root), (Names{".H", "A", "B"}));
    EXPECT_EQ(ChildNames(*Child(*root, "A")), (Names{".h1", "v1"}));
    EXPECT_FALSE(Child(*root, "B")->HasChildren()) << "unread levels stay unread";
    EXPECT_EQ(Child(*root, ".H")->attributeMask, MaskAllDirectories);
}

TEST_F(DirectoryNodeTest, ClonesCopyTheTreeAndStartIdle) {
    ASSERT_TRUE(drives.Dir("c/A/B"));
    auto root = drives.Root('C');
    root->Rescan(true, false);
    Child(*root, "A")->Rescan(true, false);
    // Locking the deepest node marks A and root busy too, so the copy is taken from a tree that is
    // busy at each level.
    Child(*Child(*root, "A"), "B")->Lock();
    auto copy = root->Clone(nullptr, true);
    EXPECT_FALSE(copy->IsBusy());
    ASSERT_NE(Child(*copy, "A"), nullptr);
    EXPECT_FALSE(Child(*copy, "A")->IsBusy());
    // Copied children must point into the copy; a link left to the original would dangle once that
    // tree is freed.
    EXPECT_EQ(Child(*copy, "A")->parent, copy.get());
    EXPECT_EQ(Child(*Child(*copy, "A"), "B")->GetPath(), "C:\\A\\B");
    EXPECT_EQ(Child(*copy, "A")->drive, drives.Drive('C'));
    Child(*Child(*root, "A"), "B")->Unlock();
}

TEST_F(DirectoryNodeTest, RootWithTwoHundredThousandChildrenIsFreedWithoutACrash) {
    auto root = drives.Root('C');
    char name[16];
    for (int i = 0; i < 200000; ++i) {
        // Eight characters with zero padding, so name order equals number order and each new node
        // belongs at the end of the chain.
        std::snprintf(name, sizeof name, "D%07d", i);
        root->InsertChild(Named(*root, root.get(), name));
    }
    EXPECT_EQ(root->ChildCount(), 200000);
    EXPECT_EQ(CountTreeNodes(*root), 200000);
    // No assertion follows: the test passes if freeing returns. Siblings destroyed one inside
    // another would nest 200,000 calls deep and exhaust the stack.
    root.reset();
}

TEST_F(DirectoryNodeTest, ListingErrorsAreReportedNotShortened) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(drives.File("c/data/f" + std::to_string(i)));
    auto root = drives.Root('C');
    root->Rescan(true, false);
    DirectoryNode* data = Child(*root, "data");
    ASSERT_NE(data, nullptr);
    platform::dos::FaultRule rule;
    rule.op = platform::dos::FaultOp::Next;
    rule.pattern = "C:\\data\\*";
    rule.error = 30; // read fault
    rule.times = 1;
    drives.Map.Faults().AddRule(rule);
    // The fault hits a continued search, when some entries may already be gathered; a null result
    // keeps a partial list from passing for the whole one. The rule fires once, so the second
    // listing finds all five files.
    EXPECT_EQ(data->ListFiles("*.*", AllFilesMask), nullptr);
    ASSERT_EQ(errors.Calls.size(), 1u);
    EXPECT_EQ(errors.Calls[0].Code, 30);
    EXPECT_EQ(errors.Calls[0].Op, FileOp::Read);
    EXPECT_EQ(errors.Calls[0].Name, "C:\\data");
    auto whole = data->ListFiles("*.*", AllFilesMask);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Count(), 5);
}

TEST_F(DirectoryNodeTest, EntriesAndLookups) {
    ASSERT_TRUE(drives.File("c/Note.txt", "12345"));
    ASSERT_TRUE(drives.Dir("c/Sub"));
    auto root = drives.Root('C');
    // Lookup ignores case, and the item carries the spelling and size found on the disk.
    auto file = root->GetEntry("NOTE.TXT");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "Note.txt");
    EXPECT_EQ(file->size, 5u);
    auto dir = root->GetEntry("sub");
    ASSERT_TRUE(dir);
    EXPECT_NE(dynamic_cast<DirectoryNode*>(dir.get()), nullptr);
    EXPECT_EQ(root->GetEntry("none"), nullptr);
    std::uint8_t attr = 0;
    FileItem missing("gone", root.get(), 0, 0, 0);
    EXPECT_FALSE(root->Exists(missing, attr));
    EXPECT_TRUE(root->Exists(*file, attr));
    EXPECT_TRUE(root->SameName("ABC", "abc"));
    EXPECT_EQ(DirectoryNode::Make("Nope", root.get(), drives.Drive('C'), 0x31), nullptr);
}

} // namespace
} // namespace norp
