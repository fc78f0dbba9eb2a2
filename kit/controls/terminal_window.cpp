// Terminal view and window.
#include "kit/controls/terminal_window.h"

#include "kit/gfx/draw_context.h"

#include <algorithm>

namespace kit {

TerminalView::TerminalView(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar,
                           std::size_t bufferSize)
    : Scroller(bounds, hBar, vBar), bufferSize_(std::max<std::size_t>(bufferSize, 1)) {
    GrowMode = GrowRight | GrowBottom;
}

void TerminalView::WriteLine(std::string_view line) {
    if (line.size() > bufferSize_) line = line.substr(line.size() - bufferSize_);
    lines_.emplace_back(line);
    bytes_ += line.size() + 1;
    while (bytes_ > bufferSize_ + 1 && lines_.size() > 1) {
        bytes_ -= lines_.front().size() + 1;
        lines_.pop_front();
    }
    // The content is lines by characters; the view follows the end of the text.
    std::size_t longest = 0;
    for (const std::string& l : lines_)
        longest = std::max(longest, l.size());
    const int rows = std::max(Size.Y / std::max(GetFont().Height(), 1), 1);
    Limit = {static_cast<int>(longest), static_cast<int>(lines_.size())};
    Delta.Y = std::max(static_cast<int>(lines_.size()) - rows, 0);
    DrawView();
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
    : Window(bounds, std::move(title)) {
    Flags = flags | WindowVScrollBar | WindowHScrollBar | WindowProportional;
    auto view = std::make_unique<TerminalView>(InteriorBounds(0), nullptr, nullptr, bufferSize);
    Terminal = Insert(std::move(view));
}

} // namespace kit
