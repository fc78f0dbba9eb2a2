// The scroll bar (a value in a range with page and arrow steps, broadcasting 270 to its owner
// when the value changes) and the scroller (a view whose content is larger than itself,
// scrolled by its two bars).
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

class ScrollBar : public View {
public:
    ScrollBar();
    explicit ScrollBar(const Rect& bounds);

    int Value = 0;
    int Min = 0;
    int Max = 0;
    int PageStep = 1;
    int ArrowStep = 1;
    int WheelStep = 3;

    bool Vertical() const { return Size.Y >= Size.X; }
    // The range (max raised to min), the steps (page at least 1) and the value, clamped;
    // 270 when the value changed.
    void SetParams(int value, int min, int max, int pageStep, int arrowStep);
    void SetRange(int min, int max);
    void SetValue(int value);
    void ChangeSteps(int pageStep, int arrowStep);

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleMouseDown(Event& event) override;

    // The view's form, then i32 value, min, max, page step, arrow step.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    int ArrowLength() const;
    // The thumb's start and length along the bar, in pixels from its start.
    void ThumbSpan(int& start, int& length) const;
};

class Scroller : public View {
public:
    Scroller() = default;
    Scroller(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar);

    ScrollBar* HScrollBar = nullptr;
    ScrollBar* VScrollBar = nullptr;
    Point Delta; // the content's offset shown at the top-left
    Point Limit; // the content's size

    // Hook 602: the content's size; sets both bars.
    virtual void SetContentSize(int width, int height);
    void ScrollTo(int x, int y);

    void HandleBroadcast(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;
    void BoundsChanged(const Rect& bounds) override;

    // The view's form, the sibling links to the bars, then i32 delta and limit (x, y).
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    void UpdateBars();
};

} // namespace kit
