// Turns what the emulated screen would show (the visible page of video memory, or the text
// screen) into an XRGB8888 picture for the presenters and screenshots.
#pragma once

#include "platform/display/pixel_format.h"
#include "platform/display/text_screen.h"
#include "platform/vesa/dac.h"
#include "platform/vesa/video_state.h"

#include <cstdint>
#include <span>

namespace platform {

// Text modes: 640x400 in `font8x16` (256 glyphs of 16 bytes) with colours from DAC 0-15.
// 12h and planar modes: black at the mode's size. 8-bit: indices through the DAC. Direct:
// channels by the mode's masks. Rows start at the display start + y x BytesPerScanLine;
// bytes past `vram` (the presented memory) show as 0.
void ConvertVisible(const VideoState& state, std::span<const uint8_t> vram, const Dac& dac,
                    const TextScreen& text, std::span<const uint8_t> font8x16, RgbImage& out);

} // namespace platform
