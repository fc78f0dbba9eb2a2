// The hex viewer: the first 64 KB of a file read once into memory and shown as rows of 16
// bytes (offset, hexadecimal digits, the bytes as characters) in the fixed-pitch font
// (HexViewer), in a framed window with a vertical scroll bar that is never wider than one
// full row (HexViewerWindow).
#pragma once

#include "kit/controls/scroll_bar.h"
#include "kit/core/memory_budget.h"
#include "kit/views/window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norp {

// The most bytes the viewer holds.
constexpr std::uint32_t MaxHexBytes = 65534;
constexpr int HexRowBytes = 16;
constexpr int HexRowLength = 71;
// Window flags: movable, resizable, closable, zoomable, the vertical standard scroll bar,
// the style bits 40h and 100h.
constexpr std::uint16_t HexViewerFlags = 0x15F;

// The hex viewer's notices.
namespace HexMessage {
constexpr std::uint16_t Truncated = 11450;   // more than 65534 bytes
constexpr std::uint16_t MemoryShort = 11451; // some bytes fit, not all
constexpr std::uint16_t NoMemory = 11452;    // nothing fits
constexpr std::uint16_t CannotOpen = 11453;
} // namespace HexMessage

// The two upper-case hexadecimal digits of a byte.
void HexByteText(std::uint8_t byte, char* destination);
// The 71 characters of row `row` of the bytes (blanks past the end, character 179 at
// column 55 always).
std::string HexRow(const std::vector<std::uint8_t>& bytes, int row);

// The pixels from one column of a row to the next: the font's width, or one pixel less when
// a whole row does not fit the view that way (the fixed font's glyphs keep a blank pixel
// column on their right), so that a row of all 16 characters fits a 640-pixel screen.
int HexColumnPitch(int charWidth, int viewWidth);

class HexViewer : public kit::Scroller {
public:
    // Reads the file at the DOS path. knownSize is the size the file list knows (negative:
    // ask the file); the bytes shown are those the read actually delivered.
    HexViewer(const kit::Rect& bounds, kit::ScrollBar* vBar, std::string_view dosPath,
              std::int64_t knownSize = -1, kit::MemoryBudget* budget = nullptr);
    ~HexViewer() override;

    const std::vector<std::uint8_t>& Buffer() const { return buffer_; }
    std::uint32_t BufferSize() const { return static_cast<std::uint32_t>(buffer_.size()); }
    int RowCount() const { return rowCount_; }

    void Draw(kit::DrawContext& dc) override;
    // The vertical bar in rows.
    void SetContentSize(int width, int height) override;
    void StateChanged(std::uint16_t bit, bool on) override;

private:
    void LoadFile(std::string_view dosPath, std::int64_t knownSize);

    std::vector<std::uint8_t> buffer_;
    int rowCount_ = 0;
    kit::MemoryBudget* budget_;
    std::uint64_t reserved_ = 0;
};

class HexViewerWindow : public kit::Window {
public:
    HexViewerWindow(const kit::Rect& bounds, std::string_view dosPath, std::int64_t knownSize = -1,
                    kit::MemoryBudget* budget = nullptr);

    HexViewer* Viewer = nullptr;

    // Always the kit's window colour set 1.
    std::string_view ColorTable() const override;
    std::string Title(int width) const override;
    // The widest the window may be: one full row, the frame and the scroll bar.
    void SizeRange(kit::Point& min, kit::Point& max) override;
};

} // namespace norp
