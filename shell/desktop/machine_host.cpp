// The desktop's host side on the emulated PC.
#include "shell/desktop/machine_host.h"

#include "platform/dos/process.h"
#include "platform/machine/machine.h"

#include <ctime>

namespace wenlo {

namespace {

// Kept in lower case because EndsWithExe lowers the letters of the name only, not those of this
// constant.
constexpr std::string_view ExeEnding = ".exe";

// Compares the last four characters with ASCII case ignored, so "NORP.EXE" and "norp.exe" both
// match. The bare name ".exe" matches too, which is why the caller also checks the length.
bool EndsWithExe(std::string_view name) {
    if (name.size() < ExeEnding.size()) return false;
    std::string_view tail = name.substr(name.size() - ExeEnding.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ExeEnding[i]) return false;
    }
    return true;
}

// The host path of an existing regular file `name` in the DOS directory, matched case-blind.
bool FindFile(platform::dos::FileServices& services, const std::string& dosDirectory,
              std::string_view name, std::string& hostPath) {
    std::string dosPath = dosDirectory;
    // A root such as "C:\" already ends in a backslash; any other directory needs one before the
    // name.
    if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
    dosPath += name;
    uint8_t attr = 0;
    if (services.GetAttributes(dosPath, attr) != 0) return false;
    // A directory or volume label with the wanted name counts as not found, so the search can go
    // on to the next candidate.
    if (attr & (platform::dos::Attr::Directory | platform::dos::Attr::Volume)) return false;
    return services.HostPathOf(dosPath, hostPath) == 0;
}

} // namespace

std::string ResolveProgramFile(platform::dos::FileServices& services,
                               std::string_view shellDirectory, std::string_view name) {
    std::string directory(shellDirectory);
    // Trailing slashes go, but a lone "/" stays because it is the root itself.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    std::string dosDirectory;
    // A name with a separator in it, or an empty one, skips the lookup and goes straight to the
    // fallback path below.
    if (!name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
        services.DosPathOfHost(directory, dosDirectory) == 0) {
        std::string hostPath;
        if (FindFile(services, dosDirectory, name, hostPath)) return hostPath;
        // The length test keeps ".exe" alone from being cut down to an empty name.
        if (EndsWithExe(name) && name.size() > ExeEnding.size() &&
            FindFile(services, dosDirectory, name.substr(0, name.size() - ExeEnding.size()),
                     hostPath))
            return hostPath;
    }
    return directory + (directory == "/" ? "" : "/") + std::string(name);
}

bool ProgramCommandLine(std::string_view hostPath, bool slashC, std::string& line) {
    return platform::dos::QuoteForCommandLine(hostPath, slashC, line);
}

// The wall clock and the machine's elapsed time are read together here, since Now() measures
// virtual time from this pair.
MachineHost::MachineHost(platform::Machine& machine, platform::dos::ProcessRunner& runner,
                         std::string shellDirectory)
    : machine_(machine), runner_(runner), shellDirectory_(std::move(shellDirectory)),
      startWall_(std::chrono::system_clock::now()), startElapsed_(machine.Time().Elapsed()) {}

std::optional<uint16_t> MachineHost::ReadKey() {
    return machine_.Keys().ReadKeyNoWait();
}

void MachineHost::WaitForInput(std::chrono::milliseconds max) {
    machine_.WaitForInput(max);
}

void MachineHost::Pause(int seconds) {
    machine_.Keys().WaitKeyFor(std::chrono::milliseconds(seconds * 1000));
}

TimeOfDay MachineHost::Now() {
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    // With virtual time, a host built at 10:15:30 whose machine clock has since advanced 45
    // seconds reports 10:16:15, however little real time went by.
    if (machine_.Time().IsVirtual())
        now = startWall_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               machine_.Time().Elapsed() - startElapsed_);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    // Taking the whole seconds away leaves the part within the second: 12345 ms less 12 s gives
    // 345.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch) -
                    std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms.count())};
}

SettingsError MachineHost::ReadSettingsFile(std::string_view name, std::string& text) {
    text.clear();
    platform::DosServices& dos = machine_.Dos();
    const platform::DosResult<platform::FileHandle> opened = dos.Open(name, platform::Access::Read);
    // A missing file and a missing directory are reported alike; every other open error becomes an
    // access failure.
    if (!opened.Ok())
        return opened.error == platform::DosError::FileNotFound ||
                       opened.error == platform::DosError::PathNotFound
                   ? SettingsError::FileNotFound
                   : SettingsError::FileAccess;
    uint8_t buffer[4096];
    SettingsError result = SettingsError::None;
    for (;;) {
        const platform::DosResult<uint32_t> got = dos.Read(opened.value, buffer);
        if (!got.Ok()) {
            // Leaves the loop instead of returning, so that the handle is still closed below. The
            // text read so far stays in `text`.
            result = SettingsError::FileAccess;
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got.value == 0) break;
        text.append(reinterpret_cast<const char*>(buffer), got.value);
    }
    dos.Close(opened.value);
    return result;
}

bool MachineHost::RunProgram(std::string_view fileName, std::string& why) {
    platform::dos::FileServices& services = machine_.Files();
    const std::string hostPath = ResolveProgramFile(services, shellDirectory_, fileName);
    const platform::dos::Interpreter interpreter = platform::dos::ChooseInterpreter(services);
    std::string line;
    if (!ProgramCommandLine(hostPath, interpreter.slashC, line)) {
        // Nothing runs; the desktop comes back as after any program.
        machine_.Bios().WriteText(hostPath + ": the name cannot be passed to the command "
                                             "interpreter\r\n");
        // False is kept for an interpreter that could not be started, so this case returns true
        // and leaves `why` alone.
        return true;
    }
    // Stored only once quoting has worked; a refused name leaves the previous command line in
    // place.
    lastCommandLine_ = line;
    platform::dos::ExecSpec spec;
    spec.kind = platform::dos::ExecKind::CommandLine;
    spec.parameters = line;
    spec.dosCwd = ProgramDirectory;
    platform::dos::ExecHooks hooks;
    hooks.beforeRun = [this] { machine_.Display().Suspend(); };
    hooks.afterRun = [this] { machine_.Display().Resume(); };
    int exitCode = 0;
    // Only a failure to start counts as an error here. The program's own exit code is received but
    // not passed on.
    const platform::dos::Err e =
        platform::dos::ExecProgram(services, runner_, spec, hooks, exitCode);
    if (e != 0) {
        why = "The command interpreter " + interpreter.path + " could not be started (error " +
              std::to_string(e) + ")";
        return false;
    }
    return true;
}

void MachineHost::Fail(std::string_view report) {
    std::string text(report);
    text += "\r\n";
    machine_.Bios().WriteText(text);
    // Comes after the report is written, and must not return because Fail is declared noreturn.
    machine_.Dos().EndProgram(1);
}

} // namespace wenlo
