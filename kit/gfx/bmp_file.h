// BMP files in the bitmap family: reading 1, 4 and 8-bit palette pictures (uncompressed, RLE4,
// RLE8) and 16, 24 and 32-bit direct-colour ones (quantised to at most 239 colours); writing
// 8-bit pictures with their palette, the file replaced through a temporary file.
#pragma once

#include "kit/gfx/bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kit {

class BmpBitmap : public Bitmap {
public:
    explicit BmpBitmap(MemoryBudget* budget = nullptr) : Bitmap(budget) {}

    std::int64_t StoredSize() const override;
    int CheckSignature(Stream& stream) override;
    int ReadHeader(Stream& stream) override;
    int ReadPalette(Stream& stream, int& count, PaletteBlock& entries) override;
    int ReadPixels(Stream& stream, PaletteBlock& entries, int count) override;
    // The written file: BITMAPFILEHEADER, the 40-byte BITMAPINFOHEADER, 8 bits per pixel, the
    // palette's entries as (blue, green, red, 0), rows bottom up padded to 4 bytes.
    int WriteSignature(Stream& stream) const override;
    int WriteHeader(Stream& stream) const override;
    int WritePalette(Stream& stream) const override;
    int WritePixels(Stream& stream) const override;

private:
    int PaletteCountForWrite() const;
    int ReadRle(Stream& stream, bool fourBit);
    int ReadDirect(Stream& stream);

    std::int64_t fileStart_ = 0;
    std::uint32_t dataOffset_ = 0;
    std::uint32_t headerSize_ = 0;
    int bitCount_ = 0;
    std::uint32_t compression_ = 0;
    std::uint32_t colorsUsed_ = 0;
    bool topDown_ = false;
    std::uint32_t masks_[3] = {0, 0, 0};
};

// An 8-bit BMP image of the size with the palette (for example a screen capture's), zeroed;
// nil when the memory for it cannot be had.
std::unique_ptr<BmpBitmap> NewBmpWriter(int width, int height, std::span<const ColorEntry> palette,
                                        MemoryBudget* budget = nullptr);

// Writes the bitmap as a BMP file at a DOS path: into a new temporary file in the target's
// directory, renamed over the target only when everything was written. 0, a negative bitmap
// or stream status, or a positive DOS error; a failure leaves any old file as it was.
int SaveBitmapFile(const Bitmap& bitmap, std::string_view dosPath);

// The BMP file's bytes, as SaveBitmapFile writes them (for tests and captures in memory).
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, int* status = nullptr);

} // namespace kit
