// A screenshot as the scripts write it (a 24-bit BMP), read back for pixel checks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform::e2e {

using Colour = std::array<std::uint8_t, 3>; // red, green, blue

struct Shot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb; // top down, three bytes a pixel (blue, green, red)

    bool Load(const std::filesystem::path& file);
    // The pixel as {red, green, blue}; black outside the picture.
    Colour At(int x, int y) const;
    // Pixels that differ between two shots inside a band of rows, between two columns.
    int DifferentPixels(const Shot& o, int top, int bottom, int left = 0,
                        int right = 1 << 30) const;
    // Pixels of the colour inside the rectangle.
    int CountColor(int left, int top, int right, int bottom, Colour rgb) const;
    // The same size, all black.
    Shot Blank() const;
};

} // namespace platform::e2e
