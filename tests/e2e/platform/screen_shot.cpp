// Reading the scripts' screenshots.
#include "tests/e2e/platform/screen_shot.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform::e2e {

// Reads a 24-bit BMP into a plain pixel buffer and compares or counts its pixels. Load removes row
// padding and puts the top row first, so the other methods find a pixel at (y * Width + x) * 3. It
// returns false for a file that is too short or lacks the BM mark, and Width and Height may
// already have changed by then.
bool Shot::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
    };
    const std::uint32_t offset = u32(10);
    Width = static_cast<int>(u32(18));
    Height = std::abs(static_cast<std::int32_t>(u32(22)));
    const bool bottomUp = static_cast<std::int32_t>(u32(22)) > 0;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and occupies 16.
    const size_t stride = (static_cast<size_t>(Width) * 3 + 3) & ~size_t{3};
    if (b.size() < offset + stride * Height) return false;
    Rgb.resize(static_cast<size_t>(Width) * Height * 3);
    for (int y = 0; y < Height; ++y) {
        // A positive height means the last row is stored first, so in a 480-row picture y 0 is
        // read from stored row 479.
        const size_t row = offset + stride * (bottomUp ? Height - 1 - y : y);
        std::copy_n(b.begin() + row, Width * 3, Rgb.begin() + static_cast<size_t>(y) * Width * 3);
    }
    return true;
}

Colour Shot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return {0, 0, 0};
    const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
    return {Rgb[i + 2], Rgb[i + 1], Rgb[i]};
}

int Shot::DifferentPixels(const Shot& o, int top, int bottom, int left, int right) const {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, Height); ++y)
        for (int x = std::max(0, left); x < std::min(right, Width); ++x) {
            // The same index is used in both buffers while the loops are clamped to this shot
            // alone, so both shots must have the same size.
            const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
            if (Rgb[i] != o.Rgb[i] || Rgb[i + 1] != o.Rgb[i + 1] || Rgb[i + 2] != o.Rgb[i + 2])
                ++n;
        }
    return n;
}

// Counting goes through At, so positions outside the picture count as black.
int Shot::CountColor(int left, int top, int right, int bottom, Colour rgb) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (At(x, y) == rgb) ++n;
    return n;
}

Shot Shot::Blank() const {
    Shot b = *this;
    std::fill(b.Rgb.begin(), b.Rgb.end(), 0);
    return b;
}

} // namespace platform::e2e
