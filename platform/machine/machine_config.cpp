// The machine configuration the programs take from their environment.
#include "platform/machine/machine_config.h"

#include "platform/input/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {

// Turns environment settings into a machine configuration: display first, since the backend
// decides the time source, then drives, then the input script. The first malformed drive map or
// script stops it with a message and a thrown exit code.
MachineConfig MachineConfig::FromEnvironment() {
    MachineConfig c;
    DisplayOptions display = DisplayOptions::FromEnvironment(c.title);
    c.backend = display.backend;
    c.scale = display.scale;
    c.time = c.backend == Backend::Sdl ? TimeSource::Host : TimeSource::Virtual;

    const char* drives = std::getenv("DOS_DRIVES");
    // A variable that is set but empty counts as unset.
    std::string text = drives && *drives ? std::string(drives) : dos::DefaultDriveMapText();
    std::error_code ec;
    // The error_code form keeps a failing lookup from throwing a filesystem exception.
    std::string start = std::filesystem::current_path(ec).string();
    const char* home = std::getenv("HOME");
    std::string error;
    if (!dos::ParseDriveMap(text, start, home ? home : "/", c.drives, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        throw ProgramEnded{1};
    }

    ScriptLoad script = ScriptFromEnvironment();
    if (!script.error.empty()) {
        std::fprintf(stderr, "%s\n", script.error.c_str());
        throw ProgramEnded{ScriptErrorExitCode};
    }
    c.script = std::move(script.script);
    return c;
}

} // namespace platform
