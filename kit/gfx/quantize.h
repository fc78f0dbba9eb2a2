// Reduces a direct-colour picture to the kit's 8-bit indexed form: the exact colours when
// there are few enough, else a median-cut palette of at most maxColors entries (239 by
// default, so a picture always fits beside the 16 system colours).
#pragma once

#include "kit/gfx/bitmap.h"

#include <cstdint>
#include <span>

namespace kit {

constexpr int MaxPictureColors = 239;

// rgb holds width x height pixels 0x00RRGGBB, rows top down. The bitmap must already have
// pixels of that size; its palette is replaced (entries flagged 90h).
void QuantizeInto(std::span<const std::uint32_t> rgb, Bitmap& bitmap,
                  int maxColors = MaxPictureColors);

} // namespace kit
