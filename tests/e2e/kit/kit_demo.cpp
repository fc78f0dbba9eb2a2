// kit-demo: a small program on the windowing kit (a menu bar, a status line, two windows) for
// the scripted end-to-end tests. It logs on stdout what a test checks: the help context as it
// changes, the commands it receives, window rectangles after tiling and cascading, the answer
// to a broadcast, and the keys its edit line takes.
#include "kit/menus/menu_view.h"
#include "kit/menus/status_bar.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"

#include <cstdio>

using namespace kit;

namespace {

// CmdNewWindow and CmdDelete have no case of their own in DemoApp::HandleCommand: one that gets
// there is logged, as "command 100" or "command 113", then consumed, and nothing else happens.
constexpr std::uint16_t CmdNewWindow = 100, CmdDelete = 113, CmdAsk = 200, QueryBroadcast = 3400;
constexpr std::uint16_t F2 = 0x3C00;

// Takes the editing keys, as an input line does; everything else goes on.
class EditLine : public View {
public:
    explicit EditLine(const Rect& r) : View(r) { Options |= OptionSelectable; }
    // Keys that are not consumed here stay live for other handlers. Del is an editing key here and
    // also the status line's key for CmdDelete, so the log tells who got it: "edit key" from this
    // view, "command 113" from the application.
    void HandleKey(Event& e) override {
        const std::uint16_t k = e.KeyCode;
        // The character test takes printable ASCII, 0x20 to 0x7E; 0x7F is left out.
        const bool editing = k == KeyCode::Left || k == KeyCode::Right || k == KeyCode::Home ||
                             k == KeyCode::End || k == KeyCode::Del || k == KeyCode::Backspace ||
                             (e.CharCode >= 0x20 && e.CharCode < 0x7F);
        if (!editing) return;
        std::printf("edit key %04X\n", k);
        ConsumeEvent(e);
    }
};

// Answers the query broadcast with itself.
class Answerer : public View {
public:
    Answerer(const Rect& r, std::string name) : View(r), Name(std::move(name)) {}
    std::string Name;
    // Consuming the broadcast is the whole answer: DemoApp reads the name from the view that
    // SendViewMessage returns.
    void HandleBroadcast(Event& e) override {
        if (e.Command == QueryBroadcast) ConsumeEvent(e);
    }
};

class DemoApp : public Application {
public:
    using Application::Application;
    // Both windows are owned by the desktop once Build has moved them there; these pointers only
    // observe. PrintRects uses them unchecked, so Build must run before Tile or Cascade can
    // arrive.
    Window* Alpha = nullptr;
    Window* Beta = nullptr;
    // Starts at 0xFFFF so that the first idle step logs even a help context of 0.
    std::uint16_t shownHelp_ = 0xFFFF;

    std::unique_ptr<View> CreateMenuBar(const Rect& r) override {
        Menu m;
        Menu& file = m.AddSubMenu("~F~ile", 1000);
        file.AddItem("~N~ew window", CmdNewWindow, KeyCode::F3, 1001, "F3");
        file.AddItem("~A~sk", CmdAsk, F2, 1002, "F2");
        file.AddSeparator();
        file.AddItem("E~x~it", Cmd::Exit, KeyCode::AltX, 1003, "Alt+X");
        Menu& window = m.AddSubMenu("~W~indow", 2000);
        window.AddItem("~T~ile", Cmd::Tile, 0, 2001);
        window.AddItem("C~a~scade", Cmd::Cascade, 0, 2002);
        window.AddItem("~N~ext", Cmd::Next, KeyCode::F6, 2003, "F6");
        // Close goes in disabled, and nothing in DemoApp enables it.
        window.AddItem("~C~lose", Cmd::Close, KeyCode::AltF3, 2004, "Alt+F3").Disabled = true;
        return std::make_unique<MenuBar>(r, std::move(m));
    }
    std::unique_ptr<View> CreateStatusBar(const Rect& r) override {
        StatusDef def{0, 0xFFFF, {}};
        def.Items.push_back({KeyCode::AltX, Cmd::Exit, 0, "~Alt+X~ Exit"});
        def.Items.push_back({F2, CmdAsk, 0, "~F2~ Ask"});
        def.Items.push_back({KeyCode::Del, CmdDelete, 0, "~Del~ Delete"});
        def.Items.push_back({KeyCode::F10, Cmd::Menu, 0, ""});
        return std::make_unique<StatusBar>(r, std::vector<StatusDef>{def});
    }
    void SetupScreen() override {
        // The desktop may not exist yet when this is called, hence the null test. A 640-pixel
        // screen gives false, 800 and wider gives true.
        if (GetDesktop() != nullptr) GetDesktop()->TileColumnsFirst = Gfx.ScreenPixelWidth() >= 800;
    }

    // The focus ends up in Alpha's edit line while the Answerer sits in Beta, so the query has to
    // reach a view outside the focused window. The edit pointer stays good after alpha is moved,
    // since the move hands over ownership and leaves the objects where they are.
    void Build() {
        InstallMenuSupport(*this);
        auto beta = std::make_unique<Window>(Rect{200, 150, 500, 350}, "Beta");
        beta->Options |= OptionTileable;
        beta->Insert(std::make_unique<Answerer>(Rect{10, 40, 100, 60}, "beta-answerer"));
        Beta = static_cast<Window*>(AddWindowToDesktop(std::move(beta)));
        auto alpha = std::make_unique<Window>(Rect{40, 30, 340, 230}, "Alpha");
        alpha->Options |= OptionTileable;
        auto* edit = alpha->Insert(std::make_unique<EditLine>(Rect{10, 40, 200, 60}));
        Alpha = static_cast<Window*>(AddWindowToDesktop(std::move(alpha)));
        edit->TakeFocus();
    }

    // The order is fixed, Alpha then Beta, whichever window is in front. With Alpha's bounds as
    // given in Build, a line would read "tile Alpha 40 30 340 230".
    void PrintRects(const char* what) {
        for (Window* w : {Alpha, Beta}) {
            const Rect r = w->Bounds();
            std::printf("%s %s %d %d %d %d\n", what, w->GetTitle().c_str(), r.Left, r.Top, r.Right,
                        r.Bottom);
        }
    }

    void HandleCommand(Event& e) override {
        // The base class goes first; a command it consumes no longer has What equal to EvCommand
        // and is not logged.
        Application::HandleCommand(e);
        if (e.What != EvCommand) return;
        std::printf("command %u\n", e.Command);
        switch (e.Command) {
        case Cmd::Tile:
            GetDesktop()->TileWindows();
            PrintRects("tile");
            break;
        case Cmd::Cascade:
            GetDesktop()->CascadeWindows();
            PrintRects("cascade");
            break;
        case CmdAsk: {
            void* answer = SendViewMessage(GetDesktop(), EvBroadcast, QueryBroadcast, nullptr);
            // The downcast is unchecked, so only an Answerer may consume QueryBroadcast. If nobody
            // answers, null passes through both casts and "none" is printed.
            auto* a = static_cast<Answerer*>(static_cast<View*>(answer));
            std::printf("answer %s\n", a != nullptr ? a->Name.c_str() : "none");
            break;
        }
        default:
            break;
        }
        ConsumeEvent(e);
    }

    // The context is polled, so a value that comes and goes between two idle steps is never
    // logged.
    void IdleStep() override {
        Application::IdleStep();
        const std::uint16_t help = CurrentHelpContext();
        if (help != shownHelp_) {
            shownHelp_ = help;
            std::printf("help %u\n", help);
        }
    }
};

} // namespace

int main() {
    // Line buffering sends each line out at its newline even into a pipe, where stdout would
    // otherwise be fully buffered. It has to be set before the first output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const platform::ScriptLoad script = platform::ScriptFromEnvironment();
    if (!script.error.empty()) {
        std::fprintf(stderr, "kit-demo: %s\n", script.error.c_str());
        return platform::ScriptErrorExitCode;
    }
    std::string why;
    auto presenter =
        platform::MakePresenter(platform::DisplayOptions::FromEnvironment("kit-demo"), &why);
    // Virtual time needs both a headless display and a script; a script on a visible display, or a
    // headless run without one, keeps to the host's clock.
    platform::Clock clock(presenter->IsHeadless() && script.script ? platform::TimeSource::Virtual
                                                                   : platform::TimeSource::Host);
    platform::InputOptions options;
    options.script = script.script;
    // The pump is handed the clock and the presenter, which are declared earlier and so are
    // destroyed after it.
    platform::EventPump pump(clock, *presenter, std::move(options));
    try {
        DemoApp app(pump);
        app.Init();
        app.Build();
        // A normal return from Run logs its end value but exits with 0; a ProgramEnded exception
        // instead passes its own code on as the exit status.
        const std::uint16_t end = app.Run();
        std::printf("exit %u\n", end);
        return 0;
    } catch (const platform::ProgramEnded& end) {
        std::printf("ended %d\n", end.code);
        return end.code;
    }
}
