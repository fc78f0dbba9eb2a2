// Scroll bar and scroller.
#include "kit/controls/scroll_bar.h"

#include "kit/core/stream.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"

#include <algorithm>

namespace kit {

// Draws a bounded integer as a bar with two arrows and a thumb, and ties a larger content's offset
// to such bars. Mouse input and the setters end in ScrollBar::SetParams, which clamps and stores,
// then broadcasts CmdScrollBarChanged to the owner if the value changed. A Scroller that hears
// this from one of its bars copies the bar values into Delta and redraws; its own size and offset
// changes go out through UpdateBars. Drawing and hit testing share ThumbSpan, so they agree on
// where the thumb is.
ScrollBar::ScrollBar() {
    EventMask = EvMouseDown | EvBroadcast;
}

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
    EventMask = EvMouseDown | EvBroadcast;
    // Vertical() can be judged only after View(bounds) has run, so the default constructor leaves
    // GrowMode alone.
    GrowMode =
        Vertical() ? (GrowLeft | GrowRight | GrowBottom) : (GrowTop | GrowRight | GrowBottom);
}

void ScrollBar::SetParams(int value, int min, int max, int pageStep, int arrowStep) {
    // std::clamp needs min <= max, so an inverted range shrinks to min alone: value 5 in 0..-3
    // becomes 0 in 0..0.
    if (max < min) max = min;
    value = std::clamp(value, min, max);
    const bool changed = value != Value;
    const bool redraw = changed || min != Min || max != Max;
    Value = value;
    Min = min;
    Max = max;
    PageStep = std::max(pageStep, 1);
    ArrowStep = std::max(arrowStep, 1);
    if (redraw) DrawView();
    // Sent last, once value, range and steps are all stored, because receivers read the bar's
    // fields. A new range or step that leaves the value as it was sends nothing.
    if (changed && Owner != nullptr) SendViewMessage(Owner, EvBroadcast, CmdScrollBarChanged, this);
}

void ScrollBar::SetRange(int min, int max) {
    SetParams(Value, min, max, PageStep, ArrowStep);
}
void ScrollBar::SetValue(int value) {
    SetParams(value, Min, Max, PageStep, ArrowStep);
}
void ScrollBar::ChangeSteps(int pageStep, int arrowStep) {
    SetParams(Value, Min, Max, pageStep, arrowStep);
}

std::string_view ScrollBar::ColorTable() const {
    static const char table[] = {ControlColor::ScrollPage, ControlColor::ScrollParts};
    return {table, sizeof table};
}

// Arrows are square until the bar gets short; the cap of a third leaves room for the thumb. A bar
// 16 wide gives 16 at length 100 but 10 at length 30.
int ScrollBar::ArrowLength() const {
    const int length = Vertical() ? Size.Y : Size.X;
    return std::min(Vertical() ? Size.X : Size.Y, length / 3);
}

void ScrollBar::ThumbSpan(int& start, int& length) const {
    const int total = (Vertical() ? Size.Y : Size.X) - 2 * ArrowLength();
    const int range = Max - Min;
    length = std::max(std::min(Vertical() ? Size.X : Size.Y, total), 0);
    if (range <= 0) {
        start = ArrowLength();
        return;
    }
    // The room the thumb can travel. A 16 by 100 bar has 68 between its arrows and a thumb of 16,
    // so 52 is free; value 5 in 0..10 starts the thumb at 16 + 26 = 42.
    const long long free = std::max(total - length, 0);
    start = ArrowLength() + static_cast<int>(free * (Value - Min) / range);
}

void ScrollBar::Draw(DrawContext& dc) {
    const std::uint16_t page = GetColor(1), parts = GetColor(2);
    const Rect r = Extent();
    dc.FillPattern(r, PatternHalftone, Foreground(page), Background(page));
    const int a = ArrowLength();
    int start = 0, length = 0;
    ThumbSpan(start, length);
    Rect first, second, thumb;
    if (Vertical()) {
        first = {0, 0, Size.X, a};
        second = {0, Size.Y - a, Size.X, Size.Y};
        thumb = {0, start, Size.X, start + length};
    } else {
        first = {0, 0, a, Size.Y};
        second = {Size.X - a, 0, Size.X, Size.Y};
        thumb = {start, 0, start + length, Size.Y};
    }
    for (const Rect& part : {first, second, thumb}) {
        dc.FillRect(part, Background(parts));
        DrawBevelEdge(dc, part, true);
    }
}

void ScrollBar::HandleMouseDown(Event& event) {
    ConsumeEvent(event);
    const Point p = MakeLocal(event.Where);
    const int along = Vertical() ? p.Y : p.X;
    const int length = Vertical() ? Size.Y : Size.X;
    const int a = ArrowLength();
    int start = 0, thumb = 0;
    ThumbSpan(start, thumb);
    if (along >= start && along < start + thumb) {
        // Dragging the thumb.
        const int grab = along - start;
        // The drag inverts ThumbSpan; the minimum of 1 avoids a division by zero when the thumb
        // fills the track. On a 16 by 100 bar with range 0..10, grab 3 and the pointer at 58 give
        // pos 39 and value 39 * 10 / 52 = 7. SetValue clamps positions beyond the track.
        const int free = std::max(length - 2 * a - thumb, 1);
        Event e = event;
        while (NextMouseEvent(e, EvMouseMove | EvMouseAuto)) {
            const Point q = MakeLocal(e.Where);
            const int pos = (Vertical() ? q.Y : q.X) - grab - a;
            SetValue(Min + static_cast<int>(static_cast<long long>(pos) * (Max - Min) / free));
        }
        return;
    }
    int step = 0;
    if (along < a)
        step = -ArrowStep;
    else if (along >= length - a)
        step = ArrowStep;
    else if (along < start)
        step = -PageStep;
    else
        step = PageStep;
    // The step is chosen once, from the press point, and applied at once; each auto event then
    // repeats it until the button loop ends.
    SetValue(Value + step);
    Event e = event;
    while (NextMouseEvent(e, EvMouseAuto))
        SetValue(Value + step);
}

void ScrollBar::Load(Stream& stream) {
    View::Load(stream);
    Value = stream.ReadI32();
    Min = stream.ReadI32();
    Max = stream.ReadI32();
    PageStep = stream.ReadI32();
    ArrowStep = stream.ReadI32();
    // The same repairs as in SetParams, made on the fields directly so that loading neither draws
    // nor broadcasts. Max must be fixed before the clamp.
    if (Max < Min) Max = Min;
    Value = std::clamp(Value, Min, Max);
    PageStep = std::max(PageStep, 1);
    ArrowStep = std::max(ArrowStep, 1);
}

void ScrollBar::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteI32(Value);
    stream.WriteI32(Min);
    stream.WriteI32(Max);
    stream.WriteI32(PageStep);
    stream.WriteI32(ArrowStep);
}

// --- Scroller ------------------------------------------------------------------------------

Scroller::Scroller(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar)
    : View(bounds), HScrollBar(hBar), VScrollBar(vBar) {
    Options |= OptionSelectable;
}

void Scroller::UpdateBars() {
    // The range is what does not fit: content 500 high in a view of 200 gives 0..300 and a page
    // step of 199, which keeps one unit in sight. Content that fits gives 0..0.
    if (HScrollBar != nullptr)
        HScrollBar->SetParams(Delta.X, 0, std::max(Limit.X - Size.X, 0), std::max(Size.X - 1, 1),
                              1);
    if (VScrollBar != nullptr)
        VScrollBar->SetParams(Delta.Y, 0, std::max(Limit.Y - Size.Y, 0), std::max(Size.Y - 1, 1),
                              1);
}

void Scroller::SetContentSize(int width, int height) {
    Limit = {std::max(width, 0), std::max(height, 0)};
    // Keeps a shrinking content from leaving the view past its end: at offset 300 in a view of
    // 200, a new height of 350 pulls Delta.Y back to 150.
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

void Scroller::HandleBroadcast(Event& event) {
    if (event.Command != CmdScrollBarChanged) return;
    if (event.Info == HScrollBar || event.Info == VScrollBar) {
        // An axis without a bar keeps its present offset.
        const int x = HScrollBar != nullptr ? HScrollBar->Value : Delta.X;
        const int y = VScrollBar != nullptr ? VScrollBar->Value : Delta.Y;
        if (x != Delta.X || y != Delta.Y) {
            Delta = {x, y};
            DrawView();
        }
    }
}

void Scroller::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    // On becoming exposed the view writes its own offset and range over whatever the bars held.
    if ((bit & StateExposed) && on) UpdateBars();
}

void Scroller::BoundsChanged(const Rect& bounds) {
    View::BoundsChanged(bounds);
    // The base call comes first because the offset is clamped again against Size; the content size
    // itself stays the same.
    SetContentSize(Limit.X, Limit.Y);
}

void Scroller::Load(Stream& stream) {
    View::Load(stream);
    ReadSiblingLink(stream, HScrollBar);
    ReadSiblingLink(stream, VScrollBar);
    // The offset is taken as stored, without clamping, and the bars are not set here.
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
