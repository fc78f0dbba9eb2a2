// The text-mode screen, its teletype writer and its drawing with the 8x16 font.
#include "platform/display/text_screen.h"

#include <algorithm>

namespace platform {

// Keeps a grid of character cells with a cursor, feeds text into it byte by byte, and draws it as
// pixels. WriteText records the raw text and then passes each byte to Put, which stores a glyph or
// moves the cursor and scrolls when the cursor would leave the last row. Drawing reads the cells
// and cursor through the public accessors and changes nothing in the screen. Code that resizes the
// grid must also reset the cursor, as SetGeometry does, because Put relies on it being inside.
TextScreen::TextScreen(int columns, int rows) {
    SetGeometry(columns, rows);
}

void TextScreen::SetGeometry(int columns, int rows) {
    // The lower bound of 1 keeps the ranges in SetCursor valid and gives ScrollUp a row to work
    // on.
    columns_ = std::clamp(columns, 1, 132);
    rows_ = std::clamp(rows, 1, 60);
    cells_.assign(static_cast<size_t>(columns_) * rows_, BlankCell);
    cursorColumn_ = cursorRow_ = 0;
}

uint16_t TextScreen::Cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
    return cells_[static_cast<size_t>(row) * columns_ + column];
}

void TextScreen::SetCell(int column, int row, uint16_t cell) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    cells_[static_cast<size_t>(row) * columns_ + column] = cell;
}

void TextScreen::Clear(uint16_t cell) {
    std::fill(cells_.begin(), cells_.end(), cell);
    cursorColumn_ = cursorRow_ = 0;
}

void TextScreen::SetCursor(int column, int row) {
    cursorColumn_ = std::clamp(column, 0, columns_ - 1);
    cursorRow_ = std::clamp(row, 0, rows_ - 1);
}

// Copying forwards is correct for this overlap because the destination lies before the source. The
// cursor does not move.
void TextScreen::ScrollUp(uint8_t attribute) {
    std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns_, cells_.end(), static_cast<uint16_t>((attribute << 8) | ' '));
}

void TextScreen::Put(uint8_t ch, uint8_t attribute) {
    switch (ch) {
    case '\r':
        cursorColumn_ = 0;
        return;
    // Only the row changes; a line feed keeps the column.
    case '\n':
        break;
    case '\b':
        if (cursorColumn_ > 0) --cursorColumn_;
        return;
    case '\t': {
        // Like spaces up to the next multiple of 8, a tab at the end of a line wraps.
        const int next = (cursorColumn_ / 8 + 1) * 8;
        if (next < columns_) {
            cursorColumn_ = next;
            return;
        }
        cursorColumn_ = 0;
        break;
    }
    case 0x07:
        return;
    default:
        SetCell(cursorColumn_, cursorRow_, static_cast<uint16_t>((attribute << 8) | ch));
        // The wrap happens as soon as the last column is written, so 80 glyphs on an 80-column row
        // leave the cursor at column 0 of the next row.
        if (++cursorColumn_ < columns_) return;
        cursorColumn_ = 0;
        break;
    }
    // Line feed (or a wrap): down one row, scrolling at the bottom.
    if (++cursorRow_ >= rows_) {
        cursorRow_ = rows_ - 1;
        ScrollUp(0x07);
    }
}

void TextScreen::WriteText(std::string_view text, uint8_t attribute) {
    transcript_.append(text);
    for (char c : text)
        Put(static_cast<uint8_t>(c), attribute);
}

void RenderTextScreen(const TextScreen& screen, std::span<const uint8_t> font,
                      const std::array<Rgb8, 16>& colours, RgbImage& out) {
    constexpr int CellHeight = 16;
    // Both usual widths give the same picture width: 40 x 16 = 80 x 8 = 640.
    const int cellWidth = screen.Columns() <= 40 ? 16 : 8;
    out.Resize(screen.Columns() * cellWidth, screen.Rows() * CellHeight);
    for (int row = 0; row < screen.Rows(); ++row) {
        for (int col = 0; col < screen.Columns(); ++col) {
            const uint16_t cell = screen.Cell(col, row);
            const uint8_t ch = cell & 0xFF, attr = cell >> 8;
            const uint32_t fg = PackRgb(colours[attr & 0x0F]);
            const uint32_t bg = PackRgb(colours[attr >> 4]);
            const bool cursorHere =
                screen.CursorVisible() && col == screen.CursorColumn() && row == screen.CursorRow();
            for (int line = 0; line < CellHeight; ++line) {
                const size_t at = static_cast<size_t>(ch) * CellHeight + line;
                // A glyph beyond a short font is drawn as background.
                uint8_t bits = at < font.size() ? font[at] : 0;
                if (cursorHere && line >= 14) bits = 0xFF;
                uint32_t* dst = &out.At(col * cellWidth, row * CellHeight + line);
                for (int px = 0; px < cellWidth; ++px) {
                    // In wide cells px 0 and 1 both use font bit 0, which doubles each font pixel.
                    const int fontBit = cellWidth == 16 ? px / 2 : px;
                    dst[px] = (bits & (0x80 >> fontBit)) ? fg : bg;
                }
            }
        }
    }
}

std::array<Rgb8, 16> StandardTextColours() {
    std::array<Rgb8, 16> c{};
    for (int i = 0; i < 16; ++i) {
        // Bit 3 adds 55h to each channel: colour 12 has bits 8 and 4, giving FFh, 55h, 55h. The
        // sum never exceeds FFh.
        const uint8_t hi = (i & 8) ? 0x55 : 0;
        c[i] = {static_cast<uint8_t>(((i & 4) ? 0xAA : 0) + hi),
                static_cast<uint8_t>(((i & 2) ? 0xAA : 0) + hi),
                static_cast<uint8_t>(((i & 1) ? 0xAA : 0) + hi)};
    }
    c[6] = {0xAA, 0x55, 0x00};
    return c;
}

} // namespace platform
