// DrawImageFile: draws a Windows bitmap, or the best image of an icon or cursor file, straight
// from the file with its top-left corner at a screen point, in the screen's pixel format.
#pragma once

#include "shell/graphics/mode_select.h"

#include <cstdint>
#include <string>

namespace wenlo {

// The text of the fatal end for a picture this reader cannot take.
inline constexpr const char* UnknownPictureText = "Unknown type.";

// `file` without a "." is completed in place to "<name>.bmp". Names containing ".bmp" are
// bitmaps (1, 4, 8 and 24 bits, uncompressed), names containing ".ico" or ".cur" icons (the
// first 8-bit image, else 4-bit, else 1-bit); other names draw nothing. The file is only read.
// A missing or malformed picture ends the program (Svga::EndWithPictureError, "Unknown type.").
// Icon images are drawn two rows below (x, y), without their mask rows.
void DrawImageFile(Svga& svga, std::string& file, int16_t x, int16_t y);

} // namespace wenlo
