// The emulated SVGA adapter's memory and registers: VRAM with its 64 KB slack, the mode
// table, the current mode, both bank windows, the display start and the DAC. The INT 10h and
// VBE services are thin front ends over it.
#pragma once

#include "platform/machine/machine_counters.h"
#include "platform/vesa/dac.h"
#include "platform/vesa/mode_table.h"
#include "platform/vesa/video_state.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

inline constexpr uint32_t WindowBytes = 65536;

class VideoCard {
public:
    // Told after every mode set (the text screen, the mouse driver); keepMemory is bit 7 or 15.
    using ModeSetListener = std::function<void(const VideoState&, bool keepMemory)>;

    // The table must have passed CheckModeTable; videoMemoryKb is a multiple of 64.
    VideoCard(std::vector<VbeModeEntry> modes, uint32_t videoMemoryKb, MachineCounters& counters);
    VideoCard(const VideoCard&) = delete;
    VideoCard& operator=(const VideoCard&) = delete;

    const VideoState& State() const { return state_; }
    const std::vector<VbeModeEntry>& Modes() const { return modes_; }
    const VbeModeEntry* FindMode(uint16_t number) const;
    // Whether one full page of the mode fits in video memory (else 4F02h refuses it).
    bool PageFits(const VbeModeEntry& entry) const;
    uint32_t VideoMemoryKb() const { return videoMemoryKb_; }

    Dac& Palette() { return dac_; }
    const Dac& Palette() const { return dac_; }

    // Standard BIOS modes 00h-03h, 12h, 13h; false for any other number, nothing changed.
    bool SetStandardMode(uint8_t mode, bool keepMemory);
    // A table mode (the caller has checked that it is listed and fits).
    void SetTableMode(const VbeModeEntry& entry, bool keepMemory);

    // Moves window 0 (A) or 1 (B) to position x granularity. False when the base lies at or
    // past the end of VRAM: the window then shows the slack.
    bool SetWindowPosition(int window, uint16_t position);
    // False (unchanged) when the offset lies at or past the end of VRAM.
    bool SetDisplayStart(uint16_t firstPixel, uint16_t firstLine);

    // What segment A000h shows: window A, or VRAM 0-65535 in mode 13h.
    std::span<uint8_t, WindowBytes> WindowA();
    std::span<const uint8_t, WindowBytes> WindowA() const;
    // The presented video memory (without the slack).
    std::span<uint8_t> Vram() { return {vram_.data(), state_.vramBytes}; }
    std::span<const uint8_t> Vram() const { return {vram_.data(), state_.vramBytes}; }

    void SetModeSetListener(ModeSetListener listener) { listener_ = std::move(listener); }

private:
    void FinishModeSet(bool keepMemory, bool clearAll, size_t clearBytes);

    std::vector<VbeModeEntry> modes_;
    uint32_t videoMemoryKb_;
    std::vector<uint8_t> vram_; // presented part, then 64 KB of slack
    VideoState state_;
    Dac dac_;
    ModeSetListener listener_;
};

} // namespace platform
