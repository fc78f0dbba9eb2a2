// The kit's DOS layer: paths, current directories, directory search, file calls, the last DOS
// error, environment and program names, and starting programs.
#pragma once

#include "kit/dos/drive.h"
#include "platform/dos/file_services.h"
#include "platform/dos/process.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The last DOS error: read and clear, clear, and set by the calls below.
DosError LastDosError();
void ClearDosError();
void SetDosError(DosError error);

// NormalizePath options.
constexpr unsigned PathLongDirectory = 0x002;
constexpr unsigned PathLongAll = 0x004;
constexpr unsigned PathWildcards = 0x008;
constexpr unsigned PathExists = 0x100;
constexpr unsigned PathTrueName = 0x200;
constexpr DosError WildcardsNotAllowedError = 45;

// An absolute canonical path with its error: 0, 2 last part missing, 3 a directory on the way
// missing, 15 drive not mapped, 21 not ready, 41, 42, 44, 45 wildcards not allowed. out holds
// the best text even on an error; a bare "C:" is C:'s current directory.
DosError NormalizePath(std::string_view path, unsigned options, std::string& out,
                       std::string_view base = {});

// Directory with trailing '\', name, extension with its dot.
void SplitPath(std::string_view path, std::string& dir, std::string& name, std::string& ext);
std::string AddTrailingBackslash(std::string_view path);
std::string StripTrailingBackslash(std::string_view path); // a root keeps its backslash
// The path relative to the current directory of the current drive when it lies below it,
// else the path unchanged.
std::string RelativeToCurrentDirExpanded(std::string_view path);

// Current directory of a drive (0 = the current drive), "C:\WORK"; empty when unmapped.
std::string CurrentDirOfDrive(char drive = 0);
// Makes the path current on its drive and selects the drive (3, 15, 21).
DosError ChangeDir(std::string_view path);

// Directory search. The record gives attributes, packed time, 64-bit size, name (as stored)
// and host identity.
struct SearchRecord {
    platform::dos::Search search;
    std::uint8_t attr = 0;
    std::uint32_t time = 0;
    std::uint64_t size = 0;
    std::string name;
    platform::dos::HostId id;
    bool link = false;
};
// True when an entry was found; "none" (2, then 18) goes to LastDosError like real errors,
// which callers tell apart by code.
bool FindFirstEntry(std::string_view pattern, std::uint16_t attr, SearchRecord& rec);
bool FindNextEntry(SearchRecord& rec);
void EndFind(SearchRecord& rec);

// How views draw names: 0 as stored, 1 lower case, 3 lower case for plain upper-case DOS
// names, 4 as 3 with a capital first letter. Names kept are never changed.
extern int NameCaseMode;
std::string ApplyNameCase(std::string_view name, int mode);

// File calls; each sets LastDosError and returns the code.
constexpr std::uint8_t FileOpenModeDefault = 0x20; // read-only, deny write
extern std::uint8_t FileOpenMode;
DosError EraseFile(std::string_view path);
DosError RenameEntry(std::string_view from, std::string_view to);
DosError MakeDirectory(std::string_view path);
DosError RemoveDirectory(std::string_view path);
DosError GetFileAttributes(std::string_view path, std::uint8_t& attr);
DosError SetFileAttributes(std::string_view path, std::uint8_t attr);
// Opens the file in FileOpenMode, sets its packed time (applied at close) and closes it.
DosError SetFileTime(std::string_view path, std::uint32_t packed);

// Environment and the program's own place, as DOS paths.
std::optional<std::string> GetEnvironmentVar(std::string_view name);
std::string ProgramDirectory(); // with a trailing backslash
std::string ProgramName();      // without the extension
std::string ProgramExtension(); // with its dot, or empty

// Starting programs. The runner and the hooks (display giving way and coming back) are set
// by the program; without a runner, programs are spawned for real.
void SetProgramRunner(platform::dos::ProcessRunner* runner);
void SetExecHooks(platform::dos::ExecHooks hooks);
DosError ExecProgram(const platform::dos::ExecSpec& spec);
int LastExitCode();
// A host path, or empty when not found.
std::string FindOnPathList(std::string_view name);

} // namespace kit
