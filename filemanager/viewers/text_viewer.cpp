// Text viewer and its window.
#include "filemanager/viewers/text_viewer.h"

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/viewers/viewer_common.h"
#include "kit/core/dos_file_stream.h"
#include "kit/core/text_stream.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/draw_context.h"

#include <algorithm>

namespace norp {

// Loads a whole text file into memory as tab-expanded lines and draws the rows that the scroll
// position selects. Constructing the window constructs the viewer, whose constructor already reads
// the file, so load messages can appear before the window is on the desktop. Loading stops at the
// first problem and keeps earlier lines, except that a memory shortage also drops some of the last
// ones. Each kept line is charged to a memory budget, and the running total must match the stored
// lines until they are freed. The content size, in characters and lines, then drives the scroll
// bars.
std::string_view TextLoadErrorText(int code) {
    switch (code) {
    case TextLoadError::TooManyLines:
        return "\x03Too Many Lines in file.\r\r\x03"
               "File truncated at line %d";
    case TextLoadError::NulCharacter:
        return "\x03Null characters encountered in file.\r\x03"
               "File truncated at first binary "
               "zero\r\x03(Found in line %d)";
    case TextLoadError::LineTooLong:
        return "\x03Line length greater than 254 characters\r\r\x03"
               "File truncated at line %d";
    case TextLoadError::OutOfMemory:
        return "\x03Out of memory reading file\r\r\x03"
               "File truncated at line %d";
    default:
        return {};
    }
}

void ReportTextLoadError(int code, int linesKept) {
    const int shown = code == TextLoadError::NulCharacter ? linesKept + 1 : linesKept;
    ShowMessage(MessageText::Of(TextLoadErrorText(code)), {shown},
                MessageOption::Error | MessageOption::Ok);
}

// Stops are measured on the expanded output, not on the input. If TabSize were 8, a tab after
// three characters would add 5 spaces, and one already on a stop a full 8.
std::string ExpandTabs(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c == '\t')
            out.append(TabSize - out.size() % TabSize, ' ');
        else
            out.push_back(c);
    }
    return out;
}

TextViewer::TextViewer(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar,
                       std::string_view dosPath, kit::MemoryBudget* budget)
    : kit::Scroller(bounds, hBar, vBar),
      budget_(budget != nullptr ? budget : &kit::TheMemoryBudget()) {
    GrowMode = kit::GrowRight | kit::GrowBottom;
    // Must precede LoadFile, which ends by measuring this font for the scroll bars.
    FontReference = ViewerFontRef();
    LoadFile(dosPath);
}

TextViewer::~TextViewer() {
    FreeLines();
}

void TextViewer::FreeLines() {
    lines_.clear();
    lines_.shrink_to_fit();
    if (reserved_ != 0) budget_->Release(reserved_);
    // Zeroed so that a second call, from a reload or the destructor, releases nothing twice.
    reserved_ = 0;
}

void TextViewer::LoadFile(std::string_view dosPath) {
    FreeLines();
    loadError_ = TextLoadError::None;
    lines_.reserve(16);
    kit::DosFileStream file;
    // Leaving here keeps the list empty and loadError_ at None, and the content size is not
    // updated.
    if (!OpenViewedFile(file, dosPath)) return;
    kit::TextStream text(file);
    int error = TextLoadError::None;
    std::string raw;
    while (!text.AtEnd()) {
        // Tested only while input remains, so a file of exactly MaxTextLines lines loads without
        // an error.
        if (static_cast<int>(lines_.size()) >= MaxTextLines) {
            error = TextLoadError::TooManyLines;
        } else {
            const bool ended = text.ReadLine(raw, MaxTextLineRead);
            // The NUL test looks at the line as read, before tabs move anything.
            if (raw.find('\0') != std::string::npos)
                error = TextLoadError::NulCharacter;
            else if (!ended)
                error = TextLoadError::LineTooLong;
        }
        if (error != TextLoadError::None) {
            ReportTextLoadError(error, static_cast<int>(lines_.size()));
            break;
        }
        std::string line = ExpandTabs(raw);
        if (line.empty()) line.assign(1, ' ');
        // The trimming below and FreeLines rely on this same size-plus-one charge.
        const std::uint64_t cost = line.size() + 1;
        if (!budget_->Reserve(cost)) {
            // Memory is short: give back lines so that the program can go on.
            const int drop = std::min<int>(TextTrimLines, static_cast<int>(lines_.size()));
            for (int i = 0; i < drop; ++i) {
                const std::uint64_t back = lines_.back().size() + 1;
                budget_->Release(back);
                reserved_ -= back;
                lines_.pop_back();
            }
            ReportTextLoadError(TextLoadError::OutOfMemory, static_cast<int>(lines_.size()));
            error = TextLoadError::OutOfMemory;
            break;
        }
        reserved_ += cost;
        lines_.push_back(std::move(line));
    }
    // A read that failed ends the text where it failed; it is reported as the hex viewer
    // reports it, with the lines read before it kept.
    if (file.Status == kit::StreamError && error == TextLoadError::None)
        ReportFileError(static_cast<std::int16_t>(file.ErrorInfo), FileOp::Read, dosPath,
                        FileButtons::Ok);
    lines_.shrink_to_fit();
    loadError_ = error;
    std::size_t longest = 0;
    for (const std::string& l : lines_)
        longest = std::max(longest, l.size());
    // One row more than the text: 10 lines give a height of 11, and an empty file gives 1.
    SetContentSize(static_cast<int>(longest), static_cast<int>(lines_.size()) + 1);
}

void TextViewer::Draw(kit::DrawContext& dc) {
    const std::uint16_t color = GetColor(1);
    const int h = dc.CurrentFont().Height();
    kit::Rect row{0, 0, Size.X, h};
    // A partly visible last row is drawn too: with h 16 and a height of 40, rows start at 0, 16
    // and 32. Rows past the text draw an empty string to fill the background.
    for (int i = 0; row.Top < Size.Y; ++i) {
        const std::size_t index = static_cast<std::size_t>(Delta.Y + i);
        const std::string_view text =
            index < lines_.size() ? std::string_view(lines_[index]) : std::string_view();
        dc.DrawTextInRect(row, text, static_cast<std::size_t>(Delta.X), color,
                          kit::TextFillBackground);
        row.Top += h;
        row.Bottom += h;
    }
}

void TextViewer::SetContentSize(int width, int height) {
    Limit = {std::max(width, 0), std::max(height, 0)};
    const kit::Font& font = GetFont();
    SetCharacterBars(*this, font.CharWidth('0'), font.Height());
    DrawView();
}

void TextViewer::StateChanged(std::uint16_t bit, bool on) {
    kit::View::StateChanged(bit, on);
    // The first sizing ran in the constructor, before the view was inserted; passing Limit back
    // keeps the size but sets the bars and redraws.
    if ((bit & kit::StateExposed) && on) SetContentSize(Limit.X, Limit.Y);
}

TextViewerWindow::TextViewerWindow(const kit::Rect& bounds, std::string_view dosPath,
                                   kit::MemoryBudget* budget)
    : kit::Window(bounds, kit::Utf8ToCp437(dosPath), 0, TextViewerFlags) {
    Options |= kit::OptionTileable;
    const kit::Rect interior = ViewerInterior(*this, kit::WindowVScrollBar | kit::WindowHScrollBar);
    Viewer =
        Insert(std::make_unique<TextViewer>(interior, HScrollBar, VScrollBar, dosPath, budget));
}

std::string TextViewerWindow::Title(int width) const {
    return ShortenedTitle(*this, width);
}

} // namespace norp
