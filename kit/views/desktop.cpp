// Desktop: background, tiling, cascading and window cycling.
#include "kit/views/desktop.h"

#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/window.h"

#include <cmath>

namespace kit {

// --- Background -----------------------------------------------------------------------------

DesktopBackground::DesktopBackground(const Rect& bounds) : View(bounds) {
    GrowMode = GrowRight | GrowBottom;
    // An empty mask: the background asks for no event kinds.
    EventMask = 0;
}

std::string_view DesktopBackground::ColorTable() const {
    // Static because the returned string_view only points at the bytes. The length is given
    // explicitly since the table has no terminating zero.
    static const char table[] = {0x08};
    return std::string_view(table, 1);
}

void DesktopBackground::Draw(DrawContext& p) {
    const std::uint16_t c = GetColor(1);
    p.FillPattern(Extent(), PatternHalftone, Foreground(c), Background(c));
}

// --- Desktop --------------------------------------------------------------------------------

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
    Options |= OptionSelectable;
    GrowMode = GrowRight | GrowBottom;
    BackgroundView = InsertBack(std::make_unique<DesktopBackground>(Extent()));
}

void Desktop::SetBackground(std::unique_ptr<View> view) {
    if (BackgroundView != nullptr) {
        View* old = BackgroundView;
        // Cleared before the disposal so that the member never points at a view being freed.
        BackgroundView = nullptr;
        Dispose(old);
    }
    // A null view is accepted and leaves the desktop without a background.
    if (view) BackgroundView = InsertBack(std::move(view));
}

View* Desktop::InsertBehindWindows(std::unique_ptr<View> view) {
    return InsertBefore(std::move(view), BackgroundView);
}

std::vector<View*> Desktop::TileableViews() const {
    std::vector<View*> views;
    for (View* v : Children())
        if (v->Visible() && (v->Options & OptionTileable)) views.push_back(v);
    return views;
}

std::vector<Rect> TileRects(int count, const Rect& area, bool columnsFirst) {
    std::vector<Rect> cells;
    if (count <= 0) return cells;
    // Finds the smallest number of lines whose square holds count, so 7 views give 3. The two
    // loops settle the result in whole numbers, whatever rounding the floating-point root brings.
    int major = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    while (major * major < count)
        ++major;
    while (major > 1 && (major - 1) * (major - 1) >= count)
        --major;
    // Lines along the major direction: columns when columns come first, else rows.
    const int lines = major;
    // 7 views in 3 lines give base 2 and extra 1, so the lines hold 2, 2 and 3 views.
    const int base = count / lines, extra = count % lines;
    const int extent = columnsFirst ? area.Width() : area.Height();
    const int across = columnsFirst ? area.Height() : area.Width();
    for (int line = 0; line < lines; ++line) {
        // The last `extra` lines hold one more view.
        const int inLine = base + (line >= lines - extra ? 1 : 0);
        if (inLine == 0) continue;
        // Multiplying before dividing spreads the remainder and makes each line start where the
        // previous one ended: an extent of 100 in 3 lines has edges 0, 33, 66 and 100, with no gap
        // at the end.
        const int a0 = extent * line / lines, a1 = extent * (line + 1) / lines;
        for (int k = 0; k < inLine; ++k) {
            const int b0 = across * k / inLine, b1 = across * (k + 1) / inLine;
            if (columnsFirst)
                cells.push_back({area.Left + a0, area.Top + b0, area.Left + a1, area.Top + b1});
            else
                cells.push_back({area.Left + b0, area.Top + a0, area.Left + b1, area.Top + a1});
        }
    }
    return cells;
}

std::vector<Rect> CascadeRects(int count, const Rect& area, int step) {
    std::vector<Rect> cells;
    if (count <= 0) return cells;
    // All the rectangles share one size, reduced so that the last still ends at the area's
    // bottom-right. With step 20 and 3 views in 640 x 480, each is 600 x 440, at offsets 0, 20 and
    // 40.
    const int shrink = step * (count - 1);
    for (int i = 0; i < count; ++i) {
        const int off = step * i;
        cells.push_back({area.Left + off, area.Top + off, area.Right - shrink + off,
                         area.Bottom - shrink + off});
    }
    return cells;
}

void Desktop::TileWindows() {
    TileWindows(Extent());
}

void Desktop::TileWindows(const Rect& area) {
    const std::vector<View*> views = TileableViews();
    // TileRects returns one cell per view, and an empty list for no views, so both lists can share
    // an index below.
    const std::vector<Rect> cells =
        TileRects(static_cast<int>(views.size()), area, TileColumnsFirst);
    LockDrawing();
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i]->Relocate(cells[i]);
    UnlockDrawing();
}

void Desktop::CascadeWindows() {
    CascadeWindows(Extent());
}

void Desktop::CascadeWindows(const Rect& area) {
    const std::vector<View*> views = TileableViews();
    const int n = static_cast<int>(views.size());
    const std::vector<Rect> cells = CascadeRects(n, area, TitleBarHeight);
    LockDrawing();
    // The back window takes the top-left place; the front one the last.
    for (int i = 0; i < n; ++i)
        views[static_cast<std::size_t>(n - 1 - i)]->Relocate(cells[static_cast<std::size_t>(i)]);
    UnlockDrawing();
}

void Desktop::HandleCommand(Event& event) {
    if (event.Command != Cmd::Next && event.Command != Cmd::Prev) return;
    std::vector<View*> windows;
    for (View* v : Children())
        if (v != BackgroundView && v->Visible() && !v->Disabled() &&
            (v->Options & OptionSelectable))
            windows.push_back(v);
    // With fewer than two candidates there is nothing to cycle, and the event is left unconsumed.
    if (windows.size() < 2) return;
    ConsumeEvent(event);
    if (event.Command == Cmd::Next) {
        // The front window goes to the back of the windows; the next one comes forward.
        View* front = windows.front();
        // Reorders the children but not the windows list, which was collected beforehand, so
        // windows[1] below still names the view that was second. From A, B, C, Next puts A behind
        // C and focuses B.
        PutInFrontOf(front, BackgroundView);
        windows[1]->TakeFocus();
    } else {
        // From A, B, C, Prev focuses C, the rearmost window.
        windows.back()->TakeFocus();
    }
}

void Desktop::Load(Stream& stream) {
    Group::Load(stream);
    // Read after the group because the link refers to one of its children; Store writes in the
    // same order.
    BackgroundView = ReadChildLink<View>(stream);
}

void Desktop::Store(Stream& stream) const {
    Group::Store(stream);
    WriteChildLink(stream, BackgroundView);
}

} // namespace kit
