// Writes a picture as a 24-bit uncompressed BMP, through a temporary file in the same folder
// that is renamed over the target only when everything was written.
#pragma once

#include "platform/display/pixel_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The file's bytes: BITMAPFILEHEADER + BITMAPINFOHEADER, rows bottom up, padded to 4 bytes.
std::vector<uint8_t> EncodeBmp24(const RgbImage& image);
// 0 on success, else the errno of what failed; a failure leaves any old file untouched.
int WriteBmp24(const RgbImage& image, const std::string& path);

} // namespace platform
