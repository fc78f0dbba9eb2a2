// Running programs and files, the custom editor, and the viewer windows.
#include "filemanager/app/launcher.h"

#include "filemanager/app/application.h"
#include "filemanager/app/associations.h"
#include "filemanager/app/display_settings.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/program_seams.h"
#include "kit/core/string_list.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/application.h"
#include "kit/views/window.h"
#include "platform/dos/file_services.h"
#include "platform/input/event_pump.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace norp {

namespace {

// Turns a chosen file into a command and runs it. RunFileDialog and RunCustomViewer both start
// from a LaunchFile, build an ExecSpec whose working directory is the file's own, so that the bare
// file name is enough on the command line, and hand it to RunProgram, which gives up the screen
// and takes it back. Both then broadcast a directory change. The custom editor's command is
// written to the settings by EditCustomViewer and split again at each run, so StoredProgram and
// SplitAtFirstBlank must stay exact opposites. Viewers and the broadcast are reached through the
// application's seams, and an empty seam makes the call do nothing.
constexpr std::int16_t FileNotFoundError = 2;
constexpr std::int16_t BadNameError = 41;
constexpr std::int16_t PathTooLongError = 44;
constexpr std::size_t LineMax = 255; // string[255] of the dialogs' lines

constexpr std::uint8_t HiddenAttribute = 0x02;
constexpr std::uint8_t VolumeAttribute = 0x08;
constexpr std::uint8_t DirectoryAttribute = 0x10;

// Only the name's extension is raised to upper case, so entries of the list must be in capitals
// and carry their dot, or they never match.
bool ExtensionIsOneOf(std::string_view name, std::initializer_list<std::string_view> list) {
    const std::string extension = kit::UpperCaseString(ExtensionOf(name));
    return std::find(list.begin(), list.end(), extension) != list.end();
}

std::string HostPathOf(std::string_view dosPath) {
    std::string host;
    // An empty result covers both absent services and a path that cannot be translated; callers
    // test for empty instead of an error code.
    if (!platform::dos::HaveServices() ||
        platform::dos::Services().HostPathOf(dosPath, host) != platform::dos::ErrCode::Ok)
        return {};
    return host;
}

bool HostExecutable(const LaunchFile& file) {
    const std::string host = HostPathOf(file.Path());
    struct stat st {};
    // The regular-file test is needed beside the access test, because on a directory the execute
    // bit means permission to search it.
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(host.c_str(), X_OK) == 0;
}

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Text of blanks only gives an empty string. Otherwise "  a b " has first 2 and last 4, so 3
    // characters, "a b", are kept. Tabs are not removed.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

void Notify(std::uint16_t id, std::initializer_list<kit::FormatParam> params) {
    ShowMessage(MessageText::ById(id), params, MessageOption::Error | MessageOption::Ok);
}

void BroadcastAllDirectoriesChanged() {
    auto* app = dynamic_cast<FileManagerApp*>(kit::TheApplication());
    if (app != nullptr && app->Seams().BroadcastDirChanged) app->Seams().BroadcastDirChanged(nullptr);
}

// The file's directory can be the program's working directory (a host directory).
bool DirectoryUsable(const LaunchFile& file) {
    return !HostPathOf(file.Directory).empty();
}

// How a program file is named at the start of a command line run in its own directory.
bool ProgramInLine(const LaunchFile& file, std::string& out) {
    std::string name;
    // The "./" is needed because a Unix shell looks up a bare name on the path and not in the
    // working directory.
    if (!QuoteFileName("./" + file.Name, name)) return false;
    // The name alone is enough when the file is no batch file, when the host can execute it, or
    // when the interpreter is of the slashC kind. Otherwise "run.sh" becomes the shell's name, a
    // blank and the quoted "./run.sh".
    if (!IsBatchFile(file.Name) || HostExecutable(file) ||
        platform::dos::ChooseInterpreter(platform::dos::Services()).slashC) {
        out = name;
        return true;
    }
    // A script without the execute bit is handed to the shell.
    std::string shell;
    if (!QuoteFileName(platform::dos::ShellInterpreter(), shell)) return false;
    out = shell + " " + name;
    return true;
}

// The host path of a command's program, quoted for the command line; the not-found error
// when it is not there.
bool ProgramForLine(std::string_view program, std::string& out) {
    // The search comes before the display is suspended, so a missing program is reported while the
    // screen is still in place. A path that cannot be quoted ends with the same error.
    const std::string host = kit::FindOnPathList(program);
    if (host.empty() || !QuoteFileName(host, out)) {
        ShowFileError(FileNotFoundError, FileOp::Execute, program, FileButtons::Ok);
        return false;
    }
    return true;
}

// "ExeDlg" on the program text and the parameters; false unless it ended with OK.
bool AskParameters(const std::string& program, std::string& parameters) {
    // The dialog's field holds at most 255 characters after its length byte. A longer preset is
    // refused here, since a cut one could name a different file.
    if (parameters.size() > LineMax) {
        ShowFileError(PathTooLongError, FileOp::Execute, program, FileButtons::Ok);
        return false;
    }
    // Shown in code page 437; what the user leaves of the preset keeps the host's bytes.
    const std::string shownProgram = kit::Utf8ToCp437(program), preset = parameters;
    ExecuteDialogData data;
    // The record only borrows this pointer, so shownProgram must live until the modal dialog has
    // returned.
    data.Program = shownProgram.c_str();
    kit::PutStringField(data.Parameters, kit::Utf8ToCp437(preset));
    if (kit::RunModalDialog("ExeDlg", &data) != EndCommand::Ok) return false;
    // The caller's parameters are replaced only after OK; a cancelled dialog leaves them as they
    // were.
    parameters = kit::EditedHostText(kit::StringField(data.Parameters), preset);
    return true;
}

// The name of an existing file the text names by its path, as a host path; empty otherwise.
std::string ExistingFileAt(std::string_view text) {
    // A bare word such as "edit" names no place and gives an empty result. Text that starts with
    // "/" is taken as a host path already; other forms, such as "C:\X", are translated first.
    if (text.find_first_of("/\\:") == std::string_view::npos) return {};
    const std::string host = text.starts_with('/') ? std::string(text) : HostPathOf(text);
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? host
                                                                                   : std::string();
}

} // namespace

std::string LaunchFile::Path() const {
    return kit::AddTrailingBackslash(Directory) + Name;
}

bool IsBatchFile(std::string_view name) {
    return ExtensionIsOneOf(name, {".BAT", ".SH"});
}

bool IsProgramFile(const LaunchFile& file) {
    // The attributes decide before the extension does: a hidden ".EXE" is no program, and
    // RunFileDialog then looks for its association.
    if ((file.Attributes & (HiddenAttribute | VolumeAttribute | DirectoryAttribute)) != 0)
        return false;
    return ExtensionIsOneOf(file.Name, {".EXE", ".COM", ".BAT", ".SH"}) || HostExecutable(file);
}

bool IsTextFile(const LaunchFile& file) {
    // Hidden is not in this mask, unlike in IsProgramFile, so a hidden ".TXT" still counts as a
    // text file.
    if ((file.Attributes & (VolumeAttribute | DirectoryAttribute)) != 0) return false;
    return ExtensionIsOneOf(file.Name, {".TXT", ".DOC", ".INI", ".SCR"});
}

SplitCommand SplitAtFirstBlank(std::string_view command) {
    // For example, "C:\My Apps\ed" in double quotes followed by " -r" gives the program C:\My
    // Apps\ed, the options "-r" and Blank true. Without a closing quote the text is split at its
    // first blank, and the opening quote stays in the program.
    if (command.starts_with('"')) {
        const auto close = command.find('"', 1);
        if (close != std::string_view::npos) {
            SplitCommand split{std::string(command.substr(1, close - 1)), {}, false};
            std::string_view rest = command.substr(close + 1);
            split.Blank = rest.starts_with(' ');
            // Just one blank is taken off; further ones belong to the options. Text that touches
            // the closing quote also goes to the options, with Blank false.
            if (split.Blank) rest.remove_prefix(1);
            split.Options = std::string(rest);
            return split;
        }
    }
    const auto blank = command.find(' ');
    if (blank == std::string_view::npos) return {std::string(command), {}, false};
    // A trailing blank survives: "ed -r " gives the options "-r ". RunFileDialog depends on this
    // when it joins an association's options to the file name.
    return {std::string(command.substr(0, blank)), std::string(command.substr(blank + 1)), true};
}

bool StoredProgram(std::string_view program, std::string& out) {
    // A quote further inside needs no quoting when there is no blank, because the split looks for
    // a quote only at the start.
    if (program.find(' ') == std::string_view::npos && !program.starts_with('"')) {
        out = std::string(program);
        return true;
    }
    // The split ends a quoted program at the next quote, so a path with a quote of its own would
    // come back cut short.
    if (program.find('"') != std::string_view::npos) return false;
    out = "\"" + std::string(program) + "\"";
    return true;
}

std::string JoinCommand(const std::string& storedProgram, const SplitCommand& typed) {
    // Blank is tested, not Options, so that "ed " with nothing after it keeps its blank.
    return typed.Blank ? storedProgram + " " + typed.Options : storedProgram;
}

bool QuoteFileName(std::string_view name, std::string& out) {
    // The quoting must suit the interpreter that will read the line. Without services the slashC
    // form is not used.
    const bool slashC = platform::dos::HaveServices() &&
                        platform::dos::ChooseInterpreter(platform::dos::Services()).slashC;
    return platform::dos::QuoteForCommandLine(name, slashC, out);
}

kit::DosError RunProgram(const platform::dos::ExecSpec& spec, std::string_view shownName,
                         const std::function<void()>& beforeRun) {
    kit::Application* app = kit::TheApplication();
    platform::Presenter* display = app != nullptr ? &app->Pump().Display() : nullptr;
    platform::MouseDriver* mouse = app != nullptr ? &app->Pump().Mouse() : nullptr;
    // The position is read before the display is suspended, because the program that runs may move
    // the mouse.
    const platform::MouseState where = mouse != nullptr ? mouse->CurrentState()
                                                        : platform::MouseState{};
    // The hooks hold beforeRun by reference, so they are valid only during this call and are taken
    // out again right after the run.
    kit::SetExecHooks({[display, &beforeRun] {
                           if (display != nullptr) display->Suspend();
                           if (beforeRun) beforeRun();
                       },
                       [display] {
                           if (display != nullptr) display->Resume();
                       }});
    const kit::DosError error = kit::ExecProgram(spec);
    kit::SetExecHooks({});
    if (app != nullptr) {
        // Mouse and screen are restored before a message is shown, so that the box appears over a
        // redrawn desktop.
        if (mouse != nullptr && mouse->Present()) mouse->SetPosition(where.x, where.y);
        app->SetupScreen();
        app->Invalidate(app->Gfx.ScreenClip());
    }
    // The exit code is looked at only when the start succeeded, and just its low byte counts:
    // 0x0103 shows 3, 0x0100 shows nothing. An exit code does not change the returned value, which
    // stays 0.
    if (error != 0) {
        ShowFileError(static_cast<std::int16_t>(error), FileOp::Execute, shownName,
                      FileButtons::Ok);
    } else if (const int code = kit::LastExitCode() & 0xFF; code != 0) {
        ShowMessage(MessageText::ById(LaunchText::ExitCode), {code},
                    MessageOption::Error | MessageOption::Ok);
    }
    return error;
}

void RunFileDialog(const LaunchFile& file, bool ask) {
    const bool program = IsProgramFile(file);
    // Stays null for a program and for a text file without an association; the choice of the
    // parameter dialog below depends on that.
    const Association* association = nullptr;
    std::string command; // the program of an association or of the custom editor
    std::string parameters;
    bool wait = false;
    if (!program) {
        association = FindAssociation(ExtensionOf(file.Name));
        std::string text;
        bool editor = false;
        if (association != nullptr) {
            text = association->Command;
            wait = association->WaitForEsc;
        }
        // An association with an empty command also comes here. It stays set, so its wait and
        // prompt options still apply to the custom editor.
        if (text.empty() && IsTextFile(file) && !TheSettings().CustomViewerCommand.empty()) {
            text = TheSettings().CustomViewerCommand;
            editor = true;
        }
        if (text.empty()) {
            Notify(LaunchText::NoAssociation, {file.Path()});
            return;
        }
        const SplitCommand split = SplitAtFirstBlank(text);
        command = split.Program;
        std::string name;
        if (!QuoteFileName(file.Name, name)) {
            ShowFileError(BadNameError, FileOp::Execute, file.Path(), FileButtons::Ok);
            return;
        }
        // An association's options run straight into the name (a command written with a
        // trailing blank gets one); the custom editor gets its options, then the name.
        parameters = editor ? (split.Options.empty() ? name : split.Options + " " + name)
                            : split.Options + name;
    }
    // Tested before the parameter dialog, so that nobody types parameters for a run that cannot
    // start.
    if (!DirectoryUsable(file)) {
        // The path goes in as a parameter: a "%" in it is not a format field.
        const std::string text(kit::TheStringList().Get(LaunchText::CannotPrepare));
        ShowMessage(MessageText::Of(text + "%s"), {kit::Utf8ToCp437(file.Path())},
                    MessageOption::Error | MessageOption::Ok);
        return;
    }
    // With an association its own setting decides and ask is ignored. The dialog opens with the
    // quoted file name already in the parameter line, where it can be edited.
    if ((association == nullptr && ask) ||
        (association != nullptr && association->PromptForParameters)) {
        if (!AskParameters(program ? file.Name : command, parameters)) return;
    }

    platform::dos::ExecSpec spec;
    spec.dosCwd = file.Directory;
    spec.waitForKey = wait;
    std::string shown;
    if (program) {
        shown = file.Path();
        // Parameters of blanks only count as none, and the file is then started without a command
        // line. A batch file that the host cannot execute itself goes as a script.
        if (TrimBlanks(parameters).empty()) {
            spec.kind = IsBatchFile(file.Name) && !HostExecutable(file)
                            ? platform::dos::ExecKind::Script
                            : platform::dos::ExecKind::Direct;
            spec.program = file.Path();
        } else {
            // Typed parameters are a command line: the interpreter reads them.
            std::string start;
            if (!ProgramInLine(file, start)) {
                ShowFileError(BadNameError, FileOp::Execute, file.Path(), FileButtons::Ok);
                return;
            }
            spec.kind = platform::dos::ExecKind::CommandLine;
            spec.parameters = start + " " + parameters;
        }
    } else {
        shown = command;
        std::string start;
        if (!ProgramForLine(command, start)) return;
        spec.kind = platform::dos::ExecKind::CommandLine;
        spec.parameters = start + " " + parameters;
    }
    RunProgram(spec, shown);
    // Done after a failed start as well, since the result of RunProgram is not tested.
    BroadcastAllDirectoriesChanged();
}

void RunCustomViewer(const LaunchFile& file) {
    const std::string& command = TheSettings().CustomViewerCommand;
    if (command.empty()) {
        Notify(LaunchText::NoEditor, {});
        return;
    }
    if (!DirectoryUsable(file)) return;
    const SplitCommand split = SplitAtFirstBlank(command);
    std::string start, name;
    if (!ProgramForLine(split.Program, start)) return;
    if (!QuoteFileName(file.Name, name)) {
        ShowFileError(BadNameError, FileOp::Execute, file.Path(), FileButtons::Ok);
        return;
    }
    platform::dos::ExecSpec spec;
    spec.kind = platform::dos::ExecKind::CommandLine;
    // The options bring their own leading blank, so empty options do not leave two blanks between
    // program and file name.
    spec.parameters = start + (split.Options.empty() ? "" : " " + split.Options) + " " + name;
    spec.dosCwd = file.Directory;
    RunProgram(spec, split.Program);
    BroadcastAllDirectoriesChanged();
}

void EditCustomViewer() {
    std::string text = TheSettings().CustomViewerCommand;
    // Each refused entry opens the dialog again with text as its preset. The loop ends only with
    // an ending other than OK, which leaves the setting alone, or with a command that passed every
    // test.
    for (;;) {
        std::uint8_t line[kit::StringFieldMax + 1] = {};
        kit::PutStringField(line, text);
        if (kit::RunModalDialog("CustomViewerDlg", line) != EndCommand::Ok) return;
        const SplitCommand split = SplitAtFirstBlank(TrimBlanks(kit::StringField(line)));
        const std::string found = kit::FindOnPathList(split.Program);
        if (found.empty()) {
            // An entry that names an existing file comes back in the dialog as its host path; any
            // other leaves the line empty. The same result picks which of the two messages is
            // shown.
            text = ExistingFileAt(split.Program);
            if (text.empty())
                Notify(LaunchText::NotOnPath, {});
            else
                Notify(LaunchText::NotExecutable, {kit::Utf8ToCp437(text)});
            continue;
        }
        std::string program;
        if (!StoredProgram(TrimBlanks(found), program)) {
            // No stored form gives this path back whole; a prefix of it must never run.
            ShowFileError(BadNameError, FileOp::Execute, found, FileButtons::Ok);
            text.clear();
            continue;
        }
        std::string result = program;
        if (!split.Options.empty()) result += " " + split.Options;
        // The whole command is measured: a program of 250 characters, a blank and options of 5
        // make 256 and are refused.
        if (result.size() > LineMax) {
            // The configuration keeps at most 255 characters; nothing is cut.
            ShowFileError(PathTooLongError, FileOp::Execute, result, FileButtons::Ok);
            text.clear();
            continue;
        }
        TheSettings().CustomViewerCommand = result;
        return;
    }
}

namespace {

const ProgramSeams* Seams() {
    // The cast gives null both without an application and with one of another class, so callers
    // need a single test.
    auto* app = dynamic_cast<FileManagerApp*>(kit::TheApplication());
    return app != nullptr ? &app->Seams() : nullptr;
}

} // namespace

void OpenHexViewer(const LaunchFile& file) {
    if (const ProgramSeams* seams = Seams(); seams != nullptr && seams->ViewAsHex)
        seams->ViewAsHex(file.Path(), -1);
}

void OpenTextViewer(const LaunchFile& file) {
    if (const ProgramSeams* seams = Seams(); seams != nullptr && seams->ViewAsText)
        seams->ViewAsText(file.Path());
}

void OpenImageViewer(const LaunchFile& file) {
    if (const ProgramSeams* seams = Seams(); seams != nullptr && seams->ViewAsImage)
        seams->ViewAsImage(file.Path());
}

void InstallLauncherSeams(ProgramSeams& seams) {
    // Only these slots are set; the others keep what they hold. The last one makes a new part at
    // each call, and the caller owns it.
    seams.EditCustomViewer = EditCustomViewer;
    seams.InitAssociations = InitAssociations;
    seams.DoneAssociations = DoneAssociations;
    seams.MakeAssociationPart = [] { return std::make_unique<AssociationConfigPart>(); };
}

} // namespace norp
