// The text-mode screen: 80x25 (or 40x25) cells of character + attribute << 8, the cursor, a
// teletype writer (CR, LF, BS, TAB, BEL, scrolling) and a transcript of everything written;
// and its drawing with an 8x16 font into a 640x400 picture.
#pragma once

#include "platform/display/pixel_format.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint16_t BlankCell = 0x0720; // space, light grey on black

class TextScreen {
public:
    explicit TextScreen(int columns = 80, int rows = 25);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Changes the geometry (40 or 80 columns); clears the cells and homes the cursor.
    void SetGeometry(int columns, int rows = 25);

    uint16_t Cell(int column, int row) const;
    void SetCell(int column, int row, uint16_t cell); // ignored outside
    std::span<const uint16_t> Cells() const { return cells_; }
    std::span<uint16_t> Cells() { return cells_; }
    void Clear(uint16_t cell = BlankCell); // fills and homes the cursor

    int CursorColumn() const { return cursorColumn_; }
    int CursorRow() const { return cursorRow_; }
    void SetCursor(int column, int row); // clamped to the screen
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    // Teletype output with `attribute` for new glyphs: CR to column 0; LF down a line; BS one
    // left (not past column 0); TAB to the next multiple of 8; BEL ignored; other bytes are
    // glyphs. Writing past the last row scrolls up with blank cells. Every byte is also
    // appended to the transcript.
    void WriteText(std::string_view text, uint8_t attribute = 0x07);
    void ScrollUp(uint8_t attribute = 0x07);

    const std::string& Transcript() const { return transcript_; }
    void ClearTranscript() { transcript_.clear(); }

private:
    void Put(uint8_t ch, uint8_t attribute);

    int columns_, rows_;
    std::vector<uint16_t> cells_;
    int cursorColumn_ = 0, cursorRow_ = 0;
    bool cursorVisible_ = true;
    std::string transcript_;
};

// Draws the screen into `out` as 640x400 (40 columns: cells 16 pixels wide). `font` holds 256
// glyphs of 16 bytes, bit 7 leftmost. Attribute low nibble foreground, high nibble background
// (no blink), from `colours`. A visible cursor fills rows 14-15 of its cell in the cell's
// foreground colour.
void RenderTextScreen(const TextScreen& screen, std::span<const uint8_t> font,
                      const std::array<Rgb8, 16>& colours, RgbImage& out);

// The 16 standard text colours (levels 00h, 55h, AAh, FFh; brown as AAh, 55h, 00h).
std::array<Rgb8, 16> StandardTextColours();

} // namespace platform
