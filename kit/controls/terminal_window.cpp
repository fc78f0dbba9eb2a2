// Terminal view and window.
#include "kit/controls/terminal_window.h"

#include "kit/gfx/draw_context.h"

#include <algorithm>

namespace kit {

// Keeps a bounded log of text lines and shows the part the scroll offset selects. WriteLine trims
// the new line, drops old ones, moves Delta.Y to the bottom and hands over to SetContentSize,
// which clamps Delta, feeds the scroll bars and redraws. Draw then reads Delta and lines_.
// TerminalWindow builds the view with its two scroll bars and forwards lines to it while its
// device is open.
TerminalView::TerminalView(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar,
                           std::size_t bufferSize)
    : Scroller(bounds, hBar, vBar), bufferSize_(std::max<std::size_t>(bufferSize, 1)) {
    GrowMode = GrowRight | GrowBottom;
}

void TerminalView::WriteLine(std::string_view line) {
    if (line.size() > bufferSize_) line = line.substr(line.size() - bufferSize_);
    lines_.emplace_back(line);
    bytes_ += line.size() + 1;
    // Each line costs its length plus one, so the limit is bufferSize_ + 1 to let a single line of
    // exactly bufferSize_ characters stay. With a buffer of 10, lines of 4 and 5 cost 5 + 6 = 11
    // and both stay; one more of 3 makes 15, so the first goes and 10 remain.
    while (bytes_ > bufferSize_ + 1 && lines_.size() > 1) {
        bytes_ -= lines_.front().size() + 1;
        lines_.pop_front();
    }
    // The content is lines by characters; the view follows the end of the text.
    std::size_t longest = 0;
    // Measured afresh on each write, since the line that was longest may just have been dropped.
    for (const std::string& l : lines_)
        longest = std::max(longest, l.size());
    Delta.Y = std::max(static_cast<int>(lines_.size()) - VisibleRows(), 0);
    SetContentSize(static_cast<int>(longest), static_cast<int>(lines_.size()));
}

int TerminalView::VisibleRows() const {
    return std::max(Size.Y / std::max(GetFont().Height(), 1), 1);
}

void TerminalView::SetContentSize(int width, int height) {
    Limit = {std::max(width, 0), std::max(height, 0)};
    const int rows = VisibleRows();
    const int columns = std::max(Size.X / std::max(GetFont().CharWidth('0'), 1), 1);
    // The inner max keeps the upper bound at 0 or more when the content is smaller than the view;
    // std::clamp needs its bounds in order.
    Delta.X = std::clamp(Delta.X, 0, std::max(Limit.X - columns, 0));
    Delta.Y = std::clamp(Delta.Y, 0, std::max(Limit.Y - rows, 0));
    if (VScrollBar != nullptr) VScrollBar->SetParams(Delta.Y, 0, Limit.Y - rows, rows, 1);
    if (HScrollBar != nullptr) HScrollBar->SetParams(Delta.X, 0, Limit.X - columns, columns, 1);
    DrawView();
}

void TerminalView::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if ((bit & StateExposed) && on) SetContentSize(Limit.X, Limit.Y);
}

void TerminalView::Draw(DrawContext& dc) {
    const std::uint16_t color = GetColor(1);
    const int h = std::max(dc.CurrentFont().Height(), 1);
    dc.FillRect(Extent(), Background(color));
    Rect row{0, 0, Size.X, h};
    for (std::size_t i = static_cast<std::size_t>(std::max(Delta.Y, 0));
         i < lines_.size() && row.Top < Size.Y; ++i) {
        dc.DrawTextInRect(row, lines_[i], static_cast<std::size_t>(std::max(Delta.X, 0)), color,
                          TextFillBackground);
        row.Top += h;
        row.Bottom += h;
    }
}

TerminalWindow::TerminalWindow(const Rect& bounds, std::string title, std::uint16_t flags,
                               std::size_t bufferSize)
    : Window(bounds, std::move(title), 0,
             flags | WindowVScrollBar | WindowHScrollBar | WindowProportional) {
    auto view = std::make_unique<TerminalView>(InteriorBounds(WindowVScrollBar | WindowHScrollBar),
                                               HScrollBar, VScrollBar, bufferSize);
    // Ownership of the view goes to Insert; Terminal is a plain pointer for forwarding and must
    // not be deleted.
    Terminal = Insert(std::move(view));
}

} // namespace kit
