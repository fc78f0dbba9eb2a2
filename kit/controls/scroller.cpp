// The scroller.
#include "kit/controls/scroll_bar.h"

#include "kit/core/stream.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"

#include <algorithm>

namespace kit {

// --- Scroller ------------------------------------------------------------------------------

Scroller::Scroller(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar)
    : View(bounds), HScrollBar(hBar), VScrollBar(vBar) {
    Options |= OptionSelectable;
}

// Gives each bar the range of possible offsets: content 500 wide in a view 200 wide gives 0 to
// 300. The page step is one unit less than the view, so a line of the old page stays in sight.
void Scroller::UpdateBars() {
    // The first bar's 270 must not read the second bar's old value back into the offset.
    const Point d = Delta;
    // While this is set, HandleBroadcast ignores the bars, so the offset cannot change halfway
    // through.
    settingBars_ = true;
    if (HScrollBar != nullptr)
        HScrollBar->SetParams(d.X, 0, std::max(Limit.X - Size.X, 0), std::max(Size.X - 1, 1), 1);
    if (VScrollBar != nullptr)
        VScrollBar->SetParams(d.Y, 0, std::max(Limit.Y - Size.Y, 0), std::max(Size.Y - 1, 1), 1);
    settingBars_ = false;
}

// Pulls the offset back when the content shrinks: at offset 300 in a view 100 high, a new height
// of 350 leaves 250. Content smaller than the view gives offset 0.
void Scroller::SetContentSize(int width, int height) {
    Limit = {std::max(width, 0), std::max(height, 0)};
    Delta.X = std::clamp(Delta.X, 0, std::max(Limit.X - Size.X, 0));
    Delta.Y = std::clamp(Delta.Y, 0, std::max(Limit.Y - Size.Y, 0));
    UpdateBars();
    DrawView();
}

void Scroller::ScrollTo(int x, int y) {
    const Point d{std::clamp(x, 0, std::max(Limit.X - Size.X, 0)),
                  std::clamp(y, 0, std::max(Limit.Y - Size.Y, 0))};
    if (d == Delta) return;
    Delta = d;
    UpdateBars();
    DrawView();
}

// Takes over the bars' values without setting the bars again, since they already hold them. An
// axis without a bar keeps its offset.
void Scroller::HandleBroadcast(Event& event) {
    if (event.Command != CmdScrollBarChanged || settingBars_) return;
    if (event.Info == HScrollBar || event.Info == VScrollBar) {
        const int x = HScrollBar != nullptr ? HScrollBar->Value : Delta.X;
        const int y = VScrollBar != nullptr ? VScrollBar->Value : Delta.Y;
        if (x != Delta.X || y != Delta.Y) {
            Delta = {x, y};
            DrawView();
        }
    }
}

void Scroller::HandleKey(Event& event) {
    // A key the bars do not take stays unconsumed for other views.
    if (ScrollBarsTakeKey(HScrollBar, VScrollBar, event.KeyCode)) ConsumeEvent(event);
}

void Scroller::HandleWheel(Event& event) {
    ConsumeEvent(event);
    const bool across =
        (event.Shift & 0x03) != 0 || (VScrollBar == nullptr && HScrollBar != nullptr);
    ScrollBar* bar = across ? HScrollBar : VScrollBar;
    // With Shift held and only a vertical bar there is no bar to use, so the view scrolls sideways
    // directly, as it does without bars.
    if (bar != nullptr) {
        bar->ScrollByWheel(event.Wheel); // its 270 scrolls the view
        return;
    }
    // Two notches give 6, subtracted from the offset, so a positive count moves toward the start.
    const int step = 3 * event.Wheel;
    if (across)
        ScrollTo(Delta.X - step, Delta.Y);
    else
        ScrollTo(Delta.X, Delta.Y - step);
}

void Scroller::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if ((bit & StateExposed) && on) UpdateBars();
}

void Scroller::BoundsChanged(const Rect& bounds) {
    View::BoundsChanged(bounds);
    // The content size is unchanged, but a larger view allows a smaller largest offset, so offset
    // and bars are worked out again.
    SetContentSize(Limit.X, Limit.Y);
}

// Follows the order of Store. The bars are not set here; StateChanged does that once the view is
// exposed.
void Scroller::Load(Stream& stream) {
    View::Load(stream);
    ReadSiblingLink(stream, HScrollBar);
    ReadSiblingLink(stream, VScrollBar);
    Delta.X = stream.ReadI32();
    Delta.Y = stream.ReadI32();
    Limit.X = std::max(stream.ReadI32(), 0);
    Limit.Y = std::max(stream.ReadI32(), 0);
}

void Scroller::Store(Stream& stream) const {
    View::Store(stream);
    WriteSiblingLink(stream, HScrollBar);
    WriteSiblingLink(stream, VScrollBar);
    stream.WriteI32(Delta.X);
    stream.WriteI32(Delta.Y);
    stream.WriteI32(Limit.X);
    stream.WriteI32(Limit.Y);
}

} // namespace kit
