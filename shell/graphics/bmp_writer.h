// The picture module's BMP writer: the current drawing surface, or a rectangle of it, written
// as an uncompressed Windows bitmap; 8-bit surfaces give 8-bit files with the palette read
// back from the DAC, every other pixel format a 24-bit file.
#pragma once

#include "shell/graphics/mode_select.h"

#include <cstdint>
#include <string>

namespace wenlo {

// Writes the whole drawing target (ScreenWidth x ScreenHeight). An empty name writes
// nothing; a name without "." becomes the name without trailing blanks and ".bmp" (the
// caller's name changes too). An existing file is replaced, its old tail cut off. True when
// the whole file was written.
bool SaveSurfaceBmp(Svga& svga, std::string& file);

// Writes the abs(x2 - x1) + 1 by abs(y2 - y1) + 1 pixels that start at (x1, y1) of the
// drawing target (pixels outside the target are written as 0), then makes page 0 of the
// screen the drawing target.
bool SaveRegionToBmp(Svga& svga, int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string& file);

} // namespace wenlo
