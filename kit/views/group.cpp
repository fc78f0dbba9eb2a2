// Group: children front to back, focus, event routing, modal runs and the stored form.
#include "kit/views/group.h"

#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"

#include <algorithm>

namespace kit {

// Counts the dispatches now running in this group. Handling one event can lead to another reaching
// the same group, so this is a depth and not a flag: views waiting in graveyard_ must outlive the
// innermost dispatch, whose callers may still be using them.
Group::DispatchScope::DispatchScope(Group& g) : group(g) {
    ++group.dispatchDepth_;
}
// Only the outermost dispatch brings the depth back to 0 and frees the waiting views. The
// destructor touches the group after the handlers have returned, so the group itself must outlive
// its own dispatch.
Group::DispatchScope::~DispatchScope() {
    if (--group.dispatchDepth_ == 0) group.ReleaseGraveyard();
}

Group::Group() = default;

Group::Group(const Rect& bounds) : View(bounds) {}

Group::~Group() {
    // With no current child, Unlink does not hand the focus to a sibling each time a child goes,
    // which would select views about to be freed.
    Current = nullptr;
    while (!children_.empty()) {
        View* v = children_.front();
        // Read before Unlink, and the front is fetched anew on each round, because unlinking or
        // deleting one view may change the list.
        const bool owned = v->OwnedByOwner;
        Unlink(v);
        if (owned) delete v;
    }
    graveyard_.clear();
}

void Group::ReleaseGraveyard() {
    // Freeing a view may dispose others; take the list first.
    while (!graveyard_.empty()) {
        std::vector<std::unique_ptr<View>> dead;
        // The swapped-out views die at the end of this pass. Whatever their destructors add to
        // graveyard_ lands in the now empty list, and the loop takes it on the next pass.
        dead.swap(graveyard_);
    }
}

// --- Children -------------------------------------------------------------------------------

void Group::InsertView(std::unique_ptr<View> view, View* before, bool front) {
    if (!view) return;
    InsertRaw(view.release(), before, front, true);
}

void Group::InsertBorrowed(View* view) {
    if (view != nullptr) InsertRaw(view, nullptr, true, false);
}

// Shared path for owned and borrowed views. The front flag wins over before; a before that is nil
// or not a child here puts the view at the back.
void Group::InsertRaw(View* view, View* before, bool front, bool owned) {
    // Remove hands back an owned view as a unique_ptr, and release keeps it alive for its new
    // place. This comes before the index is worked out, so a view moved within this same group
    // cannot leave a stale index.
    if (view->Owner != nullptr) view->Owner->Remove(view).release();
    std::size_t index = children_.size();
    if (front) {
        index = 0;
    } else if (before != nullptr) {
        const int i = IndexOf(before);
        index = i < 0 ? children_.size() : static_cast<std::size_t>(i);
    }
    // Cursors hold the index of the next child to visit. With A visited in [A, B], Next is 1;
    // putting X in front gives [X, A, B] and Next becomes 2, so B still follows and A is not
    // visited twice.
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // A view inserted before an iteration's position is not visited by it.
    for (Cursor* c : cursors_)
        if (index < c->Next) ++c->Next;
    view->Owner = this;
    view->OwnedByOwner = owned;
    // Centring happens once, on insertion, with whole-number division: a view 21 wide in a group
    // 80 wide gets X = 59 / 2 = 29.
    if (view->Options & OptionCenterX) view->Origin.X = (Size.X - view->Size.X) / 2;
    if (view->Options & OptionCenterY) view->Origin.Y = (Size.Y - view->Size.Y) / 2;
    // Exposure is set after the owner, the flags and the final position, since the state hooks may
    // look at them.
    if (view->Visible() && Exposed()) view->SetState(StateExposed, true);
    // A new view shows at once, whether or not a state change of its own redraws it.
    view->DrawView();
    if (GetState(StateActive)) view->SetState(StateActive, true);
    // The first visible selectable child becomes current by itself; later ones leave the selection
    // alone.
    if (view->Visible() && (view->Options & OptionSelectable) && Current == nullptr)
        SetCurrent(view);
}

void Group::Unlink(View* view) {
    const int i = IndexOf(view);
    if (i < 0) return;
    if (Current == view) {
        View* next = nullptr;
        // The focus passes to the next selectable child, front to back.
        for (View* v : children_)
            if (v != view && v->Visible() && (v->Options & OptionSelectable) && !v->Disabled()) {
                // Only chosen here. It is selected after the leaving view has lost its selection
                // and focus, while that view is still in the list.
                next = v;
                break;
            }
        SetCurrent(nullptr);
        Current = nullptr;
        if (next != nullptr) SetCurrent(next);
    }
    view->DrawView(); // what it covered shows again
    // Cursors past the gap step back by one: with A visited in [A, B], removing A turns Next from
    // 1 to 0, which is now B. Without this B would be skipped.
    children_.erase(children_.begin() + i);
    for (Cursor* c : cursors_)
        if (c->Next > static_cast<std::size_t>(i)) --c->Next;
    view->Owner = nullptr;
    // The owner link is already cut when these hooks run. Calling StateChanged lets a removed
    // group pass the loss of exposure on to its own children.
    if (view->Exposed()) {
        view->State &= static_cast<std::uint16_t>(~StateExposed);
        view->StateChanged(StateExposed, false);
    }
    if (view->GetState(StateActive)) view->SetState(StateActive, false);
}

// Nil means either that the view is not a child here or that it was borrowed; in the second case
// it has still been taken out, and its owner elsewhere keeps it.
std::unique_ptr<View> Group::Remove(View* view) {
    if (view == nullptr || view->Owner != this) return nullptr;
    const bool owned = view->OwnedByOwner;
    Unlink(view);
    view->OwnedByOwner = false;
    return owned ? std::unique_ptr<View>(view) : nullptr;
}

View* Group::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Group::IndexOf(const View* view) const {
    const auto it = std::find(children_.begin(), children_.end(), view);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

std::vector<Object*> Group::ChildObjects() const {
    return std::vector<Object*>(children_.begin(), children_.end());
}

void Group::ForEachChild(const std::function<void(View*)>& fn) {
    FirstThat([&fn](View* v) {
        fn(v);
        return false;
    });
}

// The cursor lives on the stack and is registered for the length of the walk, so insertions and
// removals made by pred can adjust it. Walks may nest, each with its own cursor.
View* Group::FirstThat(const std::function<bool(View*)>& pred) {
    Cursor cursor;
    cursors_.push_back(&cursor);
    View* found = nullptr;
    while (cursor.Next < children_.size()) {
        // Next moves on before pred runs, so removing the view being visited counts as a removal
        // behind the cursor and the walk goes on with its right neighbour.
        View* v = children_[cursor.Next++];
        if (pred(v)) {
            found = v;
            break;
        }
    }
    cursors_.erase(std::find(cursors_.begin(), cursors_.end(), &cursor));
    return found;
}

void Group::PutInFrontOf(View* view, View* target) {
    const int from = IndexOf(view);
    if (from < 0 || view == target) return;
    if (target != nullptr && IndexOf(target) < 0) return;
    // Moved without leaving the group: no focus or exposure changes.
    children_.erase(children_.begin() + from);
    // The move counts as a removal and an insertion for running walks. A visited child moved to
    // the back is therefore visited again, and an unvisited one moved to the front is missed.
    for (Cursor* c : cursors_)
        if (c->Next > static_cast<std::size_t>(from)) --c->Next;
    // Looked up after the erase, which may have shifted target: moving A in front of C in [A, B,
    // C] leaves [B, C], so the index is 1 and the result [B, A, C].
    std::size_t to =
        target == nullptr ? children_.size() : static_cast<std::size_t>(IndexOf(target));
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(to), view);
    for (Cursor* c : cursors_)
        if (to < c->Next) ++c->Next;
    // Its area is drawn again with the new order.
    view->DrawView();
}

void Group::MakeFirst(View* view) {
    // An index of 0 or -1 ends here, so a view already in front is not redrawn and a stranger is
    // ignored.
    if (view == nullptr || IndexOf(view) <= 0) return;
    PutInFrontOf(view, First());
}

// --- Focus ----------------------------------------------------------------------------------

void Group::SetCurrent(View* view) {
    if (Current == view) return;
    View* old = Current;
    if (old != nullptr) {
        // The old view hears "off" before the new one hears "on".
        if (old->Focused()) old->SetState(StateFocused, false);
        old->SetState(StateSelected, false);
    }
    // Changed between the two notifications: hooks of the old view still see it as Current, hooks
    // of the new one already see themselves.
    Current = view;
    if (view != nullptr) {
        view->SetState(StateSelected, true);
        // In an unfocused group the child is only selected. When the group gets the focus later,
        // StateChanged passes it on to Current.
        if (Focused()) view->SetState(StateFocused, true);
    }
}

View* Group::FindNext(bool forwards) const {
    const int n = Count();
    if (n == 0) return nullptr;
    int start = Current != nullptr ? IndexOf(Current) : (forwards ? -1 : n);
    // Tab order follows data order: back to front.
    for (int step = 1; step <= n; ++step) {
        // Forwards means towards index 0. The double remainder keeps the index in range: from
        // index 0 of 3 children, 0 - 1 = -1 becomes 2, the back child.
        int i = forwards ? start - step : start + step;
        i = ((i % n) + n) % n;
        View* v = children_[static_cast<std::size_t>(i)];
        if (v != Current && v->Visible() && !v->Disabled() && (v->Options & OptionSelectable))
            return v;
    }
    return nullptr;
}

void Group::SelectNext(bool forwards) {
    if (View* v = FindNext(forwards)) v->Select();
}

// --- Events ---------------------------------------------------------------------------------

View* Group::ChildAt(Point global) const {
    for (View* v : children_)
        if (v->Contains(global)) return v;
    return nullptr;
}

void Group::RouteMouse(Event& event) {
    View* target = ChildAt(event.Where);
    // The wheel goes where a click would.
    const std::uint16_t kind = event.What == EvMouseWheel ? EvMouseDown : event.What;
    // Only the front child under the pointer is tried. If it is disabled or its mask lacks the
    // kind, the event does not fall through to a view behind it.
    if (target == nullptr || target->Disabled() || !(target->EventMask & kind)) return;
    target->HandleEvent(event);
}

// Three passes: pre-process children, the current child, post-process children. Consuming the
// event sets What to 0, which stops the rest.
void Group::RouteFocused(Event& event) {
    auto deliver = [&event](View* v) {
        if (event.What == EvNothing || v == nullptr) return;
        if (!(v->EventMask & event.What)) return;
        // Disabled views miss keys only; commands still reach them.
        if (event.What == EvKeyDown && v->Disabled()) return;
        v->HandleEvent(event);
    };
    FirstThat([&](View* v) {
        if (v->Options & OptionPreProcess) deliver(v);
        return event.What == EvNothing;
    });
    // A current child with either flag is served by its own pass, so it is left out here to avoid
    // a further delivery. Current is read after the first pass, so a change made there counts.
    if (Current != nullptr && !(Current->Options & (OptionPreProcess | OptionPostProcess)))
        deliver(Current);
    FirstThat([&](View* v) {
        if (v->Options & OptionPostProcess) deliver(v);
        return event.What == EvNothing;
    });
}

void Group::RouteToAll(Event& event) {
    const std::uint16_t kind = event.What;
    FirstThat([&](View* v) {
        // Broadcasts and messages reach disabled and hidden views too.
        if (kind == EvIdle) {
            // Groups get idle events and broadcasts whatever their own mask says, because views
            // further down may want them.
            if (dynamic_cast<Group*>(v) != nullptr || (v->EventMask & EvIdle))
                v->HandleEvent(event);
            event.What = kind; // idle is never consumed
            return false;
        }
        if (kind == EvBroadcast && !(v->EventMask & EvBroadcast) &&
            dynamic_cast<Group*>(v) == nullptr)
            return false;
        v->HandleEvent(event);
        return event.What == EvNothing;
    });
}

void Group::HandleEvent(Event& event) {
    DispatchScope scope(*this);
    switch (event.What) {
    case EvMouseDown:
        if (Disabled()) return;
        // A click that selects this group (a window coming forward) reaches only the
        // controls that take the first click.
        if ((Options & OptionSelectable) && !GetState(StateSelected) && Owner != nullptr) {
            // Routing goes on after the selection, so the same click still reaches the child under
            // the pointer, now marked as activating.
            Select();
            event.Activating = true;
        }
        RouteMouse(event);
        if (event.What != EvNothing) HandleMouseDown(event);
        break;
    case EvMouseUp:
    case EvMouseMove:
    case EvMouseAuto:
        if (!Disabled()) RouteMouse(event);
        break;
    case EvMouseWheel:
        if (Disabled()) return;
        RouteMouse(event);
        if (event.What != EvNothing) HandleWheel(event);
        break;
    case EvKeyDown:
        if (Disabled()) return;
        RouteFocused(event);
        if (event.What != EvNothing) HandleKey(event);
        break;
    case EvCommand:
        RouteFocused(event);
        if (event.What != EvNothing) HandleCommand(event);
        break;
    case EvBroadcast:
        RouteToAll(event);
        if (event.What != EvNothing) HandleBroadcast(event);
        break;
    case EvMessage:
        RouteToAll(event);
        if (event.What != EvNothing) HandleMessage(event);
        break;
    case EvIdle:
        RouteToAll(event);
        if (EventMask & EvIdle) Update();
        break;
    default:
        break;
    }
}

void Group::StateChanged(std::uint16_t bit, bool on) {
    if (bit & StateExposed) {
        ForEachChild([on](View* v) {
            // A hidden child stays unexposed even when the group becomes exposed.
            const bool exposed = on && v->Visible();
            if (v->Exposed() != exposed) v->SetState(StateExposed, exposed);
        });
        if (on) DrawView();
    }
    if (bit & StateActive) {
        ForEachChild([on](View* v) { v->SetState(StateActive, on); });
    }
    if ((bit & StateFocused) && Current != nullptr) Current->SetState(StateFocused, on);
    // Exposure has been dealt with above, so the base class sees only the other bits.
    View::StateChanged(bit & static_cast<std::uint16_t>(~StateExposed), on);
}

void Group::BoundsChanged(const Rect& bounds) {
    const Point oldSize = Size;
    if (bounds == Bounds()) return;
    LockDrawing();
    // Drawn once with the old bounds and once with the new, so both the area left behind and the
    // area taken are covered.
    DrawView();
    SetBounds(bounds);
    GrowChildren(Size.X - oldSize.X, Size.Y - oldSize.Y);
    DrawView();
    UnlockDrawing();
}

// When a group goes from 80 to 100 wide, dw is 20: a child spanning 2 to 78 becomes 2 to 98 with
// GrowRight alone, and 22 to 98 with GrowLeft as well. A mere move has no deltas and leaves the
// children as they are.
void Group::GrowChildren(int dw, int dh, const std::function<bool(const View*)>& skip) {
    if (dw == 0 && dh == 0) return;
    ForEachChild([&](View* v) {
        if (v->GrowMode == 0 || (skip && skip(v))) return;
        Rect r = v->Bounds();
        if (v->GrowMode & GrowLeft) r.Left += dw;
        if (v->GrowMode & GrowRight) r.Right += dw;
        if (v->GrowMode & GrowTop) r.Top += dh;
        if (v->GrowMode & GrowBottom) r.Bottom += dh;
        v->BoundsChanged(r);
    });
}

bool Group::IdleWork() {
    bool pending = false;
    // The child is called before the "or"; the other way round, the first pending child would keep
    // later ones from working.
    ForEachChild([&pending](View* v) { pending = v->IdleWork() || pending; });
    return pending;
}

void Group::RedrawChildren() {
    for (View* v : children_)
        v->DrawView();
}

void Group::Draw(DrawContext&) {}

// --- Data and validity ----------------------------------------------------------------------

std::size_t Group::TransferData(int mode, void* record) {
    std::size_t total = 0;
    auto* bytes = static_cast<unsigned char*>(record);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // Each child starts where the previous one ended: sizes 4, 2 and 8 give offsets 0, 4 and
        // 6, and 14 is returned. A null record is passed on as null, with the sizes still added
        // up. Children must not be inserted or removed during this walk.
        const std::size_t n = (*it)->TransferData(mode, bytes != nullptr ? bytes + total : nullptr);
        total += n;
    }
    return total;
}

bool Group::Validate(std::uint16_t command, void* info) {
    bool ok = true;
    // Stops at the first refusal, so children behind it are not asked. An empty group agrees.
    FirstThat([&](View* v) {
        ok = v->Validate(command, info);
        return !ok;
    });
    return ok;
}

// --- Modal runs -----------------------------------------------------------------------------

std::uint16_t Group::ExecView(View* view) {
    if (view == nullptr) return Cmd::Cancel;
    Application* app = App();
    if (app == nullptr) return Cmd::Cancel;
    const bool inserted = view->Owner == nullptr;
    if (inserted) InsertBorrowed(view);
    // Read after the insertion, which may itself have made view current; the restore step then
    // skips it.
    View* savedCurrent = view->Owner != nullptr ? view->Owner->Current : nullptr;
    const std::uint16_t savedEnd = view->EndState;
    // Undone on every way out, an ended program's unwinding included.
    struct Restore {
        Group* self;
        Application* app;
        View* view;
        View* savedCurrent;
        bool inserted;
        ~Restore() {
            view->SetState(StateModal, false);
            app->PopModal();
            // Kept in a local because Remove clears view->Owner. The saved view is selected again
            // only if it is still a child, a check that compares pointers without touching a view
            // that may be gone.
            Group* owner = view->Owner;
            if (inserted && owner != nullptr) owner->Remove(view).release();
            if (owner != nullptr && savedCurrent != nullptr && savedCurrent != view &&
                owner->IndexOf(savedCurrent) >= 0)
                savedCurrent->Select();
        }
    } restore{this, app, view, savedCurrent, inserted};
    view->TakeFocus();
    view->SetState(StateModal, true);
    app->PushModal(view);
    const std::uint16_t result = view->Execute();
    // The result is already copied, so the view gets back the EndState it had before this run.
    view->EndState = savedEnd;
    return result;
}

std::uint16_t Group::Execute() {
    Application* app = App();
    if (app == nullptr) return Cmd::Cancel;
    std::uint16_t result = 0;
    do {
        // 0 means "still running", so an ending command must be nonzero. A refused Validate comes
        // back here and the loop takes events again.
        EndState = 0;
        while (EndState == 0) {
            Event e;
            app->GetEvent(e);
            if (e.What == EvNothing) continue;
            HandleEvent(e);
            // What neither the children nor this group consumed is offered to the application.
            if (e.What != EvNothing) app->RouteUnhandled(e, this);
        }
        result = EndState;
    } while (!Validate(result));
    return result;
}

// --- Stored form ----------------------------------------------------------------------------

void Group::WriteChildLink(Stream& stream, const View* child) const {
    stream.WriteLink(ChildObjects(), child);
}

void Group::Load(Stream& stream) {
    View::Load(stream);
    const std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    // Checked before any child is read, so a damaged count cannot start a long run of reads.
    if (count > MaxStoredChildren) {
        stream.Error(StreamDataError, count);
        return;
    }
    stream.BeginLinkScope();
    std::vector<std::unique_ptr<View>> loaded;
    for (std::uint16_t i = 0; i < count && stream.Ok(); ++i) {
        std::unique_ptr<View> child = stream.ReadObjectAs<View>();
        if (!child) {
            if (stream.Ok()) stream.Error(StreamDataError, 0);
            // Leaves the loop without returning, so the link scope opened above is still closed
            // below.
            break;
        }
        loaded.push_back(std::move(child));
    }
    // The children sit in the group before the links resolve, so they index into it.
    for (auto& child : loaded) {
        View* raw = child.release();
        // Added directly, not through InsertRaw: the stored order and positions stay as read, with
        // no centring, drawing or automatic selection. From here on the group's destructor frees
        // them, even if a later step fails.
        children_.push_back(raw);
        raw->Owner = this;
        raw->OwnedByOwner = true;
    }
    const bool linked = stream.EndLinkScope(ChildObjects());
    if (!linked || !stream.Ok()) return;
    View* current = stream.ReadLink<View>(ChildObjects());
    if (!stream.Ok()) return;
    if (current != nullptr) {
        // Set without SetCurrent, so no state hooks run during loading.
        Current = current;
        current->State |= StateSelected;
    }
}

void Group::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteU16(static_cast<std::uint16_t>(children_.size()));
    for (const View* v : children_)
        stream.WriteObject(v);
    // The link is resolved against the same front-to-back list on loading, so the children must be
    // written in exactly that order.
    stream.WriteLink(ChildObjects(), Current);
}

} // namespace kit
