// The scroller: a view whose content is larger than itself, scrolled by two scroll bars
// (usually its window's standard bars, Window::HScrollBar and Window::VScrollBar), which it
// follows through their 270 broadcasts and which it sets from its content size.
#pragma once

#include "kit/views/scroll_bar.h"

namespace kit {

class Scroller : public View {
public:
    Scroller() = default;
    // Either bar may be nil. The bars must be siblings or owners' children that broadcast
    // 270 to a group the scroller is in (a window's standard bars are).
    Scroller(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar);

    ScrollBar* HScrollBar = nullptr;
    ScrollBar* VScrollBar = nullptr;
    Point Delta; // the content's offset shown at the top-left
    Point Limit; // the content's size

    // Hook 602: the content's size; sets both bars.
    virtual void SetContentSize(int width, int height);
    void ScrollTo(int x, int y);

    void HandleBroadcast(Event& event) override;
    // The scroll keys through its bars (see ScrollBarsTakeKey): a line with the arrows, a
    // page with PgUp and PgDn, the ends with Home, End, Ctrl+Home and Ctrl+End.
    void HandleKey(Event& event) override;
    // Scrolls by its vertical bar's wheel step per notch (the horizontal one with Shift held
    // or without a vertical bar); 3 units per notch without bars.
    void HandleWheel(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;
    void BoundsChanged(const Rect& bounds) override;

    // The view's form, the sibling links to the bars, then i32 delta and limit (x, y).
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    void UpdateBars();
    bool settingBars_ = false;
};

} // namespace kit
