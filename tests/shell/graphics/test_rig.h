// A machine with the graphics library on it, in a mode, for the library's tests.
#pragma once

#include "shell/graphics/graphics_core.h"
#include "shell/graphics/platform_access.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace wenlo::testing {

// The pixel-format index for a depth, as the mode-selection module maps it.
inline int16_t FormatIndexFor(uint8_t bits) {
    switch (bits) {
    case 15:
        return 1;
    case 16:
        return 2;
    case 32:
        return 3;
    case 24:
        return 4;
    default:
        return 0;
    }
}

inline platform::MachineConfig ConfigWith(std::vector<platform::VbeModeEntry> modes,
                                          uint32_t videoMemoryKb = 4096) {
    platform::MachineConfig config;
    config.modes = std::move(modes);
    config.videoMemoryKb = videoMemoryKb;
    return config;
}

struct Rig {
    platform::Machine Machine;
    GraphicsCore Core;

    // The machine with `modes`, in `mode` at depth `bits`, font 8x16 selected.
    Rig(platform::MachineConfig config, uint16_t mode, uint8_t bits, bool selectFont = true)
        : Machine(std::move(config)), Core(Machine) {
        Core.VesaPresent();
        Core.SetPixelFormatIndex(FormatIndexFor(bits));
        Core.SetVideoMode(mode);
        if (selectFont) Core.SelectFont(1);
    }
    // A 640x480 mode of the given depth from the default table.
    explicit Rig(uint8_t bits, bool selectFont = true)
        : Rig(platform::MachineConfig{}, ModeFor(bits), bits, selectFont) {}

    static uint16_t ModeFor(uint8_t bits) {
        switch (bits) {
        case 15:
            return 0x110;
        case 16:
            return 0x111;
        case 24:
            return 0x112;
        case 32:
            return 0x181;
        default:
            return 0x101;
        }
    }

    // The stored pixel at (x, y) of page 0, read straight from video memory.
    uint32_t Pixel(int x, int y) {
        const auto vram = Machine.Vesa().Vram();
        const size_t bytes = Core.State().BytesPerPixel;
        const size_t at = size_t(y) * uint16_t(Core.BytesPerLine()) + size_t(x) * bytes;
        uint32_t pixel = 0;
        for (size_t i = 0; i < bytes; ++i)
            pixel |= uint32_t{vram[at + i]} << 8 * i;
        return pixel;
    }
    void SetPixel(int x, int y, uint32_t pixel) {
        const auto vram = Machine.Vesa().Vram();
        const size_t bytes = Core.State().BytesPerPixel;
        const size_t at = size_t(y) * uint16_t(Core.BytesPerLine()) + size_t(x) * bytes;
        for (size_t i = 0; i < bytes; ++i)
            vram[at + i] = uint8_t(pixel >> 8 * i);
    }
};

} // namespace wenlo::testing
