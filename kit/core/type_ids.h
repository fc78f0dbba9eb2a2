// Stream-type ids of the kit's classes. Ids the file manager binds to are fixed; the program
// uses 911 and 1100 up, so every other kit id lies in 1..899. Id 0 stands for "no object".
#pragma once

#include <cstdint>

namespace kit::TypeId {

constexpr std::uint16_t None = 0;

// Fixed: the file manager derives from or stores these.
constexpr std::uint16_t Window = 7;
constexpr std::uint16_t Dialog = 10;
constexpr std::uint16_t CheckBoxes = 14;
constexpr std::uint16_t ListBox = 16;
constexpr std::uint16_t StatusBar = 62;
constexpr std::uint16_t FileDialog = 84;
constexpr std::uint16_t DriveSelector = 90;
constexpr std::uint16_t DriveDropDown = 91;
constexpr std::uint16_t Collection = 100;
constexpr std::uint16_t BitmapBundle = 103;
constexpr std::uint16_t PictureValidator = 110;
constexpr std::uint16_t FilterValidator = 111;
constexpr std::uint16_t Bitmap = 150;
constexpr std::uint16_t PictureView = 217;

// The core's own.
constexpr std::uint16_t StringCollection = 101;
constexpr std::uint16_t StringList = 102;

// The highest id the kit may use for its own classes.
constexpr std::uint16_t LastKitId = 899;

} // namespace kit::TypeId
