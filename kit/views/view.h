// View: the base of everything on screen. Bounds in its owner's coordinates, state and option
// bits, grow mode, event mask, help context and font reference; drawing, colours through the
// owner chain, focus, coordinates, the per-kind event handlers and the stored form.
#pragma once

#include "kit/core/object.h"
#include "kit/core/stream.h"
#include "kit/gfx/font.h"
#include "kit/gfx/geometry.h"
#include "kit/views/event.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

class Application;
class Group;
class DrawContext;

// State bits. Active, focused, disabled and exposed are fixed; the others are the kit's.
constexpr std::uint16_t StateVisible = 0x0001;
constexpr std::uint16_t StateActive = 0x0010;   // its window is the active one
constexpr std::uint16_t StateSelected = 0x0020; // the current subview of its owner
constexpr std::uint16_t StateFocused = 0x0040;  // selected, and its owner is focused
constexpr std::uint16_t StateDragging = 0x0080;
constexpr std::uint16_t StateDisabled = 0x0100; // no mouse or key input; broadcasts arrive
constexpr std::uint16_t StateModal = 0x0200;
constexpr std::uint16_t StateExposed = 0x0800; // on screen, inside every owner
// The bits a stored form keeps (the others describe the running view).
constexpr std::uint16_t StoredStateBits = StateVisible | StateDisabled;

// Option bits. First click, tileable, centring and the program's bit are fixed.
constexpr std::uint16_t OptionSelectable = 0x0001;
constexpr std::uint16_t OptionTopSelect = 0x0002; // selecting it brings it to the front
constexpr std::uint16_t OptionFirstClick = 0x0004;
constexpr std::uint16_t OptionPreProcess = 0x0010;  // sees focused events before the focus
constexpr std::uint16_t OptionPostProcess = 0x0020; // sees focused events after the focus
constexpr std::uint16_t OptionTileable = 0x0080;
constexpr std::uint16_t OptionCenterX = 0x0100;
constexpr std::uint16_t OptionCenterY = 0x0200;
constexpr std::uint16_t OptionCentred = 0x0300;
constexpr std::uint16_t OptionProgram = 0x8000; // reserved for programs: stored, never read

// Grow modes: which edge follows the owner when it is resized.
constexpr std::uint8_t GrowLeft = 1;   // the left edge follows the owner's right edge
constexpr std::uint8_t GrowTop = 2;    // the top follows the owner's bottom
constexpr std::uint8_t GrowRight = 4;  // the right edge follows the owner's right edge
constexpr std::uint8_t GrowBottom = 8; // the bottom follows the owner's bottom
constexpr std::uint8_t GrowAll = 15;

// Limits a loader accepts for a view's size and position.
constexpr int MaxViewExtent = 16384;

class View : public Object {
public:
    View() = default;
    explicit View(const Rect& bounds);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    // A view still in a group takes itself out first.
    ~View() override;

    Point Origin; // top-left in the owner's coordinates
    Point Size;   // width and height
    Group* Owner = nullptr;
    std::uint16_t State = StateVisible;
    std::uint16_t Options = 0;
    std::uint8_t GrowMode = 0;
    std::uint16_t EventMask = DefaultEventMask;
    std::uint16_t HelpCtx = 0;
    FontRef FontReference; // empty name: the system font
    std::uint16_t ViewType = 0;

    // --- Geometry -----------------------------------------------------------------------
    Rect Bounds() const { return Rect::FromSize(Origin.X, Origin.Y, Size.X, Size.Y); }
    Rect Extent() const { return {0, 0, Size.X, Size.Y}; }
    // Sets the bounds without redrawing or clamping.
    void SetBounds(const Rect& bounds);
    // Hook 3: the view is given new bounds (by its owner's resize or a move). The default
    // takes them and redraws.
    virtual void BoundsChanged(const Rect& bounds);
    // Hook 23: the smallest and largest size the view accepts.
    virtual void SizeRange(Point& min, Point& max);
    // New bounds clamped to SizeRange; BoundsChanged when they differ.
    void Relocate(const Rect& bounds);
    void MoveTo(int x, int y);
    void MoveBy(int dx, int dy);
    // Moves the view keeping its size exactly (no size clamping).
    void ShiftBy(int dx, int dy);
    // Grows (or with negative values shrinks) the size, keeping the origin.
    void EnlargeBy(int dx, int dy);
    // The owner's local rectangle (empty without an owner).
    Rect OwnerRect() const;
    Point MakeGlobal(Point local) const;
    Point MakeLocal(Point global) const;
    Rect ScreenRect() const;
    // The visible view holds the global point.
    bool Contains(Point global) const;

    // --- Drawing ------------------------------------------------------------------------
    // Draws the view's whole extent: the context's origin is the view's top-left, its clip
    // the part being redrawn and its font the view's.
    virtual void Draw(DrawContext& dc);
    // Schedules the view (or part of it, in local coordinates) to be drawn again; nothing
    // happens while it is not exposed. Drawing is flushed when the last lock is released
    // and before the loop waits for input.
    void DrawView();
    void Redraw() { DrawView(); }
    void DrawViewRect(const Rect& local);
    void LockDrawing();
    void UnlockDrawing();

    // --- Colours and font ---------------------------------------------------------------
    // Maps this view's colour entries 1..n to entries of its owner's table (byte i - 1 for
    // entry i); empty passes entries through unchanged.
    virtual std::string_view ColorTable() const;
    // The colour word (low byte foreground index, high byte background) for an entry, mapped
    // up the owner chain to the application's scheme. Out-of-range entries give the scheme's
    // fallback colour.
    std::uint16_t GetColor(int index) const;
    // Hook 22.
    virtual void SetFont(const FontRef& font);
    // The font the reference names (the system font when empty); never nil.
    const Font& GetFont() const;

    // --- Events -------------------------------------------------------------------------
    // Dispatches by kind to the handlers below; a disabled view takes no mouse or keys.
    virtual void HandleEvent(Event& event);
    virtual void HandleKey(Event& event);       // hook 12
    virtual void HandleMouseDown(Event& event); // hook 13
    virtual void HandleCommand(Event& event);   // hook 18
    virtual void HandleMessage(Event& event);   // hook 19
    virtual void HandleBroadcast(Event& event);
    // The mouse wheel (event.Wheel notches, positive away from the user); consume it to take
    // it. Unconsumed, it goes on to the owner.
    virtual void HandleWheel(Event& event);
    // The idle event (2048), for views whose mask asks for it.
    virtual void Update();
    // Work that runs in time-budgeted slices on every idle pass (a directory scan): does one
    // slice and reports whether more is pending; while any view has pending work the loop
    // does not wait for input.
    virtual bool IdleWork();

    // Kind 0, info := this view.
    void ConsumeEvent(Event& event);
    // Basic mouse-down handling: selects (and focuses) a selectable view. True when it
    // consumed the click (the click that brought its window forward, for a view without
    // OptionFirstClick).
    bool SelectOnMouseDown(Event& event);
    // Waits, without spinning, for the next mouse event of the mask while a button is held;
    // false when the button was released (the up event is in `event` then).
    bool NextMouseEvent(Event& event, std::uint16_t mask);
    // Puts an event at the front of the application's queue (nothing without one).
    void PutEvent(const Event& event);

    // --- State and focus ----------------------------------------------------------------
    virtual std::string Title(int width) const; // hook 9
    // Hook 24: called after a state bit changed.
    virtual void StateChanged(std::uint16_t bit, bool on);
    void SetState(std::uint16_t bit, bool on);
    bool GetState(std::uint16_t bits) const { return (State & bits) == bits; }
    void Show() { SetState(StateVisible, true); }
    void Hide() { SetState(StateVisible, false); }
    bool Visible() const { return GetState(StateVisible); }
    bool Exposed() const { return GetState(StateExposed); }
    bool Focused() const { return GetState(StateFocused); }
    bool Disabled() const { return GetState(StateDisabled); }
    // Makes the view its owner's current subview (and brings a top-select view forward).
    void Select();
    // Selects the view and every owner up to the top: the view gets the focus. False when a
    // view on the way is not selectable or its window refused to give the focus up.
    bool TakeFocus();

    // Hook 25: 0 gives the size of the view's data, 1 sets it from the record, 2 copies it
    // back; returns the size. The default has no data.
    virtual std::size_t TransferData(int mode, void* record);
    // Hook 26: may the command proceed (0 = the validity check after loading)?
    virtual bool Validate(std::uint16_t command, void* info = nullptr);

    // The modal loop of the view when it runs modally (ExecView); a plain view has none and
    // gives Cancel at once.
    virtual std::uint16_t Execute();
    // Ends the innermost modal run this view takes part in, with the command.
    virtual void EndModal(std::uint16_t command);
    // The command a modal run of this view ended with (0 while it runs).
    std::uint16_t EndState = 0;
    // The application the view is inserted into (through the owner chain), or nil.
    Application* App() const;
    // The top of the owner chain.
    View* TopView();

    // --- Stored form --------------------------------------------------------------------
    // A sibling link: the 1-based index of target among the owner's children (0 = none).
    void WriteSiblingLink(Stream& stream, const View* target) const;
    template <class T> static void ReadSiblingLink(Stream& stream, T*& slot) {
        stream.ReadSiblingLink(slot);
    }
    // i16 x, y, width, height; u16 state (visible, disabled); u16 options; u8 grow mode;
    // u16 event mask; u16 help context; font (name, u16 size); u16 view type.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

    // Set by a group for views it owns (those inserted for a modal run are borrowed).
    bool OwnedByOwner = false;
};

// Takes the view out of its owner and frees it. While a dispatch that reaches the view is
// running, freeing waits until it has returned.
void Dispose(View* view);

// Delivers an event synchronously and returns the answer: the event's info when a view
// consumed it, else nil.
void* SendViewMessage(View* receiver, std::uint16_t kind, std::uint16_t command, void* info);

} // namespace kit
