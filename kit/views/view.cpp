// View: geometry, drawing requests, colours, events, focus and the stored form.
#include "kit/views/view.h"

#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"
#include "platform/input/keys.h"

#include <algorithm>
#include <cctype>

namespace kit {

// Gives every view its geometry, redraw requests, colour lookup, event routing, focus and stored
// form. Most of it works by walking the Owner chain: coordinates add up along it, colours are
// mapped through it, and the Application at its top takes the redraw rectangles and supplies
// events and fonts. A view whose chain does not end in an Application still works, but its drawing
// requests do nothing and its lookups give fallbacks. State bits are changed through SetState,
// which keeps the exposed bit and the owner's current view in step and then calls StateChanged.
std::uint16_t AltCodeOf(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) return 0;
    // Lower-cased first, so 'F' and 'f' give the same code.
    const auto code = platform::BiosKeyCode(platform::CharKey(static_cast<char>(std::tolower(u))),
                                            platform::ShiftAlt);
    return code ? *code : 0;
}

// Takes the character after the first tilde, upper-cased: "~f~ile" gives 'F'. No tilde, a tilde at
// the very end or two in a row give 0, meaning no hot key.
char HotKeyOf(std::string_view text) {
    const std::size_t p = text.find('~');
    if (p == std::string_view::npos || p + 1 >= text.size() || text[p + 1] == '~') return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[p + 1])));
}

View::View(const Rect& bounds) {
    SetBounds(bounds);
}

View::~View() {
    // Derived destructors have already run here, so any virtual call that Remove makes on this
    // view reaches only View's own version.
    if (Owner != nullptr) {
        // Taken out without being freed again: the owner only unlinks it.
        OwnedByOwner = false;
        Owner->Remove(this).release();
    }
}

// --- Geometry -------------------------------------------------------------------------------

void View::SetBounds(const Rect& bounds) {
    Origin = bounds.TopLeft();
    // Inverted bounds become an empty size instead of a negative one.
    Size = {std::max(0, bounds.Width()), std::max(0, bounds.Height())};
}

void View::BoundsChanged(const Rect& bounds) {
    if (bounds == Bounds()) return;
    DrawView(); // the part it leaves
    // Between the two requests, because DrawView works from the current Origin and Size: the first
    // covers the old place, the second the new one.
    SetBounds(bounds);
    DrawView();
}

void View::SizeRange(Point& min, Point& max) {
    min = {0, 0};
    max = {MaxViewExtent, MaxViewExtent};
    // By default a view may not be made larger than its owner.
    if (Owner != nullptr) max = Owner->Size;
}

void View::Relocate(const Rect& bounds) {
    Point min, max;
    SizeRange(min, max);
    Rect r = bounds;
    // Only the size is clamped, never the position. If min exceeds max, min wins, which also keeps
    // std::clamp's limits in order.
    const int w = std::clamp(r.Width(), min.X, std::max(min.X, max.X));
    const int h = std::clamp(r.Height(), min.Y, std::max(min.Y, max.Y));
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    if (r != Bounds()) BoundsChanged(r);
}

void View::MoveTo(int x, int y) {
    Relocate(Rect::FromSize(x, y, Size.X, Size.Y));
}

void View::MoveBy(int dx, int dy) {
    MoveTo(Origin.X + dx, Origin.Y + dy);
}

void View::ShiftBy(int dx, int dy) {
    // Bypasses SizeRange on purpose: a view 400 wide in an owner 300 wide would be cut to 300 by
    // MoveBy but keeps its width here.
    if (dx != 0 || dy != 0) BoundsChanged(Bounds().Moved(dx, dy));
}

void View::EnlargeBy(int dx, int dy) {
    Relocate(Rect::FromSize(Origin.X, Origin.Y, Size.X + dx, Size.Y + dy));
}

Rect View::OwnerRect() const {
    return Owner != nullptr ? Owner->Extent() : Rect{};
}

Point View::MakeGlobal(Point local) const {
    Point p = local + Origin;
    // Each owner's Origin is in its own owner's coordinates, so they add up: local (2,3) in a view
    // at (10,10) whose owner is at (100,50) gives (112,63).
    for (const Group* g = Owner; g != nullptr; g = g->Owner)
        p = p + g->Origin;
    return p;
}

Point View::MakeLocal(Point global) const {
    return global - MakeGlobal({0, 0});
}

Rect View::ScreenRect() const {
    const Point g = MakeGlobal({0, 0});
    return Rect::FromSize(g.X, g.Y, Size.X, Size.Y);
}

bool View::Contains(Point global) const {
    // Tests only this view's own visible bit, not those of its owners.
    return Visible() && ScreenRect().Contains(global);
}

// --- Drawing --------------------------------------------------------------------------------

void View::Draw(DrawContext& dc) {
    dc.FillRect(Extent(), Background(GetColor(1)));
}

void View::DrawView() {
    DrawViewRect(Extent());
}

void View::DrawViewRect(const Rect& local) {
    // Hiding and showing depend on this test: the exposed bit must still be set when a vanishing
    // view asks for its area, and already be set when an appearing one does.
    if (!Exposed()) return;
    Application* app = App();
    if (app == nullptr) return;
    // Only the part inside every owner can show.
    Rect r = local.Intersect(Extent()).Moved(Origin.X, Origin.Y);
    // On entry r is in the first owner's coordinates. Each pass cuts it to that owner and shifts
    // it into the next one's, so it ends in the coordinates that the application invalidates.
    for (const Group* g = Owner; g != nullptr; g = g->Owner) {
        r = r.Intersect(g->Extent()).Moved(g->Origin.X, g->Origin.Y);
    }
    app->Invalidate(r);
}

void View::LockDrawing() {
    // The application is looked up on each call, so the view has to stay inserted between
    // LockDrawing and UnlockDrawing for the two to pair up.
    if (Application* app = App()) app->LockDrawing();
}

void View::UnlockDrawing() {
    if (Application* app = App()) app->UnlockDrawing();
}

// --- Colours and font -----------------------------------------------------------------------

std::string_view View::ColorTable() const {
    return {};
}

std::uint16_t View::GetColor(int index) const {
    // Each owner's table translates the index for the next one up: entry 2 of a scroll bar becomes
    // 3Ah, which its owner's table then maps. A zero or out-of-range entry ends the walk with the
    // fallback colour.
    for (const View* v = this; v != nullptr; v = v->Owner) {
        if (const auto* app = dynamic_cast<const Application*>(v))
            return app->Gfx.AppColors.WordAt(index);
        const std::string_view table = v->ColorTable();
        if (table.empty()) continue;
        if (index < 1 || static_cast<std::size_t>(index) > table.size())
            index = 0;
        else
            index = static_cast<unsigned char>(table[static_cast<std::size_t>(index) - 1]);
        if (index == 0) break;
    }
    // No application: the same fallback the scheme gives for an entry it lacks.
    const std::uint8_t c = ColorScheme::FallbackColor;
    // Low four bits are the foreground, high four the background.
    return MakeColorWord(c & 0x0F, c >> 4);
}

void View::SetFont(const FontRef& font) {
    FontReference = font;
    DrawView();
}

const Font& View::GetFont() const {
    if (const Application* app = App()) return app->ResolveFont(FontReference);
    return FallbackFont();
}

// --- Events ---------------------------------------------------------------------------------

void View::HandleEvent(Event& event) {
    // The disabled bit stops only clicks, wheel and keys. Commands, broadcasts, messages and idle
    // events still arrive, and mouse moves and releases have no handler here.
    switch (event.What) {
    case EvMouseDown:
        if (!Disabled()) HandleMouseDown(event);
        break;
    case EvMouseWheel:
        if (!Disabled()) HandleWheel(event);
        break;
    case EvKeyDown:
        if (!Disabled()) HandleKey(event);
        break;
    case EvCommand:
        HandleCommand(event);
        break;
    case EvBroadcast:
        HandleBroadcast(event);
        break;
    case EvMessage:
        HandleMessage(event);
        break;
    case EvIdle:
        Update();
        break;
    default:
        break;
    }
}

void View::HandleKey(Event&) {}
void View::HandleMouseDown(Event& event) {
    SelectOnMouseDown(event);
}
void View::HandleCommand(Event&) {}
void View::HandleWheel(Event&) {}
void View::HandleMessage(Event&) {}
void View::HandleBroadcast(Event&) {}
void View::Update() {}
bool View::IdleWork() {
    return false;
}

void View::ConsumeEvent(Event& event) {
    event.What = EvNothing;
    // Leaves the consumer's address as the answer that SendViewMessage returns.
    event.Info = this;
}

bool View::SelectOnMouseDown(Event& event) {
    // Tested before selecting, so a click that only brought the window forward does not also
    // change the current view.
    if (event.Activating && !(Options & OptionFirstClick)) {
        ConsumeEvent(event);
        return true;
    }
    if ((Options & OptionSelectable) && !GetState(StateSelected)) Select();
    // False even if the view was just selected, so a derived handler can go on to act on the same
    // click.
    return false;
}

bool View::NextMouseEvent(Event& event, std::uint16_t mask) {
    Application* app = App();
    if (app == nullptr) {
        // A made-up release ends the caller's drag loop at once.
        event = {};
        event.What = EvMouseUp;
        return false;
    }
    for (;;) {
        app->GetEvent(event);
        if (event.What == EvMouseUp) return false;
        // The release is tested first and so ends the drag whatever the mask. Mouse events outside
        // the mask, and kinds such as broadcasts, are taken from the queue and skipped.
        if (event.What & mask & EvMouse) return true;
        // A command or key ends the drag as if the button had been released. The event is reset
        // first, so its position is then a default and not the pointer's.
        if (event.What == EvCommand || event.What == EvKeyDown) {
            // Not a mouse event: it stays for the loop after the drag.
            app->PutEvent(event);
            event = {};
            event.What = EvMouseUp;
            return false;
        }
    }
}

void View::PutEvent(const Event& event) {
    if (Application* app = App()) app->PutEvent(event);
}

// --- State and focus ------------------------------------------------------------------------

std::string View::Title(int) const {
    return {};
}

void View::StateChanged(std::uint16_t bit, bool) {
    // The remaining bits do not change how a plain view looks, so they cause no redraw.
    if (bit & (StateVisible | StateDisabled | StateActive | StateFocused)) DrawView();
}

void View::SetState(std::uint16_t bit, bool on) {
    // A view that disappears: the part it covered is drawn again by the views behind it.
    if ((bit & StateVisible) && !on && Visible()) DrawView();
    const std::uint16_t old = State;
    if (on)
        State |= bit;
    else
        State &= static_cast<std::uint16_t>(~bit);
    // StateChanged runs only for a real change, which keeps repeated Show or Hide calls free of
    // side effects.
    if (State == old) return;
    if (bit & StateVisible) {
        // A view is exposed only if its owner is. The bit is updated before StateChanged below,
        // whose redraw would otherwise be ignored for a view just shown.
        const bool exposed = on && Owner != nullptr && Owner->Exposed();
        if (exposed != Exposed()) SetState(StateExposed, exposed);
        // A hidden view must not stay current, or the owner would go on treating it as its
        // selection.
        if (!on && Owner != nullptr && Owner->Current == this) Owner->SetCurrent(nullptr);
    }
    StateChanged(bit, on);
}

void View::Select() {
    if (!(Options & OptionSelectable) || Owner == nullptr) return;
    if (Options & OptionTopSelect) Owner->MakeFirst(this);
    Owner->SetCurrent(this);
}

bool View::TakeFocus() {
    // Works upwards from the view, so when an owner further up is not selectable the levels below
    // it have already changed their current view. The topmost view has no owner and is not tested.
    for (View* v = this; v->Owner != nullptr; v = v->Owner) {
        if (!(v->Options & OptionSelectable)) return false;
        if (v->Options & OptionTopSelect) v->Owner->MakeFirst(v);
        v->Owner->SetCurrent(v);
    }
    // Reads the bit instead of assuming success, since SetCurrent may not have moved the focus.
    return Focused();
}

std::size_t View::TransferData(int, void*) {
    return 0;
}
bool View::Validate(std::uint16_t, void*) {
    return true;
}

std::uint16_t View::Execute() {
    return Cmd::Cancel;
}

void View::EndModal(std::uint16_t command) {
    // The nearest modal view on the chain wins, counting this one; only if there is none does the
    // application's modal view get the command. Nothing is unwound here: the command is just
    // recorded in EndState.
    for (View* v = this; v != nullptr; v = v->Owner) {
        if (v->GetState(StateModal)) {
            v->EndState = command;
            return;
        }
    }
    if (Application* app = App())
        if (View* modal = app->ModalView()) modal->EndState = command;
}

Application* View::App() const {
    const View* v = this;
    while (v->Owner != nullptr)
        v = v->Owner;
    // Nil when the top of the chain is not an Application, as for a view not yet inserted.
    return dynamic_cast<Application*>(const_cast<View*>(v));
}

View* View::TopView() {
    View* v = this;
    while (v->Owner != nullptr)
        v = v->Owner;
    return v;
}

// --- Stored form ----------------------------------------------------------------------------

void View::WriteSiblingLink(Stream& stream, const View* target) const {
    if (Owner == nullptr) {
        // Without an owner there are no siblings to number, so a target is an error. The zero is
        // written anyway to keep the record's layout.
        if (target != nullptr) stream.Error(StreamPutError, 0);
        stream.WriteU16(0);
        return;
    }
    stream.WriteLink(Owner->ChildObjects(), target);
}

void View::Load(Stream& stream) {
    const int x = stream.ReadI16(), y = stream.ReadI16();
    const int w = stream.ReadI16(), h = stream.ReadI16();
    const std::uint16_t state = stream.ReadU16();
    Options = stream.ReadU16();
    GrowMode = stream.ReadU8();
    EventMask = stream.ReadU16();
    HelpCtx = stream.ReadU16();
    FontReference.Load(stream);
    ViewType = stream.ReadU16();
    // The size, position and state are held back until the stream and the limits have been
    // checked; options, masks and font are already assigned by then.
    if (!stream.Ok()) return;
    if (w < 0 || h < 0 || w > MaxViewExtent || h > MaxViewExtent || std::abs(x) > MaxViewExtent ||
        std::abs(y) > MaxViewExtent || GrowMode > GrowAll) {
        stream.Error(StreamDataError, 0);
        return;
    }
    Origin = {x, y};
    Size = {w, h};
    // Replaces all the bits, so a loaded view starts neither exposed, selected nor focused.
    State = state & StoredStateBits;
}

void View::Store(Stream& stream) const {
    // Sixteen bits are enough for the extents Load accepts, up to 16384 either way. The order here
    // is the one Load reads.
    stream.WriteI16(static_cast<std::int16_t>(Origin.X));
    stream.WriteI16(static_cast<std::int16_t>(Origin.Y));
    stream.WriteI16(static_cast<std::int16_t>(Size.X));
    stream.WriteI16(static_cast<std::int16_t>(Size.Y));
    stream.WriteU16(State & StoredStateBits);
    stream.WriteU16(Options);
    stream.WriteU8(GrowMode);
    stream.WriteU16(EventMask);
    stream.WriteU16(HelpCtx);
    FontReference.Store(stream);
    stream.WriteU16(ViewType);
}

// --- Free functions -------------------------------------------------------------------------

void Dispose(View* view) {
    if (view == nullptr) return;
    Group* owner = view->Owner;
    if (owner == nullptr) {
        delete view;
        return;
    }
    // Read before Remove, while the view still belongs to its owner.
    const bool owned = view->OwnedByOwner;
    std::unique_ptr<View> taken = owner->Remove(view);
    if (!owned) return; // borrowed: its holder frees it
    // Somebody up the chain may be dispatching into it: free it once that has returned.
    for (Group* g = owner; g != nullptr; g = g->Owner) {
        // The nearest group still dispatching keeps the view in its graveyard, so code further
        // down the stack does not return into a freed object. If no group is dispatching, taken
        // frees it when this function ends.
        if (g->Dispatching()) {
            g->graveyard_.push_back(std::move(taken));
            return;
        }
    }
    // A group freeing itself from inside its own dispatch.
    if (auto* group = dynamic_cast<Group*>(view); group != nullptr && group->Dispatching())
        owner->graveyard_.push_back(std::move(taken));
}

void* SendViewMessage(View* receiver, std::uint16_t kind, std::uint16_t command, void* info) {
    if (receiver == nullptr) return nullptr;
    Event e;
    e.What = kind;
    e.Command = command;
    e.Info = info;
    receiver->HandleEvent(e);
    // The info passed in is never returned for an event nobody consumed, so a non-nil answer means
    // that some view took it.
    return e.What == EvNothing ? e.Info : nullptr;
}

} // namespace kit
