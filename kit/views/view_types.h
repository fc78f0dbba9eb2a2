// Stream-type ids of the kit's standard views and their registration.
#pragma once

#include "kit/core/type_ids.h"

#include <cstdint>

namespace kit {

class TypeRegistry;

namespace TypeId {
// The kit's own ids for its standard views (the window's 7 is fixed).
constexpr std::uint16_t View = 1;
constexpr std::uint16_t Group = 2;
constexpr std::uint16_t Frame = 6;
constexpr std::uint16_t ScrollBar = 39;
constexpr std::uint16_t Desktop = 20;
constexpr std::uint16_t Background = 21;
} // namespace TypeId

// The standard views: view, group, frame, window, desktop and its background. False when
// an id was taken already.
bool RegisterViewTypes(TypeRegistry& registry);

} // namespace kit
