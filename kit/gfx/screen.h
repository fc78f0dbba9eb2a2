// The screen driver: the video modes the kit offers, the 8-bit indexed screen surface of the
// mode in force with its palette, and the synthetic driver information the file manager shows.
#pragma once

#include "kit/gfx/geometry.h"
#include "kit/gfx/palette.h"
#include "platform/display/surface.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kit {

struct VideoModeInfo {
    std::uint16_t Mode = 0;
    int Width = 0, Height = 0;
    int Colors = 0; // 16 or 256
};

// 12h 640x480 in 16 colours (the first mode), then the 256-colour modes 100h 640x400,
// 101h 640x480, 103h 800x600, 105h 1024x768 and 107h 1280x1024.
std::span<const VideoModeInfo> VideoModeList();
const VideoModeInfo* FindVideoMode(std::uint16_t mode);

constexpr std::uint16_t Mode640x480x16 = 0x12;

// Error of SetMode for a mode the driver does not know.
constexpr int VideoModeUnknown = -1;

// What the video-information dialog shows about the driver; synthetic, as no VBE BIOS or DPMI
// host stands behind this screen.
struct DriverInfo {
    std::uint8_t VbeMajor = 2, VbeMinor = 0;
    std::string OemText = "WK Kit Virtual Display";
    std::uint32_t MemoryBytes = 8u << 20;
    std::uint16_t ModeAttributes = 0; // bit 7: linear frame buffer
    int Width = 0, Height = 0, BitsPerPixel = 0, Layers = 0;
    bool FastBankSwitching = true;
    std::uint8_t DpmiMajor = 0, DpmiMinor = 90;
    std::uint16_t DpmiFlags = 1; // 32-bit host
    std::uint8_t ProcessorType = 6;
};

class Screen {
public:
    // No mode yet: a 640x480 surface of zeros and the standard system colours.
    Screen();

    // Enters a mode: a new surface of its size, all pixels 0; the palette's colour count
    // follows (16 or 256). VideoModeUnknown (nothing changed) for a mode not in the list.
    int SetMode(std::uint16_t mode);
    std::uint16_t Mode() const { return mode_; }
    const VideoModeInfo& Info() const { return info_; }

    int Width() const { return surface_->Width(); }
    int Height() const { return surface_->Height(); }
    Rect Bounds() const { return {0, 0, Width(), Height()}; }
    std::uint8_t* Pixels() { return surface_->Bytes().data(); }
    const std::uint8_t* Pixels() const { return surface_->Bytes().data(); }
    std::size_t Stride() const { return surface_->Stride(); }
    platform::Surface& Surface() { return *surface_; }
    const platform::Surface& Surface() const { return *surface_; }

    PaletteManager& Palettes() { return palettes_; }
    const PaletteManager& Palettes() const { return palettes_; }

    // The colours the screen shows now (16-colour mode: indices past 15 show as index & 15).
    platform::Palette ShownPalette() const;

    DriverInfo Driver() const;

private:
    std::uint16_t mode_ = 0;
    VideoModeInfo info_{0, 640, 480, 16};
    std::unique_ptr<platform::Surface> surface_;
    PaletteManager palettes_;
};

} // namespace kit
