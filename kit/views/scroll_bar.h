// The scroll bar: a value in a range with page, arrow and wheel steps, drawn as two arrow
// boxes, a trough and a thumb (square, or proportional to the page's share of the range),
// broadcasting 270 to its owner when the value changes. It lives with the window because a
// window makes its standard bars itself (window flags 10h and 20h).
#pragma once

#include "kit/views/view.h"

namespace kit {

// Broadcast by a scroll bar whose value changed (info: the bar).
constexpr std::uint16_t CmdScrollBarChanged = 270;

// Entries of window colour set 1 (77 entries, the last 4Dh), shared by windows and dialogs.
namespace ControlColor {
constexpr char ScrollPage = 0x39;
constexpr char ScrollParts = 0x3A;
} // namespace ControlColor

// Scroll-bar option bits (stored).
constexpr std::uint16_t ScrollBarProportional = 0x0001; // the thumb's length shows the page

class ScrollBar : public View {
public:
    // The parts of the bar a point can fall on.
    enum class Part { None, ArrowBack, ArrowForward, PageBack, PageForward, Thumb };

    ScrollBar();
    explicit ScrollBar(const Rect& bounds);

    int Value = 0;
    int Min = 0;
    int Max = 0;
    int PageStep = 1;
    int ArrowStep = 1;
    int WheelStep = 3; // scroll units per wheel notch
    std::uint16_t BarOptions = 0;

    bool Vertical() const { return Size.Y >= Size.X; }
    bool Proportional() const { return (BarOptions & ScrollBarProportional) != 0; }
    // The range (max raised to min), the steps (page at least 1) and the value, clamped;
    // 270 when the value changed.
    void SetParams(int value, int min, int max, int pageStep, int arrowStep);
    void SetRange(int min, int max);
    void SetValue(int value);
    void ChangeSteps(int pageStep, int arrowStep);

    // The part under a point in local coordinates, and the rectangles of the parts.
    Part PartAt(Point local) const;
    Rect PartRect(Part part) const;

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    // Arrows step while the pointer stays on the pressed arrow; the trough pages towards the
    // pointer and stops when the thumb reaches it; the thumb drags.
    void HandleMouseDown(Event& event) override;
    // Each notch moves the value by the wheel step, towards Min when turned away from the
    // user.
    void HandleWheel(Event& event) override;
    // The same for a wheel event that reached another view (a scroller, a window).
    void ScrollByWheel(int notches);
    // A key along the bar: a vertical bar takes Up and Down (the arrow step), PgUp and PgDn
    // (the page step), Ctrl+Home and Ctrl+End (its ends); a horizontal one Left and Right
    // (the arrow step), Home and End (its ends). True when the key is one of those, also
    // when the value is already at that end.
    bool ScrollByKey(std::uint16_t keyCode);

    // The view's form, then i32 value, min, max, page step, arrow step, wheel step and
    // u16 bar options.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    int ArrowLength() const;
    // The thumb's start and length along the bar, in pixels from its start.
    void ThumbSpan(int& start, int& length) const;
    void DragThumb(Event& event, int grab);
};

// The scroll keys of a view that two bars (either may be nil) scroll: each bar takes its own
// keys; with no horizontal bar shown Home and End go to the ends of the vertical one. Hidden
// and disabled bars take nothing. True when a bar took the key.
bool ScrollBarsTakeKey(ScrollBar* hBar, ScrollBar* vBar, std::uint16_t keyCode);

} // namespace kit
