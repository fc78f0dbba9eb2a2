// The text viewer: a file read once into lines and shown in the fixed-pitch font, scrollable
// by characters and lines (TextViewer), in a framed window with both scroll bars
// (TextViewerWindow). Loading stops with a message at a NUL byte, an over-long line, too many
// lines or short memory, and keeps the lines read before.
#pragma once

#include "kit/controls/scroll_bar.h"
#include "kit/core/memory_budget.h"
#include "kit/views/window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norp {

constexpr int TabSize = 8;
// The most lines a file shows; the longest line read, before tab expansion.
constexpr int MaxTextLines = 16380;
constexpr std::size_t MaxTextLineRead = 255;
// Lines given back at a time when memory runs short.
constexpr int TextTrimLines = 40;
// Window flags: movable, resizable, closable, zoomable, both standard scroll bars, the style
// bits 40h and 100h.
constexpr std::uint16_t TextViewerFlags = 0x17F;

// Why loading stopped (0: the whole file was read).
namespace TextLoadError {
constexpr int None = 0;
constexpr int TooManyLines = 1;
constexpr int NulCharacter = 2;
constexpr int LineTooLong = 3;
constexpr int OutOfMemory = 4;
} // namespace TextLoadError

// The message of a load error; its one parameter is the number of lines kept (for a NUL,
// the number of the line that holds it).
std::string_view TextLoadErrorText(int code);
void ReportTextLoadError(int code, int linesKept);

// Tabs become blanks up to the next column of the form k * TabSize + 1. The whole expanded
// line is kept.
std::string ExpandTabs(std::string_view line);

class TextViewer : public kit::Scroller {
public:
    // Reads the file at the DOS path; line memory comes from the budget (the kit's when nil).
    TextViewer(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar,
               std::string_view dosPath, kit::MemoryBudget* budget = nullptr);
    ~TextViewer() override;

    // The file's lines in order; an empty line is held as one blank.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Why the last load stopped.
    int LoadError() const { return loadError_; }

    void LoadFile(std::string_view dosPath);

    void Draw(kit::DrawContext& dc) override;
    // Content size in characters and lines; sets both bars in those units.
    void SetContentSize(int width, int height) override;
    void StateChanged(std::uint16_t bit, bool on) override;

private:
    void FreeLines();

    std::vector<std::string> lines_;
    kit::MemoryBudget* budget_;
    std::uint64_t reserved_ = 0;
    int loadError_ = TextLoadError::None;
};

class TextViewerWindow : public kit::Window {
public:
    // The window with its viewer on the file; not yet on the desktop.
    TextViewerWindow(const kit::Rect& bounds, std::string_view dosPath,
                     kit::MemoryBudget* budget = nullptr);

    TextViewer* Viewer = nullptr;

    // The path shortened to the width ("\...\" for the leading directories).
    std::string Title(int width) const override;
};

} // namespace norp
