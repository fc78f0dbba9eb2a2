// FileManagerApp: the kit's construction steps, start-up and shut-down.
#include "filemanager/app/application.h"

#include "filemanager/app/commands.h"
#include "filemanager/app/fatal_exit.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/resource_stream.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/validator.h"
#include "kit/core/history.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/message_box.h"
#include "kit/dos/dos_layer.h"
#include "kit/menus/menu_view.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/dos/file_services.h"
#include "platform/dos/host_text_file.h"
#include "platform/input/event_pump.h"

#include <algorithm>
#include <cstdio>

namespace norp {

namespace {

// Plain text rather than a message id: OpenResources uses both strings while the resource file is
// still being opened and checked.
constexpr std::string_view UnableToOpenResources = "\r\n\r\nUnable to open resource file.\r\n\r\n";
constexpr std::string_view UnableToInitResources =
    "\r\nUnable to initialize resources.\r\nProgram Halted\r\n";

// Message ids of start-up.
constexpr std::uint16_t ScreenTooSmallText = 11445;
constexpr std::uint16_t NoDrivesText = 11411;
constexpr std::uint16_t ResourcesHaltedText = 11427;
constexpr std::uint16_t LowMemoryText = 11461;
constexpr std::uint16_t ShellBannerText = 11428;

// The configuration's view of the kit: video mode, mouse, colours and scheme.
class AppConfigHost : public ConfigHost {
public:
    // The application is held by reference and outlives this object, which it owns through
    // configHost_.
    explicit AppConfigHost(FileManagerApp& app) : app_(app) {}
    std::uint16_t VideoMode() override { return app_.Gfx.VideoMode; }
    MouseSensitivity Mouse() override {
        const platform::MouseSensitivity s = app_.Pump().Mouse().GetSensitivity();
        return {s.horizontal, s.vertical, s.threshold};
    }
    // The acceleration profile is inert here: this reports -1 whatever was passed to
    // SelectMouseAccelerationProfile, which ignores its argument.
    std::int16_t MouseAccelerationProfile() override { return -1; }
    void SetMouse(const MouseSensitivity& s) override {
        app_.Pump().Mouse().SetSensitivity(s.Horizontal, s.Vertical, s.DoubleSpeedThreshold);
    }
    void SelectMouseAccelerationProfile(std::int16_t) override {}
    // Every date the kit writes or reads follows it, the file lists' among them.
    void SetCountryDateFormat(std::uint16_t format) override {
        kit::ValidatorCountry().DateOrder = format;
    }
    StoredSystemColors SystemColors() override { return app_.Gfx.SystemColorBytes(); }
    void SetSystemColors(const StoredSystemColors& colors) override {
        // The span has a fixed extent, so the stored form must supply exactly 64 colour bytes.
        app_.Gfx.SetSystemColors(std::span<const std::uint8_t, 64>(colors));
    }
    std::string ColorScheme() override { return app_.Gfx.AppColors.Get(); }
    void SetColorScheme(std::string_view scheme) override {
        // The screen is redrawn only when Set reports success; a refused scheme causes no repaint.
        if (app_.Gfx.AppColors.Set(scheme)) app_.Invalidate(app_.Gfx.ScreenClip());
    }

private:
    FileManagerApp& app_;
};

// The desktop's part of the configuration: saved windows and the trash can.
class AppDesktopPart : public DesktopPart {
public:
    // seams_ here refers to the application's own member, not to a copy, so this object must not
    // outlive the application.
    AppDesktopPart(FileManagerApp& app, const ProgramSeams& seams) : app_(app), seams_(seams) {}

    // Asks each child of the desktop by broadcast whether it wants to be saved. A view that leaves
    // the message unanswered is skipped, so a new window class joins the saved desktop by
    // answering SaveableQuery. The pointers stay owned by the desktop and are good only while
    // those windows exist.
    std::vector<const kit::Object*> SaveableWindows() override {
        std::vector<const kit::Object*> windows;
        kit::Desktop* desktop = app_.GetDesktop();
        if (desktop == nullptr) return windows;
        for (kit::View* v : desktop->Children())
            if (kit::SendViewMessage(v, kit::EvBroadcast, Broadcast::SaveableQuery, nullptr))
                windows.push_back(v);
        return windows;
    }
    TrashPosition TrashIconPosition() override {
        kit::Desktop* desktop = app_.GetDesktop();
        if (desktop == nullptr || desktop->BackgroundView == nullptr) return {};
        const kit::Point p = seams_.TrashIconPosition(*desktop->BackgroundView);
        return {static_cast<std::int16_t>(p.X), static_cast<std::int16_t>(p.Y)};
    }
    bool RestoreWindow(std::unique_ptr<kit::Object> window) override {
        auto* view = dynamic_cast<kit::View*>(window.get());
        kit::Desktop* desktop = app_.GetDesktop();
        if (view == nullptr || desktop == nullptr) return false;
        // Ownership moves from the Object pointer to a View pointer. The release comes after both
        // null checks, so on the early return the object is still freed by its original owner.
        window.release();
        std::unique_ptr<kit::View> checked = app_.CheckNewView(std::unique_ptr<kit::View>(view));
        if (!checked) return false;
        // Behind the windows read before it: they keep their saved front-to-back order.
        desktop->InsertBehindWindows(std::move(checked));
        return true;
    }
    void RestoringWindows() override { app_.ShowHint(HintText::RestoringDesktop); }
    void MoveTrashIcon(const TrashPosition& position) override {
        kit::Desktop* desktop = app_.GetDesktop();
        if (desktop != nullptr && desktop->BackgroundView != nullptr)
            seams_.MoveTrashIcon(*desktop->BackgroundView, position.X, position.Y);
    }

private:
    FileManagerApp& app_;
    const ProgramSeams& seams_;
};

} // namespace

bool WriteLastDirectoryFile(const std::string& fileName, const std::string& text) {
    return platform::dos::ReplaceHostTextFile(fileName, text);
}

// Just these four values count. Type 3, for example, is not a diskette type, so ScanDrives leaves
// such a drive out of FloppyLetters.
bool IsFloppyDeviceType(std::uint8_t deviceType) {
    return deviceType == 0 || deviceType == 1 || deviceType == 2 || deviceType == 7;
}

FileManagerApp::FileManagerApp(platform::EventPump& pump, ProgramSeams seams,
                               StartupOptions options)
    : kit::Application(pump), seams_(std::move(seams)), options_(options) {
    // Kit options that must hold before anything is built.
    kit::FileOpenMode = kit::FileOpenModeDefault;
    // Set in the constructor so that it is in place before Init starts running the construction
    // steps.
    FileErrorHook = ShowFileError;
    Gfx.LookFlags = kit::LookRaisedMenuSelection;
    Gfx.VideoMode = options_.VideoMode;
    Gfx.StandardColors16[3] = {192, 160, 0, 0xC0};
    Gfx.StandardColors16[5] = {100, 100, 152, 0xC0};
    // Taken from the member, because the parameter was moved from in the initializer list.
    kit::DriveFactory = seams_.NewDosDrive;

    // The hooks are global and two of them capture this, which is why the destructor clears them.
    // A fatal exit may use a box only when SetupScreen and InitMessageBoxes have both run; with
    // just one of the two flags set, GraphicsActive answers false.
    FatalExitHooks& hooks = TheFatalExitHooks();
    hooks.GraphicsActive = [this] { return graphicsUp_ && boxesUp_; };
    hooks.ShowBox = [](const std::string& text) {
        ShowMessage(MessageText::Of(text), {}, MessageOption::Error | MessageOption::Ok);
    };
    // Clearing the flag makes GraphicsActive false from then on, so a later query no longer leads
    // to a box on a screen that has been given up.
    hooks.RestoreScreen = [this] { graphicsUp_ = false; };
}

FileManagerApp::~FileManagerApp() {
    // The shut-down work ran before (Shutdown): it shows messages, which run the event loop,
    // and nothing of that may happen in a destructor.
    TheFatalExitHooks() = {};
}

void FileManagerApp::Shutdown() {
    if (!startupComplete_ || shutDown_) return; // a failed start-up writes nothing
    // Set before the save, not after it: the save can show a message that ends the program, and a
    // second call must not start the work again.
    shutDown_ = true;
    // All four parts come from ReadConfiguration. The save runs before the associations are ended
    // and while the desktop still has its windows, since it draws on both.
    if (config_ && configHost_ && associations_ && desktopPart_)
        config_->Save(TheSettings(), *configHost_, *associations_, *desktopPart_);
    seams_.DoneAssociations();
    // The kit's destructor follows; the program then ends in StartDirectory.
    if (!StartDirectory.empty()) kit::ChangeDir(StartDirectory);
    // The shell that started the program cannot be changed from here; it reads where the
    // program ended from the file. A failure only leaves the shell where it was.
    if (!options_.LastDirectoryFile.empty() && platform::dos::HaveServices()) {
        std::string host;
        // The directory is read after the change to StartDirectory, so the file receives where the
        // program really ended, even if that change failed. When no host path can be found the &&
        // stops there: nothing is written and nothing is printed.
        if (platform::dos::Services().HostPathOf(kit::CurrentDirOfDrive(0), host) ==
                platform::dos::ErrCode::Ok &&
            !WriteLastDirectoryFile(options_.LastDirectoryFile, host))
            std::fprintf(stderr, "NORP: cannot write %s\n", options_.LastDirectoryFile.c_str());
    }
}

// --- The kit's steps ------------------------------------------------------------------------

void FileManagerApp::OpenResources() {
    // Tries the separate .WKR file first and then the program file itself. With the program name
    // FM that means FM.WKR, then FM plus the program's extension. No separator is added between
    // directory and name, so ProgramDirectory has to end in one.
    auto stream = std::make_unique<ResourceStream>();
    const std::string base = kit::ProgramDirectory() + kit::ProgramName();
    if (!stream->Open(base + ".WKR", kit::StreamOpenRead | 0x20, 4096) &&
        !stream->Open(base + kit::ProgramExtension(), kit::StreamOpenRead | 0x20, 4096))
        FatalExit({}, UnableToOpenResources);
    // The bare pointer is taken before the move hands the stream to the resource file. It is valid
    // only as long as TheResourceFile keeps that stream.
    ResourceStream* raw = stream.get();
    kit::TheResourceFile = std::make_unique<kit::ResourceFile>(std::move(stream));
    // A program file without resources bound to it has no index either.
    if (kit::TheResourceFile->Count() == 0) FatalExit({}, UnableToOpenResources);
    // Switched on only after the opening and the index check, which report their own failures
    // through FatalExit.
    raw->Fatal = true;
    resourceStream_ = raw;

    // The program registers its stream types before it starts (RegisterAllTypes); without
    // them no resource can be read.
    if (kit::TheTypeRegistry().FindById(StreamType::TreeWindow) == nullptr ||
        kit::TheTypeRegistry().FindById(StreamType::PaletteDialog) == nullptr)
        FatalExit({}, UnableToInitResources);
    std::unique_ptr<kit::BitmapBundle> icons =
        kit::TheResourceFile->ReadResourceAs<kit::BitmapBundle>("Icons");
    if (!icons) FatalExit({}, UnableToInitResources);
    // The bitmap cache takes over the bundle. LoadFonts builds the font registry from it, so this
    // step has to come first.
    Gfx.TheBitmapCache.SetBundle(std::move(icons));
}

void FileManagerApp::LoadFonts() {
    // The registry must be filled before the two FindFont calls below; without a bundle they
    // search whatever is registered already.
    if (kit::BitmapBundle* bundle = Gfx.TheBitmapCache.Bundle()) Gfx.InitFontRegistry(*bundle);
    Gfx.SystemFont = Gfx.FindFont("WK System", 15);
    Gfx.FixedFont = Gfx.FindFont("WK System Fixed", 15);
}

void FileManagerApp::SetupScreen() {
    graphicsUp_ = true;
    // Widths from 800 pixels up tile by columns first: 640 gives false, 800 gives true. Without a
    // desktop only the graphics flag changes.
    if (kit::Desktop* desktop = GetDesktop())
        desktop->TileColumnsFirst = Gfx.ScreenClip().Width() >= 800;
}

std::unique_ptr<kit::View> FileManagerApp::CreateMenuBar(const kit::Rect& bounds) {
    std::unique_ptr<kit::MenuBar> bar =
        kit::TheResourceFile->ReadResourceAs<kit::MenuBar>("MainMenu");
    // A missing resource yields null, and InstallGadgets then leaves out the clock, which is
    // placed by the menu bar's extent.
    if (!bar) return nullptr;
    // The kit's rectangle replaces the bounds stored in the resource.
    bar->SetBounds(bounds);
    return bar;
}

std::unique_ptr<kit::View> FileManagerApp::CreateStatusBar(const kit::Rect& bounds) {
    std::unique_ptr<HintStatusBar> bar =
        kit::TheResourceFile->ReadResourceAs<HintStatusBar>("StatusLine");
    if (!bar) return nullptr;
    bar->SetBounds(bounds);
    return bar;
}

void FileManagerApp::InitMessageBoxes() {
    kit::InstallMessageBoxes(24, 0);
    kit::InstallMenuSupport(*this);
    // Every box the kit shows goes through the program's procedure, which gives it the
    // program's size; the kit's builder draws it.
    MessageBoxInRectHook = [](const MessageText& message, std::span<const kit::FormatParam> params,
                              std::uint16_t options, std::uint16_t help,
                              const MessageBounds& b) -> std::uint16_t {
        // Held in a local so that the text behind the MessageRef lives until the box has been
        // answered.
        const std::string text = message.Format();
        return kit::MessageBoxInRectHook()(kit::Rect{b.Left, b.Top, b.Right, b.Bottom},
                                           kit::MessageRef(text), params, options, help);
    };
    kit::MessageBoxHook() = [](kit::MessageRef message, std::span<const kit::FormatParam> params,
                               std::uint16_t options, std::uint16_t help) -> std::uint16_t {
        // Text and id are both passed on, so a kit message given by id keeps that id on its way
        // through ShowMessage.
        return ShowMessage(MessageText{std::string(message.Text), message.Id}, params, options,
                           help);
    };
    InvalidViewHook = [](kit::View&) {};
    // Set last, so a fatal exit during this step does not yet count on message boxes.
    boxesUp_ = true;
}

void FileManagerApp::ReportLowMemory() {
    ShowMessage(MessageText::ById(LowMemoryText), {}, MessageOption::Error | MessageOption::Ok);
}

void FileManagerApp::ShellBanner() {
    PrintToStdout(kit::TheStringList().Get(ShellBannerText));
}

// --- Start-up -------------------------------------------------------------------------------

void FileManagerApp::ShowHint(std::uint16_t context) {
    // Start-up calls this between long steps, when no event loop is running to repaint. The status
    // bar is therefore updated, flushed and presented here; without that the hint would appear
    // only after the work it announces.
    HelpCtx = context;
    if (kit::View* bar = GetStatusBar()) bar->Update();
    FlushDrawing();
    Gfx.Present();
}

// Needs working message boxes, so Startup calls it after Init. A 640 by 480 screen passes; 800 by
// 400 is refused because both limits must hold.
void FileManagerApp::CheckScreen() {
    // 480 lines, not the 400 the message names: the windows need them.
    if (Gfx.ScreenPixelWidth() >= 640 && Gfx.ScreenPixelHeight() >= 480) return;
    ShowMessage(MessageText::ById(ScreenTooSmallText), {},
                MessageOption::Error | MessageOption::Ok);
    FatalExit({}, {}, 1);
}

void FileManagerApp::ReadConfiguration() {
    ConfigFileName = ConfigFile::ResolveName();
    // The four parts are created even when no file can be opened, because Shutdown saves only if
    // all of them exist. That is how a first run gets its configuration written.
    config_ = std::make_unique<ConfigFile>(ConfigFileName);
    configHost_ = std::make_unique<AppConfigHost>(*this);
    associations_ = seams_.MakeAssociationPart();
    desktopPart_ = std::make_unique<AppDesktopPart>(*this, seams_);
    if (config_->OpenForReading()) {
        ShowHint(HintText::ReadingConfig);
        config_->ReadSettings(TheSettings(), *configHost_, *associations_);
        SetNameCaseMode(TheSettings().Display.NameCase);
    }
    // Startup stored the current mode in the settings beforehand, so without a file to read the
    // two agree and no mode change takes place.
    const std::uint16_t wanted = TheSettings().Display.VideoMode;
    if (wanted != Gfx.VideoMode) Gfx.ChangeVideoMode(wanted);
}

void FileManagerApp::InstallBackground() {
    kit::Desktop* desktop = GetDesktop();
    std::unique_ptr<kit::View> trash;
    if (desktop != nullptr) trash = seams_.MakeTrashIcon(desktop->Extent());
    // A null splash_ means the splash resource did not load, which is treated like a missing or
    // invalid trash icon. Without a desktop trash stays null and this branch is taken as well, so
    // the SetBackground call below always has a desktop.
    if (splash_ == nullptr || !trash || !trash->Validate(0)) {
        trash.reset();
        // The splash is removed first so that it does not stay on screen with the error box.
        if (splash_ != nullptr) kit::Dispose(splash_);
        splash_ = nullptr;
        ShowMessage(MessageText::ById(ResourcesHaltedText), {},
                    MessageOption::Information | MessageOption::Ok);
        FatalExit({}, {}, 1);
    }
    // The trash icon places its can in the desktop's bottom-right corner itself.
    desktop->SetBackground(std::move(trash));
}

void FileManagerApp::InstallGadgets() {
    if (GetMenuBar() != nullptr) {
        // Insert takes ownership and the public gadget pointer only observes. If the seam returns
        // null, the pointer stays null.
        if (auto clock = seams_.MakeClock(GetMenuBar()->Extent()))
            ClockGadget = Insert(std::move(clock));
    }
    if (GetStatusBar() != nullptr) {
        if (auto heap = seams_.MakeHeapView(GetStatusBar()->Bounds()))
            HeapGadget = Insert(std::move(heap));
    }
}

void FileManagerApp::ScanDrives() {
    ShowHint(HintText::ScanningDrives);
    kit::RescanDrives();
    if (kit::TheDriveList().empty()) {
        ShowMessage(MessageText::ById(NoDrivesText), {}, MessageOption::Error | MessageOption::Ok);
        FatalExit({}, {}, 1);
    }
    // Cleared so that a repeated scan does not add the same letters twice.
    FloppyLetters.clear();
    for (kit::Drive* drive : kit::TheDriveList()) {
        // Absent drives are skipped here but still count in the check above: a list of nothing but
        // absent drives passes and leaves FloppyLetters empty.
        if (drive->absent) continue;
        if (IsFloppyDeviceType(drive->deviceType) && FloppyLetters.size() < 8)
            FloppyLetters.push_back(drive->Letter());
    }
    // Disk commands are enabled only when at least one diskette drive was found.
    SetCommandsEnabled(DiskCommandSet(), !FloppyLetters.empty());
}

void FileManagerApp::RestoreWindows() {
    bool restored = false;
    // Continues on the stream ReadConfiguration opened, behind the settings already read from it.
    // It therefore has to run before WaitForSplash, which closes the file.
    kit::Stream* stream = config_ ? config_->ReadStream() : nullptr;
    // The hint shows only when the file holds windows (the desktop part's RestoringWindows).
    if (stream != nullptr && stream->Ok())
        restored = config_->ReadDesktop(*desktopPart_).WindowsRestored;
    // Also reached when the file was readable but held no windows, so start-up still asks for one
    // tree window. StartDirectory must be set by then.
    if (!restored) seams_.OpenTreeWindow(StartDirectory);
}

void FileManagerApp::WaitForSplash() {
    // The idle step keeps gadgets and command sets going; the wait in between lets time pass
    // without spinning.
    platform::Stopwatch& watch = *splashWatch_;
    // The watch has run since the splash was inserted, so loading time counts. If the steps before
    // took 1800 ms, about 700 ms remain; after 3000 ms the loop is not entered.
    while (watch.ElapsedMs() < SplashMinimumMs) {
        IdleStep();
        FlushDrawing();
        const std::uint64_t left = SplashMinimumMs - watch.ElapsedMs();
        const auto wait = std::min<std::uint64_t>(left, platform::TickInterval.count());
        // Waits for at least 1 ms and at most one tick, so the idle step keeps being called
        // regularly.
        Pump().WaitForInput(std::chrono::milliseconds(std::max<std::uint64_t>(1, wait)));
    }
    if (splash_ != nullptr) kit::Dispose(splash_);
    splash_ = nullptr;
    if (config_) config_->CloseReading();
    HelpCtx = 0;
}

// The order matters throughout: Init provides the screen and boxes that later failures report
// with, the configuration precedes the windows restored from it, and startupComplete_ is set at
// the very end so that Shutdown writes nothing after a partial start.
void FileManagerApp::Startup() {
    // A program built without one of its parts cannot run.
    if (!seams_.Complete()) FatalExit({}, UnableToInitResources);
    Init();
    CheckScreen();
    TheSettings().Display.VideoMode = Gfx.VideoMode;
    seams_.InitAssociations();
    ReadConfiguration();
    ShowHint(HintText::InitializingResources);

    // The desktop owns the splash; splash_ is a bare pointer that InstallBackground or
    // WaitForSplash disposes of and clears.
    splash_ = AddWindowToDesktop(kit::TheResourceFile->ReadResourceAs<kit::View>("SplashBox"));
    splashWatch_ = std::make_unique<platform::Stopwatch>(Pump().Time());
    // Drawn at once, because the steps that follow run outside the event loop.
    FlushDrawing();
    Gfx.Present();
    InstallBackground();
    InstallGadgets();

    // Recorded before ScanDrives and RestoreWindows; it is the fallback tree window's directory
    // and the one Shutdown returns to.
    StartDirectory = kit::CurrentDirOfDrive(0);
    SetCommandsEnabled(TreeCommandSet(), false);
    seams_.SetChangeNotifier(GetDesktop());
    ScanDrives();
    RestoreWindows();
    WaitForSplash();
    if (config_) config_->MarkStartupComplete();
    startupComplete_ = true;
    // WaitForSplash reset HelpCtx without redrawing, so this replaces the last start-up hint.
    if (kit::View* bar = GetStatusBar()) bar->Update();
}

} // namespace norp
