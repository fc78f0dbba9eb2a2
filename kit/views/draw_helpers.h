// Small drawing helpers the views share on top of the graphics layer's DrawContext: texts
// with "~" hot-key marks, bevel edges and dotted outlines.
#pragma once

#include "kit/gfx/draw_context.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// The text with the "~" markers removed, and its width in a font.
std::string StripHotMarks(std::string_view text);
int HotTextWidth(std::string_view text, const Font& font);
// Draws a "~" text in the current font at p (top of the line): the marked part in hotColor.
// Returns the width drawn.
int DrawHotText(DrawContext& dc, Point p, std::string_view text, std::uint8_t color,
                std::uint8_t hotColor);
// A one-pixel bevel edge just inside r: light top-left and dark bottom-right when raised.
void DrawBevelEdge(DrawContext& dc, const Rect& r, bool raised);
// Every other pixel of the outline just inside r.
void DrawDottedFrame(DrawContext& dc, const Rect& r, std::uint8_t color);

} // namespace kit
