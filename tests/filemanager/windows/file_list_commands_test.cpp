// The file list pane's tagging and per-file commands over temporary drives: plain, Ctrl and
// Shift keys and clicks, the popup, tag per wildcard, reverse and clear with one notice per
// change, copy of tagged files into another window's directory, delete, rename with invalid
// names, and properties of tagged files that keep each file's own time.
#include "filemanager/app/commands.h"
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "filemanager/windows/window_notices.h"
#include "kit/dialogs/message_box.h"
#include "kit/dos/drive.h"
#include "platform/dos/file_services.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_command_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

using testing::SetLine;

constexpr std::uint8_t Ctrl = 0x04;
constexpr std::uint8_t Shift = 0x02;
constexpr std::size_t LineOffset = sizeof(const char*);

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        for (const char* f : {"a.txt", "b.TXT", "c.doc", "d.exe", "e.txt", "f.bmp"})
            ASSERT_TRUE(drives.File(std::string("c/f/") + f, f));
        ASSERT_TRUE(drives.Dir("d/target"));
        window = desk.Open('C');
        counter = window->Insert(std::make_unique<testing::TagNoticeCounter>());
        pane = window->fileList;
        DirTreeView& tree = *window->tree;
        for (int row = 0; row < tree.Range; ++row)
            if (tree.NodeAtRow(row)->name == "f") tree.MoveFocusTo(row);
        testing::FinishScan(*window);
        ASSERT_EQ(pane->Range, 6);
    }
    std::string Tags() const {
        std::string tags;
        for (int i = 0; i < pane->Items->Count(); ++i)
            tags += pane->Items->ItemAt(i)->tagged ? 'x' : '.';
        return tags;
    }
    void Key(std::uint16_t code, std::uint8_t shift = 0) {
        kit::Event e = kit::Event::Key(code, shift);
        pane->HandleKey(e);
    }
    void Click(int row, std::uint8_t shift = 0, std::uint16_t buttons = kit::ButtonLeft) {
        const int y = (row - pane->TopItem) * pane->RowHeight() + 1;
        kit::Event e = testing::MouseDown(*pane, {4, y}, buttons, shift);
        pane->HandleMouseDown(e);
    }
    void Command(std::uint16_t command) {
        kit::Event e = kit::Event::MakeCommand(command);
        pane->HandleCommand(e);
    }
    testing::ModelDrives drives;
    testing::WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    testing::WindowResources resources;
    testing::ScriptedMessageBoxes boxes;
    testing::CommandHooks hooks{desk.Desk};
    TreeWindow* window = nullptr;
    FileListPane* pane = nullptr;
    testing::TagNoticeCounter* counter = nullptr;
};

TEST_F(FileCommandsTest, KeysMoveTheTagPlainlyWithCtrlAndNotWithShift) {
    Key(kit::KeyCode::Down);
    EXPECT_EQ(Tags(), "x.....");
    Key(kit::KeyCode::Down);
    EXPECT_EQ(Tags(), ".x....");
    // Ctrl after a plain key: the focus moves alone; Ctrl held on: the tag goes with it.
    Key(0x9100, Ctrl);
    EXPECT_EQ(Tags(), ".x....");
    EXPECT_EQ(pane->FocusIndex, 2);
    Key(0x9100, Ctrl);
    EXPECT_EQ(Tags(), ".x.x..");
    EXPECT_EQ(pane->FocusIndex, 3);
    // Shift moves the focus and keeps every tag.
    Key(kit::KeyCode::Down, Shift);
    EXPECT_EQ(Tags(), ".x.x..");
    EXPECT_EQ(pane->FocusIndex, 4);
    // A plain key: only the new focused file stays tagged.
    Key(kit::KeyCode::Up);
    EXPECT_EQ(Tags(), "...x..");
}

TEST_F(FileCommandsTest, ClicksTagOneCtrlClicksToggleShiftClicksTagARange) {
    Click(1);
    EXPECT_EQ(Tags(), ".x....");
    // Ctrl on an untagged file moves the focus (and the anchor) only.
    Click(3, Ctrl);
    EXPECT_EQ(Tags(), ".x....");
    EXPECT_EQ(pane->FocusIndex, 3);
    EXPECT_EQ(pane->AnchorIndex, 3);
    // Shift below the anchor: from the anchor to the clicked file.
    Click(5, Shift);
    EXPECT_EQ(Tags(), ".x.xxx");
    EXPECT_EQ(pane->FocusIndex, 5);
    // Ctrl on a tagged file that is not focused untags it and leaves the focus.
    Click(1, Ctrl);
    EXPECT_EQ(Tags(), "...xxx");
    EXPECT_EQ(pane->FocusIndex, 5);
    // A plain click makes the clicked file the only tagged one.
    Click(0);
    EXPECT_EQ(Tags(), "x.....");
    // A left click below the last row does nothing.
    const int below = pane->Range * pane->RowHeight() + 2;
    if (below < pane->Size.Y) {
        kit::Event e = testing::MouseDown(*pane, {4, below}, kit::ButtonLeft);
        pane->HandleMouseDown(e);
        EXPECT_EQ(Tags(), "x.....");
        EXPECT_EQ(pane->FocusIndex, 0);
    }
}

TEST_F(FileCommandsTest, RightClicksRunThePopupOnTheFocusedFile) {
    Click(0);
    Click(2, Ctrl);
    Click(3, Shift); // a, c and d tagged, d focused
    ASSERT_EQ(Tags(), "x.xx..");
    // On a tagged file the tags and the focus stay; the choice acts on the focused file.
    hooks.PopupAnswers = {Command::Rename};
    hooks.Dialogs.push_back({"RenameFileDlg", Command::Ok, SetLine(LineOffset, "z.exe")});
    Click(2, 0, kit::ButtonRight);
    EXPECT_EQ(hooks.PopupsRun, (std::vector<std::string>{"FileListMenu"}));
    EXPECT_TRUE(drives.HostExists("c/f/z.exe"));
    EXPECT_TRUE(drives.HostExists("c/f/c.doc"));
    testing::FinishScan(*window);
    EXPECT_EQ(pane->Items->ItemAt(pane->FocusIndex)->name, "z.exe");
    // On an untagged file: it alone is tagged and focused before the popup opens.
    hooks.PopupAnswers = {0};
    Click(1, 0, kit::ButtonRight);
    EXPECT_EQ(Tags(), ".x....");
    EXPECT_EQ(pane->FocusIndex, 1);
}

TEST_F(FileCommandsTest, WildcardReverseAndClearSendOneNoticePerChange) {
    Click(2); // c.doc focused and tagged
    const int before = counter->Count;
    std::string asked;
    kit::InputBoxInRectHook() = [&](std::string_view title, std::string_view, std::string& text,
                                    int maxLength, const kit::Rect&) -> std::uint16_t {
        asked = std::string(title) + "|" + text + "|" + std::to_string(maxLength);
        text = "*.TXT";
        return kit::Cmd::Ok;
    };
    Command(Command::TagWildcard);
    kit::InputBoxInRectHook() = nullptr;
    EXPECT_EQ(asked, "Tag per wildcard|*.*|12");
    EXPECT_EQ(Tags(), "xx..x.");
    // c.doc lost its tag and with it the focus.
    EXPECT_EQ(pane->FocusIndex, -1);
    EXPECT_EQ(counter->Count - before, 4);
    Command(Command::ReverseTags);
    EXPECT_EQ(Tags(), "..xx.x");
    EXPECT_EQ(counter->Count - before, 10);
    Command(Command::ClearTags);
    EXPECT_EQ(Tags(), "......");
    EXPECT_EQ(counter->Count - before, 13);
}

TEST_F(FileCommandsTest, TaggedFilesCopiedIntoAnotherWindowsDirectoryArriveAndTotalsFollow) {
    TreeWindow* other = desk.Open('D');
    DirTreeView& otherTree = *other->tree;
    otherTree.MoveFocusTo(1); // D:\target
    testing::FinishScan(*other);
    auto* totals = other->Insert(std::make_unique<testing::TotalsRecorder>());
    Click(0);
    Click(5, Shift);
    ASSERT_EQ(Tags(), "xxxxxx");
    hooks.Dialogs.push_back({"CopyFilesDlg", Command::Ok, SetLine(LineOffset, "D:\\target")});
    Command(Command::Copy);
    for (const char* f : {"a.txt", "b.TXT", "c.doc", "d.exe", "e.txt", "f.bmp"})
        EXPECT_TRUE(drives.HostExists(std::string("d/target/") + f)) << f;
    testing::FinishScan(*other);
    ASSERT_FALSE(totals->Last.empty());
    EXPECT_EQ(totals->Last[0], 6u);
    // One file: "Copy1FileDlg", the target counted from the file's directory.
    Click(0);
    hooks.Dialogs.push_back({"Copy1FileDlg", Command::Ok, SetLine(LineOffset, "copy.txt")});
    Command(Command::Copy);
    EXPECT_TRUE(drives.HostExists("c/f/copy.txt"));
    testing::FinishScan(*window);
    // Onto itself: refused with its message.
    hooks.Dialogs.push_back({"Copy1FileDlg", Command::Ok, SetLine(LineOffset, "a.txt")});
    Command(Command::Copy);
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{11417}));
}

TEST_F(FileCommandsTest, DeleteRemovesTheTaggedFilesAfterTheConfirmation) {
    Click(1);
    Click(3, Shift);
    ASSERT_EQ(Tags(), ".xxx..");
    Command(Command::Delete);
    EXPECT_FALSE(hooks.Confirmations.empty());
    for (const char* f : {"b.TXT", "c.doc", "d.exe"})
        EXPECT_FALSE(drives.HostExists(std::string("c/f/") + f)) << f;
    EXPECT_TRUE(drives.HostExists("c/f/a.txt"));
    testing::FinishScan(*window);
    EXPECT_EQ(pane->Range, 3);
    EXPECT_EQ(pane->FocusIndex, -1);
}

// Every way the list is read again keeps the tags on their files (by name) and the focus
// on its file, the totals agree with the tags, and Del asks about the tagged file alone.
TEST_F(FileCommandsTest, EveryRebuildKeepsTagsAndFocusAndDelActsOnTheTaggedFile) {
    constexpr std::size_t SortKeyAt = 268, DescendingAt = 270;
    ASSERT_TRUE(drives.File("d/n1.txt", "1"));
    ASSERT_TRUE(drives.File("d/n2.txt", "2"));
    ASSERT_TRUE(drives.File("c/root.txt", "r"));
    TreeWindow* other = desk.Open('D');
    testing::FinishScan(*other);
    auto* totals = window->Insert(std::make_unique<testing::TotalsRecorder>());
    auto preferences = [&](std::function<void(void*)> fill) {
        return [this, fill] {
            hooks.Dialogs.push_back({"DisplayPref", Command::Ok, fill});
            window->EditDisplaySettings();
        };
    };
    const struct {
        const char* what;
        std::function<void()> rebuild;
    } cases[] = {
        {"preferences unchanged", preferences({})},
        {"sort by size, descending", preferences([](void* record) {
             auto* bytes = static_cast<std::uint8_t*>(record);
             bytes[SortKeyAt] = SortBySize;
             bytes[DescendingAt] = 1;
         })},
        {"a mask", preferences(SetLine(0, "*.*x*"))},
        {"its path announced as changed", [&] { BroadcastDirChanged(pane->Directory); }},
        {"a rescan",
         [&] { kit::SendViewMessage(window, kit::EvBroadcast, Notice::Rescan, nullptr); }},
        {"a copy in from another window",
         [&] {
             FileListPane& from = *other->fileList;
             from.SelectOnly(0);
             from.SetTag(*from.Items->ItemAt(1), true);
             hooks.Dialogs.push_back({"CopyFilesDlg", Command::Ok, SetLine(LineOffset, "C:\\f")});
             from.RunFileCommand(Command::Copy, true);
             testing::FinishScan(*other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->settings = DisplaySettings{};
        window->BroadcastSettings();
        testing::FinishScan(*window);
        // d.exe tagged by a click, then the focus alone moved to e.txt.
        Click(FindItemIndex("d.exe", *pane->Items));
        Click(FindItemIndex("e.txt", *pane->Items), Ctrl);
        c.rebuild();
        testing::FinishScan(*window);
        std::vector<std::string> tagged;
        for (int i = 0; i < pane->Items->Count(); ++i)
            if (pane->Items->ItemAt(i)->tagged) tagged.push_back(pane->Items->ItemAt(i)->name);
        EXPECT_EQ(tagged, (std::vector<std::string>{"d.exe"}));
        ASSERT_NE(pane->FocusedItem(), nullptr);
        EXPECT_EQ(pane->FocusedItem()->name, "e.txt");
        ASSERT_EQ(totals->Last.size(), 4u);
        EXPECT_EQ(totals->Last[2], 1u);
        // Del's question, answered No so that the next case finds the files again.
        hooks.ConfirmationTexts.clear();
        hooks.ConfirmationAnswer = kit::Cmd::No;
        Command(Command::Delete);
        hooks.ConfirmationAnswer = kit::Cmd::Yes;
        EXPECT_EQ(hooks.ConfirmationTexts, (std::vector<std::string>{"C:\\f\\d.exe"}));
    }
    // A drive switched away and back shows its root anew: nothing tagged, no focus, and
    // Del has nothing to ask about.
    window->driveSelector->SelectDrive(kit::LookupDrive("D:"), true);
    testing::FinishScan(*window);
    Click(1);
    window->driveSelector->SelectDrive(kit::LookupDrive("C:"), true);
    testing::FinishScan(*window);
    ASSERT_GT(pane->Range, 0);
    EXPECT_EQ(CountTagged(*pane->Items), 0);
    EXPECT_EQ(pane->FocusIndex, -1);
    EXPECT_EQ(totals->Last[2], 0u);
    hooks.ConfirmationTexts.clear();
    Command(Command::Delete);
    EXPECT_TRUE(hooks.ConfirmationTexts.empty());
}

TEST_F(FileCommandsTest, AProtectedFileKeptAtDeleteIsNoLongerTagged) {
    auto* totals = window->Insert(std::make_unique<testing::TotalsRecorder>());
    ASSERT_EQ(pane->Directory->SetAttributes(*pane->Items->ItemAt(3), 0x21), 0); // d.exe
    kit::SendViewMessage(window, kit::EvBroadcast, Notice::Rescan, nullptr);
    testing::FinishScan(*window);
    Click(2);
    Click(4, Shift);
    ASSERT_EQ(Tags(), "..xxx.");
    const auto savedHook = FileErrorHook;
    std::vector<std::string> asked;
    // The question comes while the operation runs; the pane reads its directory meanwhile,
    // as a refresh would.
    FileErrorHook = [&](std::int16_t, std::uint16_t, std::string_view name,
                        std::uint16_t) -> std::uint8_t {
        asked.emplace_back(name);
        kit::SendViewMessage(window, kit::EvBroadcast, Notice::Rescan, nullptr);
        testing::FinishScan(*window);
        return FileAnswer::No;
    };
    Command(Command::Delete);
    FileErrorHook = savedHook;
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\f\\d.exe"}));
    EXPECT_FALSE(drives.HostExists("c/f/c.doc"));
    EXPECT_FALSE(drives.HostExists("c/f/e.txt"));
    EXPECT_TRUE(drives.HostExists("c/f/d.exe"));
    testing::FinishScan(*window);
    EXPECT_EQ(Tags(), "....");
    EXPECT_EQ(totals->Last[2], 0u);
}

TEST_F(FileCommandsTest, RenameRefusesInvalidNamesWithTheirMessages) {
    Click(0);
    for (const char* bad : {"x*.txt", "sub\\a.txt", "a?.txt", "a<b"}) {
        hooks.Dialogs.push_back({"RenameFileDlg", Command::Ok, SetLine(LineOffset, bad)});
        Command(Command::Rename);
    }
    ASSERT_EQ(boxes.Shown.size(), 4u);
    for (const testing::ShownMessage& m : boxes.Shown)
        EXPECT_NE(m.Text.find("Error"), std::string::npos) << m.Text;
    EXPECT_TRUE(drives.HostExists("c/f/a.txt"));
}

TEST_F(FileCommandsTest, PropertiesOfTaggedFilesKeepEachFilesOwnTime) {
    // Distinct times, so a copied stamp would show.
    Click(1);
    Click(0, Shift);
    ASSERT_EQ(Tags(), "xx....");
    ASSERT_EQ(pane->FocusIndex, 0);
    ASSERT_EQ(pane->Directory->SetTime(*pane->Items->ItemAt(1), 0x52A16000u), 0);
    kit::SendViewMessage(window, kit::EvBroadcast, Notice::Rescan, nullptr);
    testing::FinishScan(*window);
    const std::uint32_t timeOfB = pane->Items->ItemAt(1)->time;
    const std::uint32_t timeOfFocused = pane->Items->ItemAt(pane->FocusIndex)->time;
    ASSERT_NE(timeOfB, timeOfFocused);
    // All tagged, read-only on, the time left as shown.
    hooks.Dialogs.push_back({"SetAttrWhich", 12, {}});
    hooks.Dialogs.push_back({"PropertiesDlg", Command::Ok, [](void* record) {
                                 auto* bytes = static_cast<std::uint8_t*>(record);
                                 bytes[257] |= 0x01; // attributes follow path and flag
                             }});
    Command(Command::Properties);
    testing::FinishScan(*window);
    EXPECT_EQ(pane->Items->ItemAt(0)->attributes & 0x01, 0x01);
    EXPECT_EQ(pane->Items->ItemAt(1)->attributes & 0x01, 0x01);
    EXPECT_EQ(pane->Items->ItemAt(1)->time, timeOfB);
    EXPECT_EQ(pane->Items->ItemAt(2)->attributes & 0x01, 0);
}

TEST_F(FileCommandsTest, ADragOverThePaneTargetsTheDirectoryShownAndTheWindowAnswers) {
    FileOperation operation(nullptr, nullptr, nullptr);
    operation.dragPoint = pane->MakeGlobal({10, 10});
    kit::Event over = kit::Event::MakeBroadcast(Broadcast::DragOver, &operation);
    pane->HandleBroadcast(over);
    EXPECT_EQ(over.What, kit::EvNothing);
    EXPECT_EQ(over.Info, window);
    EXPECT_EQ(operation.target, pane->Directory);
    EXPECT_EQ(operation.kind, OpCopyMove);
    operation.target = nullptr;
    operation.dragPoint = pane->MakeGlobal({-3, 10});
    kit::Event outside = kit::Event::MakeBroadcast(Broadcast::Drop, &operation);
    pane->HandleBroadcast(outside);
    EXPECT_EQ(outside.What, kit::EvBroadcast);
    EXPECT_EQ(operation.target, nullptr);
}

} // namespace
} // namespace norp
