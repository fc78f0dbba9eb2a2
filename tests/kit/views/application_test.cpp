// The application: construction steps in order, the loop's idle and waiting, command sets
// and their broadcast, modal runs, the routing of unconsumed keys, help contexts, tiling
// and cascading, and drawing that keeps front views in front.
#include "tests/kit/views/app_fixture.h"

#include "kit/gfx/colors.h"
#include "platform/input/keys.h"
#include "platform/input/program_end.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::Headless;
using kit::testing::ProbeView;

namespace {

// Each overridden construction hook logs a string as it runs, and the bar and desktop hooks add
// the top and bottom they were given, so comparing one vector checks the order of the steps and
// the layout together.
class StepsApp : public Application {
public:
    using Application::Application;
    std::vector<std::string> Steps;
    void OpenResources() override { Steps.push_back("resources"); }
    void LoadFonts() override { Steps.push_back("fonts"); }
    void SetupScreen() override {
        // The width is read at the moment this step runs, so the logged text also shows whether
        // the screen size is known by then.
        Steps.push_back(Gfx.ScreenPixelWidth() == 640 ? "screen 640" : "screen ?");
    }
    std::unique_ptr<View> CreateMenuBar(const Rect& r) override {
        Steps.push_back("menu " + std::to_string(r.Top) + "-" + std::to_string(r.Bottom));
        return std::make_unique<ProbeView>("menu", r);
    }
    std::unique_ptr<View> CreateStatusBar(const Rect& r) override {
        Steps.push_back("status " + std::to_string(r.Top) + "-" + std::to_string(r.Bottom));
        auto v = std::make_unique<ProbeView>("status", r);
        v->Options = 0; // not selectable
        return v;
    }
    std::unique_ptr<Desktop> CreateDesktop(const Rect& r) override {
        Steps.push_back("desktop " + std::to_string(r.Top) + "-" + std::to_string(r.Bottom));
        // The base class still builds the real desktop, because the test later checks its focus
        // and exposure.
        return Application::CreateDesktop(r);
    }
    void InitMessageBoxes() override {
        // The text depends on what exists at the time of the call: both the desktop and the menu
        // bar must already be in place.
        Steps.push_back(GetDesktop() != nullptr && GetMenuBar() != nullptr ? "boxes after views"
                                                                           : "boxes too early");
    }
};

TEST(ApplicationTest, InitRunsTheStepsInTheirOrder) {
    Headless h;
    StepsApp app(h.pump);
    EXPECT_TRUE(app.Steps.empty()); // the constructor calls nothing virtual
    app.Init();
    // Fallback font: 16 pixels, bars 20 high.
    EXPECT_EQ(app.Steps,
              (std::vector<std::string>{"resources", "fonts", "screen 640", "menu 0-20",
                                        "status 460-480", "desktop 20-460", "boxes after views"}));
    EXPECT_EQ(TheApplication(), &app);
    EXPECT_EQ(TheDesktop(), app.GetDesktop());
    // The menu probe keeps the selectable option its constructor sets, so this also shows that the
    // focus went to the desktop and not to the menu bar.
    EXPECT_TRUE(app.GetDesktop()->Focused());
    EXPECT_TRUE(app.GetDesktop()->Exposed());
}

TEST(ApplicationTest, IdleFetchWaitsAboutOneTickUnlessWorkIsPending) {
    Headless h;
    Application app(h.pump);
    app.Init();
    Event e;
    // The clock is virtual, so the difference between two readings is the time the fetch waited on
    // that clock, not how long the test really took.
    const auto before = h.clock.Milliseconds();
    app.GetEvent(e);
    EXPECT_EQ(e.What, EvNothing);
    EXPECT_GE(h.clock.Milliseconds() - before, 50u); // it waited, not spun

    // IdleWork uses up one slice per call and returns true while some are left. From 3 the calls
    // leave 2 (true), 1 (true) and 0 (false), so the third fetch is the first that may wait.
    struct Worker : View {
        int Slices = 3;
        bool IdleWork() override { return --Slices > 0; }
    };
    auto* worker = app.GetDesktop()->Insert(std::make_unique<Worker>());
    const auto start = h.clock.Milliseconds();
    app.GetEvent(e); // 2 left: no wait
    app.GetEvent(e); // 1 left: no wait
    EXPECT_EQ(h.clock.Milliseconds(), start);
    app.GetEvent(e); // done: waits again
    EXPECT_GT(h.clock.Milliseconds(), start);
    // Three fetches used exactly three slices, so each fetch gave the view one turn.
    EXPECT_EQ(worker->Slices, 0);
}

TEST(ApplicationTest, CommandSetChangesBroadcastOnceAtTheNextIdleStep) {
    Headless h;
    Application app(h.pump);
    app.Init();
    auto* probe = app.GetDesktop()->Insert(std::make_unique<ProbeView>("p"));
    // This idle step lets out any broadcast still pending from the setup, and clearing the record
    // afterwards makes the counts below start from the test's own changes.
    app.IdleStep();
    probe->Broadcasts.clear();
    // 106 and 107 can be disabled; 300 is in the set to show that a command above the limit is
    // ignored and does not spoil the rest of the set.
    const CommandSet set{106, 107, 300};
    app.SetCommandsEnabled(set, false);
    EXPECT_FALSE(app.CommandEnabled(106));
    EXPECT_TRUE(app.CommandEnabled(300)); // 256 and up cannot be disabled
    EXPECT_TRUE(app.CommandEnabled(108));
    app.SetCommandsEnabled(set, false); // no change
    // Two calls with the same set and two idle steps must still give one broadcast: the repeated
    // call changes nothing, and the second step has nothing left to announce.
    app.IdleStep();
    app.IdleStep();
    EXPECT_EQ(std::count(probe->Broadcasts.begin(), probe->Broadcasts.end(), Cmd::CommandsChanged),
              1);
    // The record is not cleared here, so the next count is cumulative: the earlier broadcast plus
    // one for this change. 107 was not named and has to stay disabled.
    app.SetCommandsEnabled({106}, true);
    app.IdleStep();
    EXPECT_EQ(std::count(probe->Broadcasts.begin(), probe->Broadcasts.end(), Cmd::CommandsChanged),
              2);
    EXPECT_TRUE(app.CommandEnabled(106));
    EXPECT_FALSE(app.CommandEnabled(107));
}

TEST(ApplicationTest, WindowCommandsFollowTheFocusedWindow) {
    Headless h;
    Application app(h.pump);
    app.Init();
    app.IdleStep();
    // With no window on the desktop there is nothing for these commands to act on, so an idle step
    // leaves them disabled.
    for (int c : {Cmd::Close, Cmd::Zoom, Cmd::Resize, Cmd::Next, Cmd::Prev})
        EXPECT_FALSE(app.CommandEnabled(c)) << c;
    auto w = kit::testing::MakeWindow({0, 0, 200, 100}, "w");
    // The assignment replaces the window's default flags. With move and close alone, Close and
    // Resize become enabled while Zoom stays off.
    w->Flags = WindowMove | WindowClose;
    app.AddWindowToDesktop(std::move(w));
    app.IdleStep();
    EXPECT_TRUE(app.CommandEnabled(Cmd::Close));
    EXPECT_TRUE(app.CommandEnabled(Cmd::Resize));
    EXPECT_FALSE(app.CommandEnabled(Cmd::Zoom));
    EXPECT_FALSE(app.CommandEnabled(Cmd::Next));
    // The second window serves two checks: Next needs another window to go to, and Zoom comes on
    // because the newly focused window kept its default flags.
    app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 200, 100}, "w2"));
    app.IdleStep();
    EXPECT_TRUE(app.CommandEnabled(Cmd::Next));
    EXPECT_TRUE(app.CommandEnabled(Cmd::Zoom));
}

// A window that counts the closes it is asked for and refuses them, so it stays to be asked.
class CountingWindow : public Window {
public:
    using Window::Window;
    int CloseAsked = 0;
    View* Control = nullptr; // a view inside a group inside the window
    // The request is counted before it is refused, and the refusal short-circuits, so the base
    // class is asked about other commands only.
    bool Validate(std::uint16_t command, void* info) override {
        if (command == Cmd::Close) ++CloseAsked;
        return command != Cmd::Close && Window::Validate(command, info);
    }
};

TEST(ApplicationTest, ACloseWithAViewAsInfoClosesTheWindowHoldingThatView) {
    Headless h;
    Application app(h.pump);
    app.Init();
    // Builds a window holding a group that holds a probe. Insert returns a plain pointer, kept in
    // Control before the group is moved into the window; the owners change but the probe stays
    // where it is, so the pointer is good while the window lives.
    auto make = [&](const char* title) {
        auto w = std::make_unique<CountingWindow>(Rect{0, 0, 200, 100}, title);
        auto box = std::make_unique<Group>(Rect{10, 10, 100, 60});
        w->Control = box->Insert(std::make_unique<ProbeView>("button"));
        w->Insert(std::move(box));
        return static_cast<CountingWindow*>(app.AddWindowToDesktop(std::move(w)));
    };
    CountingWindow* first = make("first");
    CountingWindow* second = make("second");
    // The rows keep pointers to both windows and their controls. They stay valid through the loop
    // because CountingWindow refuses each close.
    const struct {
        const char* what;
        void* info;
        int asked;
    } cases[] = {
        {"no info", nullptr, 1},
        {"the window itself", first, 1},
        {"a control inside it (a Cancel button)", first->Control, 1},
        {"another window", second, 0},
        {"another window's control", second->Control, 0},
    };
    for (const auto& c : cases) {
        // The count is reset and the event made anew for each row, since handling may consume the
        // event. It goes straight to the first window, also in the rows whose info names the
        // second.
        first->CloseAsked = 0;
        Event e = Event::MakeCommand(Cmd::Close, c.info);
        first->HandleEvent(e);
        EXPECT_EQ(first->CloseAsked, c.asked) << c.what;
    }
    // No event was sent to the second window, so a count here would mean that the first had passed
    // a close on to it.
    EXPECT_EQ(second->CloseAsked, 0);
}

// A dialog-like group that ends on its commands, with a validity check that can refuse.
class ModalGroup : public Group {
public:
    explicit ModalGroup(const Rect& r) : Group(r) { Options |= OptionSelectable | OptionTopSelect; }
    // Works once: Validate clears it after refusing an OK, so the next OK is accepted.
    bool Refuse = false;
    int Refusals = 0;
    void HandleCommand(Event& e) override {
        // The range test takes in every command value from Ok to No. A command outside it is left
        // unconsumed for others to handle.
        if (e.Command >= Cmd::Ok && e.Command <= Cmd::No) {
            EndModal(e.Command);
            ConsumeEvent(e);
        }
    }
    bool Validate(std::uint16_t command, void*) override {
        if (Refuse && command == Cmd::Ok) {
            ++Refusals;
            Refuse = false;
            return false;
        }
        return true;
    }
};

TEST(ApplicationTest, ModalRunEndsOnItsCommandAfterValidation) {
    Headless h;
    Application app(h.pump);
    app.Init();
    // This window has the focus before the dialog runs, which gives the run something to hand the
    // focus back to.
    auto* w = app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 200, 100}, "behind"));
    // The dialog is a local object, so ExecView may only borrow it and must take it out of the
    // desktop again before it returns.
    ModalGroup dialog({10, 10, 100, 100});
    dialog.Refuse = true;
    // An unhandled command is dropped; the first OK is refused, the second ends the run.
    app.PutEvent(Event::MakeCommand(Cmd::Ok));
    app.PutEvent(Event::MakeCommand(Cmd::Ok));
    app.PutEvent(Event::MakeCommand(Cmd::Exit));
    const std::uint16_t result = app.GetDesktop()->ExecView(&dialog);
    EXPECT_EQ(result, Cmd::Ok);
    EXPECT_EQ(dialog.Refusals, 1);
    EXPECT_EQ(dialog.Owner, nullptr); // taken out again, not freed
    EXPECT_FALSE(dialog.GetState(StateModal));
    EXPECT_TRUE(w->Focused()); // the focus went back
    // The application's own Run was never entered, so once the dialog is done no modal view may
    // remain.
    EXPECT_EQ(app.ModalView(), nullptr);
}

TEST(ApplicationTest, ExitEndsTheApplicationRunAfterEveryWindowAgrees) {
    Headless h;
    Application app(h.pump);
    app.Init();
    struct Stubborn : Window {
        using Window::Window;
        int Asked = 0;
        // Only Exit reaches the counter. The first request makes Asked 1, and 1 > 1 refuses; the
        // second makes it 2 and agrees.
        bool Validate(std::uint16_t c, void*) override { return c != Cmd::Exit || ++Asked > 1; }
    };
    auto* w = static_cast<Stubborn*>(
        app.AddWindowToDesktop(std::make_unique<Stubborn>(Rect{0, 0, 200, 100}, "s")));
    // This is the Alt+X key code. The plain Application has no status line to turn it into an
    // Exit, so Asked ends at 2, not 3.
    h.pump.InjectKey(0x2D00, platform::ShiftAlt); // unbound: nothing
    // The refused Exit must leave the loop running so that it can fetch the second one, which ends
    // it.
    app.PutEvent(Event::MakeCommand(Cmd::Exit));
    app.PutEvent(Event::MakeCommand(Cmd::Exit));
    EXPECT_EQ(app.Run(), Cmd::Exit);
    EXPECT_EQ(w->Asked, 2);
}

TEST(ApplicationTest, ScriptThatEndsStopsTheLoopWithItsExitCode) {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::InputOptions options;
    // The script only waits and sends no input, so using it up is what ends the loop.
    options.script = platform::ParseScript("wait 10\n", "t").script;
    platform::EventPump pump(clock, presenter, options);
    Application app(pump);
    app.Init();
    try {
        app.Run();
        // Reached only if Run returns normally; the end of the script has to arrive as an
        // exception thrown through Run.
        FAIL() << "the loop ended without the script";
    } catch (const platform::ProgramEnded& end) {
        EXPECT_EQ(end.code, platform::ScriptUsedUpExitCode);
    }
    // The exception left Run early, so the modal view has to be reset during unwinding as well as
    // on a normal return.
    EXPECT_EQ(app.ModalView(), nullptr);
}

// The status line's stand-in: turns F3 and Del into commands 100 and 113.
class KeyBindings : public View {
public:
    explicit KeyBindings(const Rect& r) : View(r) {}
    void HandleKey(Event& e) override {
        if (e.KeyCode == KeyCode::F3 || e.KeyCode == KeyCode::Del) {
            // The command is queued as a new event and the key is consumed. The command is
            // therefore fetched and sent round from the top, where the focused view can see it.
            PutEvent(Event::MakeCommand(e.KeyCode == KeyCode::F3 ? 100 : 113));
            ConsumeEvent(e);
        }
    }
};

class BindingsApp : public Application {
public:
    using Application::Application;
    std::unique_ptr<View> CreateStatusBar(const Rect& r) override {
        return std::make_unique<KeyBindings>(r);
    }
};

// Consumes the editing keys, like an input line.
class EditKeys : public ProbeView {
public:
    using ProbeView::ProbeView;
    // Only the two editing keys are recorded. F3 passes through unrecorded and unconsumed, which
    // is why the test finds two keys here after injecting three.
    void HandleKey(Event& e) override {
        if (e.KeyCode == KeyCode::Del || e.KeyCode == KeyCode::Left) {
            ProbeView::HandleKey(e);
            ConsumeEvent(e);
        }
    }
};

TEST(ApplicationTest, UnconsumedKeysReachTheStatusLineAndTheirCommandsGoRound) {
    Headless h;
    BindingsApp app(h.pump);
    app.Init();
    auto* w = app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 300, 200}, "w"));
    auto* edit =
        static_cast<Window*>(w)->Insert(std::make_unique<EditKeys>("edit", Rect{10, 30, 100, 50}));
    // The focused view gets each key first, so what it consumes never reaches the bindings.
    edit->TakeFocus();
    for (std::uint16_t k : {KeyCode::Del, KeyCode::F3, KeyCode::Left})
        h.pump.InjectKey(k);
    // The window's command handler sees what the status line made of the keys.
    std::vector<std::uint16_t> seen;
    // Three keys and the one command made from F3 are four events; the other passes fetch nothing
    // and are skipped. The body does the loop's work by hand so that the test can look at each
    // event.
    for (int i = 0; i < 8; ++i) {
        Event e;
        app.GetEvent(e);
        if (e.What == EvNothing) continue;
        // Noted before the event is handled, because handling can consume it and change What.
        if (e.What == EvCommand) seen.push_back(e.Command);
        app.HandleEvent(e);
        // Only an event that nobody consumed is routed on. This is the step that brings F3 to the
        // status line.
        if (e.What != EvNothing) app.RouteUnhandled(e, &app);
    }
    EXPECT_EQ(edit->Keys, (std::vector<std::uint16_t>{KeyCode::Del, KeyCode::Left}));
    // Del would have become 113, but the edit view consumed it, so F3's 100 is the only command.
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{100}));
    EXPECT_EQ(edit->Commands, (std::vector<std::uint16_t>{100}));
}

TEST(ApplicationTest, HelpContextIsTheDeepestNonZeroUpTheFocusChain) {
    Headless h;
    Application app(h.pump);
    app.Init();
    app.HelpCtx = 10049;
    EXPECT_EQ(app.CurrentHelpContext(), 10049);
    auto* w = app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 300, 200}, "w"));
    w->HelpCtx = 5;
    EXPECT_EQ(app.CurrentHelpContext(), 5);
    auto* p = static_cast<Window*>(w)->Insert(std::make_unique<ProbeView>("p"));
    p->TakeFocus();
    p->HelpCtx = 7;
    EXPECT_EQ(app.CurrentHelpContext(), 7);
    // The menu's context goes ahead of the whole focus chain while it is set. Passing nullopt
    // lifts it, and the view's own 7 counts again.
    app.SetMenuHelpContext(10002);
    EXPECT_EQ(app.CurrentHelpContext(), 10002);
    app.SetMenuHelpContext(std::nullopt);
    EXPECT_EQ(app.CurrentHelpContext(), 7);
}

TEST(ApplicationTest, DrawingKeepsTheFrontWindowInFront) {
    Headless h;
    Application app(h.pump);
    app.Init();
    Desktop* desk = app.GetDesktop();
    auto* back = app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 300, 200}, "back"));
    auto* front = app.AddWindowToDesktop(kit::testing::MakeWindow({100, 100, 400, 300}, "front"));
    app.FlushDrawing();
    const platform::Surface& s = app.Gfx.TheScreen().Surface();
    // Inside the front window's title bar, over the back window: the active title colour.
    const Point inTitle = front->MakeGlobal({150, 10});
    const std::uint8_t active = Background(app.Gfx.AppColors.WordAt(2));
    EXPECT_EQ(s.GetPixel(inTitle.X, inTitle.Y), active);
    back->DrawView(); // the back window redraws: the front one stays on top
    app.FlushDrawing();
    EXPECT_EQ(s.GetPixel(inTitle.X, inTitle.Y), active);
    // Desktop point (50, 10) lies left of the front window, which starts at 100, so the back
    // window's inactive title colour shows there.
    const Point backTitle = back->MakeGlobal({50, 10});
    EXPECT_EQ(s.GetPixel(backTitle.X, backTitle.Y), Background(app.Gfx.AppColors.WordAt(1)));
    // Taken away, the back window shows where the front one was.
    Dispose(front);
    app.FlushDrawing();
    // The front window is gone and its pointer must not be used, but the point was computed
    // earlier. It now falls in the body of the back window, below its title.
    EXPECT_EQ(s.GetPixel(inTitle.X, inTitle.Y), Background(app.Gfx.AppColors.WordAt(3)));
    (void)desk;
}

TEST(ApplicationTest, TileAndCascadeMoveOnlyTileableWindows) {
    Headless h;
    Application app(h.pump);
    app.Init();
    Desktop* desk = app.GetDesktop(); // 640 x 440 without bars? the fallback bars are absent
    const Rect area = desk->Extent();
    auto* a = app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 200, 100}, "a"));
    auto* b = app.AddWindowToDesktop(kit::testing::MakeWindow({10, 10, 210, 110}, "b"));
    // Built directly and not through MakeWindow, so it lacks the tileable option. It is also the
    // frontmost window, yet it must not take up a cell.
    auto fixed = std::make_unique<Window>(Rect{5, 5, 150, 90}, "fixed");
    auto* c = app.AddWindowToDesktop(std::move(fixed));
    desk->TileColumnsFirst = true;
    desk->TileWindows();
    // The window b was added after a and lies in front of it, so it gets the first cell.
    EXPECT_EQ(b->Bounds(), (Rect{0, 0, area.Width() / 2, area.Height()})); // front first
    EXPECT_EQ(a->Bounds(), (Rect{area.Width() / 2, 0, area.Width(), area.Height()}));
    EXPECT_EQ(c->Bounds(), (Rect{5, 5, 150, 90}));
    desk->TileColumnsFirst = false;
    desk->TileWindows();
    EXPECT_EQ(b->Bounds(), (Rect{0, 0, area.Width(), area.Height() / 2}));
    EXPECT_EQ(a->Bounds(), (Rect{0, area.Height() / 2, area.Width(), area.Height()}));
    desk->CascadeWindows();
    // Cascading starts from the rear: a sits at the origin and b one title bar height further
    // right and down. Both are smaller than the area by that one step, so b ends exactly at the
    // far corner.
    EXPECT_EQ(a->Bounds(),
              (Rect{0, 0, area.Width() - TitleBarHeight, area.Height() - TitleBarHeight}));
    EXPECT_EQ(b->Bounds(), (Rect{TitleBarHeight, TitleBarHeight, area.Width(), area.Height()}));
}

TEST(TileTest, CellsForCounts) {
    struct Case {
        int n;
        bool columns;
        std::vector<Rect> cells;
    };
    // 600 by 400 divides evenly into the two or three parts used below, so no case depends on
    // rounding.
    const Rect area{0, 0, 600, 400};
    // With columns first, cells run down one column before the next, and the shorter columns come
    // first: 5 gives three columns of 200 holding 1, 2 and 2 cells. With the flag false, 3 gives
    // one full row above a split one.
    const std::vector<Case> cases = {
        {1, true, {{0, 0, 600, 400}}},
        {3, true, {{0, 0, 300, 400}, {300, 0, 600, 200}, {300, 200, 600, 400}}},
        {3, false, {{0, 0, 600, 200}, {0, 200, 300, 400}, {300, 200, 600, 400}}},
        {4, true, {{0, 0, 300, 200}, {0, 200, 300, 400}, {300, 0, 600, 200}, {300, 200, 600, 400}}},
        {5,
         true,
         {{0, 0, 200, 400},
          {200, 0, 400, 200},
          {200, 200, 400, 400},
          {400, 0, 600, 200},
          {400, 200, 600, 400}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileRects(c.n, area, c.columns), c.cells) << c.n;
    // No windows give an empty list, not a cell of zero size.
    EXPECT_TRUE(TileRects(0, area, true).empty());
    // Three windows need two steps of 20, so each is 600 - 40 = 560 wide and 400 - 40 = 360 high,
    // and the last one reaches the corner at (600, 400).
    EXPECT_EQ(CascadeRects(3, area, 20),
              (std::vector<Rect>{{0, 0, 560, 360}, {20, 20, 580, 380}, {40, 40, 600, 400}}));
}

} // namespace
