// The graphics library's one state record: the VBE blocks that describe the drawing target,
// pages, bank caches, clip rectangle, colour rules, font and mouse input.
#pragma once

#include "shell/graphics/cursor_state.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace wenlo {

// Offsets of the fields of the VBE mode information block that the library reads and writes.
namespace modeinfo {
inline constexpr size_t WinGranularity = 0x04;     // 16-bit, KB
inline constexpr size_t BytesPerScanLine = 0x10;   // 16-bit
inline constexpr size_t XResolution = 0x12;        // 16-bit
inline constexpr size_t YResolution = 0x14;        // 16-bit
inline constexpr size_t BitsPerPixel = 0x19;       // 8-bit
inline constexpr size_t NumberOfImagePages = 0x1D; // 8-bit
} // namespace modeinfo

// Offset of TotalMemory (16-bit, 64 KB units) in the VBE controller information block.
inline constexpr size_t ControllerTotalMemory = 0x12;

// What drawing goes to.
enum class DrawTarget : uint8_t { Screen, EmsSurface };

// x1 <= x < x2 and y1 <= y < y2 may be drawn.
struct ClipRectangle {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const ClipRectangle&) const = default;
};

// The selected ROM font: the table's BIOS address, its glyphs and the cell size.
struct FontDescriptor {
    uint16_t Segment = 0, Offset = 0;
    std::span<const uint8_t> Glyphs; // `Height` bytes per character, bit 7 leftmost
    uint16_t Width = 8;
    uint16_t Height = 0; // 0 until a font is selected: nothing is drawn
};

// Position and buttons last reported by the mouse driver's event handler.
struct MouseInput {
    int16_t X = 0, Y = 0;
    uint16_t Buttons = 0;
};

inline constexpr int32_t UnknownBank = -1;

// Expanded-memory surfaces: the EMS handle of each virtual-screen slot, and the registered
// image size (width - 1, height - 1) of each EMS handle. Numbers beyond the tables are refused.
struct SurfaceTables {
    static constexpr uint16_t SlotCount = 255;   // slots 0-254
    static constexpr uint16_t HandleCount = 128; // handles 0-127
    std::array<uint16_t, SlotCount> SlotHandle{};
    std::array<uint16_t, HandleCount> WidthMinus1{}, HeightMinus1{};
};

struct GraphicsState {
    std::array<uint8_t, 256> ControllerInfo{}; // filled by VBE 4F00h
    std::array<uint8_t, 256> ModeInfo{};       // filled by 4F01h; describes the target

    // The screen's geometry, taken at the mode set and restored when drawing returns to it.
    uint16_t ScreenWidth = 0, ScreenHeight = 0, ScreenBytesPerLine = 0;

    DrawTarget Target = DrawTarget::Screen;
    uint16_t SurfaceHandle = 0;       // EMS handle of a surface target
    uint8_t GranularityShift = 0;     // log2(64 KB / WinGranularity)
    int32_t CachedBank = UnknownBank; // bank last given to the BIOS for windows A and B
    int32_t CachedSurfaceWindow = UnknownBank;
    uint16_t PageFrameSegment = 0; // EMS page frame, asked when a surface becomes the target
    SurfaceTables Surfaces;

    uint8_t BytesPerPixelShift = 0;
    uint16_t BytesPerPixel = 1;

    int16_t ActivePage = 0, VisualPage = 0;
    // page x YResolution; kept in 32 bits so a page's rows never wrap onto page 0
    uint32_t ActiveLineOffset = 0, VisualLineOffset = 0;
    bool ModeChanged = true; // set until the cursor has built its arrow for the mode

    ClipRectangle ClipRect;
    int32_t TransparentColour = -1; // a stored pixel, or negative for none
    uint16_t AlphaLevel = 0;        // 0 opaque .. 255
    int16_t MmxEnabled = 0;         // stored only; fills take the same path either way

    FontDescriptor Font;
    MouseInput Mouse;
    CursorState Cursor;

    // 8-bit translucency at level 1: entry new * 256 + old is the drawn index. Starts as
    // "new colour wins", so 8-bit drawing stays opaque until the shell fills it.
    std::vector<uint8_t> TranslucencyTable = IdentityTranslucency();

    static std::vector<uint8_t> IdentityTranslucency() {
        std::vector<uint8_t> table(65536);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<uint8_t>(i >> 8);
        return table;
    }

    // Little-endian access to the mode information block.
    uint16_t ModeWord(size_t offset) const {
        return static_cast<uint16_t>(ModeInfo[offset] | ModeInfo[offset + 1] << 8);
    }
    void SetModeWord(size_t offset, uint16_t value) {
        ModeInfo[offset] = static_cast<uint8_t>(value);
        ModeInfo[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t XResolution() const { return ModeWord(modeinfo::XResolution); }
    uint16_t YResolution() const { return ModeWord(modeinfo::YResolution); }
    uint16_t BytesPerScanLine() const { return ModeWord(modeinfo::BytesPerScanLine); }
    uint8_t BitsPerPixel() const { return ModeInfo[modeinfo::BitsPerPixel]; }
    uint8_t NumberOfImagePages() const { return ModeInfo[modeinfo::NumberOfImagePages]; }
};

} // namespace wenlo
