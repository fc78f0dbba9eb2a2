// Stream-type ids of the graphics classes and their registration.
#pragma once

#include "kit/core/type_ids.h"

#include <cstdint>

namespace kit {

class TypeRegistry;

namespace TypeId {
// The kit's own ids for its graphics classes (the bundle 103 and the bitmap 150 are fixed).
constexpr std::uint16_t Font = 140;
constexpr std::uint16_t CursorBitmap = 141;
} // namespace TypeId

// The bundle (103): its own group, registered after the collections.
bool RegisterBitmapBundleType(TypeRegistry& registry);
// The bitmap (150), the cursor bitmap and the font. False when an id was taken already.
bool RegisterGraphicsTypes(TypeRegistry& registry);

} // namespace kit
