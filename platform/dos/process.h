// Starting programs: requests built from argument lists (the command interpreter only for a
// typed command line), the runner that spawns them, and the display giving way around a run.
#pragma once

#include "platform/dos/errors.h"
#include "platform/dos/file_services.h"

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

enum class ExecKind {
    Direct,           // argv = [program, args...]; program always holds a '/'
    Script,           // .BAT or .SH: [COMSPEC, "/C", "./NAME", args...] or [interp, "./NAME", ...]
    CommandLine,      // a typed line: [COMSPEC, "/C", line] or [shell, "-c", line]
    InteractiveShell, // [COMSPEC] or [shell]
};

// A request as a runner receives it: argv is final (argv[0] is the file to execute, a host
// path), hostCwd the resolved working directory.
struct ExecRequest {
    ExecKind kind = ExecKind::Direct;
    std::vector<std::string> argv;
    std::string hostCwd;
    std::string dosCwd;
    bool waitForKey = false;
    // Environment changes for the child: name and value, or no value to remove it.
    std::vector<std::pair<std::string, std::optional<std::string>>> envChanges;
};

// The outcome of one run.
struct ExecResult {
    Err error = 0;      // 0 = the program ran; else the spawn error as a DOS code
    int exitCode = 0;   // low byte of the exit status, or 128 + the signal
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts the program and waits for it.
    virtual ExecResult Run(const ExecRequest& request) = 0;
    // Waits for one key on the terminal (nothing printed); skipped without a terminal.
    virtual void WaitForKey() = 0;
};

// posix_spawn with the working directory set; the environment inherited minus
// PLATFORM_SCRIPT (PLATFORM_CHILD_SCRIPT becomes the child's PLATFORM_SCRIPT); SIGINT and
// SIGQUIT ignored while waiting.
class PosixRunner : public ProcessRunner {
public:
    ExecResult Run(const ExecRequest& request) override;
    void WaitForKey() override;
};

// Called around a run: before (the display gives way) and after (it comes back).
struct ExecHooks {
    std::function<void()> beforeRun;
    std::function<void()> afterRun;
};

// The command interpreter: COMSPEC when set and executable (host path, DOS path on a host
// drive, or a name on PATH), else SHELL, else /bin/sh. slashC is true for a COMSPEC one.
struct Interpreter {
    std::string path;
    bool slashC = false;
};
Interpreter ChooseInterpreter(FileServices& services);
// SHELL when set and executable, else /bin/sh.
std::string ShellInterpreter();

// Splits typed parameters: blanks separate, double quotes group, nothing expands.
std::vector<std::string> TokenizeParameters(std::string_view text);

// Quotes a file name to stay one word in a command line: for sh-like interpreters '...'
// (names of [A-Za-z0-9_./+,:=@%-] stay bare); for a /C interpreter double quotes. A name
// beginning with '-' becomes "./-name". Returns false (41) when a /C name holds '"'.
bool QuoteForCommandLine(std::string_view name, bool slashC, std::string& out);

// Builds the request for a program, a script, a typed line or the interactive shell.
// program: a DOS path (Direct, Script) ; parameters: typed text (split by the tokenizer) ;
// args: extra arguments kept whole (file names). dosCwd: the working directory, a DOS path.
struct ExecSpec {
    ExecKind kind = ExecKind::Direct;
    std::string program;                 // DOS path or host path (Direct, Script)
    std::string parameters;              // typed parameters (Direct, Script) or the line
    std::vector<std::string> args;       // whole arguments after the parameters
    std::string dosCwd;                  // empty: the current directory of the current drive
    bool waitForKey = false;
};
Err BuildRequest(FileServices& services, const ExecSpec& spec, ExecRequest& request);

// Builds, calls hooks.beforeRun, runs, waits for a key when asked or when the start failed,
// calls hooks.afterRun. exitCode gets the program's code (0 when it did not run).
Err ExecProgram(FileServices& services, ProcessRunner& runner, const ExecSpec& spec,
                const ExecHooks& hooks, int& exitCode);

// Whether the host path names a regular file, and one the user may execute.
bool IsRegularHostFile(const std::string& host);
bool IsExecutableHostFile(const std::string& host);

// A PATH search for a regular file the user may execute. A name with '/', '\' or a drive is
// taken as a path. The result is a host path; empty when not found.
std::string FindOnPathList(FileServices& services, std::string_view name);

} // namespace platform::dos
