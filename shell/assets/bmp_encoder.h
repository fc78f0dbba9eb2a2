// Writes a canvas as an uncompressed Windows bitmap of 4, 8 or 24 bits per pixel, the depths the
// desktop's picture reader draws in every screen format.
#pragma once

#include "shell/assets/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wenlo {

// Encodes the canvas: a 14-byte file header, a 40-byte information header, for 4 and 8 bits a
// full colour table (16 or 256 entries of blue, green, red, 0) built from the colours the
// picture uses, then the rows bottom-up, each padded to a multiple of 4 bytes. Returns false,
// with the reason in error, for another depth or when the picture has more colours than the
// table holds.
bool EncodeBmp(const Canvas& canvas, int bitsPerPixel, std::vector<uint8_t>& out,
               std::string& error);

} // namespace wenlo
