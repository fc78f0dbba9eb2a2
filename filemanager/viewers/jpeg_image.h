// JPEG pictures in the kit's bitmap family: JpegImage decodes a JPEG stream through libjpeg
// into one palette index per pixel (at most 239 colours, or the palette the picture already
// holds), with a source manager over the program's streams and an error manager whose fatal
// exit returns to the loader. The decoder's messages go to the "JPEG Errors" window.
#pragma once

#include "kit/gfx/bitmap.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace norp {

// The number of colours a picture is quantised to when it brings no palette of its own.
constexpr int JpegDesiredColors = 239;
// The flag byte of the palette entries the decoder writes.
constexpr std::uint8_t JpegPaletteFlags = 0x90;
// Input is read in blocks of this size.
constexpr std::size_t JpegInputBlock = 4096;
// The trace level the decoder runs with: every warning and trace message of levels 0-3
// reaches the "JPEG Errors" window.
constexpr int JpegTraceLevel = 3;

class JpegImage : public kit::Bitmap {
public:
    explicit JpegImage(kit::MemoryBudget* budget = nullptr) : kit::Bitmap(budget) {}

    // Stream bytes the last decode used.
    std::int64_t BytesConsumed = 0;

    // The stream bytes the last decode used.
    std::int64_t StoredSize() const override;
    // Reads nothing; marks the picture as one that may swap out.
    int ReadHeader(kit::Stream& stream) override;
    int LoadPixels(kit::Stream& stream, kit::PaletteBlock& entries, int count) override;
    // 256 zero entries (the decode fills them).
    int ReadPalette(kit::Stream& stream, int& count, kit::PaletteBlock& entries) override;
    // FF D8 at the position (which is kept); anything else is an invalid file.
    int CheckSignature(kit::Stream& stream) override;
    // The decode: the picture's size, pixels and palette entries from the stream.
    int ReadPixels(kit::Stream& stream, kit::PaletteBlock& entries, int count) override;
    // JPEG files are never written.
    int WriteHeader(kit::Stream& stream) const override;
    int WritePalette(kit::Stream& stream) const override;
    int WriteSignature(kit::Stream& stream) const override;

    // Clean-up after a failed decode, after the decoder's state is gone: shows the fatal
    // message box (for a library error) and gives the status the loader returns.
    virtual int FatalError(int status, bool libraryError);
};

// Opens a JPEG picture on a stream (the kit's bitmap loading with JpegImage) or a DOS file.
std::unique_ptr<kit::Bitmap> OpenJpegStream(kit::Stream& stream, std::uint8_t option0 = 0,
                                            std::uint8_t option1 = 0,
                                            kit::MemoryBudget* budget = nullptr);
std::unique_ptr<kit::Bitmap> OpenJpegFile(std::string_view name, std::uint8_t option0 = 0,
                                          std::uint8_t option1 = 0,
                                          kit::MemoryBudget* budget = nullptr);

} // namespace norp
