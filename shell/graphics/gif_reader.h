// The GIF reader of the picture module: a decoder record that the caller opens on a file,
// asks for one image at a time (an animation frame by frame, starting again after the trailer
// when its loop flag is set) and closes; DrawGifFile draws the first image in one call.
#pragma once

#include "shell/graphics/mode_select.h"
#include "shell/graphics/picture_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace wenlo {

struct GifDecoder {
    std::unique_ptr<PictureSource> File; // the open file; none when it could not be opened
    uint16_t Width = 0, Height = 0;      // logical screen size
    uint8_t Background = 0;              // background colour index
    int16_t NoGlobalTable = 0;           // -1 when the file has no global colour table
    uint16_t ColourCount = 0;            // entries of the global table
    std::array<uint8_t, 768> Palette{};  // the global table as red, green, blue triples
    int16_t Loop = 0;        // 1: start again at the first block after the trailer (caller's)
    uint64_t FirstBlock = 0; // file offset of the first block after the global table
    uint64_t NextBlock = 0;  // where the next call goes on
    int16_t TrailerSeen = 0; // 1 once the trailer has been read
};

// Completes the name with ".GIF" unless its last four characters, upper-cased, are ".GIF" (the
// caller's name changes too), opens the file read-only and reads the logical screen and the
// global table; in the 8-bit format the table is loaded into the DAC. A file that cannot be
// opened leaves a decoder that draws nothing.
void OpenGifDecoder(Svga& svga, std::string& file, GifDecoder& decoder);
// The same on a source the decoder takes over.
void OpenGifDecoder(Svga& svga, std::unique_ptr<PictureSource> source, GifDecoder& decoder);

// Draws the next image of the file with the logical screen's top-left corner at (x, y); the
// first call fills the logical screen with the background first. A block structure that
// cannot be passed (also a file that ends without its trailer) ends the program.
void DecodeGifImage(Svga& svga, int16_t x, int16_t y, GifDecoder& decoder);

// Closes the file and clears the whole record.
void CloseGifDecoder(GifDecoder& decoder);

// Opens a decoder, draws the first image and closes it.
void DrawGifFile(Svga& svga, std::string& file, int16_t x, int16_t y);

} // namespace wenlo
