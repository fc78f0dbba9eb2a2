// FileManagerApp: the file manager's application object. It plugs the program's steps into
// the kit's construction (resources, fonts, screen, menu bar, status line, message boxes),
// runs start-up (screen check, configuration, splash, background, gadgets, drives, saved
// windows), filters events, runs the idle step that switches the command sets, handles the
// global commands, and at shut-down writes the configuration back.
#pragma once

#include "filemanager/app/config_file.h"
#include "filemanager/app/config_parts.h"
#include "filemanager/app/program_seams.h"
#include "kit/views/application.h"
#include "platform/clock/clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class EventPump;
}

namespace norp {

class ResourceStream;

// The mode the kit enters first (12h unless a test asks for another one of the kit's list).
constexpr std::uint16_t FirstVideoMode = 0x12;
// The splash stays at least this long after it appeared.
constexpr std::uint32_t SplashMinimumMs = 2500;
// Kit drive device types that count as diskette drives.
bool IsFloppyDeviceType(std::uint8_t deviceType);

struct StartupOptions {
    std::uint16_t VideoMode = FirstVideoMode;
    // A host file that receives, at the end of a run, the host path of the directory the
    // program ends in, for the shell that started it to change to (empty: none is written).
    std::string LastDirectoryFile;
};

// Replaces the file's content with the text: a new file beside it renamed over it, or, where
// no file can be made there, the existing file rewritten in place. False when neither worked;
// no temporary file is left behind.
bool WriteLastDirectoryFile(const std::string& fileName, const std::string& text);

class FileManagerApp : public kit::Application {
public:
    FileManagerApp(platform::EventPump& pump, ProgramSeams seams = {}, StartupOptions options = {});
    // Tears the kit down; the shut-down work must have run before (Shutdown).
    ~FileManagerApp() override;
    // The shut-down work, once, and only after a complete start-up: writes the configuration
    // and the saved windows (a failure shows its message), ends the associations, goes back
    // to StartDirectory and writes its host path to the options' LastDirectoryFile. The
    // message can end the program (a used-up script): the caller runs it where that is
    // caught, before the application is destroyed.
    void Shutdown();

    // The kit's construction, then the program's start-up. A failure ends the program
    // (FatalExit, exit code 1) without writing any configuration.
    void Startup();
    bool StartupComplete() const { return startupComplete_; }

    kit::View* ClockGadget = nullptr;
    kit::View* HeapGadget = nullptr;
    std::string StartDirectory;
    std::string ConfigFileName;
    // The letters of the diskette drives found at start-up ("AB").
    std::string FloppyLetters;

    // --- The kit's steps ----------------------------------------------------------------
    void OpenResources() override;
    void LoadFonts() override;
    void SetupScreen() override;
    std::unique_ptr<kit::View> CreateMenuBar(const kit::Rect& bounds) override;
    std::unique_ptr<kit::View> CreateStatusBar(const kit::Rect& bounds) override;
    void InitMessageBoxes() override;
    void ReportLowMemory() override;
    void ShellBanner() override;

    // --- The loop -----------------------------------------------------------------------
    // The kit's fetch; then 142 (refresh) and Ctrl+PrtSc (screen dump) are acted on and
    // cleared, so both work in every state.
    void FetchEvent(kit::Event& event) override;
    // Every third tick the tree-window command sets follow the focused window; in the
    // ticks after those the kit's idle step runs; the drawing font is kept.
    void IdleStep() override;
    // The kit's handler, then the program's global commands.
    void HandleCommand(kit::Event& event) override;
    // True for a command this object's handler acts on (the global commands).
    static bool IsGlobalCommand(std::uint16_t command);

    // --- Global commands ----------------------------------------------------------------
    void CloseAllWindows();
    void RefreshDisplay();
    void ShowWindowList();
    void ShowVideoInfo();
    void ShowDpmiInfo();
    void RunCommandLine();
    void RunDosShellCommand();
    void RunDosShell();
    void ShowAboutBox();
    void ShowKitAboutBox();
    void EditConfirmations();
    void ExitToCurrentDirectory();

    // Sets the application's help context and shows its hint at once.
    void ShowHint(std::uint16_t context);
    const ProgramSeams& Seams() const { return seams_; }

private:
    void CheckScreen();
    void ReadConfiguration();
    void ScanDrives();
    void RestoreWindows();
    void InstallBackground();
    void InstallGadgets();
    void WaitForSplash();
    // The directory a focused tree window reports (query 120); nullopt without an answer.
    std::optional<std::string> FocusedTreeDirectory();
    // Runs a typed command line or the interactive shell in a directory, with the display
    // giving way meanwhile; the current directory is the same afterwards.
    bool RunInDirectory(const std::string& directory, bool shell, const std::string& line);

    ProgramSeams seams_;
    StartupOptions options_;
    ResourceStream* resourceStream_ = nullptr; // owned by the resource file
    std::unique_ptr<ConfigFile> config_;
    std::unique_ptr<ConfigHost> configHost_;
    std::unique_ptr<AssociationPart> associations_;
    std::unique_ptr<DesktopPart> desktopPart_;
    kit::View* splash_ = nullptr;
    std::unique_ptr<platform::Stopwatch> splashWatch_;
    bool graphicsUp_ = false;
    bool boxesUp_ = false;
    bool startupComplete_ = false;
    bool shutDown_ = false;
};

} // namespace norp
