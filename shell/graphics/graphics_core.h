// GraphicsCore: the shell's graphics library on the emulated PC. It owns the library's state
// record and offers the entry points the shell calls: VESA driver, pixel formats, drawing
// primitives and ROM-font text, plus the banked target access the drawing modules share.
#pragma once

#include "shell/graphics/graphics_state.h"
#include "shell/graphics/pixel_format.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {
class Machine;
struct MouseEvent;
} // namespace platform

namespace wenlo {

// A colour in the current format's precision, r << 16 | g << 8 | b; -1 is no colour.
using ColourValue = int32_t;
// A stored pixel in the low bytes of 32 bits.
using PixelValue = uint32_t;

// A place in the target's memory: the 64 KB window and the offset inside it.
struct WindowAddress {
    uint32_t Window = 0;
    uint32_t Offset = 0; // below 65536
};

// A packed colour and the rule it is written with.
struct Pen {
    PixelValue Pixel = 0;
    MixRule Rule = MixRule::Opaque;
};

// A stored pixel repeated so that fills copy whole blocks; any phase 0..size-1 starts a block.
struct FillPattern {
    static constexpr size_t BlockBytes = 192; // a multiple of 1, 2, 3 and 4 bytes
    std::array<uint8_t, BlockBytes + 4> Bytes{};
    PixelValue Pixel = 0;
    uint16_t Size = 1;
    FillPattern() = default;
    FillPattern(PixelValue pixel, uint16_t bytesPerPixel);
};

class GraphicsCore {
public:
    explicit GraphicsCore(platform::Machine& machine);
    ~GraphicsCore(); // removes the mouse handler it installed
    GraphicsCore(const GraphicsCore&) = delete;
    GraphicsCore& operator=(const GraphicsCore&) = delete;

    GraphicsState& State() { return state_; }
    const GraphicsState& State() const { return state_; }
    platform::Machine& Machine() { return machine_; }

    // --- VESA driver: detection, modes, banks and pages ---
    int16_t VesaPresent();             // -1 present, 0 absent
    uint32_t VideoMemoryBytes() const; // TotalMemory x 64 KB, after VesaPresent
    void SetVideoMode(uint16_t mode);  // 13h or a VBE mode number
    int16_t BitsPerPixel() const;
    int16_t BytesPerLine() const;
    int16_t ScreenWidth() const;
    int16_t ScreenHeight() const;
    int16_t LastPage() const;
    int16_t ActivePage() const;
    void SetActivePage(int16_t page);
    void SetVisualPage(int16_t page);
    void SetBankWindow(uint16_t window);
    int16_t MmxPresent(); // -1 or 0
    void SetMmxMode(int16_t flag);
    uint32_t RandomWord(); // timer channel 2's count, 0-65535
    // Called by the mouse driver for every movement and button change.
    void MouseEventHandler(const platform::MouseEvent& event);

    // --- Pixel formats and colour values ---
    void SetPixelFormatIndex(int16_t index); // 0 8-bit, 1 15, 2 16, 3 32, 4 24
    PixelFormat Format() const { return FormatForBits(state_.BitsPerPixel()); }
    ColourValue MakeColour(int16_t r, int16_t g, int16_t b) const;
    PixelValue PackColour(int16_t r, int16_t g, int16_t b) const;
    ColourValue UnpackPixel(PixelValue pixel) const;
    void SplitColour(ColourValue colour, int16_t& r, int16_t& g, int16_t& b) const;
    void SetTransparentColour(ColourValue colour);
    void SetAlphaLevel(int16_t level);

    // --- Drawing primitives and clipping ---
    void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void PutPixel(int16_t x, int16_t y, ColourValue colour);
    ColourValue GetPixel(int16_t x, int16_t y);
    void ClearScreen(ColourValue colour);
    void DrawHLine(int16_t y, int16_t x1, int16_t x2, ColourValue colour);
    void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour);
    void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour);
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour,
                  int16_t style);
    void DrawCircle(int16_t x, int16_t y, int16_t radius, ColourValue colour);
    void FillCircle(int16_t x, int16_t y, int16_t radius, ColourValue colour);

    // --- Text with the BIOS fonts ---
    void SelectFont(int16_t font); // 0 8x8, 1 8x16, 2 8x14
    // Draws up to the first zero byte (or the end of `text`); -1 leaves those pixels alone.
    void DrawString(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                    ColourValue background);

    // --- Target access shared by the drawing modules ---
    // Forgets which window's memory is at hand; every primitive starts with it.
    void BeginDraw() { heldWindow_ = NoWindow; }
    // Where pixel (x, y) of the active page lies; x and y must be inside the target.
    WindowAddress AddressOf(int32_t x, int32_t y) const;
    // Steps an address by `bytes` within and across windows.
    static void Advance(WindowAddress& address, uint32_t bytes) {
        address.Offset += bytes;
        address.Window += address.Offset >> 16;
        address.Offset &= 0xFFFF;
    }
    // Selects the window and gives its 64 KB of memory.
    uint8_t* WindowMemory(uint32_t window);
    // Makes the EMS page frame show 64 KB window `window` of the surface target (its logical
    // pages 4n..4n+3 in physical pages 0-3); nothing when that window is the cached one.
    void MapSurfaceWindow(uint16_t window);
    // One stored pixel, read or written byte by byte where it straddles a window end.
    PixelValue LoadPixel(WindowAddress address);
    void StorePixel(WindowAddress address, PixelValue pixel);
    // The pen for a colour: packed once, with the rule the kind of write uses at AlphaLevel.
    Pen MakePen(ColourValue colour, DrawKind kind) const;
    // Writes one pixel with the pen's rule (no clipping).
    void WritePixel(WindowAddress address, const Pen& pen);
    // Writes `count` pixels along a row from `address` (no clipping); opaque pens fill in
    // blocks, selecting each window once.
    void WriteRun(WindowAddress address, uint32_t count, const Pen& pen);
    // `rows` such runs, one under the other; runs of whole scan lines are one fill.
    void WriteRows(WindowAddress address, uint32_t rows, uint32_t count, const Pen& pen);

private:
    static constexpr uint32_t NoWindow = 0xFFFFFFFF;

    void PlotClipped(int32_t x, int32_t y, const Pen& pen);
    void Span(int32_t y, int32_t x1, int32_t x2, const Pen& pen);
    void FillRun(WindowAddress address, uint64_t count, const FillPattern& pattern);
    const FillPattern& PatternFor(PixelValue pixel);

    platform::Machine& machine_;
    GraphicsState state_;
    bool handlerInstalled_ = false;
    uint32_t heldWindow_ = NoWindow; // window whose memory `windowMemory_` points at
    uint8_t* windowMemory_ = nullptr;
    FillPattern pattern_; // the last fill's pattern, kept so spans of one colour reuse it
    // The surface target's window memory; a window its EMS pages cannot back gets the
    // scratch window, whose writes go nowhere.
    uint8_t* SurfaceWindowMemory(uint32_t window);
    std::vector<uint8_t> surfaceScratch_;
};

} // namespace wenlo
