// What platform-demo draws: coloured boxes, a palette strip and a label in an 8-bit surface,
// the pointer's cross, and a text-mode screen.
#pragma once

#include "platform/display/surface.h"
#include "platform/display/text_screen.h"

#include <string_view>

namespace platform::demo {

inline constexpr int Width = 640, Height = 480;

// Boxes the end-to-end tests sample: (x, y, w, h, palette index).
struct Box {
    int x, y, w, h;
    uint8_t colour;
};
inline constexpr Box Boxes[] = {
    {40, 80, 120, 90, 4},   // red
    {200, 80, 120, 90, 2},  // green
    {360, 80, 120, 90, 14}, // yellow
    {40, 220, 120, 90, 5},  // magenta
};

// The palette: 16 standard colours, then a grey ramp in 16-31 for the strip.
void LoadPalette(Palette& palette);
// Background, boxes, strip, label and the pointer's cross at (mx, my).
void DrawScene(Surface& screen, int mx, int my, bool pressed);
// 8x16 ROM font glyphs into an 8-bit surface; transparent background.
void DrawString(Surface& screen, int x, int y, std::string_view text, uint8_t colour);

} // namespace platform::demo
