// The GIF stream decoder: logical screen header, global colour table, blocks, graphic control
// extensions, and images with LZW data and interlacing, one image per step. It hands colour
// indices row by row to a sink and knows nothing of the screen.
#pragma once

#include "shell/graphics/picture_source.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace wenlo {

// The logical screen: header, screen descriptor and global colour table.
struct GifScreen {
    uint16_t Width = 0, Height = 0;
    uint8_t Background = 0;
    bool GlobalTable = false;
    uint16_t ColourCount = 2; // entries of the global table: 2 to the power (size bits + 1)
    std::array<uint8_t, 768> Palette{}; // red, green, blue triples; zeros past the table
};

// Reads the header and the global table from the start of `source`; the result is the position
// of the first block after them.
uint64_t ReadGifScreen(PictureSource& source, GifScreen& screen);

// One image descriptor with its local colour table.
struct GifImage {
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    bool LocalTable = false;
    uint16_t LocalCount = 0;
    std::array<uint8_t, 768> LocalPalette{};
    uint8_t MinimumCodeSize = 0;
};

class GifSink {
public:
    virtual ~GifSink() = default;
    // A graphic control extension: whether it gives a transparent index, and the index.
    virtual void Transparency(bool given, uint8_t index) = 0;
    // An image that will be drawn; its rows follow.
    virtual void BeginImage(const GifImage& image) = 0;
    // One row of the image at logical screen row `y`, image.Width indices.
    virtual void Row(const GifImage& image, int32_t y, std::span<const uint8_t> indices) = 0;
};

enum class GifStep : uint8_t {
    Image,   // an image was read (and drawn unless its size or code size is unusable)
    Trailer, // the trailer block
    Error,   // a block that the reader cannot pass; ErrorText says where
};

struct GifStepResult {
    GifStep Step = GifStep::Trailer;
    uint64_t NextBlock = 0; // where the next step starts (unchanged after the trailer)
    std::string ErrorText;
};

// Reads blocks from `position` up to and including the next image or the trailer.
GifStepResult ReadGifStep(PictureSource& source, uint64_t position, GifSink& sink);

} // namespace wenlo
