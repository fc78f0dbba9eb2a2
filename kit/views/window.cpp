// Frame and Window: drawing, clicks on the frame, moving, resizing, zooming and closing.
#include "kit/views/window.h"

#include "kit/gfx/colors.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/scroll_bar.h"

#include <algorithm>

namespace kit {

namespace {
// Lays out and paints window frames, tracks the mouse and keyboard while a window is moved or
// sized, and saves and restores windows. A frame works out its boxes and title bar from its own
// size on each call and reads flags and active state from its owner, so it keeps no copy to
// update. Clicks on its boxes become commands carrying the window as info, which come back through
// HandleCommand; drags call the window directly. Dragging runs its own event loop and ends in one
// Relocate. A popup running modally turns Close, Esc and outside clicks into the end of its run.
constexpr int BoxSize = TitleBarHeight - 6;

// The argument is not looked at: each frame gets the width of the default style, 4 pixels. Window
// reads the same table entry for its bars and interior, so the two must change together.
int BorderOf(const Frame&) {
    return FrameBorderWidths[DefaultFrameStyle];
}
} // namespace

// --- Frame ----------------------------------------------------------------------------------

Frame::Frame(const Rect& bounds) : View(bounds) {
    // The frame's right and bottom edges follow the window's, so it goes on covering the whole
    // window after a resize.
    GrowMode = GrowRight | GrowBottom;
    EventMask = EvMouseDown | EvBroadcast;
}

// Null when the frame has no owner or its owner is not a Window; callers test for it before using
// flags or title.
Window* Frame::OwnerWindow() const {
    return dynamic_cast<Window*>(Owner);
}

// For a frame 200 pixels wide this is {4, 4, 196, 24}. The boxes and the title text are placed
// from it.
Rect Frame::TitleBarRect() const {
    const int b = BorderOf(*this);
    return {b, b, Size.X - b, b + TitleBarHeight};
}

// Centred in the bar's height: (20 - 14) / 2 = 3 pixels down, so the box starts at (7, 7) and is
// 14 pixels square. The rectangle is given whether or not the window has WindowClose; callers test
// the flag.
Rect Frame::CloseBoxRect() const {
    const Rect t = TitleBarRect();
    const int y = t.Top + (t.Height() - BoxSize) / 2;
    return Rect::FromSize(t.Left + 3, y, BoxSize, BoxSize);
}

// Mirrors the close box at the right end: in a frame 200 wide it runs from x 179 to 193.
Rect Frame::ZoomBoxRect() const {
    const Rect t = TitleBarRect();
    const int y = t.Top + (t.Height() - BoxSize) / 2;
    return Rect::FromSize(t.Right - 3 - BoxSize, y, BoxSize, BoxSize);
}

Rect Frame::TitleTextRect() const {
    const Window* w = OwnerWindow();
    const std::uint16_t flags = w != nullptr ? w->Flags : 0;
    const Rect t = TitleBarRect();
    const int left = (flags & WindowClose) ? CloseBoxRect().Right + 4 : t.Left + 4;
    const int right = (flags & WindowZoom) ? ZoomBoxRect().Left - 4 : t.Right - 4;
    // In a narrow window the right limit can fall left of the left one; the max turns that into an
    // empty rectangle instead of an inverted one. At a width of 200 with both boxes the room is 25
    // to 175.
    return {left, t.Top, std::max(left, right), t.Bottom};
}

// Paints from back to front: border, title bar, boxes, then the title text. The area inside the
// border is left alone, as Window::Draw has filled it.
void Frame::Draw(DrawContext& p) {
    const Window* w = OwnerWindow();
    const std::uint16_t flags = w != nullptr ? w->Flags : 0;
    const bool active = Owner != nullptr && Owner->GetState(StateActive);
    const int b = BorderOf(*this);
    const Rect all = Extent();
    // The border: a raised bevel around a face.
    p.FillRect({all.Left, all.Top, all.Right, all.Top + b}, HardwareColor::LightGray);
    p.FillRect({all.Left, all.Bottom - b, all.Right, all.Bottom}, HardwareColor::LightGray);
    p.FillRect({all.Left, all.Top, all.Left + b, all.Bottom}, HardwareColor::LightGray);
    p.FillRect({all.Right - b, all.Top, all.Right, all.Bottom}, HardwareColor::LightGray);
    // Drawn after the four strips, which would otherwise paint over the bevel.
    DrawBevelEdge(p, all, true);
    // The title bar.
    const std::uint16_t titleColor = GetColor(active ? 2 : 1);
    const Rect t = TitleBarRect();
    p.FillRect(t, Background(titleColor));
    if (flags & WindowClose) {
        const Rect c = CloseBoxRect();
        p.DrawBevelBox(c, MakeColorWord(HardwareColor::Black, HardwareColor::LightGray), {},
                       BevelFill | BevelRaised);
        const int mid = c.Top + c.Height() / 2;
        p.FillRect({c.Left + 3, mid - 1, c.Right - 3, mid + 1}, HardwareColor::Black);
    }
    if (flags & WindowZoom) {
        const Rect z = ZoomBoxRect();
        p.DrawBevelBox(z, MakeColorWord(HardwareColor::Black, HardwareColor::LightGray), {},
                       BevelFill | BevelRaised);
        p.FrameRect(z.Grown(-3, -3), HardwareColor::Black);
    }
    if (w != nullptr) {
        const Font& font = TitleFont();
        const Rect room = TitleTextRect();
        const int left = room.Left, right = room.Right;
        // The window shortens its title to the room given here, measuring in the same font the
        // text is drawn in.
        const std::string title = w->Title(std::max(0, right - left));
        const int width = font.TextWidth(title);
        // Centres the title: in a room from 25 to 175, a text 100 wide starts at 50. A text wider
        // than the room starts at its left end, and the clip below cuts off the rest.
        const int x = left + std::max(0, (right - left - width) / 2);
        // The clip must not outlast the title, so the state is saved before it and restored after
        // the text.
        const DrawState saved = p.Save();
        p.IntersectClip({left, t.Top, right, t.Bottom});
        p.DrawText({x, t.Top + (t.Height() - font.Height()) / 2}, title, Foreground(titleColor));
        p.Restore(saved);
    }
}

// The order of the tests matters: the boxes lie inside the title bar and must be tried before it,
// and the title bar comes before the sizing edges. With an owning window the click is consumed at
// the end even if it started nothing; without one it is left for others.
void Frame::HandleMouseDown(Event& event) {
    Window* w = OwnerWindow();
    if (w == nullptr) return;
    const Point p = MakeLocal(event.Where);
    const int b = BorderOf(*this);
    const Rect title = TitleBarRect();
    // Follows the pointer until the button is released, and posts the command only if the pointer
    // ended inside the box, so dragging off the box cancels the click. The window travels as info,
    // by which the HandleCommand of other windows tells that the command is not theirs.
    auto trackBox = [&](const Rect& box, std::uint16_t command) {
        Event e = event;
        bool inside = true;
        while (NextMouseEvent(e, EvMouseMove | EvMouseAuto))
            inside = box.Contains(MakeLocal(e.Where));
        if (e.What == EvMouseUp) inside = box.Contains(MakeLocal(e.Where));
        if (inside) PutEvent(Event::MakeCommand(command, w));
    };
    if ((w->Flags & WindowClose) && CloseBoxRect().Contains(p) && (event.Buttons & ButtonLeft)) {
        trackBox(CloseBoxRect(), Cmd::Close);
    } else if ((w->Flags & WindowZoom) && ZoomBoxRect().Contains(p) &&
               (event.Buttons & ButtonLeft)) {
        trackBox(ZoomBoxRect(), Cmd::Zoom);
    } else if (title.Contains(p)) {
        if (event.Buttons & ButtonRight) {
            if (Application* app = App(); app != nullptr && app->PopupMenuHook) {
                // The menu is owned here and lives until the hook has returned. A result of 0
                // posts nothing.
                const std::unique_ptr<Menu> menu = w->ControlMenu();
                const std::uint16_t command = app->PopupMenuHook(*menu, event.Where);
                if (command != 0) PutEvent(Event::MakeCommand(command, w));
            }
        } else if (event.Double && (w->Flags & WindowZoom)) {
            w->Zoom();
        } else if (w->Flags & WindowMove) {
            w->DragView(event, DragMode::Move);
        }
    } else if (w->Flags & WindowGrow) {
        // The edges under the pointer; the bottom-right corner area takes both of its edges.
        std::uint8_t edges = 0;
        // With a 4-pixel border, a 200 by 100 window takes x from 188 as the right edge and y from
        // 88 as the bottom one. A click at (190, 97) sets both, one at (50, 97) only the bottom.
        // Left and top count only on the border itself. A point matching none leaves edges at 0
        // and starts no drag.
        if (p.X < b) edges |= EdgeLeft;
        if (p.Y < b) edges |= EdgeTop;
        if (p.X >= Size.X - b - 8) edges |= EdgeRight;
        if (p.Y >= Size.Y - b - 8) edges |= EdgeBottom;
        if (edges != 0) w->DragView(event, DragMode::Grow, edges);
    }
    ConsumeEvent(event);
}

// --- Window ---------------------------------------------------------------------------------

Window::Window() {
    // No frame or bars are made here; Load brings them in as children and sets the pointers to
    // them.
    Options |= OptionSelectable | OptionTopSelect;
}

Window::Window(const Rect& bounds, std::string title, std::int16_t number, std::uint16_t flags)
    : Group(bounds), Flags(flags), Number(number), title_(std::move(title)) {
    Options |= OptionSelectable | OptionTopSelect;
    // Gives Zoom bounds to go back to even if the window already fills its owner when first
    // zoomed.
    ZoomRect = bounds;
    // The frame goes in before the scroll bars, which lie in front of it. Insert takes over
    // ownership, and WindowFrame only points to the child.
    WindowFrame = Insert(std::make_unique<Frame>(Extent()));
    MakeStandardScrollBars();
}

// Needs Flags and the window's size to be set already. In a 200 by 100 window with both flags the
// vertical bar is {180, 24, 196, 80} and the horizontal one {4, 80, 180, 96}.
void Window::MakeStandardScrollBars() {
    const int b = FrameBorderWidths[DefaultFrameStyle];
    const bool both = (Flags & WindowVScrollBar) && (Flags & WindowHScrollBar);
    const std::uint16_t options = (Flags & WindowProportional) ? ScrollBarProportional : 0;
    // With both bars each stops 16 pixels short, leaving the square where they would meet free.
    const int corner = both ? ScrollBarSize : 0;
    if (Flags & WindowVScrollBar) {
        auto bar = std::make_unique<ScrollBar>(
            Rect{Size.X - b - ScrollBarSize, b + TitleBarHeight, Size.X - b, Size.Y - b - corner});
        // Left and right edges move together, so the bar keeps its width and stays at the right
        // border, while its bottom edge stretches. The horizontal bar does the same with the axes
        // swapped.
        bar->GrowMode = GrowLeft | GrowRight | GrowBottom;
        bar->BarOptions = options;
        VScrollBar = Insert(std::move(bar));
    }
    if (Flags & WindowHScrollBar) {
        auto bar = std::make_unique<ScrollBar>(
            Rect{b, Size.Y - b - ScrollBarSize, Size.X - b - corner, Size.Y - b});
        bar->GrowMode = GrowTop | GrowRight | GrowBottom;
        bar->BarOptions = options;
        HScrollBar = Insert(std::move(bar));
    }
}

void Window::SetTitle(std::string title) {
    title_ = std::move(title);
    if (WindowFrame != nullptr) WindowFrame->DrawView();
}

std::string Window::Title(int width) const {
    if (width <= 0) return {};
    return ShortenTextInMiddle(title_, width, TitleFont());
}

const Font& Window::TitleFont() const {
    return WindowFrame != nullptr ? WindowFrame->TitleFont() : GetFont();
}

// The flags come from the caller and need not be the window's own. With both bars, a 200 by 100
// window gives {4, 24, 180, 80}, which meets the bars without overlapping them. A window too small
// for its border collapses to an empty rectangle, never an inverted one.
Rect Window::InteriorBounds(std::uint16_t flags) const {
    const int b = FrameBorderWidths[DefaultFrameStyle];
    Rect r{b, b + TitleBarHeight, Size.X - b, Size.Y - b};
    if (flags & WindowVScrollBar) r.Right -= ScrollBarSize;
    if (flags & WindowHScrollBar) r.Bottom -= ScrollBarSize;
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Entries follow the window's flags, except Next, which is always there. The caller owns the menu
// and has to send the chosen command back to this window.
std::unique_ptr<Menu> Window::ControlMenu() {
    auto menu = std::make_unique<Menu>();
    if (Flags & (WindowMove | WindowGrow))
        menu->AddItem("~S~ize/Move", Cmd::Resize, 0, 0, "Ctrl+F5");
    if (Flags & WindowZoom) menu->AddItem("~Z~oom", Cmd::Zoom, 0, 0, "F5");
    menu->AddItem("~N~ext", Cmd::Next, 0, 0, "F6");
    if (Flags & WindowClose) menu->AddItem("~C~lose", Cmd::Close, 0, 0, "Alt+F3");
    return menu;
}

void Window::Zoom() {
    if (Owner == nullptr) return;
    Point min, max;
    SizeRange(min, max);
    const Rect full = Owner->Extent();
    // The current bounds alone decide the direction; no zoomed flag is kept. A window at {10, 10,
    // 210, 110} is remembered and grows to the full extent, and the next call brings it back. If
    // it is moved or sized in between, it counts as not zoomed, and its new bounds are remembered.
    if (Bounds() != full) {
        ZoomRect = Bounds();
        Relocate(full);
    } else {
        Relocate(ZoomRect);
    }
}

// Do not touch the window after this call when validation agreed, as Dispose has been given it.
// HandleCommand therefore consumes its event first.
void Window::Close() {
    if (Validate(Cmd::Close)) Dispose(this);
}

void Window::SizeRange(Point& min, Point& max) {
    View::SizeRange(min, max);
    // Replaces the inherited minimum and keeps the inherited maximum. Both kinds of drag take
    // their limits from here.
    min = MinimumSize;
}

namespace {
// Keeps part of the title bar reachable inside the limits: at least 40 pixels of its width
// and all of its height.
Rect KeepReachable(Rect r, const Rect& limits) {
    const int w = r.Width(), h = r.Height();
    const int titleBottom = FrameBorderWidths[DefaultFrameStyle] + TitleBarHeight;
    // A window 200 wide in an owner 640 wide may have its left edge from -160 to 600, which leaves
    // 40 pixels showing at either side.
    int x = std::clamp(r.Left, limits.Left - w + 40, limits.Right - 40);
    // The top never goes above the owner's, and in an owner 480 high it stops at 456, so the
    // border and title bar (24 pixels) still fit. The max keeps the clamp's range valid in an
    // owner lower than that.
    int y = std::clamp(r.Top, limits.Top, std::max(limits.Top, limits.Bottom - titleBottom));
    return Rect::FromSize(x, y, w, h);
}

// The dragged edges follow the pointer; the opposite ones stay.
Rect GrowTo(const Rect& start, int dx, int dy, Point min, Point max, std::uint8_t edges) {
    // If the maximum is below the minimum, the minimum wins; the clamp would otherwise get a
    // reversed range.
    auto size = [](int s, int lo, int hi) { return std::clamp(s, lo, std::max(lo, hi)); };
    Rect r = start;
    // The new size is limited first and the moving edge then derived from the fixed one, so the
    // opposite edge cannot shift. With a left edge at 100, a right edge at 300 and a minimum of
    // 120, dragging left by dx = 100 asks for width 100, gets 120, and puts the left edge at 180.
    // Left goes before right and top before bottom if both are given.
    if (edges & EdgeLeft)
        r.Left = start.Right - size(start.Width() - dx, min.X, max.X);
    else if (edges & EdgeRight)
        r.Right = start.Left + size(start.Width() + dx, min.X, max.X);
    if (edges & EdgeTop)
        r.Top = start.Bottom - size(start.Height() - dy, min.Y, max.Y);
    else if (edges & EdgeBottom)
        r.Bottom = start.Top + size(start.Height() + dy, min.Y, max.Y);
    return r;
}
} // namespace

// Each position is worked out from the starting bounds and the total pointer movement, not from
// the previous step. A pointer that overshoots a limit and returns therefore finds the window
// where it belongs.
void Window::DragView(Event& event, DragMode mode, std::uint8_t edges) {
    Application* app = App();
    if (app == nullptr || Owner == nullptr) return;
    const Rect start = Bounds();
    const Point grab = event.Where;
    const Rect limits = Owner->Extent();
    Point min, max;
    SizeRange(min, max);
    // Bounds are in the owner's coordinates but the outline is set in global ones, so this origin
    // is added for it.
    const Point ownerOrigin = Owner->MakeGlobal({0, 0});
    Rect r = start;
    SetState(StateDragging, true);
    if (HideWhileDragging && !LiveWindowDrag) Hide();
    Event e = event;
    auto show = [&] {
        if (LiveWindowDrag)
            Relocate(r);
        else
            app->SetDragOutline(r.Moved(ownerOrigin.X, ownerOrigin.Y));
    };
    show();
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto)) {
        const int dx = e.Where.X - grab.X, dy = e.Where.Y - grab.Y;
        r = mode == DragMode::Move ? KeepReachable(start.Moved(dx, dy), limits)
                                   : GrowTo(start, dx, dy, min, max, edges);
        show();
    }
    const int dx = e.Where.X - grab.X, dy = e.Where.Y - grab.Y;
    // The release can lie at a new place, so its position is applied too. If the loop ended on
    // some other event, the last tracked rectangle stands.
    if (e.What == EvMouseUp)
        r = mode == DragMode::Move ? KeepReachable(start.Moved(dx, dy), limits)
                                   : GrowTo(start, dx, dy, min, max, edges);
    // The outline goes before the window is shown and placed again. Without live dragging the
    // Relocate at the end is the first real move.
    app->SetDragOutline(std::nullopt);
    if (!Visible()) Show();
    SetState(StateDragging, false);
    Relocate(r);
}

// Runs its own event loop, moving only the outline; the window itself is placed once, after the
// loop. Events other than keys and mouse clicks are read and dropped meanwhile.
void Window::KeyboardDrag() {
    Application* app = App();
    if (app == nullptr || Owner == nullptr) return;
    const Rect start = Bounds();
    const Rect limits = Owner->Extent();
    const Point ownerOrigin = Owner->MakeGlobal({0, 0});
    Point min, max;
    SizeRange(min, max);
    Rect r = start;
    constexpr int Step = 8;
    SetState(StateDragging, true);
    for (;;) {
        app->SetDragOutline(r.Moved(ownerOrigin.X, ownerOrigin.Y));
        Event e;
        app->GetEvent(e);
        if (e.What == EvMouseDown) break; // a click ends it, keeping what was reached
        if (e.What != EvKeyDown) continue;
        int dx = 0, dy = 0;
        // Only the upper byte is compared, so an arrow matches whatever its lower byte holds.
        // Enter and Esc are compared whole.
        switch (e.KeyCode & 0xFF00) {
        case KeyCode::Left:
            dx = -Step;
            break;
        case KeyCode::Right:
            dx = Step;
            break;
        case KeyCode::Up:
            dy = -Step;
            break;
        case KeyCode::Down:
            dy = Step;
            break;
        default:
            break;
        }
        if (e.KeyCode == KeyCode::Enter) break;
        if (e.KeyCode == KeyCode::Esc) {
            // Going back to the start makes the Relocate below leave the window where it was.
            r = start;
            break;
        }
        const bool grow = (e.Shift & 0x03) != 0;
        if (grow && (Flags & WindowGrow)) {
            // Steps add up on r, unlike in DragView, and only the right and bottom edges move. At
            // width 124 with a minimum of 120, one step left gives 120, not 116.
            r = GrowTo(r, dx, dy, min, max, EdgeRight | EdgeBottom);
        } else if (!grow && (Flags & WindowMove)) {
            r = KeepReachable(r.Moved(dx, dy), limits);
        }
    }
    app->SetDragOutline(std::nullopt);
    SetState(StateDragging, false);
    Relocate(r);
}

// --- PopupWindow ----------------------------------------------------------------------------

PopupWindow::PopupWindow(const Rect& bounds, std::string title)
    : Window(bounds, std::move(title), 0, WindowClose) {}

// While modal, Close must not reach the window's own handling, which would dispose of the popup
// during its run. A Close whose info is neither null nor this popup goes on to the base class.
void PopupWindow::HandleCommand(Event& event) {
    const bool mine = event.Info == nullptr || event.Info == static_cast<View*>(this);
    if (GetState(StateModal) && event.Command == Cmd::Close && mine) {
        ConsumeEvent(event);
        EndModal(Cmd::Cancel);
        return;
    }
    Window::HandleCommand(event);
}

void PopupWindow::HandleKey(Event& event) {
    if (GetState(StateModal) && event.KeyCode == KeyCode::Esc) {
        ConsumeEvent(event);
        EndModal(Cmd::Cancel);
        return;
    }
    Window::HandleKey(event);
}

void PopupWindow::HandleMouseDown(Event& event) {
    // A click inside goes to the normal handling; one outside is consumed before the run ends.
    if (GetState(StateModal) && !Contains(event.Where)) {
        ConsumeEvent(event);
        EndModal(Cmd::Cancel);
        return;
    }
    Window::HandleMouseDown(event);
}

Rect KeepPopupOnScreen(Rect r, const Rect& screen, int anchorTop) {
    if (r.Bottom > screen.Bottom) {
        // Flips the popup above its anchor if it fits there. On a screen 480 high, a popup 100
        // high at 460 with its anchor at 440 moves to 340 and ends at the anchor. If there is no
        // room above, it is pushed up against the bottom of the screen instead.
        const int above = anchorTop - r.Height();
        r = r.Moved(0, (above >= screen.Top ? above : screen.Bottom - r.Height()) - r.Top);
    }
    // Left and top are corrected last, so a popup larger than the screen keeps its top left corner
    // in view.
    if (r.Right > screen.Right) r = r.Moved(screen.Right - r.Right, 0);
    if (r.Left < screen.Left) r = r.Moved(screen.Left - r.Left, 0);
    if (r.Top < screen.Top) r = r.Moved(0, screen.Top - r.Top);
    return r;
}

std::string_view WindowColorTable(std::uint16_t palette) {
    // Built once on first use and kept for the rest of the program, so the views handed out stay
    // valid. The ranges give 7 + 40 + 30 = 77 entries, so the eighth one is 30h.
    static const std::string set1 = [] {
        std::string t;
        for (int i = 1; i <= 7; ++i)
            t += static_cast<char>(i);
        for (int i = 0x30; i <= 0x57; ++i)
            t += static_cast<char>(i);
        for (int i = 0x80; i <= 0x9D; ++i)
            t += static_cast<char>(i);
        return t;
    }();
    return palette == 1 ? std::string_view(set1) : std::string_view();
}

std::string_view Window::ColorTable() const {
    return WindowColorTable(Palette);
}

void Window::Draw(DrawContext& p) {
    // The interior's face; the frame and the children are drawn over it.
    p.FillRect(Extent(), Background(GetColor(3)));
}

namespace {

// Whether info names the group or a view inside it (compared, never followed).
bool HoldsView(const Group& group, const void* info) {
    // Searches nested groups too, so a control deep inside still counts as the window's own. A
    // pointer that matches nothing just gives false.
    if (info == static_cast<const View*>(&group)) return true;
    for (const View* child : group.Children()) {
        if (info == child) return true;
        if (const auto* g = dynamic_cast<const Group*>(child); g != nullptr && HoldsView(*g, info))
            return true;
    }
    return false;
}

} // namespace

void Window::HandleCommand(Event& event) {
    // A command with a view as its info is meant for the window holding that view: the
    // window itself (its frame's boxes) or one of its controls (a Cancel button posts Close
    // with itself); another window's Close is not this one's.
    if (event.Info != nullptr && !HoldsView(*this, event.Info) &&
        (event.Command == Cmd::Close || event.Command == Cmd::Zoom || event.Command == Cmd::Resize))
        return;
    switch (event.Command) {
    case Cmd::Close:
        // If the flag is missing the event stays unconsumed and the command is left for others;
        // the cases below do the same.
        if (Flags & WindowClose) {
            ConsumeEvent(event);
            Close();
        }
        break;
    case Cmd::Zoom:
        if (Flags & WindowZoom) {
            ConsumeEvent(event);
            Zoom();
        }
        break;
    case Cmd::Resize:
        // Either flag is enough to start, and KeyboardDrag then checks the one each key needs.
        if (Flags & (WindowMove | WindowGrow)) {
            ConsumeEvent(event);
            KeyboardDrag();
        }
        break;
    default:
        break;
    }
}

void Window::HandleKey(Event& event) {
    if (event.KeyCode == KeyCode::Tab || event.KeyCode == KeyCode::ShiftTab) {
        SelectNext(event.KeyCode == KeyCode::Tab);
        ConsumeEvent(event);
        return;
    }
    // A scroll key no view inside took moves the standard bars that are shown.
    if (ScrollBarsTakeKey(HScrollBar, VScrollBar, event.KeyCode)) ConsumeEvent(event);
}

void Window::HandleWheel(Event& event) {
    // Shift chooses the horizontal bar even if there is none; the turn is then left unconsumed, as
    // it is for a hidden or disabled bar.
    ScrollBar* bar = (event.Shift & 0x03) != 0 || VScrollBar == nullptr ? HScrollBar : VScrollBar;
    if (bar == nullptr || !bar->Visible() || bar->Disabled()) return;
    ConsumeEvent(event);
    bar->ScrollByWheel(event.Wheel);
}

void Window::StateChanged(std::uint16_t bit, bool on) {
    Group::StateChanged(bit, on);
    // Focus is carried over into the active state, which Frame::Draw reads from its owner to
    // choose title colour 2 or 1.
    if (bit & StateFocused) SetState(StateActive, on);
    if ((bit & (StateActive | StateDragging)) && WindowFrame != nullptr) WindowFrame->DrawView();
}

// Reads in exactly the order Store writes. The children come first, in the group's part, since the
// links at the end refer to them. MinimumSize is not in the stream, so a window that needs another
// one has to set it again.
void Window::Load(Stream& stream) {
    Group::Load(stream);
    Flags = stream.ReadU16();
    title_ = stream.ReadString();
    Number = stream.ReadI16();
    Palette = stream.ReadU16();
    // The variables of one declaration are initialised from left to right, which keeps the four
    // reads in stream order.
    const int l = stream.ReadI16(), t = stream.ReadI16(), r = stream.ReadI16(),
              b = stream.ReadI16();
    ZoomRect = {l, t, r, b};
    WindowFrame = ReadChildLink<Frame>(stream);
    HScrollBar = ReadChildLink<ScrollBar>(stream);
    VScrollBar = ReadChildLink<ScrollBar>(stream);
}

void Window::Store(Stream& stream) const {
    Group::Store(stream);
    stream.WriteU16(Flags);
    stream.WriteString(title_);
    stream.WriteI16(Number);
    stream.WriteU16(Palette);
    // Coordinates are narrowed to 16 bits, so only values from -32768 to 32767 come back
    // unchanged.
    stream.WriteI16(static_cast<std::int16_t>(ZoomRect.Left));
    stream.WriteI16(static_cast<std::int16_t>(ZoomRect.Top));
    stream.WriteI16(static_cast<std::int16_t>(ZoomRect.Right));
    stream.WriteI16(static_cast<std::int16_t>(ZoomRect.Bottom));
    WriteChildLink(stream, WindowFrame);
    WriteChildLink(stream, HScrollBar);
    WriteChildLink(stream, VScrollBar);
}

} // namespace kit
