// The terminal window: a window whose interior is a scrolling text view fed line by line
// through a text device; the view keeps the newest lines that fit in its text buffer and
// shows the end of the text.
#pragma once

#include "kit/controls/scroll_bar.h"
#include "kit/views/window.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace kit {

class TerminalView : public Scroller {
public:
    TerminalView(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, std::size_t bufferSize);

    // Appends a line; the oldest lines go while the text exceeds the buffer (a single line
    // longer than the buffer keeps its end).
    void WriteLine(std::string_view line);
    const std::deque<std::string>& Lines() const { return lines_; }
    std::size_t BufferSize() const { return bufferSize_; }

    void Draw(DrawContext& dc) override;
    // The content in characters and lines; the bars in the same units.
    void SetContentSize(int width, int height) override;
    void StateChanged(std::uint16_t bit, bool on) override;

private:
    int VisibleRows() const;

    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
    std::size_t bufferSize_;
};

class TerminalWindow : public Window {
public:
    TerminalWindow(const Rect& bounds, std::string title, std::uint16_t flags,
                   std::size_t bufferSize);

    TerminalView* Terminal = nullptr;

    // The device: open for writing between Open and Close; lines written while it is
    // closed are dropped.
    void OpenDevice() { deviceOpen_ = true; }
    void CloseDevice() { deviceOpen_ = false; }
    bool DeviceOpen() const { return deviceOpen_; }
    void WriteLine(std::string_view line) {
        if (deviceOpen_ && Terminal != nullptr) Terminal->WriteLine(line);
    }

private:
    bool deviceOpen_ = false;
};

} // namespace kit
