// Ids of the texts the kit's own dialogs show (file dialog, window list, mouse and video-mode
// dialogs). The texts are in the kit's built-in string list (KitTexts), from which the
// resource builder copies them into the program's list.
#pragma once

#include <cstdint>

namespace kit::TextId {

constexpr std::uint16_t FileDialogFiles = 71;
constexpr std::uint16_t FileDialogDirectories = 72;
constexpr std::uint16_t FileDialogDrive = 73;
constexpr std::uint16_t FileDialogOpen = 74;
constexpr std::uint16_t FileDialogReplace = 75;
constexpr std::uint16_t InvalidDirectory = 76;
constexpr std::uint16_t FileNotFound = 77;  // %s: the path
constexpr std::uint16_t DriveNotReady = 78; // %s: the drive, "A:"
constexpr std::uint16_t WindowListTitle = 79;
constexpr std::uint16_t WindowListWindows = 80;
constexpr std::uint16_t WindowListDelete = 81;
constexpr std::uint16_t MouseTitle = 82;
constexpr std::uint16_t MouseHorizontal = 83;
constexpr std::uint16_t MouseVertical = 84;
constexpr std::uint16_t MouseThreshold = 85;
constexpr std::uint16_t MouseProfile = 86;
constexpr std::uint16_t MouseProfileFirst = 87; // four profiles, 87-90
constexpr std::uint16_t VideoModeTitle = 91;
constexpr std::uint16_t VideoModes = 92;
constexpr std::uint16_t VideoModeFormat = 93; // %d x %d, %d colours
constexpr std::uint16_t VideoModeFailed = 94; // %x: the mode
constexpr std::uint16_t UntitledWindow = 95;
constexpr std::uint16_t FileDialogTitle = 96;
constexpr std::uint16_t FileDialogName = 97;

} // namespace kit::TextId
