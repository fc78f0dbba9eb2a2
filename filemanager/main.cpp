// NORP, the file manager: builds the emulated PC's services (DOS drives, display, input and
// clock), sets the kit's options, runs the application and ends with its exit code: 0 after a
// normal run, 1 after a start-up failure.
#include "filemanager/app/application.h"
#include "filemanager/app/desktop_gadgets.h"
#include "filemanager/app/launcher.h"
#include "filemanager/app/palette_dialog.h"
#include "filemanager/app/screen_dump.h"
#include "filemanager/fsmodel/fsmodel_seams.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/format_command.h"
#include "filemanager/program_types.h"
#include "filemanager/viewers/open_viewers.h"
#include "filemanager/windows/search_window.h"
#include "filemanager/windows/tree_window.h"
#include "kit/core/type_registry.h"
#include "kit/dos/dos_layer.h"
#include "kit/dos/drive.h"
#include "kit/gfx/screen.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/fault_injector.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"
#include "platform/input/script.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// NORP_FIRST_MODE (hexadecimal) chooses the mode the kit enters first, one of the kit's list;
// anything else keeps 12h. The screen check then decides whether the program can run on it.
std::uint16_t FirstModeFromEnvironment() {
    const char* text = std::getenv("NORP_FIRST_MODE");
    if (text == nullptr || *text == '\0') return norp::FirstVideoMode;
    char* end = nullptr;
    const unsigned long mode = std::strtoul(text, &end, 16);
    if (end == nullptr || *end != '\0' || mode > 0xFFFF ||
        kit::FindVideoMode(static_cast<std::uint16_t>(mode)) == nullptr)
        return norp::FirstVideoMode;
    return static_cast<std::uint16_t>(mode);
}

int Run() {
    std::string error;
    std::unique_ptr<platform::dos::DosServices> services =
        platform::dos::DosServices::FromEnvironment(error);
    if (!services) {
        std::fprintf(stderr, "NORP: %s\n", error.c_str());
        return 1;
    }
    // DOS_FAULTS makes chosen calls fail (read errors, full disks, denied writes), so that a
    // real run can meet them.
    std::unique_ptr<platform::dos::FaultInjector> faults;
    if (const char* rules = std::getenv("DOS_FAULTS"); rules != nullptr && *rules != '\0') {
        std::vector<platform::dos::FaultRule> parsed;
        if (!platform::dos::ParseFaultRules(rules, parsed, error)) {
            std::fprintf(stderr, "NORP: %s\n", error.c_str());
            return 1;
        }
        faults = std::make_unique<platform::dos::FaultInjector>(*services);
        for (platform::dos::FaultRule& rule : parsed)
            faults->AddRule(std::move(rule));
    }
    platform::dos::InstallServices(faults ? static_cast<platform::dos::FileServices*>(faults.get())
                                          : services.get());
    // Spawn rules fail the programs the file manager starts.
    platform::dos::PosixRunner hostRunner;
    std::unique_ptr<platform::dos::InjectingRunner> injectingRunner;
    if (faults) {
        injectingRunner = std::make_unique<platform::dos::InjectingRunner>(*faults, hostRunner);
        kit::SetProgramRunner(injectingRunner.get());
    }
    struct RunnerReset {
        ~RunnerReset() { kit::SetProgramRunner(nullptr); }
    } runnerReset;

    platform::ScriptLoad script = platform::ScriptFromEnvironment();
    if (!script.error.empty()) {
        std::fprintf(stderr, "NORP: %s\n", script.error.c_str());
        return platform::ScriptErrorExitCode;
    }
    std::string why;
    std::unique_ptr<platform::Presenter> presenter =
        platform::MakePresenter(platform::DisplayOptions::FromEnvironment("NORP"), &why);
    if (!why.empty()) std::fprintf(stderr, "NORP: no window (%s), running headless\n", why.c_str());
    // Scripted headless runs use virtual time: exact and instant.
    platform::Clock clock(presenter->IsHeadless() && script.script ? platform::TimeSource::Virtual
                                                                   : platform::TimeSource::Host);
    platform::InputOptions input;
    input.script = script.script;
    platform::EventPump pump(clock, *presenter, std::move(input));

    if (!norp::RegisterAllTypes(kit::TheTypeRegistry())) {
        std::fprintf(stderr, "NORP: stream types registered twice\n");
        return 1;
    }
    norp::ProgramSeams seams;
    // The file-system model first: its drive factory must make the records the scan finds.
    norp::InstallFileSystemSeams(seams, [&clock] { return clock.TickCount(); });
    norp::InstallTreeWindowSeams(seams);
    kit::InitDosLayer();
    struct DosLayer {
        ~DosLayer() { kit::DoneDosLayer(); }
    } dosLayer;

    norp::StartupOptions options;
    options.VideoMode = FirstModeFromEnvironment();
    // NORP_LASTDIR names the file that receives the directory the program ends in.
    if (const char* lastDir = std::getenv("NORP_LASTDIR")) options.LastDirectoryFile = lastDir;
    int code = 0;
    {
        // The modules' seams; the drive factory was installed before the kit's DOS layer
        // scanned the drives, so every drive record is the program's.
        norp::InstallDesktopSeams(seams);
        norp::InstallLauncherSeams(seams);
        norp::InstallPaletteSeams(seams);
        norp::InstallScreenDumpSeams(seams);
        norp::InstallFormatSeams(seams);
        norp::InstallOperationSeams(seams);
        norp::InstallViewerSeams(seams);
        norp::InstallSearchSeams(seams);
        norp::FileManagerApp app(pump, std::move(seams), options);
        try {
            app.Startup();
            app.Run();
        } catch (const platform::ProgramEnded& end) {
            code = end.code;
        }
        // Shut-down runs before the application is destroyed: its messages can end the run
        // too (a used-up script), and the first end's code stands.
        try {
            app.Shutdown();
        } catch (const platform::ProgramEnded& end) {
            if (code == 0) code = end.code;
        }
    }
    return code;
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return Run();
    } catch (const platform::ProgramEnded& end) {
        return end.code;
    }
}
