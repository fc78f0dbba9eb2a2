// Stream-type ids of the kit's controls and validators, and their registration.
#pragma once

#include "kit/core/type_ids.h"

#include <cstdint>

namespace kit {

class TypeRegistry;

namespace TypeId {
// The kit's own ids for its controls (check boxes 14, list box 16 and the picture and filter
// validators 110 and 111 are fixed).
constexpr std::uint16_t StaticText = 31;
constexpr std::uint16_t Label = 32;
constexpr std::uint16_t FormattedText = 33;
constexpr std::uint16_t Button = 34;
constexpr std::uint16_t BitmapButton = 35;
constexpr std::uint16_t InputLine = 36;
constexpr std::uint16_t RadioButtons = 37;
constexpr std::uint16_t ListViewer = 38;
constexpr std::uint16_t BoxFrame = 42;
// 40 and 41 are the menus'.
constexpr std::uint16_t Scroller = 43;
constexpr std::uint16_t HistoryButton = 44;
constexpr std::uint16_t DateValidator = 112;
constexpr std::uint16_t TimeValidator = 113;
} // namespace TypeId

// Static and formatted texts, labels, buttons, input lines with their history buttons, check
// boxes, radio buttons, list viewer, list box, scroll bar, scroller and box frame, and the
// filter and picture validators. False when an id was taken already.
bool RegisterControlTypes(TypeRegistry& registry);
// The date and time validators (the last of the kit's groups).
bool RegisterDateTimeValidatorTypes(TypeRegistry& registry);

} // namespace kit
