// Frame and Window. The frame draws a window's border, title bar, close and zoom boxes and
// turns clicks on them into commands, moves and resizes. A window is a group with a title,
// flags, a number, a palette, a zoom rectangle and a control menu.
#pragma once

#include "kit/views/group.h"
#include "kit/views/menu_items.h"

#include <memory>
#include <string>

namespace kit {

// Frame metrics in pixels, per frame style.
constexpr int DefaultFrameStyle = 0;
constexpr int FrameBorderWidths[] = {4, 2, 1, 0};
constexpr int TitleBarHeight = 20;
constexpr int ScrollBarSize = 16;

// Window flags.
constexpr std::uint16_t WindowMove = 0x0001;
constexpr std::uint16_t WindowGrow = 0x0002;
constexpr std::uint16_t WindowClose = 0x0004;
constexpr std::uint16_t WindowZoom = 0x0008;
constexpr std::uint16_t WindowVScrollBar = 0x0010;
constexpr std::uint16_t WindowHScrollBar = 0x0020;
constexpr std::uint16_t WindowStyle40 = 0x0040;
constexpr std::uint16_t WindowStyle80 = 0x0080;
constexpr std::uint16_t WindowProportional = 0x0100; // proportional thumb on the standard bars
constexpr std::uint16_t WindowStandard = WindowMove | WindowGrow | WindowClose | WindowZoom;

class Window;
class ScrollBar;

// What a drag changes: the position, or the size.
enum class DragMode { Move, Grow };
// The edges a size drag moves (the others stay where they are).
constexpr std::uint8_t EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8;

class Frame : public View {
public:
    Frame() = default;
    explicit Frame(const Rect& bounds);

    void Draw(DrawContext& dc) override;
    void HandleMouseDown(Event& event) override;

    // Parts of the frame in its local coordinates.
    Rect TitleBarRect() const;
    Rect CloseBoxRect() const;
    Rect ZoomBoxRect() const;
    // The room between the boxes the title is drawn in (local coordinates), and its font.
    Rect TitleTextRect() const;
    const Font& TitleFont() const { return GetFont(); }

    Window* OwnerWindow() const;
};

class Window : public Group {
public:
    Window();
    // A window with a frame; number 0 means no number. The flags' 10h and 20h make the
    // standard vertical and horizontal scroll bars (VScrollBar, HScrollBar) along the right
    // and bottom edges inside the border, in front of the frame; 100h gives them a
    // proportional thumb. A view that scrolls by them is placed in InteriorBounds(flags &
    // 30h) and handed the two members, e.g. a Scroller(interior, HScrollBar, VScrollBar):
    // a bar broadcasts 270 to the window, which passes it to its children. The bars keep to
    // their edges when the window is resized; a window may hide and show them.
    Window(const Rect& bounds, std::string title, std::int16_t number = 0,
           std::uint16_t flags = WindowStandard);

    std::uint16_t Flags = WindowStandard;
    std::int16_t Number = 0;
    std::uint16_t Palette = 1; // the window colour set
    Rect ZoomRect;             // the bounds a zoom goes back to
    Frame* WindowFrame = nullptr;
    ScrollBar* HScrollBar = nullptr; // the standard bars (flags 20h and 10h), else nil
    ScrollBar* VScrollBar = nullptr;
    Point MinimumSize{120, 64};

    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string title);
    // Hook 9: the title as shown in width pixels, measured in TitleFont.
    std::string Title(int width) const override;
    // The font the frame draws the title in (the window's own without a frame): titles are
    // measured in it, so that a shortened title fits the room it is drawn in.
    const Font& TitleFont() const;

    // The interior in local coordinates: inside the border and the title bar, and left of
    // and above the standard scroll bars the flags ask for (10h vertical, 20h horizontal).
    Rect InteriorBounds(std::uint16_t flags) const;

    // Hook 702: the control menu (move/size, zoom, next, close) a caller may extend.
    virtual std::unique_ptr<Menu> ControlMenu();
    // Hook 705: between the owner's whole extent and the remembered bounds.
    virtual void Zoom();
    // Closes the window when Validate(4) agrees.
    virtual void Close();
    // Drags the window with the mouse from a mouse-down event (outline unless LiveWindowDrag);
    // a size drag moves the given edges with the pointer.
    void DragView(Event& event, DragMode mode, std::uint8_t edges = EdgeRight | EdgeBottom);
    // Moves (arrows) and resizes (Shift+arrows) from the keyboard; Enter keeps, Esc undoes.
    void KeyboardDrag();

    void SizeRange(Point& min, Point& max) override;
    std::string_view ColorTable() const override;
    void Draw(DrawContext& dc) override;
    void HandleCommand(Event& event) override;
    // Tab and Shift+Tab move the focus; a scroll key no view inside took moves the standard
    // bars (see ScrollBarsTakeKey), if shown.
    void HandleKey(Event& event) override;
    // A wheel turn no view under the pointer took moves the vertical standard bar (the
    // horizontal one with Shift held, or when there is no vertical one), if shown.
    void HandleWheel(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

    // The group's form, then u16 flags, title, i16 number, u16 palette, the zoom rectangle
    // (4 x i16) and the links to the frame, the horizontal and the vertical standard bar
    // among the children.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    void MakeStandardScrollBars();
    std::string title_;
};

// A framed popup run modally over whatever is below it (history lists, drop-down lists):
// its close box, Esc and a click outside it end the run with Cancel (11); a view inside
// ends it with OK by EndModal.
class PopupWindow : public Window {
public:
    PopupWindow(const Rect& bounds, std::string title);

    void HandleCommand(Event& event) override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
};

// Moves a popup's screen rectangle up and left so that it stays on the screen (above the
// anchor's top edge when it would run off the bottom below it).
Rect KeepPopupOnScreen(Rect bounds, const Rect& screen, int anchorTop);

// The colour table of a window colour set (set 1: 77 entries mapping to the application's
// entries 1-7, 30h-57h and 80h-9Dh); empty for an unknown set.
std::string_view WindowColorTable(std::uint16_t palette);

} // namespace kit
