// Desktop: the group between the menu bar and the status line that holds the windows, over a
// replaceable background view; tiling and cascading of the tileable windows, and the window
// cycling commands 7 and 8.
#pragma once

#include "kit/views/group.h"

#include <memory>
#include <vector>

namespace kit {

// The desktop's default background: a two-colour pattern over the whole desktop.
class DesktopBackground : public View {
public:
    DesktopBackground() = default;
    explicit DesktopBackground(const Rect& bounds);
    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
};

class Desktop : public Group {
public:
    Desktop() = default;
    explicit Desktop(const Rect& bounds);

    // The view behind all others (owned by the desktop as a child).
    View* BackgroundView = nullptr;
    // Replaces the background (the old one is freed); the new one goes behind every view.
    void SetBackground(std::unique_ptr<View> view);
    // Inserts a view just in front of the background, behind every window.
    View* InsertBehindWindows(std::unique_ptr<View> view);
    // Where a drag-and-drop offers its drop: the front visible child that holds the global
    // point. The background counts, so a view painted on it (a trash can) can take drops
    // where no window covers the point.
    View* DropTargetAt(Point global) const { return ChildAt(global); }

    // Tiling arranges windows side by side first (columns) when set, else stacked first.
    bool TileColumnsFirst = false;

    // The windows that take part in tiling and cascading (visible, OptionTileable), front
    // to back.
    std::vector<View*> TileableViews() const;
    // Arranges them without overlap over the area (the desktop's extent by default). The
    // front window gets the first cell.
    void TileWindows();
    void TileWindows(const Rect& area);
    // Overlaps them from the top-left, each one title bar lower and further right than the
    // one behind it; the front window ends up at the bottom-right of the cascade.
    void CascadeWindows();
    void CascadeWindows(const Rect& area);

    void HandleCommand(Event& event) override;

    // The group's form, then the link to the background among the children.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// The cells of a tiling of n views over area: for the columns-first layout the number of
// columns is the rounded-up square root of n and the later columns take one view more when
// n does not divide evenly; otherwise the same with rows. Cells are listed column by column
// (columns first) or row by row.
std::vector<Rect> TileRects(int count, const Rect& area, bool columnsFirst);
// The cascade of n views over area with the given step (the back one first).
std::vector<Rect> CascadeRects(int count, const Rect& area, int step);

} // namespace kit
