// Stream-type ids of the menus and the status line, and their registration.
#pragma once

#include "kit/core/type_ids.h"

#include <cstdint>

namespace kit {

class TypeRegistry;

namespace TypeId {
// The kit's own ids for its menus (the status line's 62 is fixed).
constexpr std::uint16_t MenuBar = 40;
constexpr std::uint16_t MenuBox = 41;
} // namespace TypeId

// The menus and the status line. False when an id was taken already.
bool RegisterMenuTypes(TypeRegistry& registry);

} // namespace kit
