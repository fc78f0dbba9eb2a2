// Application: construction steps, the event loop with idle and waiting, modal runs, key
// routing, command sets, help contexts and the deferred drawing of the screen.
#include "kit/views/application.h"

#include "kit/core/history.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/desktop.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"

#include <algorithm>
#include <chrono>

namespace kit {

namespace {

Application* CurrentApplication = nullptr;

// The application's default colour scheme. Each byte: low nibble foreground, high nibble
// background. Entries: 1-7 window frame and interior, 8 desktop pattern, 10-13 menus,
// 14-17 status line, and the entries window colour set 1 gives the scroll bars and lists;
// the rest black on light grey.
std::string DefaultScheme() {
    std::string s(0xC0, '\x70');
    s[0] = '\x87';    // 1 inactive title bar
    s[1] = '\x1F';    // 2 active title bar
    s[2] = '\x70';    // 3 window interior
    s[7] = '\x13';    // 8 desktop pattern
    s[9] = '\x70';    // 10 menu text
    s[10] = '\x1F';   // 11 menu selection
    s[11] = '\x78';   // 12 menu disabled text
    s[12] = '\x74';   // 13 menu hot letter
    s[13] = '\x70';   // 14 status text
    s[14] = '\x1F';   // 15 status selection
    s[15] = '\x78';   // 16 status disabled text
    s[16] = '\x74';   // 17 status hot letter
    // 81h-85h: a program's outline and file list rows (window set 1 entries 49-53).
    s[0x80] = '\xF0'; // 81h row text, black on white
    s[0x81] = '\x1F'; // 82h the focused row of the focused list
    // 83h the focused row while the list has no focus: a tree fills its row with it, a file
    // list draws the text of a tagged row on its white and light grey halftone, so the text
    // is black.
    s[0x82] = '\x70';
    s[0x83] = '\x5F'; // 84h tagged text in the focused list
    s[0x84] = '\x70'; // 85h tagged text while the list has no focus
    s[0x88] = '\x87'; // 89h scroll bar page: a halftone of light and dark grey
    s[0x89] = '\x70'; // 8Ah scroll bar arrows and thumb
    s[0x8A] = '\x8F'; // 8Bh list: the focused item while the list has no focus
    s[0x8B] = '\xF8'; // 8Ch list: the lines between columns
    s[0x92] = '\x78'; // 93h button: disabled text, dark grey
    s[0x95] = '\x1F'; // 96h input line: the selected text, like the menus' selection
    s[0x96] = '\x71'; // 97h input line: the marks where the text goes on beyond the view
    s[0x99] = '\x78'; // 9Ah cluster: a disabled item, dark grey
    s[0x9B] = '\xF0'; // 9Ch list text
    s[0x9C] = '\x1F'; // 9Dh list: the focused item, like the menus' selection
    return s;
}

} // namespace

Application* TheApplication() {
    return CurrentApplication;
}
Desktop* TheDesktop() {
    return CurrentApplication ? CurrentApplication->GetDesktop() : nullptr;
}
View* TheMenuBar() {
    return CurrentApplication ? CurrentApplication->GetMenuBar() : nullptr;
}
View* TheStatusBar() {
    return CurrentApplication ? CurrentApplication->GetStatusBar() : nullptr;
}

Application::Application(platform::EventPump& pump) : pump_(&pump) {
    // The root is always focused; nothing virtual runs here.
    State = StateVisible | StateSelected | StateFocused;
    EventMask = 0xFFFF;
    Gfx.AppColors.Set(DefaultScheme());
    SetBounds(Gfx.ScreenClip());
    CurrentApplication = this;
}

Application::~Application() {
    LockDrawing();
    // Views first: desktop, menu bar, status line, then whatever else was inserted.
    auto drop = [this](View*& v) {
        if (v == nullptr) return;
        View* view = v;
        v = nullptr;
        std::unique_ptr<View> owned = Remove(view);
    };
    View* desktop = desktop_;
    desktop_ = nullptr;
    drop(desktop);
    drop(menuBar_);
    drop(statusBar_);
    while (View* v = First()) {
        std::unique_ptr<View> owned = Remove(v);
    }
    if (initialised_) {
        DoneHistory();
        LeaveGraphics();
    }
    InstallStringList(nullptr);
    TheResourceFile.reset();
    if (CurrentApplication == this) CurrentApplication = nullptr;
}

// --- Construction ---------------------------------------------------------------------------

void Application::Init() {
    OpenResources();
    LoadStringList();
    LoadFonts();
    EnterGraphics();
    InitHistory();
    initialised_ = true;
    SetupScreen();
    const Rect screen = Gfx.ScreenClip();
    const int barHeight = Gfx.CharCellHeight() + 4;
    std::unique_ptr<View> menuBar =
        CreateMenuBar({screen.Left, screen.Top, screen.Right, screen.Top + barHeight});
    std::unique_ptr<View> statusBar =
        CreateStatusBar({screen.Left, screen.Bottom - barHeight, screen.Right, screen.Bottom});
    Rect deskArea = screen;
    if (menuBar) deskArea.Top = menuBar->Bounds().Bottom;
    if (statusBar) deskArea.Bottom = statusBar->Bounds().Top;
    std::unique_ptr<Desktop> desktop = CreateDesktop(deskArea);
    LockDrawing();
    if (desktop) desktop_ = InsertBack(std::move(desktop));
    if (menuBar) menuBar_ = Insert(std::move(menuBar));
    if (statusBar) statusBar_ = Insert(std::move(statusBar));
    if (desktop_ != nullptr) SetCurrent(desktop_);
    SetState(StateExposed, true);
    UnlockDrawing();
    InitMessageBoxes();
}

void Application::OpenResources() {}
void Application::LoadFonts() {}
void Application::SetupScreen() {}
std::unique_ptr<View> Application::CreateMenuBar(const Rect&) {
    return nullptr;
}
std::unique_ptr<View> Application::CreateStatusBar(const Rect&) {
    return nullptr;
}
std::unique_ptr<Desktop> Application::CreateDesktop(const Rect& bounds) {
    return std::make_unique<Desktop>(bounds);
}
void Application::InitMessageBoxes() {}
void Application::ReportLowMemory() {}
void Application::ShellBanner() {}

void Application::LoadStringList() {
    // Object 0 of the "Icons" bundle replaces the built-in list when it is there.
    if (!TheResourceFile) return;
    std::unique_ptr<BitmapBundle> bundle = TheResourceFile->ReadResourceAs<BitmapBundle>("Icons");
    if (!bundle) return;
    std::unique_ptr<Object> first = bundle->Take(0);
    if (auto* list = dynamic_cast<StringList*>(first.get())) {
        first.release();
        InstallStringList(std::unique_ptr<StringList>(list));
    }
}

void Application::EnterGraphics() {
    Gfx.AttachMouse(&pump_->Mouse());
    Gfx.AttachPresenter(&pump_->Display());
    if (Gfx.EnterGraphicsMode() != 0) {
        // An unknown mode: the first mode of the list.
        Gfx.VideoMode = Mode640x480x16;
        Gfx.EnterGraphicsMode();
    }
    Gfx.ModeChanged = [this] { VideoModeChanged(); };
    SetBounds(Gfx.ScreenClip());
    platform::MouseDriver& mouse = pump_->Mouse();
    mouse.Reset();
    Gfx.AttachMouse(&mouse); // the reset put the ranges back; the screen size follows
    mouse.SetHorizontalRange(0, static_cast<std::int16_t>(Gfx.ScreenPixelWidth() - 1));
    mouse.SetVerticalRange(0, static_cast<std::int16_t>(Gfx.ScreenPixelHeight() - 1));
    mouse.ShowCursor();
}

void Application::LeaveGraphics() {
    Gfx.ModeChanged = nullptr;
    pump_->Mouse().HideCursor();
    Gfx.AttachPresenter(nullptr);
}

void Application::VideoModeChanged() {
    LockDrawing();
    SetupScreen();
    const Rect screen = Gfx.ScreenClip();
    const Point oldSize = Size;
    SetBounds(screen);
    // Views inserted beside the bars and the desktop (the program's gadgets at the bars'
    // right ends) follow the new size by their grow modes; the three are placed below.
    GrowChildren(Size.X - oldSize.X, Size.Y - oldSize.Y, [this](const View* v) {
        return v == menuBar_ || v == statusBar_ || v == desktop_;
    });
    // The bars keep their height along the edges; the desktop takes the rest.
    Rect deskArea = screen;
    if (menuBar_ != nullptr) {
        menuBar_->BoundsChanged({0, 0, screen.Right, menuBar_->Size.Y});
        deskArea.Top = menuBar_->Size.Y;
    }
    if (statusBar_ != nullptr) {
        const int h = statusBar_->Size.Y;
        statusBar_->BoundsChanged({0, screen.Bottom - h, screen.Right, screen.Bottom});
        deskArea.Bottom = screen.Bottom - h;
    }
    if (desktop_ != nullptr) desktop_->BoundsChanged(deskArea);
    SendViewMessage(this, EvMessage, Cmd::RefitImage, nullptr);
    Invalidate(screen);
    UnlockDrawing();
}

std::uint16_t Application::Run() {
    SetState(StateModal, true);
    PushModal(this);
    struct Leave {
        Application* app;
        ~Leave() {
            app->PopModal();
            app->SetState(StateModal, false);
        }
    } leave{this};
    return Execute();
}

// --- The loop -------------------------------------------------------------------------------

void Application::GetEvent(Event& event) {
    FetchEvent(event);
}

bool Application::PollInput(Event& event) {
    platform::Presenter& display = pump_->Display();
    if (display.CloseRequested()) {
        // The window's close button is the Exit command.
        display.ClearCloseRequest();
        event = Event::MakeCommand(Cmd::Exit);
        return true;
    }
    platform::MouseDriver& mouse = pump_->Mouse();
    if (auto p = mouse.NextPointerEvent()) {
        event = {};
        event.What = p->kind;
        event.Where = {p->x, p->y};
        event.Buttons = p->buttons; // held after the event: a press includes its button
        event.Double = p->doubleClick;
        event.Wheel = p->wheel;
        event.Shift = pump_->Keys().ShiftFlags();
        return true;
    }
    if (auto key = pump_->Keys().ReadKeyNoWait()) {
        event = Event::Key(*key, pump_->Keys().ShiftFlags());
        return true;
    }
    return false;
}

bool Application::RunPendingWork() {
    return IdleWork();
}

void Application::WaitForInput() {
    FlushDrawing();
    std::chrono::milliseconds wait = platform::TickInterval;
    if (auto repeat = pump_->Mouse().NextRepeatInMs())
        wait = std::min(wait, std::chrono::milliseconds(std::max<std::uint64_t>(1, *repeat)));
    pump_->WaitForInput(wait);
}

void Application::FetchEvent(Event& event) {
    event = {};
    if (!queue_.empty()) {
        event = queue_.front();
        queue_.pop_front();
        return;
    }
    if (PollInput(event)) return;
    // Nothing waiting: the idle pass, then wait unless some view has work left.
    const std::uint32_t now = pump_->Time().TickCount();
    if (IdleInterval == 0 || now - lastIdleTick_ >= IdleInterval) {
        lastIdleTick_ = now;
        IdleStep();
    }
    const bool pending = RunPendingWork();
    if (!queue_.empty()) return;
    if (pending) {
        // Work goes on without a wait: what was drawn meanwhile is shown all the same.
        FlushDrawing();
        return;
    }
    WaitForInput();
}

bool Application::PollEvent(Event& event) {
    event = {};
    if (!queue_.empty()) {
        event = queue_.front();
        queue_.pop_front();
        return true;
    }
    // The operation's own poll: a test script plays on while the work goes on.
    pump_->PollWhileWorking();
    return PollInput(event);
}

void Application::IdleStep() {
    UpdateWindowCommands();
    if (commandsChanged_) {
        commandsChanged_ = false;
        SendViewMessage(this, EvBroadcast, Cmd::CommandsChanged, nullptr);
    }
    Event idle;
    idle.What = EvIdle;
    HandleEvent(idle);
}

void Application::IdleProc() {
    IdleStep();
    RunPendingWork();
    pump_->Pump();
    FlushDrawing();
    Gfx.Present();
}

void Application::PutEvent(const Event& event) {
    queue_.push_front(event);
}

void Application::RouteUnhandled(Event& event, View* modal) {
    if (event.What == EvKeyDown) {
        // The status line's bindings for the current context, then the menu bar's hot keys
        // (only while no other view runs modally).
        if (statusBar_ != nullptr && !statusBar_->Disabled()) statusBar_->HandleEvent(event);
        if (event.What == EvKeyDown && modal == this && menuBar_ != nullptr &&
            !menuBar_->Disabled())
            menuBar_->HandleEvent(event);
    } else if (event.What == EvMouseDown && modal != this && statusBar_ != nullptr &&
               statusBar_->Contains(event.Where)) {
        statusBar_->HandleEvent(event);
    }
}

void Application::HandleCommand(Event& event) {
    switch (event.Command) {
    case Cmd::Exit:
        EndModal(Cmd::Exit);
        ConsumeEvent(event);
        break;
    case Cmd::Menu:
        if (menuBar_ != nullptr) menuBar_->HandleEvent(event);
        break;
    default:
        break;
    }
}

// --- Commands and help ----------------------------------------------------------------------

void Application::SetCommandsEnabled(const CommandSet& commands, bool on) {
    const CommandSet before = enabled_;
    if (on)
        enabled_.Add(commands);
    else
        enabled_.Remove(commands);
    if (!(enabled_ == before)) commandsChanged_ = true;
}

void Application::UpdateWindowCommands() {
    CommandSet on, off;
    // The window commands act on the modal window wherever it runs (in the desktop or over
    // the application), else on the desktop's focused window. A popup menu running modally
    // over them (a window's control menu) changes nothing: it offers what lies below.
    View* modal = nullptr;
    for (auto it = modal_.rbegin(); it != modal_.rend() && modal == nullptr; ++it)
        if (*it == this || dynamic_cast<Window*>(*it) != nullptr) modal = *it;
    Window* window = modal != nullptr && modal != this ? dynamic_cast<Window*>(modal) : nullptr;
    if (window == nullptr && (modal == nullptr || modal == this) && desktop_ != nullptr)
        window = dynamic_cast<Window*>(desktop_->Current);
    const std::uint16_t flags = window != nullptr ? window->Flags : 0;
    (flags & WindowClose ? on : off).Add(Cmd::Close);
    (flags & WindowZoom ? on : off).Add(Cmd::Zoom);
    (flags & (WindowMove | WindowGrow) ? on : off).Add(Cmd::Resize);
    int windows = 0;
    if (desktop_ != nullptr)
        for (View* v : desktop_->Children())
            if (v != desktop_->BackgroundView && v->Visible() && (v->Options & OptionSelectable))
                ++windows;
    (windows >= 2 ? on : off).Add(Cmd::Next);
    (windows >= 2 ? on : off).Add(Cmd::Prev);
    if (!on.Empty()) SetCommandsEnabled(on, true);
    if (!off.Empty()) SetCommandsEnabled(off, false);
}

std::uint16_t Application::CurrentHelpContext() const {
    if (menuHelp_) return *menuHelp_;
    // The deepest focused view first, then its owners.
    std::vector<const View*> chain;
    const View* v = ModalView() != nullptr ? ModalView() : this;
    while (v != nullptr) {
        chain.push_back(v);
        const auto* g = dynamic_cast<const Group*>(v);
        v = g != nullptr ? g->Current : nullptr;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->HelpCtx != 0) return (*it)->HelpCtx;
    return HelpCtx;
}

void Application::SetMenuHelpContext(std::optional<std::uint16_t> context) {
    menuHelp_ = context;
}

// --- Drawing --------------------------------------------------------------------------------

const Font& Application::ResolveFont(const FontRef& ref) const {
    if (ref.Name.empty()) return Gfx.SystemFont != nullptr ? *Gfx.SystemFont : FallbackFont();
    return *Gfx.FindFont(ref.Name, ref.Size);
}

void Application::Invalidate(const Rect& screenRect) {
    const Rect r = screenRect.Intersect(Gfx.ScreenClip());
    if (r.Empty()) return;
    dirty_ = dirty_.Union(r);
}

void Application::UnlockDrawing() {
    if (lockCount_ > 0 && --lockCount_ == 0) FlushDrawing();
}

void Application::DrawTree(View& view, const Rect& clip) {
    if (!view.Visible()) return;
    const Rect screen = view.ScreenRect();
    const Rect part = screen.Intersect(clip);
    if (part.Empty()) return;
    DrawContext& dc = Gfx.Context();
    dc.SetViewport(Viewport{screen.TopLeft(), part});
    dc.SetFont(&view.GetFont());
    view.Draw(dc);
    if (auto* group = dynamic_cast<Group*>(&view)) {
        const std::vector<View*> children = group->Children(); // back to front below
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            DrawTree(**it, part);
    }
}

void Application::FlushDrawing() {
    if (flushing_ || lockCount_ > 0 || !Exposed()) return;
    flushing_ = true;
    DrawContext& dc = Gfx.Context();
    const DrawState saved = dc.Save();
    while (!dirty_.Empty()) {
        const Rect clip = dirty_;
        dirty_ = {};
        DrawTree(*this, clip);
        Gfx.AddDamage(clip);
        if (dragOutline_ && !dragOutline_->Intersect(clip).Empty()) {
            dc.SetViewport(Viewport{{0, 0}, clip});
            dc.FrameRect(*dragOutline_, HardwareColor::White);
            DrawDottedFrame(dc, *dragOutline_, HardwareColor::Black);
        }
    }
    dc.Restore(saved);
    flushing_ = false;
}

void Application::SetDragOutline(std::optional<Rect> screenRect) {
    auto edges = [this](const Rect& r) {
        Invalidate({r.Left, r.Top, r.Right, r.Top + 1});
        Invalidate({r.Left, r.Bottom - 1, r.Right, r.Bottom});
        Invalidate({r.Left, r.Top, r.Left + 1, r.Bottom});
        Invalidate({r.Right - 1, r.Top, r.Right, r.Bottom});
    };
    if (dragOutline_) edges(*dragOutline_);
    dragOutline_ = screenRect;
    if (dragOutline_) edges(*dragOutline_);
}

// --- New views ------------------------------------------------------------------------------

std::unique_ptr<View> Application::CheckNewView(std::unique_ptr<View> view) {
    if (!view) {
        ReportLowMemory();
        return nullptr;
    }
    if (!view->Validate(0)) {
        if (InvalidViewHook) InvalidViewHook(*view);
        return nullptr;
    }
    return view;
}

View* Application::AddWindowToDesktop(std::unique_ptr<View> view, void* record) {
    view = CheckNewView(std::move(view));
    if (!view || desktop_ == nullptr) return nullptr;
    if (record != nullptr) view->TransferData(1, record);
    View* raw = desktop_->Insert(std::move(view));
    raw->Select();
    return raw;
}

} // namespace kit
