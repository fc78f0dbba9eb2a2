// What the emulated adapter currently shows: mode, geometry, pixel layout, windows and the
// display start. The presenter and tests read it; the BIOS and VBE services change it.
#pragma once

#include "platform/vesa/mode_table.h"

#include <cstdint>

namespace platform {

enum class ModeKind : uint8_t { Text40, Text80, Planar, Packed8, Direct };

struct VideoState {
    uint16_t mode = 0x03; // current mode number without flag bits
    ModeKind kind = ModeKind::Text80;
    bool vbeMode = false;               // a mode of the VESA table (else a standard BIOS mode)
    uint16_t columns = 80, rows = 25;   // text modes; 0 in graphics modes
    uint16_t width = 640, height = 400; // pixels shown (text: the 640x400 picture)
    uint8_t bitsPerPixel = 0;           // reported depth; 0 in text modes
    uint8_t bytesPerPixel = 0;          // stored size; 0 in text and planar modes
    uint8_t memoryModel = 0;            // 0 text, 3 planar, 4 packed, 6 direct
    ColourMasks masks{};
    uint16_t bytesPerScanLine = 0;
    uint16_t granularityKb = 64;                   // as the table gives it
    uint16_t windowPosition[2] = {0, 0};           // windows A and B in granularity units
    uint64_t windowBase[2] = {0, 0};               // byte offset in VRAM each window shows
    uint16_t displayStartX = 0, displayStartY = 0; // last accepted 4F07h CX, DX
    uint64_t displayStart = 0;                     // byte offset of the first visible pixel
    uint64_t vramBytes = 0; // presented video memory (the slack after it excluded)
};

} // namespace platform
