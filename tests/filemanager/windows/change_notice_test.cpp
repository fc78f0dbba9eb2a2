// Two letters on one host directory: what an operation through one letter deletes, the
// window that shows the directory through the other letter drops as well.
#include "filemanager/app/commands.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/tree_window.h"
#include "filemanager/windows/window_notices.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_command_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

// Opens two tree windows, one on C: and one on D:, that show the same host directory, and checks
// that a change made through C: also appears in the D: window. Each test first brings both windows
// to a chosen directory, then deletes or renames through the C: window, confirms the result on the
// host, and reads the other window's tree or file list. Scans have to be finished before a list is
// read.
int RowOf(const DirTreeView& tree, const std::string& name) {
    for (int row = 0; row < tree.Range; ++row)
        if (tree.NodeAtRow(row)->name == name) return row;
    return -1;
}

std::vector<std::string> Names(const FileListPane& pane) {
    std::vector<std::string> names;
    for (int i = 0; i < pane.Items->Count(); ++i)
        names.push_back(pane.Items->ItemAt(i)->name);
    return names;
}

// The line of "RenameDirDlg" follows a text reference.
constexpr std::size_t LineOffset = sizeof(const char*);

class TwoLettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        ASSERT_TRUE(drives.File("c/f/keep.txt") && drives.File("c/f/gone.txt"));
        ASSERT_TRUE(drives.File("c/old/file.txt"));
        viaC = desk.Open('C');
        viaD = desk.Open('D');
    }
    void Show(TreeWindow& window, const std::string& name) {
        // The name must be a visible row of the tree, since a missing one would pass -1 as the
        // focus. The scan is then run to its end, so that the file list is complete when the test
        // uses it.
        window.tree->MoveFocusTo(RowOf(*window.tree, name));
        testing::FinishScan(window);
    }
    void Run(kit::View& view, std::uint16_t command) {
        kit::Event e = kit::Event::MakeCommand(command);
        view.HandleCommand(e);
    }
    // Both letters lead to one directory, so a path under C: and the same path under D: name the
    // same file.
    testing::ModelDrives drives{"C:=%T/c;D:=%T/c"};
    testing::WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    testing::WindowResources resources;
    testing::ScriptedMessageBoxes boxes;
    // Built from the desk's desktop, so it must be declared after the desk.
    testing::CommandHooks hooks{desk.Desk};
    TreeWindow* viaC = nullptr;
    TreeWindow* viaD = nullptr;
};

TEST_F(TwoLettersTest, AFileDeletedThroughOneLetterLeavesTheOtherLettersList) {
    Show(*viaC, "f");
    Show(*viaD, "f");
    FileListPane& pane = *viaC->fileList;
    // Sets the tag on "gone.txt" and clears it on the rest, so the deletion can't take "keep.txt"
    // along.
    for (int i = 0; i < pane.Items->Count(); ++i)
        pane.Items->ItemAt(i)->tagged = pane.Items->ItemAt(i)->name == "gone.txt";
    pane.DeleteTagged();
    // The host is checked first: if the file were still there, the other window's list would say
    // nothing about the notice.
    ASSERT_FALSE(drives.HostExists("c/f/gone.txt"));
    testing::FinishScan(*viaD);
    EXPECT_EQ(Names(*viaD->fileList), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(TwoLettersTest, ADirectoryDeletedThroughOneLetterLeavesTheOtherLettersTree) {
    Show(*viaC, "old");
    Show(*viaD, "old");
    Run(*viaC->tree, Command::Delete);
    ASSERT_FALSE(drives.HostExists("c/old"));
    EXPECT_EQ(RowOf(*viaD->tree, "old"), -1);
    // The other window's list follows its tree to the parent.
    testing::FinishScan(*viaD);
    ASSERT_NE(viaD->fileList->Directory, nullptr);
    // With "old" gone, the window falls back to the root, which holds directories but no files, so
    // the list is empty.
    EXPECT_EQ(viaD->fileList->Directory->GetPath(), "D:");
    EXPECT_TRUE(viaD->fileList->Items->Count() == 0);
}

TEST_F(TwoLettersTest, ADirectoryRenamedThroughOneLetterIsRenamedInTheOtherLettersTree) {
    Show(*viaC, "old");
    // The second window stands on a different directory, so the rename has to reach a tree row
    // that isn't in focus.
    Show(*viaD, "f");
    // The dialog's answer is queued before the command runs: it enters "new" as the line and
    // confirms with Ok.
    hooks.Dialogs.push_back({"RenameDirDlg", Command::Ok, testing::SetLine(LineOffset, "new")});
    Run(*viaC->tree, Command::Rename);
    ASSERT_TRUE(drives.HostExists("c/new"));
    // Both checks are needed: the old name must be gone and the new one present, or the tree could
    // show both or neither.
    EXPECT_EQ(RowOf(*viaD->tree, "old"), -1);
    EXPECT_NE(RowOf(*viaD->tree, "new"), -1);
}

} // namespace
} // namespace norp
