// The desktop's host side on the emulated PC: keys and waits through the machine's input,
// the time of day, settings files through its DOS services, and the desktop's programs run
// through the command interpreter while the window gives way.
#pragma once

#include "shell/desktop/desktop_services.h"

#include <chrono>
#include <string>
#include <string_view>

namespace platform {
class Machine;
namespace dos {
class FileServices;
class ProcessRunner;
} // namespace dos
} // namespace platform

namespace wenlo {

// The host path of one of the desktop's programs in `shellDirectory` (a host directory):
// the name matched case-blind (an exact match first), else the name without its ".exe"
// ending, the way this system's programs are installed. Neither found: the name as given in
// that directory, so that the command interpreter reports it missing.
std::string ResolveProgramFile(platform::dos::FileServices& services,
                               std::string_view shellDirectory, std::string_view name);

// The command line that runs the file: its path quoted as one word for the interpreter.
// False when the path cannot be quoted for it.
bool ProgramCommandLine(std::string_view hostPath, bool slashC, std::string& line);

class MachineHost final : public DesktopHost {
public:
    // `shellDirectory`: the host directory the programs are looked up in.
    MachineHost(platform::Machine& machine, platform::dos::ProcessRunner& runner,
                std::string shellDirectory);

    std::optional<uint16_t> ReadKey() override;
    void WaitForInput(std::chrono::milliseconds max) override;
    void Pause(int seconds) override;
    TimeOfDay Now() override;
    SettingsError ReadSettingsFile(std::string_view name, std::string& text) override;
    bool RunProgram(std::string_view fileName, std::string& why) override;
    [[noreturn]] void Fail(std::string_view report) override;

    // The DOS directory the programs start in; empty: the current directory.
    std::string ProgramDirectory;

    // The command line of the last program run (for reports and tests).
    const std::string& LastCommandLine() const { return lastCommandLine_; }

private:
    platform::Machine& machine_;
    platform::dos::ProcessRunner& runner_;
    std::string shellDirectory_;
    std::string lastCommandLine_;
    // The wall-clock time when the machine's clock read `startElapsed_`: virtual time moves
    // the time of day with it, so scripted runs see the minutes pass as their waits do.
    std::chrono::system_clock::time_point startWall_;
    std::chrono::nanoseconds startElapsed_{0};
};

} // namespace wenlo
