// PCX files in the bitmap family (read only): run-length encoded 1-bit, 2-bit, 4-bit (one
// plane or four 1-bit planes) and 8-bit pictures with their palettes, and 24-bit ones (three
// planes) quantised to at most 239 colours.
#pragma once

#include "kit/gfx/bitmap.h"

#include <array>
#include <cstdint>

namespace kit {

class PcxBitmap : public Bitmap {
public:
    explicit PcxBitmap(MemoryBudget* budget = nullptr) : Bitmap(budget) {}

    int CheckSignature(Stream& stream) override;
    int ReadHeader(Stream& stream) override;
    int ReadPalette(Stream& stream, int& count, PaletteBlock& entries) override;
    int ReadPixels(Stream& stream, PaletteBlock& entries, int count) override;
    // PCX files are never written.
    int WriteHeader(Stream& stream) const override;
    int WritePalette(Stream& stream) const override;
    int WriteSignature(Stream& stream) const override;
    int WritePixels(Stream& stream) const override;

private:
    std::array<std::uint8_t, 128> header_{};
    int bitsPerPixel_ = 0;
    int planes_ = 0;
    int bytesPerLine_ = 0;
};

} // namespace kit
