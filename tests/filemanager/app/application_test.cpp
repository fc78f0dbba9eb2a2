// The application object as the program builds it, headless on a temporary drive: after its
// start-up, the command sets follow the focused window in the idle step, and the global
// commands act (Copy Disk and Make System Disk say they are not supported, Close all closes
// every window, the window list focuses the window chosen, Run runs the line typed).
#include "filemanager/app/application.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/desktop_gadgets.h"
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/app/launcher.h"
#include "filemanager/app/palette_dialog.h"
#include "filemanager/app/screen_dump.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/fsmodel_seams.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/format_command.h"
#include "filemanager/viewers/open_viewers.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/search_window.h"
#include "filemanager/windows/tree_window.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"
#include "kit/dos/drive.h"
#include "kit/menus/menu_view.h"
#include "kit/menus/status_bar.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/recording_runner.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norp {
namespace {

namespace fs = std::filesystem;

// The record of "RunDialog" as the dialog fills it: the command line (a length-prefixed
// string of up to 255 characters) and the directory it runs in.
#pragma pack(push, 1)
struct RunRecord {
    std::uint8_t CommandLine[256];
    const char* Directory;
};
#pragma pack(pop)

// The program's application, whose message boxes are recorded and answered from the first one
// on (start-up says that there is no configuration file yet).
class RecordedApp : public FileManagerApp {
public:
    using FileManagerApp::FileManagerApp;
    void InitMessageBoxes() override {
        FileManagerApp::InitMessageBoxes();
        Boxes = std::make_unique<testing::ScriptedMessageBoxes>();
    }
    std::unique_ptr<testing::ScriptedMessageBoxes> Boxes;
};

class Application : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        ASSERT_TRUE(testing::ProgramTypesRegistered());
        // The program is %T/program: its resources and configuration lie beside it, on C:.
        fs::copy_file(fs::path(BINARY_ROOT) / "bin" / "NORP.WKR", map.Host("program.WKR"));
        ASSERT_TRUE(map.MakeHostDir("work/sub/deep"));
        ASSERT_TRUE(map.MakeHostDir("other/x"));
        ASSERT_TRUE(map.WriteHostFile("work/notes.txt", "notes\n"));
        // The first file of the root, so the focused one: a program.
        ASSERT_TRUE(map.WriteHostFile("a-tool.sh", "#!/bin/sh\n"));
        fs::permissions(map.Host("a-tool.sh"), fs::perms::owner_exec, fs::perm_options::add);
        kit::SetProgramRunner(&runner);
        kit::SetExecHooks(runner.Hooks());

        ProgramSeams seams;
        InstallFileSystemSeams(seams, [this] { return clock.TickCount(); });
        InstallTreeWindowSeams(seams);
        kit::InitDosLayer();
        InstallDesktopSeams(seams);
        InstallLauncherSeams(seams);
        InstallPaletteSeams(seams);
        InstallScreenDumpSeams(seams);
        InstallFormatSeams(seams);
        InstallOperationSeams(seams);
        InstallViewerSeams(seams);
        InstallSearchSeams(seams);
        app = std::make_unique<RecordedApp>(pump, std::move(seams));
        app->Startup();
        ASSERT_TRUE(app->StartupComplete());
        boxes = app->Boxes.get();
        boxes->Shown.clear();
    }

    void TearDown() override {
        kit::ModalDialogHook() = nullptr;
        if (app) app->Shutdown();
        app.reset();
        kit::DoneDosLayer();
        kit::SetProgramRunner(nullptr);
        kit::SetExecHooks({});
    }

    kit::Desktop& Desk() { return *app->GetDesktop(); }

    // The tree windows on the desktop, front to back.
    std::vector<TreeWindow*> Windows() {
        std::vector<TreeWindow*> windows;
        for (kit::View* v : Desk().Children())
            if (auto* w = dynamic_cast<TreeWindow*>(v)) windows.push_back(w);
        return windows;
    }

    void Command(std::uint16_t command) {
        kit::Event e = kit::Event::MakeCommand(command);
        app->HandleEvent(e);
    }

    // Tab until the file list of the focused window has the focus and Home, as a user moves to
    // the first file.
    void FocusFileList(TreeWindow& window) {
        for (int i = 0; i < 4 && window.Current != window.fileList; ++i) {
            kit::Event tab = kit::Event::Key(0x0F09);
            app->HandleEvent(tab);
        }
        ASSERT_EQ(window.Current, window.fileList);
        kit::Event home = kit::Event::Key(0x4700); // the first file is the focused one
        app->HandleEvent(home);
    }

    // The program's loop for a while without input: the file lists read their directories,
    // and the idle step that switches the command sets runs more than once.
    void Settle() {
        const std::uint64_t until = clock.Milliseconds() + 1000;
        for (int i = 0; i < 10000 && clock.Milliseconds() < until; ++i) {
            kit::Event e;
            app->GetEvent(e);
            if (e.What != kit::EvNothing) app->HandleEvent(e);
        }
    }

    platform::dos::ScopedDriveMap map{"C:=%T"};
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    platform::dos::RecordingRunner runner;
    std::unique_ptr<RecordedApp> app;
    testing::ScriptedMessageBoxes* boxes = nullptr;
};

TEST_F(Application, CommandSetsFollowTheFocusedWindow) {
    // Start-up opens one tree window; its file list or its tree has the focus.
    ASSERT_EQ(Windows().size(), 1u);
    TreeWindow* window = Windows()[0];
    ASSERT_NE(window->fileList, nullptr);
    ASSERT_NE(window->tree, nullptr);

    Settle(); // the list has read its directory
    FocusFileList(*window);
    Settle();
    EXPECT_TRUE(app->CommandEnabled(Command::ViewText));
    EXPECT_TRUE(app->CommandEnabled(Command::Copy));

    window->tree->TakeFocus();
    Settle();
    EXPECT_FALSE(app->CommandEnabled(Command::ViewText)); // no file has the focus
    EXPECT_TRUE(app->CommandEnabled(Command::Copy));

    Command(Command::CloseAll);
    ASSERT_TRUE(Windows().empty());
    Settle();
    EXPECT_FALSE(app->CommandEnabled(Command::ViewText));
    EXPECT_FALSE(app->CommandEnabled(Command::Copy));
    EXPECT_FALSE(app->CommandEnabled(Command::CreateDirectory));
    // The application's own commands stay.
    EXPECT_TRUE(app->CommandEnabled(Command::NewWindow));
    EXPECT_TRUE(app->CommandEnabled(Command::Run));
}

TEST_F(Application, CopyDiskAndMakeSystemDiskAreNotSupported) {
    for (std::uint16_t command : {Command::CopyDisk, Command::MakeSystemDisk}) {
        boxes->Shown.clear();
        Command(command);
        ASSERT_EQ(boxes->Shown.size(), 1u) << command;
        EXPECT_EQ(boxes->Shown[0].Id, 11460) << command;
    }
}

TEST_F(Application, CloseAllClosesEveryWindowAndKeepsTheBackground) {
    Command(Command::NewWindow);
    Command(Command::NewWindow);
    ASSERT_EQ(Windows().size(), 3u);
    kit::View* background = Desk().BackgroundView;
    Command(Command::CloseAll);
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(Desk().BackgroundView, background);
    EXPECT_GE(Desk().IndexOf(background), 0);
}

TEST_F(Application, TheWindowListFocusesTheWindowChosen) {
    Command(Command::NewWindow);
    Command(Command::NewWindow);
    const std::vector<TreeWindow*> windows = Windows();
    ASSERT_EQ(windows.size(), 3u);
    TreeWindow* chosen = windows.back(); // the one furthest back
    ASSERT_NE(Desk().Current, chosen);
    std::vector<std::string> shown;
    kit::ModalDialogHook() = [&](kit::View& dialog, void* record) -> std::uint16_t {
        shown.push_back(dynamic_cast<kit::Dialog&>(dialog).GetTitle());
        *static_cast<kit::View**>(record) = chosen;
        return Command::Ok;
    };
    Command(Command::WindowList);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Desk().Current, chosen);

    // Cancel changes nothing.
    TreeWindow* front = static_cast<TreeWindow*>(Desk().Current);
    kit::ModalDialogHook() = [&](kit::View&, void* record) -> std::uint16_t {
        *static_cast<kit::View**>(record) = windows[1];
        return Command::Cancel;
    };
    Command(Command::WindowList);
    EXPECT_EQ(Desk().Current, front);
}

TEST_F(Application, RunRunsTheTypedLineInTheFocusedListsDirectory) {
    ASSERT_EQ(Windows().size(), 1u);
    TreeWindow* window = Windows()[0];
    Settle();
    FocusFileList(*window);
    Settle();
    ASSERT_EQ(kit::ChangeDir("C:\\WORK"), 0); // elsewhere: the line runs where the list is

    std::string directory, preset;
    kit::ModalDialogHook() = [&](kit::View&, void* record) -> std::uint16_t {
        auto* r = static_cast<RunRecord*>(record);
        directory = r->Directory != nullptr ? r->Directory : "";
        preset.assign(reinterpret_cast<const char*>(r->CommandLine + 1), r->CommandLine[0]);
        const char line[] = "  make all  ";
        r->CommandLine[0] = sizeof line - 1;
        std::memcpy(r->CommandLine + 1, line, sizeof line - 1);
        return Command::Ok;
    };
    Command(Command::Run);
    EXPECT_EQ(directory, "C:\\");
    EXPECT_NE(preset.find("a-tool.sh"), std::string::npos) << preset; // the focused file
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(fs::path(runner.requests[0].hostCwd), fs::path(map.TempRoot()));
    const std::vector<std::string>& argv = runner.requests[0].argv;
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(argv.back(), "make all");               // trimmed, one argument of the interpreter
    EXPECT_EQ(kit::CurrentDirOfDrive(0), "C:\\work"); // the current directory is kept

    // Cancel runs nothing.
    kit::ModalDialogHook() = [](kit::View&, void*) -> std::uint16_t { return Command::Cancel; };
    Command(Command::Run);
    EXPECT_EQ(runner.requests.size(), 1u);
}

// The focused tree window's settings are the program's default; a window that is not focused
// keeps its own, and so does the default.
TEST_F(Application, FocusingAWindowMakesItsSettingsTheDefault) {
    Command(Command::NewWindow);
    ASSERT_EQ(Windows().size(), 2u);
    TreeWindow* front = Windows()[0];
    TreeWindow* back = Windows()[1];
    ASSERT_EQ(Desk().Current, front);
    back->settings.FileMask = "*.TXT";
    back->settings.SortKey = 2;
    front->settings.FileMask = "*.DAT";
    front->settings.SortKey = 3;
    EXPECT_NE(TheSettings().Display, back->settings); // the back window is not focused

    back->Select();
    ASSERT_EQ(Desk().Current, back);
    EXPECT_EQ(TheSettings().Display, back->settings);
    front->Select();
    EXPECT_EQ(TheSettings().Display.FileMask, "*.DAT");
    EXPECT_EQ(TheSettings().Display.SortKey, 3);
}

// Alt+= (Expand All) opens every level of the drive, not only the focused branch or one level.
TEST_F(Application, ExpandAllOpensEveryLevelOfTheDrive) {
    ASSERT_EQ(Windows().size(), 1u);
    TreeWindow* window = Windows()[0];
    Settle();
    window->tree->TakeFocus();
    // Root, other, work: the first level. The focus on "work".
    ASSERT_EQ(window->tree->Range, 3);
    window->tree->MoveFocusTo(2);
    ASSERT_EQ(window->tree->NodeAtRow(2)->name, "work");
    Command(Command::ExpandAll);
    EXPECT_EQ(window->tree->Range, 6); // root, other, x, work, sub, deep
}

// Every command of the menu bar and the status line reaches a handler that acts on it: the
// application's own, or the focused window's file list or tree. Commands that act on a file
// or a disk also show what they did (a dialog, a message, a program run or a window).
TEST_F(Application, EveryCommandOfTheMenuAndTheStatusLineIsHandled) {
    std::set<std::uint16_t> commands;
    std::function<void(const kit::Menu&)> collect = [&](const kit::Menu& menu) {
        for (const kit::MenuItem& item : menu.Items) {
            if (item.SubMenu)
                collect(*item.SubMenu);
            else if (!item.Separator)
                commands.insert(item.Command);
        }
    };
    auto* bar = dynamic_cast<kit::MenuBar*>(app->GetMenuBar());
    auto* status = dynamic_cast<HintStatusBar*>(app->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(status, nullptr);
    collect(bar->Items);
    for (const kit::StatusDef& def : status->Defs)
        for (const kit::StatusItem& item : def.Items)
            commands.insert(item.Command);
    ASSERT_GE(commands.size(), 50u); // the whole menu was read
    // Ending the program, and the kit's modal loops of the keyboard (menu, size/move).
    for (std::uint16_t c :
         {Command::Exit, Command::ExitToCurrentDir, Command::Menu, Command::Resize})
        commands.erase(c);

    // Next and Previous window want a second window.
    Command(Command::NewWindow);
    ASSERT_EQ(Windows().size(), 2u);

    int dialogs = 0;
    kit::ModalDialogHook() = [&](kit::View&, void*) -> std::uint16_t {
        ++dialogs;
        return Command::Cancel;
    };
    const std::set<std::uint16_t> mustShowAnEffect = {
        Command::Execute,   Command::ViewBitmap, Command::CustomEditor,
        Command::Associate, Command::LabelDisk,  Command::ViewText,
        Command::ViewHex,   Command::Properties, Command::DisplayPreferences};
    for (std::uint16_t c : commands) {
        SCOPED_TRACE("command " + std::to_string(c));
        while (Windows().size() < 2)
            Command(Command::NewWindow);
        auto* window = static_cast<TreeWindow*>(Desk().Current);
        ASSERT_NE(dynamic_cast<TreeWindow*>(Desk().Current), nullptr);
        Settle();
        FocusFileList(*window);
        const int dialogsBefore = dialogs;
        const std::size_t boxesBefore = boxes->Shown.size();
        const std::size_t runsBefore = runner.requests.size();
        const std::size_t viewsBefore = Desk().Children().size();
        kit::Event e = kit::Event::MakeCommand(c);
        if (c == Command::RefreshDisplay) {
            // Taken as it is fetched, in every state of the program.
            app->PutEvent(e);
            app->GetEvent(e);
        } else {
            app->HandleEvent(e);
        }
        if (e.What != kit::EvNothing && !Windows().empty()) {
            // Not the file list's: the tree's.
            window->tree->TakeFocus();
            e = kit::Event::MakeCommand(c);
            app->HandleEvent(e);
        }
        EXPECT_EQ(e.What, kit::EvNothing) << "no handler took it";
        if (mustShowAnEffect.contains(c)) {
            const bool effect = dialogs > dialogsBefore || boxes->Shown.size() > boxesBefore ||
                                runner.requests.size() > runsBefore ||
                                Desk().Children().size() != viewsBefore;
            EXPECT_TRUE(effect) << "nothing shown, run or opened";
        }
        // Whatever a command opened (a viewer, a search) is closed again.
        for (kit::View* v : std::vector<kit::View*>(Desk().Children()))
            if (dynamic_cast<TreeWindow*>(v) == nullptr && v != Desk().BackgroundView &&
                Desk().IndexOf(v) >= 0) {
                kit::Event close = kit::Event::MakeCommand(Command::Close);
                v->HandleEvent(close);
            }
    }
    EXPECT_TRUE(FileManagerApp::IsGlobalCommand(Command::ExitToCurrentDir));
}

} // namespace
} // namespace norp
