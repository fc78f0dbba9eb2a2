// Group: a view that holds views, front to back. Insertion in front, at the back or just in
// front of another view; the current (selected) subview; iteration that survives removal;
// event routing (mouse to the view under the pointer, keys and commands down the focus
// chain, broadcasts front to back to the first consumer); modal runs; data transfer over the
// children; and the stored form with subview links.
#pragma once

#include "kit/views/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// The most children a stored group may hold.
constexpr int MaxStoredChildren = 4096;

class Group : public View {
public:
    Group();
    explicit Group(const Rect& bounds);
    // Frees the children it owns (front to back); borrowed ones are only taken out.
    ~Group() override;

    // --- Children (index 0 is the front) ------------------------------------------------
    // In front of every other child.
    template <class T> T* Insert(std::unique_ptr<T> view) {
        T* raw = view.get();
        InsertView(std::unique_ptr<View>(std::move(view)), nullptr, true);
        return raw;
    }
    // Just in front of target; a nil target puts the view behind every other child.
    template <class T> T* InsertBefore(std::unique_ptr<T> view, View* target) {
        T* raw = view.get();
        InsertView(std::unique_ptr<View>(std::move(view)), target, false);
        return raw;
    }
    template <class T> T* InsertBack(std::unique_ptr<T> view) {
        return InsertBefore(std::move(view), nullptr);
    }
    // A view the group does not own (a modal run inserts its view this way), in front.
    void InsertBorrowed(View* view);
    // Takes a child out. An owned child comes back to the caller; a borrowed one gives nil.
    std::unique_ptr<View> Remove(View* view);

    int Count() const { return static_cast<int>(children_.size()); }
    View* At(int index) const;
    int IndexOf(const View* view) const;
    View* First() const { return children_.empty() ? nullptr : children_.front(); }
    View* Last() const { return children_.empty() ? nullptr : children_.back(); }
    const std::vector<View*>& Children() const { return children_; }
    // The children as objects, front to back: what stream links index into.
    std::vector<Object*> ChildObjects() const;

    // Calls fn for each child front to back. A child removed meanwhile is skipped, one
    // inserted meanwhile in front of the position is not visited.
    void ForEachChild(const std::function<void(View*)>& fn);
    // The first child front to back for which pred holds (the same iteration rules).
    View* FirstThat(const std::function<bool(View*)>& pred);

    // Moves a child to the front, or just in front of target (nil: to the back).
    void MakeFirst(View* view);
    void PutInFrontOf(View* view, View* target);

    // --- Focus --------------------------------------------------------------------------
    View* Current = nullptr;
    // Makes view the current subview: the old one loses selection and focus before the new
    // one gets them. Nil leaves no current subview.
    void SetCurrent(View* view);
    // The next (or previous) selectable, visible, enabled child after the current one,
    // wrapping; nil when there is none.
    View* FindNext(bool forwards) const;
    void SelectNext(bool forwards);

    // --- Events, drawing, state ---------------------------------------------------------
    void HandleEvent(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;
    void BoundsChanged(const Rect& bounds) override;
    bool IdleWork() override;
    void RedrawChildren();
    // A group draws nothing of its own by default; its children are drawn over it.
    void Draw(DrawContext& dc) override;

    // --- Data and validity --------------------------------------------------------------
    // Walks the children in data order: back to front, which is the order they were
    // inserted in when each went in front.
    std::size_t TransferData(int mode, void* record) override;
    // Every child must agree.
    bool Validate(std::uint16_t command, void* info = nullptr) override;

    // --- Modal runs ---------------------------------------------------------------------
    // Runs view modally inside this group (inserting it for the run when it has no owner)
    // and returns its ending command.
    std::uint16_t ExecView(View* view);
    // The modal loop of this group: events until EndModal, repeated while Validate of the
    // ending command refuses.
    std::uint16_t Execute() override;

    // --- Stored form --------------------------------------------------------------------
    // The view's fields, u16 child count, the children front to back (Stream::WriteObject),
    // then u16 link to the current child. Sibling links inside the children resolve after
    // all of them are read; a bad link fails the load.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
    // Owner-held links (stored after the children): written and read by derived classes.
    void WriteChildLink(Stream& stream, const View* child) const;
    template <class T> T* ReadChildLink(Stream& stream) {
        return stream.ReadLink<T>(ChildObjects());
    }

    // A dispatch into this group is running (disposal of its children waits).
    bool Dispatching() const { return dispatchDepth_ > 0; }

protected:
    // Routes an event kind to the children; the own handlers follow in HandleEvent.
    void RouteMouse(Event& event);
    void RouteFocused(Event& event);
    void RouteToAll(Event& event);
    // The view under a global point, front to back (visible children only).
    View* ChildAt(Point global) const;
    // The children follow a change of this group's size by dw, dh as their grow modes say;
    // `skip` (when given) names children placed by the caller instead.
    void GrowChildren(int dw, int dh, const std::function<bool(const View*)>& skip = {});

private:
    friend void Dispose(View* view);
    // In front when front is set, else just in front of before (nil: at the back).
    void InsertView(std::unique_ptr<View> view, View* before, bool front);
    void InsertRaw(View* view, View* before, bool front, bool owned);
    void Unlink(View* view);
    void ReleaseGraveyard();

    struct Cursor {
        std::size_t Next = 0;
    };
    struct DispatchScope {
        explicit DispatchScope(Group& g);
        ~DispatchScope();
        Group& group;
    };

    std::vector<View*> children_;
    std::vector<Cursor*> cursors_;
    int dispatchDepth_ = 0;
    std::vector<std::unique_ptr<View>> graveyard_;
};

} // namespace kit
