// FileManagerApp: the event filter, the idle step and the global commands of the menu bar
// and the status line.
#include "filemanager/app/application.h"

#include "filemanager/app/commands.h"
#include "filemanager/app/confirm_options.h"
#include "filemanager/app/display_settings.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/launcher.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/system_info.h"
#include "kit/core/resource_file.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/system_dialogs.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/dos/process.h"
#include "platform/input/event_pump.h"

#include <cstring>

namespace norp {

namespace {

constexpr std::uint16_t NotSupportedText = 11460;
constexpr std::uint16_t ChangeDirFailedText = 11480;

// The record of "RunDialog": the command line and the directory it runs in.
#pragma pack(push, 1)
struct RunDialogData {
    // Byte 0 is the length and the text starts at byte 1, with no terminating NUL; PutString and
    // GetString work on this form.
    std::uint8_t CommandLine[256] = {}; // string[255]
    // Borrowed: points into RunCommandLine's directory string, which must stay alive and unchanged
    // while the dialog runs.
    const char* Directory = nullptr;
};
#pragma pack(pop)

// Blanks are spaces and tabs. A text of nothing else comes back empty, which RunCommandLine takes
// as nothing to run.
std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// Lists the same commands as the switch in HandleCommand, plus RefreshDisplay, which FetchEvent
// handles. A new global command has to be added in both places.
bool FileManagerApp::IsGlobalCommand(std::uint16_t command) {
    switch (command) {
    case Command::NewWindow:
    case Command::Search:
    case Command::InstallEditor:
    case Command::FormatFloppy:
    case Command::CopyDisk:
    case Command::MakeSystemDisk:
    case Command::Tile:
    case Command::Cascade:
    case Command::CloseAll:
    case Command::WindowList:
    case Command::DosShell:
    case Command::Run:
    case Command::MouseSettings:
    case Command::VideoMode:
    case Command::ExitToCurrentDir:
    case Command::Palette:
    case Command::Confirmations:
    case Command::About:
    case Command::AboutKit:
    case Command::ScreenDump:
    case Command::VideoInfo:
    case Command::DpmiInfo:
    case Command::RefreshDisplay:
        return true;
    default:
        return false;
    }
}

void FileManagerApp::FetchEvent(kit::Event& event) {
    kit::Application::FetchEvent(event);
    if (event.What == kit::EvCommand && event.Command == Command::RefreshDisplay) {
        RefreshDisplay();
        event.What = kit::EvNothing;
    } else if (event.What == kit::EvKeyDown && event.KeyCode == CtrlPrtScKey) {
        seams_.DumpScreen();
        event.What = kit::EvNothing;
    }
}

// Spreads the idle work over the clock by the tick count modulo 3: tick 9 gives 0 and updates the
// command states, tick 10 gives 1 and does nothing, tick 11 gives 2 and runs the kit's own idle
// step.
void FileManagerApp::IdleStep() {
    kit::DrawContext& dc = Gfx.Context();
    const kit::Font* font = dc.FontSet();
    // Only the low 16 bits count, so the cycle slips at the wrap: ticks 65535 and 65536 both give
    // 0.
    const std::uint32_t r = (Pump().Time().TickCount() & 0xFFFF) % 3;
    if (r == 0) {
        kit::Desktop* desktop = GetDesktop();
        kit::View* focused = desktop != nullptr ? desktop->Current : nullptr;
        // Asks the desktop's current view whether it is a tree window. A non-null answer is used
        // below as a kit::View pointer, so whatever answers this query must return one.
        void* window = focused != nullptr
                           ? kit::SendViewMessage(focused, kit::EvBroadcast,
                                                  Broadcast::TreeWindowQuery, nullptr)
                           : nullptr;
        if (window == nullptr) {
            kit::CommandSet both = FileCommandSet();
            both.Add(TreeWindowCommandSet());
            SetCommandsEnabled(both, false);
        } else if (kit::SendViewMessage(static_cast<kit::View*>(window), kit::EvBroadcast,
                                        Broadcast::FileFocusQuery, nullptr) != nullptr) {
            kit::CommandSet both = FileCommandSet();
            both.Add(TreeWindowCommandSet());
            SetCommandsEnabled(both, true);
        } else {
            // Tree window without file focus: its own commands stay on and the file commands go
            // off. The order matters for a command in both sets, as the later call enables it
            // again.
            SetCommandsEnabled(FileCommandSet(), false);
            SetCommandsEnabled(TreeWindowCommandSet(), true);
        }
    } else if (r == 2) {
        kit::Application::IdleStep();
    }
    // Puts back the font found on entry, whichever branch ran, so that idle work cannot change the
    // font under drawing code.
    dc.SetFont(font);
}

void FileManagerApp::HandleCommand(kit::Event& event) {
    kit::Application::HandleCommand(event);
    if (event.What != kit::EvCommand) return;
    switch (event.Command) {
    case Command::NewWindow:
        seams_.OpenTreeWindow(StartDirectory);
        break;
    case Command::Search:
        seams_.StartSearch();
        break;
    case Command::InstallEditor:
        seams_.EditCustomViewer();
        break;
    case Command::FormatFloppy:
        seams_.FormatFloppy();
        break;
    case Command::CopyDisk:
    case Command::MakeSystemDisk:
        ShowMessage(MessageText::ById(NotSupportedText), {},
                    MessageOption::Information | MessageOption::Ok);
        break;
    case Command::Tile:
        if (kit::Desktop* desktop = GetDesktop()) desktop->TileWindows();
        break;
    case Command::Cascade:
        if (kit::Desktop* desktop = GetDesktop()) desktop->CascadeWindows();
        break;
    case Command::CloseAll:
        CloseAllWindows();
        break;
    case Command::WindowList:
        ShowWindowList();
        break;
    case Command::DosShell:
        RunDosShellCommand();
        break;
    case Command::Run:
        RunCommandLine();
        break;
    case Command::MouseSettings:
        kit::RunModalDialog("MouseDlg", nullptr);
        break;
    case Command::VideoMode:
        kit::RunVideoModeDialog();
        break;
    case Command::ExitToCurrentDir:
        ExitToCurrentDirectory();
        break;
    case Command::Palette:
        seams_.ChoosePalette();
        break;
    case Command::Confirmations:
        EditConfirmations();
        break;
    case Command::About:
        ShowAboutBox();
        break;
    case Command::AboutKit:
        ShowKitAboutBox();
        break;
    case Command::ScreenDump:
        seams_.DumpScreen();
        break;
    case Command::VideoInfo:
        ShowVideoInfo();
        break;
    case Command::DpmiInfo:
        ShowDpmiInfo();
        break;
    default:
        return; // not ours: the event goes on unchanged
    }
    ConsumeEvent(event);
}

// --- The routines ---------------------------------------------------------------------------

void FileManagerApp::RefreshDisplay() {
    // The mode must be read before the field is cleared. With 0 recorded, the request differs from
    // the current mode and cannot pass for a change to the mode already set.
    const std::uint16_t mode = Gfx.VideoMode;
    Gfx.VideoMode = 0;
    Gfx.ChangeVideoMode(mode);
}

void FileManagerApp::CloseAllWindows() {
    kit::Desktop* desktop = GetDesktop();
    if (desktop == nullptr) return;
    // A snapshot: closing a window changes the desktop's list while it is walked.
    const std::vector<kit::View*> views = desktop->Children();
    for (kit::View* view : views) {
        // Closing one window may have removed others in the snapshot, so each pointer is looked up
        // in the live list before it is used. The background is a child of the desktop too, but
        // must stay.
        if (desktop->IndexOf(view) < 0 || view == desktop->BackgroundView) continue;
        kit::Event close = kit::Event::MakeCommand(Command::Close);
        view->HandleEvent(close);
    }
}

void FileManagerApp::ShowWindowList() {
    // Passed to the dialog by address and overwritten with the chosen view. It starts as the
    // desktop itself, which therefore stands for no window chosen.
    kit::View* record = GetDesktop();
    if (record == nullptr) return;
    if (kit::RunModalDialog("WindowListDlg", &record) != Command::Ok) return;
    // The choice is checked against the desktop's present children, so a null, the starting value
    // or a view that is no longer there gets no focus.
    if (record != nullptr && record != GetDesktop() && GetDesktop()->IndexOf(record) >= 0)
        record->TakeFocus();
}

void FileManagerApp::ShowAboutBox() {
    kit::RunModalDialog("AboutBox", nullptr);
}
void FileManagerApp::ShowKitAboutBox() {
    kit::RunModalDialog("AboutGvBox", nullptr);
}

void FileManagerApp::ShowVideoInfo() {
    // Declared outside the data and kept until the dialog has closed, since the record may refer
    // to these texts.
    VideoInfoTexts texts;
    VideoInfoData data = MakeVideoInfo(Gfx.DriverInformation(), texts);
    kit::RunModalDialog("VideoInfoDlg", &data);
}

void FileManagerApp::ShowDpmiInfo() {
    std::string processor;
    DpmiInfoData data = MakeDpmiInfo(Gfx.DriverInformation(), ProbeHostProcessor(), processor);
    kit::RunModalDialog("DpmiInfoDlg", &data);
}

void FileManagerApp::EditConfirmations() {
    // The qualification is needed: inside this method the plain name would find the member
    // EditConfirmations and not the free function. The flags are passed straight from the
    // program's one settings record.
    norp::EditConfirmations(
        [](std::string_view key, ConfirmOptionsData& data) {
            return kit::RunModalDialog(key, &data, true);
        },
        TheSettings().Confirmations);
}

// Without an answering tree window StartDirectory keeps its value. It is set before EndModal, so
// the code that runs after the modal loop finds the new directory.
void FileManagerApp::ExitToCurrentDirectory() {
    if (std::optional<std::string> dir = FocusedTreeDirectory()) StartDirectory = *dir;
    EndModal(Command::Exit);
}

// The view that answers the broadcast fills the buffer. The null result, not an empty buffer,
// tells that nobody answered, so callers can tell a missing tree window from an empty path.
std::optional<std::string> FileManagerApp::FocusedTreeDirectory() {
    std::string buffer;
    if (GetDesktop() == nullptr) return std::nullopt;
    if (kit::SendViewMessage(GetDesktop(), kit::EvBroadcast, Broadcast::CurrentDirQuery, &buffer) ==
        nullptr)
        return std::nullopt;
    return buffer;
}

bool FileManagerApp::RunInDirectory(const std::string& directory, bool shell,
                                    const std::string& line) {
    // Remembered before anything changes, so that "change back" really goes back.
    const std::string saved = kit::CurrentDirOfDrive(0);
    if (kit::DosError err = kit::ChangeDir(directory); err != 0) {
        ShowMessage(MessageText::ById(ChangeDirFailedText), {kit::Utf8ToCp437(directory)},
                    MessageOption::Error | MessageOption::Ok);
        return false;
    }
    platform::dos::ExecSpec spec;
    spec.kind =
        shell ? platform::dos::ExecKind::InteractiveShell : platform::dos::ExecKind::CommandLine;
    spec.parameters = line; // whole: the interpreter takes it as one argument
    spec.dosCwd = directory;
    spec.waitForKey = !shell;
    const kit::DosError err = RunProgram(spec, shell ? "COMSPEC" : line, [this, shell] {
        if (shell) ShellBanner();
    });
    kit::ChangeDir(saved);
    seams_.BroadcastDirChanged(nullptr);
    return err == 0;
}

void FileManagerApp::RunDosShell() {
    RunInDirectory(kit::CurrentDirOfDrive(0), true, {});
}

// Prefers the directory of the answering tree window; without one the shell starts in the current
// directory.
void FileManagerApp::RunDosShellCommand() {
    if (std::optional<std::string> dir = FocusedTreeDirectory())
        RunInDirectory(*dir, true, {});
    else
        RunDosShell();
}

void FileManagerApp::RunCommandLine() {
    std::string directory = kit::CurrentDirOfDrive(0);
    void* item = GetDesktop() != nullptr
                     ? kit::SendViewMessage(GetDesktop(), kit::EvBroadcast,
                                            Broadcast::FocusedListQuery, nullptr)
                     : nullptr;
    if (item == nullptr) return;
    // The file list answers with its focused item; its directory and name come through the
    // file-item seam.
    RunDialogData data;
    std::string name, parent;
    seams_.FocusedItemPath(item, parent, name);
    if (!parent.empty()) directory = parent;
    // The dialog shows code page 437; what the user leaves of the preset keeps the host's
    // bytes, and typed letters become the host's.
    std::string preset;
    if (!name.empty()) {
        std::string quoted;
        platform::dos::Interpreter shell =
            platform::dos::ChooseInterpreter(platform::dos::Services());
        // A name that cannot be quoted or does not fit the line leaves the line empty.
        if (platform::dos::QuoteForCommandLine(name, shell.slashC, quoted) && quoted.size() <= 255)
            preset = quoted;
    }
    kit::PutStringField(data.CommandLine, kit::Utf8ToCp437(preset));
    const std::string shownDirectory = kit::Utf8ToCp437(directory);
    data.Directory = shownDirectory.c_str();
    if (kit::RunModalDialog("RunDialog", &data) != Command::Ok) return;
    const std::string line =
        TrimBlanks(kit::EditedHostText(kit::StringField(data.CommandLine), preset));
    if (line.empty()) return;
    RunInDirectory(directory, false, line);
}

} // namespace norp
