// Wenlo: the desktop shell. It runs on the emulated PC, in a window or headless, in the
// directory that holds its pictures and settings files (its own); the desktop's programs are
// looked up beside the shell itself and start in the directory the shell was started from.
#include "platform/dos/environment.h"
#include "platform/dos/fault_injector.h"
#include "platform/dos/file_services.h"
#include "platform/dos/process.h"
#include "platform/input/program_end.h"
#include "platform/machine/machine.h"
#include "shell/desktop/desktop_shell.h"
#include "shell/desktop/library_binding.h"
#include "shell/desktop/machine_host.h"
#include "shell/graphics/graphics_core.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t EscKey = 0x011B;

// The directory the shell's own program file is in.
std::string ShellDirectory() {
    std::string path = platform::dos::ProgramHostPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int main() {
    try {
        platform::MachineConfig config = platform::MachineConfig::FromEnvironment();
        config.title = "Wenlo";
        // DOS_FAULTS makes chosen calls of the DOS services fail, so that a real run can meet
        // read errors, full disks and denied writes.
        if (const char* rules = std::getenv("DOS_FAULTS"); rules != nullptr && *rules != '\0') {
            std::string error;
            if (!platform::dos::ParseFaultRules(rules, config.faults, error)) {
                std::fprintf(stderr, "Wenlo: %s\n", error.c_str());
                return 1;
            }
        }
        config.mirrorTextToStdout = true;
        // Closing the window asks "Shut down?", as Esc does.
        config.closeKey = EscKey;
        // Virtual time is for scripted runs; unscripted, the shell sleeps between events in
        // real time and shows the real clock.
        if (!config.script) config.time = platform::TimeSource::Host;
        platform::Machine machine(std::move(config));
        wenlo::GraphicsCore core(machine);
        wenlo::LibraryBinding library(core);
        platform::dos::PosixRunner runner;
        wenlo::MachineHost host(machine, runner, ShellDirectory());
        // Both are DOS paths: the DOS layer gives the program's and the start-up directory
        // a drive of their own when no drive shows them.
        platform::dos::FileServices& files = machine.Files();
        files.CurrentDirectory(0, host.ProgramDirectory);
        if (std::string own; files.DosPathOfHost(ShellDirectory(), own) == 0)
            files.ChangeDirectory(own, true);
        wenlo::DesktopShell shell(library, host);
        return shell.StartShell();
    } catch (const platform::ProgramEnded& end) {
        return end.code;
    }
}
