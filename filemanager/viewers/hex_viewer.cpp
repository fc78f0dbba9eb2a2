// Hex viewer and its window.
#include "filemanager/viewers/hex_viewer.h"

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/viewers/viewer_common.h"
#include "kit/core/text.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/draw_context.h"

#include <algorithm>

namespace norp {

// Loads the start of a file into memory once and draws it as rows of hexadecimal digits and
// characters. The window hands its scroll bar to the view, whose constructor reads the bytes
// within a memory budget, counts the rows and sets the bar's range. Drawing then builds each
// visible row afresh from the buffer, starting at the scroll position. The budget's reservation is
// held until the view is destroyed.
void HexByteText(std::uint8_t byte, char* destination) {
    static constexpr char digits[] = "0123456789ABCDEF";
    destination[0] = digits[byte >> 4];
    destination[1] = digits[byte & 15];
}

// Column layout: the offset at 0 to 4, byte j's digits from 6 + 3j, the separator at 54 and byte j
// as a character at 55 + j. The last byte, j = 15, lands at 51 and 70, which fills the 71 columns.
std::string HexRow(const std::vector<std::uint8_t>& bytes, int row) {
    std::string text(HexRowLength, ' ');
    const std::size_t start = static_cast<std::size_t>(row) * HexRowBytes;
    // A negative row turns into a huge start when cast, so the sign is tested on row itself.
    if (row >= 0 && start < bytes.size()) {
        // Sixteen bits are enough for the offset, as the viewer loads at most 65534 bytes and its
        // last row starts at FFF0.
        const std::string offset = kit::FormatText("%04x:", {static_cast<std::uint16_t>(start)});
        text.replace(0, offset.size(), offset);
        for (int j = 0; j < HexRowBytes && start + j < bytes.size(); ++j) {
            const std::uint8_t b = bytes[start + j];
            HexByteText(b, &text[6 + 3 * j]);
            text[55 + j] = static_cast<char>(b);
        }
    }
    text[54] = static_cast<char>(179);
    return text;
}

HexViewer::HexViewer(const kit::Rect& bounds, kit::ScrollBar* vBar, std::string_view dosPath,
                     std::int64_t knownSize, kit::MemoryBudget* budget)
    : kit::Scroller(bounds, nullptr, vBar),
      budget_(budget != nullptr ? budget : &kit::TheMemoryBudget()) {
    GrowMode = kit::GrowRight | kit::GrowBottom;
    // The font must be set before LoadFile, which ends in SetContentSize and measures the font
    // there.
    FontReference = ViewerFontRef();
    LoadFile(dosPath, knownSize);
}

HexViewer::~HexViewer() {
    if (reserved_ != 0) budget_->Release(reserved_);
}

void HexViewer::LoadFile(std::string_view dosPath, std::int64_t knownSize) {
    std::uint16_t message = 0;
    kit::DosFileStream file;
    if (!OpenViewedFile(file, dosPath)) {
        message = HexMessage::CannotOpen;
    } else {
        std::int64_t size = knownSize >= 0 ? knownSize : file.GetSize();
        if (size > MaxHexBytes) {
            size = MaxHexBytes;
            message = HexMessage::Truncated;
        }
        // Both counts are unsigned, so a budget already used up must give 0 here instead of
        // wrapping round.
        const std::uint64_t free =
            budget_->Limit() > budget_->Used() ? budget_->Limit() - budget_->Used() : 0;
        if (free < static_cast<std::uint64_t>(size)) {
            size = static_cast<std::int64_t>(free);
            // A shortage of memory replaces the truncation notice. For 100000 bytes with 40000
            // free, size goes to 65534, then to 40000, and only MemoryShort is shown.
            message = size > 0 ? HexMessage::MemoryShort : HexMessage::NoMemory;
        }
        if (size > 0 && budget_->Reserve(static_cast<std::uint64_t>(size))) {
            // Records the amount reserved, not the amount read, so the destructor gives back the
            // same number even if the buffer shrinks below.
            reserved_ = static_cast<std::uint64_t>(size);
            buffer_.resize(static_cast<std::size_t>(size));
            file.Read(buffer_.data(), buffer_.size());
            // Only the bytes the read delivered are shown: the file may have become shorter
            // since its size was taken.
            const std::size_t got =
                static_cast<std::size_t>(std::max<std::int64_t>(file.GetPos(), 0));
            if (got < buffer_.size()) buffer_.resize(got);
            if (file.Status == kit::StreamError)
                ReportFileError(static_cast<std::int16_t>(file.ErrorInfo), FileOp::Read, dosPath,
                                FileButtons::Ok);
        }
    }
    if (message != 0)
        ShowMessage(MessageText::ById(message), {}, MessageOption::Information | MessageOption::Ok);
    // Rounds up so a partly filled last row counts: 17 bytes give 2 rows, an empty file 0.
    rowCount_ = static_cast<int>((buffer_.size() + HexRowBytes - 1) / HexRowBytes);
    SetContentSize(0, rowCount_);
}

int HexColumnPitch(int charWidth, int viewWidth) {
    charWidth = std::max(charWidth, 1);
    // A 9-pixel font needs 639 pixels for a row, so it keeps its pitch in a 640-pixel view and
    // drops to 8 in a 600-pixel one. A width of 1 is never reduced to 0.
    if (HexRowLength * charWidth <= viewWidth || charWidth < 2) return charWidth;
    return charWidth - 1;
}

void HexViewer::Draw(kit::DrawContext& dc) {
    const std::uint16_t color = GetColor(1);
    const kit::Font& font = dc.CurrentFont();
    const int h = font.Height();
    // Rounded up, so a row cut off by the bottom edge is drawn too.
    const int rows = (Size.Y + h - 1) / h;
    const int pitch = HexColumnPitch(font.CharWidth('0'), Size.X);
    kit::Rect row{0, 0, Size.X, h};
    for (int i = 0; i < rows; ++i) {
        const int r = Delta.Y + i;
        // Rows past the end get an empty vector, so HexRow returns blanks and the separator line
        // still runs to the bottom of the view.
        const std::string text = HexRow(r < rowCount_ ? buffer_ : std::vector<std::uint8_t>{}, r);
        dc.FillRect(row, kit::Background(color));
        // One cell a character at the row's pitch.
        for (std::size_t c = 0; c < text.size(); ++c)
            if (text[c] != ' ')
                dc.DrawText({row.Left + static_cast<int>(c) * pitch, row.Top},
                            std::string_view(&text[c], 1), kit::Foreground(color));
        row.Top += h;
        row.Bottom += h;
    }
}

void HexViewer::SetContentSize(int width, int height) {
    const kit::Point zero = GetFont().ZeroSize();
    const int ch = std::max(zero.Y, 1);
    Limit = {std::max(width, 0), std::max(height, 0)};
    if (kit::ScrollBar* bar = VScrollBar) {
        // With 100 rows of 16 pixels in a 200-pixel view the top row can go up to 100 - 12 = 88,
        // which brings the last row fully into view; a page is 11 rows.
        bar->SetParams(bar->Value, 0, Limit.Y - (Size.Y - 1) / ch, Size.Y / ch - 1, 1);
        bar->WheelStep = 3;
    }
    DrawView();
}

void HexViewer::StateChanged(std::uint16_t bit, bool on) {
    kit::View::StateChanged(bit, on);
    // The bar's range depends on the view's size and font, so it is worked out again from the
    // stored Limit when the view becomes exposed.
    if ((bit & kit::StateExposed) && on) SetContentSize(Limit.X, Limit.Y);
}

HexViewerWindow::HexViewerWindow(const kit::Rect& bounds, std::string_view dosPath,
                                 std::int64_t knownSize, kit::MemoryBudget* budget)
    : kit::Window(bounds, kit::Utf8ToCp437(dosPath), 0, HexViewerFlags) {
    Options |= kit::OptionTileable;
    const kit::Rect interior = ViewerInterior(*this, kit::WindowVScrollBar);
    Viewer = Insert(std::make_unique<HexViewer>(interior, VScrollBar, dosPath, knownSize, budget));
}

std::string_view HexViewerWindow::ColorTable() const {
    return kit::WindowColorTable(1);
}

std::string HexViewerWindow::Title(int width) const {
    return ShortenedTitle(*this, width);
}

void HexViewerWindow::SizeRange(kit::Point& min, kit::Point& max) {
    kit::Window::SizeRange(min, max);
    // Viewer is null until the constructor has inserted it; 8 pixels stand in for the character
    // width until then.
    const int charWidth = Viewer != nullptr ? Viewer->GetFont().CharWidth('0') : 8;
    max.X = kit::ScrollBarSize + 72 * charWidth - 1 +
            2 * kit::FrameBorderWidths[kit::DefaultFrameStyle] + 4;
    max.X = std::max(max.X, min.X);
}

} // namespace norp
