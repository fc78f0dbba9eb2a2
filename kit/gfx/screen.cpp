// Video modes and the screen surface.
#include "kit/gfx/screen.h"

namespace kit {
namespace {

// Ties the surface, the mode record and the palette to one fixed table of video modes. SetMode
// looks a number up there and switches all three together; ShownPalette and Driver then answer
// from that state. Before the first SetMode the mode number is 0 and the surface 640x480.
constexpr VideoModeInfo Modes[] = {
    {0x12, 640, 480, 16},   {0x100, 640, 400, 256},  {0x101, 640, 480, 256},
    {0x103, 800, 600, 256}, {0x105, 1024, 768, 256}, {0x107, 1280, 1024, 256},
};

} // namespace

std::span<const VideoModeInfo> VideoModeList() {
    return Modes;
}

// The result points into the static table, so it stays valid and is not the caller's to free.
const VideoModeInfo* FindVideoMode(std::uint16_t mode) {
    for (const VideoModeInfo& m : Modes)
        if (m.Mode == mode) return &m;
    return nullptr;
}

Screen::Screen()
    : surface_(std::make_unique<platform::Surface>(640, 480, platform::PixelFormat::Indexed8())) {}

int Screen::SetMode(std::uint16_t mode) {
    const VideoModeInfo* info = FindVideoMode(mode);
    if (info == nullptr) return VideoModeUnknown;
    // The old surface is freed here, so pointers taken from Pixels() or Surface() before a mode
    // change must be fetched again.
    surface_ = std::make_unique<platform::Surface>(info->Width, info->Height,
                                                   platform::PixelFormat::Indexed8());
    mode_ = mode;
    info_ = *info;
    palettes_.SetColorCount(info->Colors);
    return 0;
}

platform::Palette Screen::ShownPalette() const {
    platform::Palette shown{};
    const int count = palettes_.ColorCount();
    for (int i = 0; i < 256; ++i) {
        // In a 16-colour mode pixel value 18 shows entry 18 & 15 = 2.
        const ColorEntry& c = palettes_.Entry(count <= 16 ? (i & 15) : i);
        shown[i] = {c.R, c.G, c.B};
    }
    return shown;
}

DriverInfo Screen::Driver() const {
    DriverInfo d;
    d.Width = info_.Width;
    d.Height = info_.Height;
    if (info_.Colors <= 16) {
        d.BitsPerPixel = 4; // planar: four 1-bit layers in one 64 KB window each
        d.Layers = 4;
        d.ModeAttributes = 0x001B;
    } else {
        d.BitsPerPixel = 8;
        d.Layers = 1;
        d.ModeAttributes = 0x009B; // bit 7: linear frame buffer
    }
    return d;
}

} // namespace kit
