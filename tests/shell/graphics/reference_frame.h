// A flat framebuffer that draws the graphics library's primitives and text without banks:
// each pixel lands at (y + line offset) * bytes per line + x * bytes per pixel. Tests draw the
// same scene here and through the library and compare the bytes.
#pragma once

#include "shell/graphics/graphics_state.h"
#include "shell/graphics/pixel_format.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wenlo::testing {

class ReferenceFrame {
public:
    // `memory` is a copy of all video memory; drawing goes to the page starting at line
    // `lineOffset`.
    ReferenceFrame(std::vector<uint8_t> memory, uint16_t width, uint16_t height,
                   uint32_t bytesPerLine, uint16_t bitsPerPixel, uint32_t lineOffset);

    const std::vector<uint8_t>& Memory() const { return memory_; }
    void SetLineOffset(uint32_t lineOffset) { lineOffset_ = lineOffset; }
    std::vector<uint8_t>& TranslucencyTable() { return table_; }
    void SetFont(std::span<const uint8_t> glyphs, int height) {
        glyphs_ = glyphs;
        glyphHeight_ = height;
    }

    // The library's entry points, by the same names, so one scene template drives both.
    void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void SetAlphaLevel(int16_t level) { alpha_ = static_cast<uint8_t>(level); }
    void PutPixel(int16_t x, int16_t y, int32_t colour);
    void ClearScreen(int32_t colour);
    void DrawHLine(int16_t y, int16_t x1, int16_t x2, int32_t colour);
    void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
    void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, int16_t style);
    void DrawCircle(int16_t x, int16_t y, int16_t radius, int32_t colour);
    void FillCircle(int16_t x, int16_t y, int16_t radius, int32_t colour);
    void DrawString(int16_t x, int16_t y, std::string_view text, int32_t fg, int32_t bg);

private:
    bool Inside(int64_t x, int64_t y) const;
    uint32_t Load(int64_t x, int64_t y) const;
    void Store(int64_t x, int64_t y, uint32_t pixel);
    void Plot(int64_t x, int64_t y, int32_t colour, DrawKind kind, bool forceOpaque = false);
    void Row(int64_t y, int64_t x1, int64_t x2, int32_t colour);

    std::vector<uint8_t> memory_;
    uint16_t width_, height_;
    uint32_t bytesPerLine_, lineOffset_;
    uint16_t bytesPerPixel_;
    PixelFormat format_;
    ClipRectangle clip_;
    uint8_t alpha_ = 0;
    std::vector<uint8_t> table_;
    std::span<const uint8_t> glyphs_;
    int glyphHeight_ = 0;
};

} // namespace wenlo::testing
