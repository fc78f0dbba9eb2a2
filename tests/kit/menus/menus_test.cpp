// Menus and the status line: stored forms, hot keys, Alt+letter titles, key bindings by help
// context, initially disabled items, popups, and the help context while a menu runs.
#include "tests/kit/views/app_fixture.h"

#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/menus/menu_types.h"
#include "kit/menus/menu_view.h"
#include "kit/menus/status_bar.h"
#include "platform/input/keys.h"
#include "platform/input/program_end.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::Headless;

namespace {

constexpr std::uint16_t AltF = 0x2100, AltE = 0x1200, AltX = 0x2D00, F9 = 0x4300;

Menu SampleMenu() {
    Menu m;
    Menu& file = m.AddSubMenu("~F~ile", 10000);
    file.AddItem("~E~xecute...", 106, F9, 10002, "F9");
    Menu& view = file.AddSubMenu("~V~iew", 10003);
    view.AddItem("View as ~T~ext", 108, 0x6100, 10004, "Ctrl+F4");
    file.AddSeparator();
    file.AddItem("E~x~it", Cmd::Exit, AltX, 10020, "Alt+X");
    Menu& window = m.AddSubMenu("~E~dit", 10047);
    window.AddItem("~T~ile", Cmd::Tile, 0, 65312);
    window.AddItem("C~a~scade", Cmd::Cascade, 0, 65313);
    window.AddItem("~C~lose", Cmd::Close, KeyCode::AltF3, 65319, "Alt+F3").Disabled = true;
    return m;
}

std::vector<StatusDef> SampleStatus() {
    StatusDef main{0, 0, {}};
    main.Items.push_back({AltX, Cmd::Exit, 0, "~Alt+X~ Exit"});
    main.Items.push_back({KeyCode::F3, 100, 0, "~F3~ New window"});
    main.Items.push_back({KeyCode::Del, 113, 0, "~Del~ Delete"});
    main.Items.push_back({KeyCode::F10, Cmd::Menu, 0, ""});
    StatusDef other{1, 65535, {}};
    other.Items.push_back({AltX, Cmd::Exit, 0, "~Alt+X~ Exit"});
    return {main, other};
}

class MenuApp : public Application {
public:
    using Application::Application;
    std::vector<std::uint16_t> Commands;
    std::vector<std::uint16_t> Contexts; // help contexts seen while idle
    std::unique_ptr<View> CreateMenuBar(const Rect& r) override {
        return std::make_unique<MenuBar>(r, SampleMenu());
    }
    std::unique_ptr<View> CreateStatusBar(const Rect& r) override {
        return std::make_unique<StatusBar>(r, SampleStatus());
    }
    void HandleCommand(Event& e) override {
        Application::HandleCommand(e);
        if (e.What == EvCommand) {
            Commands.push_back(e.Command);
            ConsumeEvent(e);
        }
    }
    void IdleStep() override {
        Application::IdleStep();
        const std::uint16_t c = CurrentHelpContext();
        if (Contexts.empty() || Contexts.back() != c) Contexts.push_back(c);
    }
};

TEST(MenuStoredForms, RoundTripsAndRefusesDamage) {
    TypeRegistry registry;
    ASSERT_TRUE(RegisterMenuTypes(registry));
    MenuBar bar({0, 0, 640, 20}, SampleMenu());
    StatusBar status({0, 460, 640, 480}, SampleStatus());
    MemoryStream s;
    s.SetTypeRegistry(&registry);
    s.WriteObject(&bar);
    s.WriteObject(&status);
    ASSERT_TRUE(s.Ok());
    const std::vector<std::uint8_t> bytes = s.Bytes();
    {
        MemoryStream in(bytes);
        in.SetTypeRegistry(&registry);
        auto b = in.ReadObjectAs<MenuBar>();
        auto st = in.ReadObjectAs<StatusBar>();
        ASSERT_TRUE(b && st);
        ASSERT_EQ(b->Items.Items.size(), 2u);
        const MenuItem& file = b->Items.Items[0];
        ASSERT_TRUE(file.SubMenu);
        EXPECT_EQ(file.HelpCtx, 10000);
        EXPECT_EQ(file.SubMenu->Items[1].SubMenu->Items[0].Command, 108);
        EXPECT_TRUE(file.SubMenu->Items[2].Separator);
        EXPECT_EQ(file.SubMenu->Items[3].KeyText, "Alt+X");
        EXPECT_TRUE(b->Items.Items[1].SubMenu->Items[2].Disabled);
        ASSERT_EQ(st->Defs.size(), 2u);
        EXPECT_EQ(st->DefFor(0)->Items.size(), 4u);
        EXPECT_EQ(st->DefFor(300)->Items[0].Text, "~Alt+X~ Exit");
        MemoryStream again;
        again.SetTypeRegistry(&registry);
        again.WriteObject(b.get());
        again.WriteObject(st.get());
        EXPECT_EQ(again.Bytes(), bytes);
    }
    // Unknown item flags; a menu nested deeper than allowed.
    std::vector<std::uint8_t> bad = bytes;
    const std::size_t firstFlags = 2 + 22 + 2; // id, view form, item count
    bad[firstFlags] = 0x80;
    MemoryStream in(bad);
    in.SetTypeRegistry(&registry);
    EXPECT_EQ(in.ReadObjectAs<MenuBar>(), nullptr);
    Menu deep;
    Menu* level = &deep;
    for (int i = 0; i <= MaxMenuDepth + 1; ++i)
        level = &level->AddSubMenu("x");
    MenuBar tooDeep({0, 0, 10, 10}, deep);
    MemoryStream d;
    d.SetTypeRegistry(&registry);
    d.WriteObject(&tooDeep);
    MemoryStream din(d.Bytes());
    din.SetTypeRegistry(&registry);
    EXPECT_EQ(din.ReadObjectAs<MenuBar>(), nullptr);
    EXPECT_EQ(din.Status, StreamDataError);
}

TEST(MenuBarTest, HotKeysAltTitlesAndChoices) {
    // Played as a script, so that the loop idles between the keys as with a person.
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::InputOptions options;
    // F9 is an item's hot key; Alt+E opens the second title, Down and Enter choose Cascade;
    // Alt+F, Right (to Edit), Esc, Esc closes; Alt+F again, then Alt+X inside the open menu.
    options.script = platform::ParseScript("key F9\nwait 100\nkey Alt+E\nwait 100\nkey Down\n"
                                           "wait 100\nkey Enter\nwait 100\nkey Alt+F\nwait 100\n"
                                           "key Right\nkey Esc\nkey Esc\nkey Alt+F\nwait 100\n"
                                           "key Alt+X\n",
                                           "menu")
                         .script;
    platform::EventPump pump(clock, presenter, options);
    MenuApp app(pump);
    app.Init();
    auto* bar = static_cast<MenuBar*>(app.GetMenuBar());
    EXPECT_FALSE(app.CommandEnabled(Cmd::Close)); // stored disabled
    EXPECT_EQ(app.Run(), Cmd::Exit);
    EXPECT_EQ(app.Commands, (std::vector<std::uint16_t>{106, Cmd::Cascade}));
    // While a menu ran, the status line's context was the highlighted item's; after Esc
    // closed the Edit box its title stayed highlighted, and so did the title's context.
    EXPECT_EQ(app.Contexts,
              (std::vector<std::uint16_t>{0, 65312, 65313, 0, 10002, 65312, 10047, 0, 10002}));
    EXPECT_EQ(bar->Selected, -1);
    EXPECT_EQ(app.CurrentHelpContext(), 0);
}

// Consumes Del like an input line's editing key.
class EditLine : public View {
public:
    explicit EditLine(const Rect& r) : View(r) { Options |= OptionSelectable; }
    int Dels = 0;
    void HandleKey(Event& e) override {
        if (e.KeyCode == KeyCode::Del) {
            ++Dels;
            ConsumeEvent(e);
        }
    }
};

TEST(StatusBarTest, BindingsFollowContextFocusAndEnabledCommands) {
    Headless h;
    MenuApp app(h.pump);
    app.Init();
    auto* w = static_cast<Window*>(
        app.AddWindowToDesktop(kit::testing::MakeWindow({0, 0, 300, 200}, "w")));
    auto* edit = w->Insert(std::make_unique<EditLine>(Rect{10, 30, 100, 50}));
    edit->TakeFocus();
    app.SetCommandsEnabled({100}, false);
    // Del stays with the edit line; F3's command is disabled; after enabling it F3 works.
    // In context 5 only Alt+X is bound, so Del (no edit line focused) does nothing.
    auto press = [&](std::uint16_t key) {
        h.pump.InjectKey(key);
        for (int i = 0; i < 4; ++i) {
            Event e;
            app.GetEvent(e);
            if (e.What == EvNothing) continue;
            app.HandleEvent(e);
            if (e.What != EvNothing) app.RouteUnhandled(e, &app);
        }
    };
    press(KeyCode::Del);
    press(KeyCode::F3);
    app.SetCommandsEnabled({100}, true);
    press(KeyCode::F3);
    EXPECT_EQ(edit->Dels, 1);
    EXPECT_EQ(app.Commands, (std::vector<std::uint16_t>{100}));
    edit->SetState(StateDisabled, true);
    w->SetCurrent(nullptr);
    press(KeyCode::Del);
    EXPECT_EQ(app.Commands, (std::vector<std::uint16_t>{100, 113}));
    w->HelpCtx = 5;
    press(KeyCode::Del);
    EXPECT_EQ(app.Commands.size(), 2u);
}

TEST(StatusBarTest, HintShowsForANonZeroContext) {
    Headless h;
    struct HintBar : StatusBar {
        using StatusBar::StatusBar;
        std::vector<std::uint16_t> Asked;
        std::string Hint(std::uint16_t c) override {
            Asked.push_back(c);
            return std::string(40, '.') + "~SCRNDUMP.BMP~";
        }
    };
    struct HintApp : Application {
        using Application::Application;
        std::unique_ptr<View> CreateStatusBar(const Rect& r) override {
            return std::make_unique<HintBar>(r, SampleStatus());
        }
    } app(h.pump);
    app.Init();
    auto* bar = static_cast<HintBar*>(app.GetStatusBar());
    app.HelpCtx = 10050;
    app.IdleStep();
    app.FlushDrawing();
    EXPECT_EQ(bar->ShownContext(), 10050);
    EXPECT_EQ(bar->Asked, (std::vector<std::uint16_t>{10050}));
    // The hint's marked part shows in the hot-letter colour, past the items on the left.
    const platform::Surface& screen = app.Gfx.TheScreen().Surface();
    const Rect r = bar->ScreenRect();
    int hot = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left + 420; x < r.Right; ++x)
            hot += screen.GetPixel(x, y) == Foreground(bar->GetColor(4));
    EXPECT_GT(hot, 20);
    app.HelpCtx = 0;
    app.IdleStep();
    app.FlushDrawing();
    EXPECT_EQ(bar->Asked.size(), 1u); // no hint for context 0
}

TEST(PopupMenuTest, ReturnsTheChosenCommandOrZero) {
    Headless h;
    Application app(h.pump);
    app.Init();
    Menu m;
    m.AddItem("~O~ne", 201);
    m.AddSeparator();
    m.AddItem("~T~wo", 202);
    m.AddItem("Th~r~ee", 203);
    app.SetCommandsEnabled({202}, false);
    h.pump.InjectKey(KeyCode::Down);  // skips the separator and the disabled item? no: lands on Two
    h.pump.InjectKey(KeyCode::Enter); // disabled: nothing
    h.pump.InjectKey(KeyCode::Down);
    h.pump.InjectKey(KeyCode::Enter);
    EXPECT_EQ(ExecPopupMenu(app, m, {630, 470}), 203);
    EXPECT_EQ(app.Count(), 1); // the box is gone again: only the desktop
    h.pump.InjectKey('o');
    EXPECT_EQ(ExecPopupMenu(app, m, {0, 0}), 201);
    h.pump.InjectKey(KeyCode::Esc);
    EXPECT_EQ(ExecPopupMenu(app, m, {0, 0}), 0);
}

} // namespace

// Each way of opening a menu leaves the open boxes on the screen as a full redraw draws them,
// with every entry's text in its row, not only the frame and the highlighted entry.
TEST(MenuBoxTest, EveryEntryShowsAsSoonAsTheBoxOpens) {
    const char* scripts[] = {
        "key Alt+F\nwait 100\n",
        "key Alt+E\nwait 100\n",
        "key F10\nwait 100\nkey Down\nwait 100\n",
        "key Alt+F\nwait 100\nkey Down\nkey Right\nwait 100\n", // the View submenu
        "move 20 8\ndown\nup\nwait 100\n",                      // a click on the File title
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        platform::Clock clock{platform::TimeSource::Virtual};
        platform::HeadlessPresenter presenter;
        platform::InputOptions options;
        options.script = platform::ParseScript(script, "menu").script;
        platform::EventPump pump(clock, presenter, options);
        MenuApp app(pump);
        app.Init();
        try {
            app.Run();
        } catch (const platform::ProgramEnded&) {
        }
        const platform::Surface& screen = app.Gfx.TheScreen().Surface();
        std::vector<MenuBox*> boxes;
        for (View* v : app.Children())
            if (auto* box = dynamic_cast<MenuBox*>(v)) boxes.push_back(box);
        ASSERT_FALSE(boxes.empty());
        std::vector<std::vector<std::uint8_t>> shown;
        for (MenuBox* box : boxes) {
            const Rect r = box->ScreenRect();
            std::vector<std::uint8_t> pixels;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    pixels.push_back(screen.GetPixel(x, y));
            shown.push_back(std::move(pixels));
            // Every entry's row holds text pixels (normal, disabled or highlighted text).
            for (int i = 0; i < static_cast<int>(box->Items.Items.size()); ++i) {
                if (box->Items.Items[static_cast<std::size_t>(i)].Separator) continue;
                const Rect row = box->ItemRect(i).Moved(r.Left, r.Top);
                int text = 0;
                for (int y = row.Top; y < row.Bottom; ++y)
                    for (int x = row.Left; x < row.Left + 60; ++x) {
                        const std::uint8_t p = screen.GetPixel(x, y);
                        text += p == Foreground(box->GetColor(1)) ||
                                p == Foreground(box->GetColor(2)) ||
                                p == Foreground(box->GetColor(3));
                    }
                EXPECT_GT(text, 10) << "entry " << i;
            }
        }
        app.Invalidate(app.Extent());
        app.FlushDrawing();
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            const Rect r = boxes[b]->ScreenRect();
            std::size_t k = 0, differ = 0;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    differ += screen.GetPixel(x, y) != shown[b][k++];
            EXPECT_EQ(differ, 0u) << "box " << b;
        }
    }
}

// The control menu of a window's title bar (a right click on the title): enabled like the
// Window menu, and its commands act on the window whose title was clicked, also when that
// window was behind another.
namespace {

const Rect BackBounds{20, 20, 320, 220};
const Rect FrontBounds{200, 120, 500, 360};

// A point on the back window's title bar, on the screen.
Point BackTitlePoint() {
    Headless h;
    Application app(h.pump);
    app.Init();
    return app.GetDesktop()->MakeGlobal(
        {BackBounds.Left + 60, BackBounds.Top + FrameBorderWidths[0] + TitleBarHeight / 2});
}

std::string RightClickOnBackTitle() {
    const Point p = BackTitlePoint();
    return "click " + std::to_string(p.X) + " " + std::to_string(p.Y) + " right\nwait 200\n";
}

// What an open menu box shows in each row: pixels of greyed text and of normal text.
struct RowInk {
    int Greyed = 0;
    int Text = 0;
};

// Records, on each idle pass while a menu box is open, what its rows show on the screen.
class ControlMenuApp : public Application {
public:
    using Application::Application;
    std::vector<RowInk> Rows;
    void IdleStep() override {
        Application::IdleStep();
        MenuBox* box = nullptr;
        for (View* v : Children())
            if (auto* b = dynamic_cast<MenuBox*>(v)) box = b;
        if (box == nullptr) return;
        FlushDrawing();
        const platform::Surface& screen = Gfx.TheScreen().Surface();
        const Rect r = box->ScreenRect();
        Rows.clear();
        for (int i = 0; i < static_cast<int>(box->Items.Items.size()); ++i) {
            const Rect row = box->ItemRect(i).Moved(r.Left, r.Top);
            RowInk ink;
            for (int y = row.Top; y < row.Bottom; ++y)
                for (int x = row.Left; x < row.Right; ++x) {
                    const std::uint8_t p = screen.GetPixel(x, y);
                    ink.Greyed += p == Foreground(box->GetColor(3));
                    ink.Text +=
                        p == Foreground(box->GetColor(1)) || p == Foreground(box->GetColor(2));
                }
            Rows.push_back(ink);
        }
    }
};

// Two windows on the desktop, the script played until it ends.
struct ControlMenuRun {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    std::unique_ptr<platform::EventPump> pump;
    std::unique_ptr<ControlMenuApp> app;
    Window* back = nullptr;
    Window* front = nullptr;

    explicit ControlMenuRun(const std::string& script) {
        platform::InputOptions options;
        options.script = platform::ParseScript(script, "control menu").script;
        pump = std::make_unique<platform::EventPump>(clock, presenter, options);
        app = std::make_unique<ControlMenuApp>(*pump);
        app->Init();
        InstallMenuSupport(*app);
        back = static_cast<Window*>(
            app->AddWindowToDesktop(kit::testing::MakeWindow(BackBounds, "Back")));
        front = static_cast<Window*>(
            app->AddWindowToDesktop(kit::testing::MakeWindow(FrontBounds, "Front")));
        try {
            app->Run();
        } catch (const platform::ProgramEnded&) {
        }
        app->FlushDrawing();
    }
};

TEST(ControlMenuTest, ItemsAreDrawnEnabledWhileTheMenuIsOpen) {
    ControlMenuRun run(RightClickOnBackTitle());
    // Size/Move, Zoom, Next, Close: each row in normal text, none greyed.
    ASSERT_EQ(run.app->Rows.size(), 4u);
    for (const RowInk& row : run.app->Rows) {
        EXPECT_EQ(row.Greyed, 0);
        EXPECT_GT(row.Text, 10);
    }
}

TEST(ControlMenuTest, CommandsActOnTheClickedWindow) {
    struct Case {
        const char* Keys;
        void (*Check)(const ControlMenuRun& run);
    };
    const Case cases[] = {
        {"key z\n",
         [](const ControlMenuRun& run) {
             EXPECT_EQ(run.back->Bounds(), run.app->GetDesktop()->Extent());
             EXPECT_EQ(run.front->Bounds(), FrontBounds);
         }},
        {"key c\n",
         [](const ControlMenuRun& run) {
             ASSERT_EQ(run.app->GetDesktop()->IndexOf(run.back), -1);
             EXPECT_GE(run.app->GetDesktop()->IndexOf(run.front), 0);
         }},
        {"key s\nwait 100\nkey Right\nkey Down\nkey Enter\n",
         [](const ControlMenuRun& run) {
             EXPECT_EQ(run.back->Bounds(), BackBounds.Moved(8, 8));
             EXPECT_EQ(run.front->Bounds(), FrontBounds);
         }},
        {"key n\n",
         [](const ControlMenuRun& run) { EXPECT_EQ(run.app->GetDesktop()->Current, run.front); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        ControlMenuRun run(RightClickOnBackTitle() + c.Keys + "wait 200\n");
        c.Check(run);
    }
}

} // namespace
