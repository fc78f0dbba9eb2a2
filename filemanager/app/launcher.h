// Launching: running a program with the screen giving way and coming back, running a file
// (a program directly, any other file through its association or the custom editor), the
// custom editor's command, and opening the viewer windows. The file is given as plain data
// (its directory, name and attributes), so a file list hands over its focused item as that.
#pragma once

#include "kit/dos/dos_layer.h"
#include "kit/gfx/geometry.h"
#include "platform/dos/process.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
class View;
}

namespace norp {

struct ProgramSeams;

// A file to run or view: its directory as a DOS path ("C:\WORK"), its name as stored and its
// DOS attributes.
struct LaunchFile {
    std::string Directory;
    std::string Name;
    std::uint8_t Attributes = 0;

    // The directory, a backslash and the name.
    std::string Path() const;
};

// Programs: the extensions ".EXE", ".COM", ".BAT" and ".SH" (compared without regard to case)
// or the host's execute bit, and none of hidden, volume label and directory.
bool IsProgramFile(const LaunchFile& file);
// Batch files, which the command interpreter runs: the extension ".BAT" or ".SH".
bool IsBatchFile(std::string_view name);
// Text files: ".TXT", ".DOC", ".INI" or ".SCR", and not a volume label or directory.
bool IsTextFile(const LaunchFile& file);

// Texts of the launcher.
namespace LaunchText {
constexpr std::uint16_t ExecuteTitle = 11163;    // "Execute Program"
constexpr std::uint16_t Executing = 11164;       // "Executing: %s"
constexpr std::uint16_t Parameters = 11165;      // "~P~arameters"
constexpr std::uint16_t EditorTitle = 11203;     // "Custom Editor"
constexpr std::uint16_t EditorLabel = 11204;     // "Custom ~E~ditor"
constexpr std::uint16_t NoAssociation = 11406;   // "'%s' has no association."
constexpr std::uint16_t ExitCode = 11408;        // "An exit code of %d was returned"
constexpr std::uint16_t NoEditor = 11409;        // "No custom editor set."
constexpr std::uint16_t NotOnPath = 11419;       // "Unable to locate file on path"
constexpr std::uint16_t NotExecutable = 11420;   // "'%s' is not an executable file."
constexpr std::uint16_t CannotPrepare = 11444;   // "Unable to create temporary file for "
} // namespace LaunchText

// History list of the custom editor's line.
constexpr std::uint8_t CustomEditorHistory = 134;

// The record of "ExeDlg": the program shown and the parameter line.
#pragma pack(push, 1)
struct ExecuteDialogData {
    const char* Program = nullptr;
    std::uint8_t Parameters[256] = {}; // string[255]
};
#pragma pack(pop)

// A command as the user keeps it: the program (its first word, or the text in double quotes
// that opens it, for a path that holds blanks) and the options after it.
struct SplitCommand {
    std::string Program;
    std::string Options; // the text after the blank that ends the program, as it stands
    bool Blank = false;  // a blank followed the program
};
SplitCommand SplitAtFirstBlank(std::string_view command);

// The program as a stored command keeps it, so that the split gives it back whole: in double
// quotes when it holds a blank or starts with a quote. False when no form can (such a path
// with a quote inside).
bool StoredProgram(std::string_view program, std::string& out);
// A command from a program found on the path and the options typed after it.
std::string JoinCommand(const std::string& storedProgram, const SplitCommand& typed);

// Quotes a file name for the command interpreter in use (one word however it is spelt; a
// leading "-" becomes "./-"). False when the interpreter cannot hold the name.
bool QuoteFileName(std::string_view name, std::string& out);

// Runs a program with the screen giving way: the display is suspended, the program runs
// (through the kit's DOS layer and the runner set there), a key is awaited when the ExecSpec
// asks for it or the start failed, the display comes back, the mouse returns to where it was
// and the whole screen is redrawn. beforeRun runs once the screen has given way (the shell's
// banner). A start failure shows the file error "executing" with shownName; a program that
// ended with a code other than 0 shows 11408. Returns the DOS error.
kit::DosError RunProgram(const platform::dos::ExecSpec& spec, std::string_view shownName,
                         const std::function<void()>& beforeRun = {});

// Runs the file: a program directly (ask: the parameter dialog first), any other file through
// its association or, for a text file, the custom editor. Then every view re-reads its
// directory.
void RunFileDialog(const LaunchFile& file, bool ask);
// Runs the custom editor on the file.
void RunCustomViewer(const LaunchFile& file);
// Lets the user set the custom editor (command 134).
void EditCustomViewer();

// Open a viewer window on the file through the viewers' module (the program's seams);
// nothing when the program has no viewers.
void OpenHexViewer(const LaunchFile& file);
void OpenTextViewer(const LaunchFile& file);
void OpenImageViewer(const LaunchFile& file);

// Fills the program's seams of this module: the custom editor's command (134) and the
// association list's life and its part of the configuration file.
void InstallLauncherSeams(ProgramSeams& seams);

} // namespace norp
