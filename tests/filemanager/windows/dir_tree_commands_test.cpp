// The directory tree view's input and commands over temporary drives: the typed-letter
// search, the branch keys and commands (refused on a busy branch), the folder icons, the
// popup, the current-directory answer, drop feedback, and the directory commands with their
// refusals, invalid names and the rename other windows follow.
#include "filemanager/app/commands.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_command_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

using testing::DialogAnswer;
using testing::SetLine;

// The line of "CreateDirDlg", "RenameDirDlg" and "CopyDirDlg" follows a text reference.
constexpr std::size_t LineOffset = sizeof(const char*);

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

std::string FocusedName(const DirTreeView& tree) {
    const DirectoryNode* node = tree.NodeAtRow(tree.FocusIndex);
    return node != nullptr ? node->name : std::string();
}

void Key(DirTreeView& tree, std::uint16_t code, std::uint8_t shift = 0) {
    kit::Event e = kit::Event::Key(code, shift);
    tree.HandleKey(e);
}

void Command(DirTreeView& tree, std::uint16_t command) {
    kit::Event e = kit::Event::MakeCommand(command);
    tree.HandleCommand(e);
}

int RowOf(const DirTreeView& tree, const std::string& name) {
    for (int row = 0; row < tree.Range; ++row)
        if (tree.NodeAtRow(row)->name == name) return row;
    return -1;
}

class TreeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        for (const char* d : {"c/a/x", "c/a/y/deep", "c/b", "c/win", "c/windows/sys", "c/work"})
            ASSERT_TRUE(drives.Dir(d));
        window = desk.Open('C');
        tree = window->tree;
    }
    testing::ModelDrives drives;
    testing::WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    testing::WindowResources resources;
    testing::ScriptedMessageBoxes boxes;
    testing::CommandHooks hooks{desk.Desk};
    TreeWindow* window = nullptr;
    DirTreeView* tree = nullptr;
};

TEST_F(TreeCommandsTest, TypedLettersSearchTheVisibleRowsAndBackspaceShortensThePrefix) {
    ASSERT_EQ(RowNames(*tree),
              (std::vector<std::string>{"C:", " a", " b", " win", " windows", " work"}));
    struct Step {
        std::uint16_t key;
        std::string focused;
        int typed;
    } steps[] = {
        {0x1177, "win", 1},     // w: the first row starting with W
        {0x1769, "win", 2},     // i
        {0x316E, "win", 3},     // n
        {0x1264, "windows", 4}, // d: WIND
        {0x2D78, "windows", 4}, // x: no match, forgotten
        {kit::KeyCode::Backspace, "win", 3},
    };
    for (const Step& s : steps) {
        Key(*tree, s.key);
        EXPECT_EQ(FocusedName(*tree), s.focused) << std::hex << s.key;
        EXPECT_EQ(tree->typedLength, s.typed) << std::hex << s.key;
    }
    // Backspace down to an empty prefix matches the root; with none typed it passes on.
    for (int i = 0; i < 3; ++i)
        Key(*tree, kit::KeyCode::Backspace);
    EXPECT_EQ(tree->FocusIndex, 0);
    kit::Event back = kit::Event::Key(kit::KeyCode::Backspace);
    tree->HandleKey(back);
    EXPECT_EQ(back.What, kit::EvKeyDown);
    // Any other focus move starts the next search afresh.
    Key(*tree, 0x1177);
    Key(*tree, kit::KeyCode::Down);
    EXPECT_EQ(tree->typedLength, 0);
    EXPECT_EQ(FocusedName(*tree), "windows");
    Key(*tree, 0x1E61); // a
    EXPECT_EQ(FocusedName(*tree), "a");
}

TEST_F(TreeCommandsTest, BranchKeysAndCommandsAndABusyBranchLeftAlone) {
    tree->MoveFocusTo(RowOf(*tree, "a"));
    Key(*tree, '*');
    EXPECT_EQ(RowNames(*tree), (std::vector<std::string>{"C:", " a", "  x", "  y", "   deep", " b",
                                                         " win", " windows", " work"}));
    EXPECT_EQ(FocusedName(*tree), "a");
    Key(*tree, '-');
    EXPECT_EQ(tree->Range, 6);
    Key(*tree, '+');
    EXPECT_EQ(tree->Range, 8);
    // '+' on a directory without subdirectories reads it and clears its mark; 129 on it
    // does nothing.
    tree->MoveFocusTo(RowOf(*tree, "b"));
    Command(*tree, Command::ExpandOne);
    Key(*tree, '+');
    EXPECT_FALSE(tree->NodeAtRow(tree->FocusIndex)->hasSubdirectories);
    EXPECT_EQ(tree->Range, 8);
    // A branch an operation holds: neither keys nor commands open or close it.
    tree->MoveFocusTo(RowOf(*tree, "windows"));
    DirectoryNode* windows = tree->NodeAtRow(tree->FocusIndex);
    windows->Lock();
    for (std::uint16_t key : {'+', '*'})
        Key(*tree, key);
    Command(*tree, Command::ExpandOne);
    Command(*tree, Command::ExpandBranch);
    EXPECT_FALSE(windows->HasChildren());
    windows->Unlock();
    Command(*tree, Command::ExpandOne);
    EXPECT_TRUE(windows->HasChildren());
    windows->Lock();
    Key(*tree, '-');
    Command(*tree, Command::CollapseBranch);
    EXPECT_TRUE(windows->HasChildren());
    windows->Unlock();
    // Alt+= opens every level from the root; the focused directory stays focused.
    Key(*tree, '-');
    Key(*tree, 0x8300);
    EXPECT_EQ(tree->Range, 10);
    EXPECT_EQ(FocusedName(*tree), "windows");
    EXPECT_EQ(window->fileList->Directory, tree->NodeAtRow(tree->FocusIndex));
}

TEST_F(TreeCommandsTest, FolderIconClicksOpenCloseAndMoveTheFocusOnlyOntoACollapsedAncestor) {
    tree->iconAdvance = 18; // the folder bitmaps come with the application
    auto iconPoint = [&](int row) {
        const int top = (row - tree->TopItem) * tree->RowHeight() + 1;
        for (int x = 0; x < tree->Size.X; ++x)
            if (tree->GlyphHit(row, {x, top})) return kit::Point{x, top};
        ADD_FAILURE() << "no icon on row " << row;
        return kit::Point{0, top};
    };
    auto click = [&](kit::Point p) {
        kit::Event e = testing::MouseDown(*tree, p, kit::ButtonLeft);
        tree->HandleMouseDown(e);
    };
    const int a = RowOf(*tree, "a");
    click(iconPoint(a));
    EXPECT_EQ(tree->Range, 8);
    EXPECT_EQ(tree->FocusIndex, 0);
    // The icon of a directory without subdirectories changes nothing, not even the focus.
    click(iconPoint(RowOf(*tree, "x")));
    EXPECT_EQ(tree->FocusIndex, 0);
    EXPECT_EQ(tree->Range, 8);
    // Focus inside a, then a's icon: a collapses and takes the focus.
    tree->MoveFocusTo(RowOf(*tree, "y"));
    click(iconPoint(a));
    EXPECT_EQ(tree->Range, 6);
    EXPECT_EQ(FocusedName(*tree), "a");
    // A click beside the icon focuses; a double click there toggles the branch.
    const int top = (RowOf(*tree, "b") - tree->TopItem) * tree->RowHeight() + 1;
    click({tree->Size.X - 2, top});
    EXPECT_EQ(FocusedName(*tree), "b");
    kit::Event twice = testing::MouseDown(*tree, {tree->Size.X - 2, a * tree->RowHeight() + 1},
                                          kit::ButtonLeft, 0, true);
    tree->HandleMouseDown(twice);
    EXPECT_EQ(FocusedName(*tree), "a");
    EXPECT_EQ(tree->Range, 8);
}

TEST_F(TreeCommandsTest, PopupChoicesAndTheCurrentDirectoryAnswer) {
    // The current directory of a root carries its backslash.
    std::string answer;
    kit::SendViewMessage(&desk.Desk, kit::EvBroadcast, Broadcast::CurrentDirQuery, &answer);
    EXPECT_EQ(answer, "C:\\");
    tree->MoveFocusTo(RowOf(*tree, "work"));
    kit::SendViewMessage(&desk.Desk, kit::EvBroadcast, Broadcast::CurrentDirQuery, &answer);
    EXPECT_EQ(answer, "C:\\work");
    // A right click focuses the row and runs "DirListMenu"; Rename then acts on that row.
    hooks.PopupAnswers = {Command::Rename};
    hooks.Dialogs.push_back({"RenameDirDlg", Command::Ok, SetLine(LineOffset, "bee")});
    const int b = RowOf(*tree, "b");
    kit::Event right =
        testing::MouseDown(*tree, {tree->Size.X - 2, b * tree->RowHeight() + 1}, kit::ButtonRight);
    tree->HandleMouseDown(right);
    EXPECT_EQ(hooks.PopupsRun, (std::vector<std::string>{"DirListMenu"}));
    EXPECT_TRUE(drives.HostExists("c/bee"));
    EXPECT_EQ(FocusedName(*tree), "bee");
    EXPECT_EQ(window->GetTitle(), "C:\\bee\\*.*");
}

TEST_F(TreeCommandsTest, TheRootRefusesPropertiesDeleteAndRenameWithTheirMessages) {
    for (std::uint16_t command : {Command::Properties, Command::Delete, Command::Rename})
        Command(*tree, command);
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{11441, 20015, 20016}));
    EXPECT_TRUE(hooks.DialogsRun.empty());
}

TEST_F(TreeCommandsTest, InvalidNewNamesAreRefusedWithTheirMessagesAndNothingChanges) {
    tree->MoveFocusTo(RowOf(*tree, "work"));
    for (const char* bad : {"a*b", "x\\y", "q?", "a|b"}) {
        hooks.Dialogs.push_back({"RenameDirDlg", Command::Ok, SetLine(LineOffset, bad)});
        Command(*tree, Command::Rename);
        hooks.Dialogs.push_back({"CreateDirDlg", Command::Ok, SetLine(LineOffset, bad)});
        kit::Event create = kit::Event::MakeCommand(Command::CreateDirectory);
        window->HandleCommand(create);
    }
    ASSERT_EQ(boxes.Shown.size(), 8u);
    for (const testing::ShownMessage& m : boxes.Shown)
        EXPECT_NE(m.Text.find("Error"), std::string::npos) << m.Text;
    EXPECT_EQ(FocusedName(*tree), "work");
    EXPECT_TRUE(drives.HostExists("c/work"));
    EXPECT_FALSE(tree->NodeAtRow(tree->FocusIndex)->HasChildren());
}

TEST_F(TreeCommandsTest, CreateUnderACollapsedParentExpandsItFirst) {
    tree->MoveFocusTo(RowOf(*tree, "windows"));
    hooks.Dialogs.push_back({"CreateDirDlg", Command::Ok, SetLine(LineOffset, "new")});
    kit::Event create = kit::Event::MakeCommand(Command::CreateDirectory);
    window->HandleCommand(create);
    EXPECT_TRUE(drives.HostExists("c/windows/new"));
    EXPECT_EQ(RowNames(*tree), (std::vector<std::string>{"C:", " a", " b", " win", " windows",
                                                         "  new", "  sys", " work"}));
    EXPECT_EQ(FocusedName(*tree), "windows");
    // A name of blanks only makes nothing.
    hooks.Dialogs.push_back({"CreateDirDlg", Command::Ok, SetLine(LineOffset, "   ")});
    kit::Event again = kit::Event::MakeCommand(Command::CreateDirectory);
    window->HandleCommand(again);
    EXPECT_TRUE(hooks.Dialogs.empty());
    EXPECT_EQ(tree->Range, 8);
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(TreeCommandsTest, RenamesAndNewDirectoriesAreFollowedByAnotherWindowOnTheDrive) {
    TreeWindow* other = desk.Open('C');
    other->tree->MoveFocusTo(RowOf(*other->tree, "work"));
    tree->MoveFocusTo(RowOf(*tree, "work"));
    hooks.Dialogs.push_back({"RenameDirDlg", Command::Ok, SetLine(LineOffset, "play")});
    Command(*tree, Command::Rename);
    EXPECT_TRUE(drives.HostExists("c/play"));
    EXPECT_EQ(FocusedName(*tree), "play");
    EXPECT_NE(RowOf(*other->tree, "play"), -1);
    EXPECT_EQ(RowOf(*other->tree, "work"), -1);
    // The other window's list never keeps the node it lost.
    ASSERT_NE(other->fileList->Directory, nullptr);
    EXPECT_NE(other->tree->RowOfNode(other->fileList->Directory), -1);
    // A new directory: under an open parent the other window shows it, under a collapsed
    // one it only marks the parent as having subdirectories.
    auto create = [&](const char* name) {
        hooks.Dialogs.push_back({"CreateDirDlg", Command::Ok, SetLine(LineOffset, name)});
        kit::Event command = kit::Event::MakeCommand(Command::CreateDirectory);
        window->HandleCommand(command);
    };
    tree->MoveFocusTo(0);
    create("made");
    EXPECT_NE(RowOf(*other->tree, "made"), -1);
    const int b = RowOf(*other->tree, "b");
    ASSERT_FALSE(other->tree->NodeAtRow(b)->hasSubdirectories);
    tree->MoveFocusTo(RowOf(*tree, "b"));
    create("inner");
    EXPECT_TRUE(other->tree->NodeAtRow(b)->hasSubdirectories);
    EXPECT_FALSE(other->tree->NodeAtRow(b)->HasChildren());
}

TEST_F(TreeCommandsTest, CopyingADirectoryOntoItselfIsRefusedAndARelativeTargetCountsFromIt) {
    ASSERT_TRUE(drives.File("c/a/file.txt", "data"));
    tree->MoveFocusTo(RowOf(*tree, "a"));
    for (const char* itself : {"", ".", "C:\\a"}) {
        hooks.Dialogs.push_back({"CopyDirDlg", Command::Ok, SetLine(LineOffset, itself)});
        Command(*tree, Command::Copy);
    }
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{11417, 11417, 11417}));
    // "..\b" from C:\a is C:\b: the contents of a go there.
    hooks.Dialogs.push_back({"CopyDirDlg", Command::Ok, SetLine(LineOffset, "..\\b")});
    Command(*tree, Command::Copy);
    EXPECT_TRUE(drives.HostExists("c/b/file.txt"));
    EXPECT_TRUE(drives.HostExists("c/b/x"));
    EXPECT_TRUE(drives.HostExists("c/a/file.txt"));
}

TEST_F(TreeCommandsTest, ACopyIntoItsOwnSubdirectoryIsRefusedBeforeAnythingIsMade) {
    tree->MoveFocusTo(RowOf(*tree, "a"));
    // Below an existing subdirectory, one and two levels that do not exist yet.
    for (const char* inside : {"C:\\a\\x\\new", "C:\\a\\n1\\n2", "x\\new"}) {
        SCOPED_TRACE(inside);
        boxes.Shown.clear();
        hooks.Dialogs.push_back({"CopyDirDlg", Command::Ok, SetLine(LineOffset, inside)});
        Command(*tree, Command::Copy);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                       "Error 5 (Access denied). Unable to copy/move C:\\a");
    }
    EXPECT_FALSE(drives.HostExists("c/a/x/new"));
    EXPECT_FALSE(drives.HostExists("c/a/n1"));
}

TEST_F(TreeCommandsTest, DropFeedbackMarksTheRowUnderThePointAndRefusesABusyOne) {
    FileOperation operation(nullptr, nullptr, nullptr);
    const int b = RowOf(*tree, "b");
    operation.dragPoint = tree->MakeGlobal({4, b * tree->RowHeight() + 1});
    kit::Event over = kit::Event::MakeBroadcast(Broadcast::DragOver, &operation);
    tree->HandleBroadcast(over);
    EXPECT_EQ(over.What, kit::EvNothing);
    EXPECT_EQ(tree->dropRow, b);
    EXPECT_EQ(operation.target, tree->NodeAtRow(b));
    EXPECT_EQ(operation.kind, OpCopyMove);
    // Below the last row: the last row.
    operation.dragPoint = tree->MakeGlobal({4, tree->Size.Y - 2});
    tree->NodeAtRow(tree->Range - 1)->Lock();
    kit::Event busy = kit::Event::MakeBroadcast(Broadcast::DragOver, &operation);
    tree->HandleBroadcast(busy);
    EXPECT_EQ(busy.What, kit::EvNothing);
    EXPECT_EQ(tree->dropRow, -1);
    EXPECT_EQ(operation.target, nullptr);
    tree->NodeAtRow(tree->Range - 1)->Unlock();
    // Outside the view: not answered.
    operation.dragPoint = tree->MakeGlobal({-5, 2});
    kit::Event outside = kit::Event::MakeBroadcast(Broadcast::DragOver, &operation);
    tree->HandleBroadcast(outside);
    EXPECT_EQ(outside.What, kit::EvBroadcast);
}

} // namespace
} // namespace norp
