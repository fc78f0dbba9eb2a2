// JPEG fixtures for the viewer tests: pictures made by cjpeg from a generated source image,
// djpeg's quantised BMP of the same file read back, and files written by libjpeg directly
// where cjpeg has no switch for them (CMYK).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace norp::testing {

using Bytes = std::vector<std::uint8_t>;

// A scratch directory removed with the object.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    std::filesystem::path Path;
};

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A binary PPM (colour) or PGM (grey) picture of smooth gradients with some texture.
Bytes MakeSourcePicture(int width, int height, bool grey);

// cjpeg with the options on a generated source picture; empty when cjpeg failed.
Bytes MakeJpeg(const ScratchDir& dir, int width, int height, bool grey, const std::string& options);

// An 8-bit BMP read back: size, palette (r, g, b) and indices top down.
struct IndexedPicture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Palette; // 3 bytes an entry
    std::vector<std::uint8_t> Pixels;  // Width * Height
};
// `djpeg -colors 239 -bmp` on the JPEG bytes; Width 0 when it failed.
IndexedPicture DjpegQuantised(const ScratchDir& dir, const Bytes& jpeg);

// A CMYK JPEG of the size, written by libjpeg.
Bytes MakeCmykJpeg(int width, int height);

} // namespace norp::testing
