// The VESA BIOS extension (INT 10h AX=4F00h..4F07h) of the emulated adapter, as typed calls.
// Every call returns AX: 004Fh success, 014Fh failed, 024Fh not supported, 034Fh invalid in
// this mode; without a VBE BIOS AX comes back as 4F0xh and nothing is written.
#pragma once

#include "platform/machine/machine_counters.h"
#include "platform/vesa/video_card.h"
#include "platform/vesa/video_rom.h"

#include <cstdint>
#include <span>

namespace platform {

inline constexpr uint16_t VbeSuccess = 0x004F;
inline constexpr uint16_t VbeFailed = 0x014F;
inline constexpr uint16_t VbeNotSupported = 0x024F;
inline constexpr uint16_t VbeInvalidInMode = 0x034F;

struct VbeResult {
    uint16_t ax = 0;
    bool Ok() const { return ax == VbeSuccess; }
};
struct VbeModeResult {
    uint16_t ax = 0, bx = 0; // BX: current mode without flag bits
};
struct VbeWindowResult {
    uint16_t ax = 0, dx = 0; // DX: window position in granularity units
};
struct VbeScanLineResult {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0; // bytes per line, pixels per line, lines in VRAM
};
struct VbeDisplayStartResult {
    uint16_t ax = 0, cx = 0, dx = 0; // first pixel, first line
};

class Vbe {
public:
    Vbe(VideoCard& card, MachineCounters& counters, bool present);
    Vbe(const Vbe&) = delete;
    Vbe& operator=(const Vbe&) = delete;

    // 4F00h: 256 bytes, or 512 when the block is 512 long and was preset to "VBE2".
    VbeResult GetControllerInfo(std::span<uint8_t> block);
    // 4F01h: 256 bytes; a mode not in the table (every number below 100h) leaves the block.
    VbeResult GetModeInfo(uint16_t mode, std::span<uint8_t> block);
    // 4F02h: table modes and 00h-03h, 12h, 13h; bit 15 keeps VRAM; bit 14 (linear) fails.
    VbeResult SetMode(uint16_t bx);
    // 4F03h.
    VbeModeResult GetMode();
    // 4F05h: BL 0 = window A, 1 = window B; DX in granularity units.
    VbeResult SetWindow(uint8_t bl, uint16_t dx);
    VbeWindowResult GetWindow(uint8_t bl);
    // 4F06h: reading only; setting is not supported (024Fh).
    VbeScanLineResult GetScanLineLength();
    VbeResult SetScanLineLength(uint16_t cx);
    // 4F07h: CX first pixel, DX first line (BL 00h and 80h behave alike).
    VbeResult SetDisplayStart(uint16_t cx, uint16_t dx);
    VbeDisplayStartResult GetDisplayStart();

    // What segment A000h shows now (take it again after 4F05h); all presented VRAM; the state.
    std::span<uint8_t, WindowBytes> WindowA() { return card_.WindowA(); }
    std::span<uint8_t> Vram() { return card_.Vram(); }
    const VideoState& State() const { return card_.State(); }

    bool Present() const { return present_; }

private:
    bool Count(uint8_t function);

    VideoCard& card_;
    MachineCounters& counters_;
    bool present_;
};

} // namespace platform
