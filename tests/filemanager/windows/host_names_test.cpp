// Host names outside ASCII in the tree window's dialogs and title: the dialogs show them in
// code page 437, what the user leaves of a preset still names the same host file (also where
// characters showed as '?'), and typed code page 437 letters become the host's UTF-8.
#include "filemanager/app/commands.h"
#include "filemanager/windows/command_support.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "kit/core/text.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_command_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

#include "kit/gfx/cp437_text.h"

#include <filesystem>

namespace norp {
namespace {

using testing::DialogAnswer;

const std::string Cjk = "\xE6\x97\xA5\xE6\x9C\xAC"; // two characters code page 437 lacks
const std::string Umlaut = "\xC3\x84";              // A with diaeresis, 8Eh in code page 437

// The record of the name dialogs as the user saw it.
struct SeenRecord {
    std::string Shown, Line;
};

class HostNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        ASSERT_TRUE(drives.File("c/" + Umlaut + "rger/" + Cjk + ".txt", "data"));
        ASSERT_TRUE(drives.Dir("d/target"));
        window = desk.Open('C');
        DirTreeView& tree = *window->tree;
        for (int row = 0; row < tree.Range; ++row)
            if (tree.NodeAtRow(row)->name == Umlaut + "rger") tree.MoveFocusTo(row);
        testing::FinishScan(*window);
        pane = window->fileList;
        ASSERT_EQ(pane->Range, 1);
        pane->MoveFocusTo(0);
    }
    // Answers the next dialog with OK, keeping what it showed, the line typed over.
    void Answer(const char* key, std::string line) {
        hooks.Dialogs.push_back({key, Command::Ok, [this, line](void* record) {
                                     auto& data = *static_cast<NameDialogData*>(record);
                                     seen = {data.Shown, kit::StringField(data.Line)};
                                     kit::PutStringField(data.Line, line);
                                 }});
    }
    void Run(kit::View& view, std::uint16_t command) {
        kit::Event e = kit::Event::MakeCommand(command);
        view.HandleCommand(e);
    }
    bool Exists(const std::string& relative) const { return drives.HostExists(relative); }

    testing::ModelDrives drives;
    testing::WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    testing::WindowResources resources;
    testing::ScriptedMessageBoxes boxes;
    testing::CommandHooks hooks{desk.Desk};
    TreeWindow* window = nullptr;
    FileListPane* pane = nullptr;
    SeenRecord seen;
};

TEST_F(HostNamesTest, TheTitleShowsTheDirectoryInCodePage437) {
    EXPECT_EQ(window->GetTitle(), "C:\\\x8Erger\\*.*");
}

TEST_F(HostNamesTest, RenameShowsTheNameAndKeepsWhatIsLeftOfIt) {
    const std::string dir = "c/" + Umlaut + "rger/";
    const struct {
        const char* typed;
        std::string becomes;
    } cases[] = {
        {"??.bak", Cjk + ".bak"},                     // the end changed, the '?'s kept
        {"\x8E-??.bak", Umlaut + "-" + Cjk + ".bak"}, // a typed letter of code page 437
        {"plain.txt", "plain.txt"},
    };
    std::string now = Cjk + ".txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.becomes);
        Answer("RenameFileDlg", c.typed);
        Run(*pane, Command::Rename);
        EXPECT_EQ(seen.Shown, kit::Utf8ToCp437(now));
        EXPECT_EQ(seen.Line, kit::Utf8ToCp437(now));
        EXPECT_TRUE(Exists(dir + c.becomes));
        EXPECT_FALSE(Exists(dir + now));
        now = c.becomes;
        testing::FinishScan(*window);
        pane->MoveFocusTo(0);
    }
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(HostNamesTest, CopyOfOneFileShowsTheDirectoryAndTheName) {
    // A target typed before the name the user left: the copy is the same host name.
    Answer("Copy1FileDlg", "D:\\target\\??.txt");
    Run(*pane, Command::Copy);
    EXPECT_EQ(seen.Shown, "C:\\\x8Erger");
    EXPECT_EQ(seen.Line, "??.txt");
    EXPECT_TRUE(Exists("d/target/" + Cjk + ".txt"));
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(HostNamesTest, TreeDialogsTakeTypedLettersAsTheHostsCharacters) {
    DirTreeView& tree = *window->tree;
    // A new directory typed with a code page 437 letter.
    Answer("CreateDirDlg", "\x8E-neu");
    Run(*window, Command::CreateDirectory);
    EXPECT_EQ(seen.Shown, "C:\\\x8Erger");
    EXPECT_TRUE(Exists("c/" + Umlaut + "rger/" + Umlaut + "-neu"));
    // The directory renamed with its preset changed at the end only.
    Answer("RenameDirDlg", "\x8Erger2");
    Run(tree, Command::Rename);
    EXPECT_EQ(seen.Line, "\x8Erger");
    EXPECT_TRUE(Exists("c/" + Umlaut + "rger2"));
    EXPECT_TRUE(boxes.Shown.empty());
}

} // namespace
} // namespace norp
