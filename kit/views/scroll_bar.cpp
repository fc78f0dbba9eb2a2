// The scroll bar: geometry of its parts, drawing, mouse handling and stored form.
#include "kit/views/scroll_bar.h"

#include "kit/core/stream.h"
#include "kit/gfx/colors.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"

#include <algorithm>

namespace kit {

namespace {

// Keeps an integer value inside a range, draws it as a bar and lets the mouse, the wheel and keys
// move it. The geometry is worked out afresh from the size and the current fields: ArrowLength
// feeds ThumbSpan, which feeds PartRect, and both Draw and PartAt use PartRect, so what is painted
// and what is hit agree. Input handlers turn their event into a target value and end in SetParams,
// which clamps, stores, redraws and then notifies the owner. Load is the exception: it writes the
// fields directly and repairs them itself.
enum class ArrowDirection { Up, Down, Left, Right };

// A filled triangle centred in r, pointing in the given direction.
void DrawArrowGlyph(DrawContext& dc, const Rect& r, ArrowDirection direction, std::uint8_t color) {
    // A 16 by 16 box gives (16 - 4) / 3 = 4 lines, line i reaching i pixels to each side of the
    // centre. Tiny boxes still get two lines.
    const int h = std::max(2, (std::min(r.Width(), r.Height()) - 4) / 3);
    const int cx = r.Left + (r.Width() - 1) / 2, cy = r.Top + (r.Height() - 1) / 2;
    const int x0 = r.Left + (r.Width() - h) / 2, y0 = r.Top + (r.Height() - h) / 2;
    for (int i = 0; i < h; ++i) {
        switch (direction) {
        case ArrowDirection::Up:
            dc.HLine(cx - i, cx + i, y0 + i, color);
            break;
        case ArrowDirection::Down:
            dc.HLine(cx - i, cx + i, y0 + h - 1 - i, color);
            break;
        case ArrowDirection::Left:
            dc.VLine(x0 + i, cy - i, cy + i, color);
            break;
        case ArrowDirection::Right:
            dc.VLine(x0 + h - 1 - i, cy - i, cy + i, color);
            break;
        }
    }
}

// Three ridges across the middle of the thumb, so that it reads as something to grab rather
// than as another arrow box.
void DrawGrip(DrawContext& dc, const Rect& r, bool vertical) {
    const int along = vertical ? r.Height() : r.Width();
    const int across = vertical ? r.Width() : r.Height();
    // A thumb too small for three ridges with margins stays plain. With a length of 20 the dark
    // lines fall at offsets 6, 9 and 12, each followed by a white one.
    if (along < 12 || across < 8) return;
    for (int k = -1; k <= 1; ++k) {
        if (vertical) {
            const int y = r.Top + along / 2 + 3 * k - 1;
            dc.HLine(r.Left + 4, r.Right - 5, y, HardwareColor::DarkGray);
            dc.HLine(r.Left + 4, r.Right - 5, y + 1, HardwareColor::White);
        } else {
            const int x = r.Left + along / 2 + 3 * k - 1;
            dc.VLine(x, r.Top + 4, r.Bottom - 5, HardwareColor::DarkGray);
            dc.VLine(x + 1, r.Top + 4, r.Bottom - 5, HardwareColor::White);
        }
    }
}

} // namespace

ScrollBar::ScrollBar() {
    EventMask = EvMouseDown | EvBroadcast;
}

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
    EventMask = EvMouseDown | EvBroadcast;
    // Two opposite edges following the same owner edge keep the bar's thickness while it sticks to
    // that side; the remaining flag stretches it lengthwise. Vertical() is usable here because the
    // View constructor has already taken the bounds.
    GrowMode =
        Vertical() ? (GrowLeft | GrowRight | GrowBottom) : (GrowTop | GrowRight | GrowBottom);
}

void ScrollBar::SetParams(int value, int min, int max, int pageStep, int arrowStep) {
    // This must come before the clamp, since std::clamp requires its lower bound not to exceed the
    // upper one.
    if (max < min) max = min;
    value = std::clamp(value, min, max);
    pageStep = std::max(pageStep, 1);
    const bool changed = value != Value;
    // The page step affects the picture only through a proportional thumb, and the arrow step not
    // at all, so changing those alone may need no redraw.
    const bool redraw =
        changed || min != Min || max != Max || (Proportional() && pageStep != PageStep);
    Value = value;
    Min = min;
    Max = max;
    PageStep = pageStep;
    ArrowStep = std::max(arrowStep, 1);
    if (redraw) DrawView();
    // Sent last, so a receiver reads the new value, range and steps from the bar. Narrowing the
    // range can trigger it too: value 50 with a new maximum of 20 becomes 20. A receiver that sets
    // the same value again causes no further broadcast.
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
    // The length is passed explicitly because the array has no terminating zero.
    return {table, sizeof table};
}

int ScrollBar::ArrowLength() const {
    const int length = Vertical() ? Size.Y : Size.X;
    // Arrow boxes are square until the bar gets short, then take a third each: a 16 by 100 bar has
    // arrows of 16, a 16 by 30 bar arrows of 10.
    return std::min(Vertical() ? Size.X : Size.Y, length / 3);
}

void ScrollBar::ThumbSpan(int& start, int& length) const {
    const int a = ArrowLength();
    const int trough = std::max((Vertical() ? Size.Y : Size.X) - 2 * a, 0);
    const int thickness = Vertical() ? Size.X : Size.Y;
    // Widened first, because Max - Min may not fit an int.
    const long long range = static_cast<long long>(Max) - Min;
    start = a;
    if (range <= 0) {
        length = 0; // nothing to scroll: no thumb
        return;
    }
    if (Proportional()) {
        // A 16 by 132 bar has a trough of 100; with range 0 to 100 and page step 25 the thumb is
        // 100 * 25 / 125 = 20 long.
        const long long share = static_cast<long long>(trough) * PageStep / (range + PageStep);
        // The minimum keeps the thumb large enough to grab; it is itself capped at the trough so
        // that the clamp's bounds stay in order on a very short bar.
        length = static_cast<int>(
            std::clamp<long long>(share, std::min(trough, std::max(8, thickness / 2)), trough));
    } else {
        length = std::min(thickness, trough);
    }
    const long long free = std::max(trough - length, 0);
    // In the same example 80 pixels are free, so value 50 starts the thumb at 16 + 40 = 56, and
    // value 100 at 96, ending exactly where the forward arrow begins.
    start = a + static_cast<int>(free * (static_cast<long long>(Value) - Min) / range);
}

Rect ScrollBar::PartRect(Part part) const {
    const int a = ArrowLength();
    const int length = Vertical() ? Size.Y : Size.X;
    int start = 0, thumb = 0;
    // Without a thumb this gives start = a and length 0, so PageBack is empty and PageForward
    // covers the whole trough.
    ThumbSpan(start, thumb);
    int from = 0, to = 0;
    switch (part) {
    case Part::ArrowBack:
        to = a;
        break;
    case Part::ArrowForward:
        from = length - a;
        to = length;
        break;
    case Part::PageBack:
        from = a;
        to = start;
        break;
    case Part::PageForward:
        from = start + thumb;
        to = length - a;
        break;
    case Part::Thumb:
        from = start;
        to = start + thumb;
        break;
    case Part::None:
        return {};
    }
    return Vertical() ? Rect{0, from, Size.X, to} : Rect{from, 0, to, Size.Y};
}

ScrollBar::Part ScrollBar::PartAt(Point local) const {
    if (!Extent().Contains(local)) return Part::None;
    for (Part part :
         {Part::ArrowBack, Part::ArrowForward, Part::Thumb, Part::PageBack, Part::PageForward})
        if (PartRect(part).Contains(local)) return part;
    return Part::None;
}

void ScrollBar::Draw(DrawContext& dc) {
    const std::uint16_t page = GetColor(1), parts = GetColor(2);
    // The trough pattern goes over the whole extent first; the arrow boxes and the thumb are then
    // painted on top of it.
    dc.FillPattern(Extent(), PatternHalftone, Foreground(page), Background(page));
    const bool vertical = Vertical();
    const Rect back = PartRect(Part::ArrowBack), forward = PartRect(Part::ArrowForward);
    for (const Rect& box : {back, forward}) {
        dc.FillRect(box, Background(parts));
        DrawBevelEdge(dc, box, true);
    }
    DrawArrowGlyph(dc, back, vertical ? ArrowDirection::Up : ArrowDirection::Left,
                   Foreground(parts));
    DrawArrowGlyph(dc, forward, vertical ? ArrowDirection::Down : ArrowDirection::Right,
                   Foreground(parts));
    const Rect thumb = PartRect(Part::Thumb);
    if (thumb.Empty()) return;
    dc.FillRect(thumb, Background(parts));
    DrawBevelEdge(dc, thumb, true);
    DrawBevelEdge(dc, thumb.Grown(-1, -1), true);
    DrawGrip(dc, thumb, vertical);
}

void ScrollBar::DragThumb(Event& event, int grab) {
    const int a = ArrowLength();
    int start = 0, thumb = 0;
    ThumbSpan(start, thumb);
    // At least 1, because it is the divisor below when the thumb fills the trough or the trough is
    // empty.
    const int free = std::max((Vertical() ? Size.Y : Size.X) - 2 * a - thumb, 1);
    const long long range = static_cast<long long>(Max) - Min;
    Event e = event;
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto)) {
        const Point q = MakeLocal(e.Where);
        // Subtracting the grab offset keeps the pointer on the spot of the thumb where it was
        // pressed.
        const long long pos = (Vertical() ? q.Y : q.X) - grab - a;
        // Rounded to the nearest value, so that the thumb stays under the pointer.
        const long long value = Min + (pos * range + (pos >= 0 ? free / 2 : -free / 2)) / free;
        SetValue(static_cast<int>(std::clamp<long long>(value, Min, Max)));
    }
}

void ScrollBar::HandleMouseDown(Event& event) {
    ConsumeEvent(event);
    const Point p = MakeLocal(event.Where);
    const Part part = PartAt(p);
    if (part == Part::None) return;
    if (part == Part::Thumb) {
        const Rect thumb = PartRect(Part::Thumb);
        DragThumb(event, Vertical() ? p.Y - thumb.Top : p.X - thumb.Left);
        return;
    }
    int step = 0;
    switch (part) {
    case Part::ArrowBack:
        step = -ArrowStep;
        break;
    case Part::ArrowForward:
        step = ArrowStep;
        break;
    case Part::PageBack:
        step = -PageStep;
        break;
    default:
        // Only PageForward can arrive here, as None and Thumb have already returned.
        step = PageStep;
        break;
    }
    // One step now, then one per auto-repeat while the pointer is still over the pressed
    // part: off an arrow the arrow pauses, and paging stops once the thumb reaches the
    // pointer (the part under it is then the thumb).
    SetValue(Value + step);
    Event e = event;
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto))
        if (e.What == EvMouseAuto && PartAt(MakeLocal(e.Where)) == part) SetValue(Value + step);
}

void ScrollBar::ScrollByWheel(int notches) {
    const long long target =
        static_cast<long long>(Value) - static_cast<long long>(notches) * WheelStep;
    SetValue(static_cast<int>(std::clamp<long long>(target, Min, Max)));
}

namespace {
// ScrollBarsTakeKey also passes these to a vertical bar to stand for plain Home and End.
constexpr std::uint16_t CtrlHomeKey = 0x7700, CtrlEndKey = 0x7500;

// Moves the value by a signed step, clamped to the range.
void StepBy(ScrollBar& bar, long long step) {
    bar.SetValue(static_cast<int>(std::clamp<long long>(bar.Value + step, bar.Min, bar.Max)));
}
} // namespace

bool ScrollBar::ScrollByKey(std::uint16_t keyCode) {
    // The orientation comes from the bar's size, and a square bar counts as vertical. Plain Home
    // and End are refused in this branch, which leaves them for a horizontal bar.
    if (Vertical()) {
        switch (keyCode) {
        case KeyCode::Up:
            StepBy(*this, -ArrowStep);
            return true;
        case KeyCode::Down:
            StepBy(*this, ArrowStep);
            return true;
        case KeyCode::PgUp:
            StepBy(*this, -PageStep);
            return true;
        case KeyCode::PgDn:
            StepBy(*this, PageStep);
            return true;
        case CtrlHomeKey:
            SetValue(Min);
            return true;
        case CtrlEndKey:
            SetValue(Max);
            return true;
        default:
            return false;
        }
    }
    switch (keyCode) {
    case KeyCode::Left:
        StepBy(*this, -ArrowStep);
        return true;
    case KeyCode::Right:
        StepBy(*this, ArrowStep);
        return true;
    case KeyCode::Home:
        SetValue(Min);
        return true;
    case KeyCode::End:
        SetValue(Max);
        return true;
    default:
        return false;
    }
}

bool ScrollBarsTakeKey(ScrollBar* hBar, ScrollBar* vBar, std::uint16_t keyCode) {
    auto usable = [](ScrollBar* bar) {
        return bar != nullptr && bar->Visible() && !bar->Disabled();
    };
    // An unusable bar is treated as absent from here on, so a hidden or disabled horizontal bar
    // also lets Home and End reach the vertical one.
    if (!usable(hBar)) hBar = nullptr;
    if (!usable(vBar)) vBar = nullptr;
    if (vBar != nullptr && vBar->ScrollByKey(keyCode)) return true;
    if (hBar != nullptr && hBar->ScrollByKey(keyCode)) return true;
    if (hBar == nullptr && vBar != nullptr && (keyCode == KeyCode::Home || keyCode == KeyCode::End))
        return vBar->ScrollByKey(keyCode == KeyCode::Home ? CtrlHomeKey : CtrlEndKey);
    return false;
}

void ScrollBar::HandleWheel(Event& event) {
    // Consumed even if the value is already at its end, so the wheel event does not go on to the
    // owner.
    ConsumeEvent(event);
    ScrollByWheel(event.Wheel);
}

void ScrollBar::Load(Stream& stream) {
    View::Load(stream);
    // The reading order must match Store exactly.
    Value = stream.ReadI32();
    Min = stream.ReadI32();
    Max = stream.ReadI32();
    PageStep = stream.ReadI32();
    ArrowStep = stream.ReadI32();
    WheelStep = stream.ReadI32();
    BarOptions = stream.ReadU16();
    // Stored numbers may break the rules SetParams keeps, so they are restored here, the range
    // before the value. Working on the fields directly avoids drawing and broadcasting during a
    // load.
    if (Max < Min) Max = Min;
    Value = std::clamp(Value, Min, Max);
    PageStep = std::max(PageStep, 1);
    ArrowStep = std::max(ArrowStep, 1);
    WheelStep = std::max(WheelStep, 1);
}

void ScrollBar::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteI32(Value);
    stream.WriteI32(Min);
    stream.WriteI32(Max);
    stream.WriteI32(PageStep);
    stream.WriteI32(ArrowStep);
    stream.WriteI32(WheelStep);
    stream.WriteU16(BarOptions);
}

} // namespace kit
