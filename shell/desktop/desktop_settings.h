// What the desktop takes from its settings files: the background name from "bkrnd.ini", the
// theme file name from "theme.ini", and from the theme file the window colours and the
// taskbar, start button and clock settings.
#pragma once

#include "shell/desktop/settings_fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wenlo {

inline constexpr const char* BackgroundSettingsFile = "bkrnd.ini";
inline constexpr const char* ThemeSettingsFile = "theme.ini";

using ChannelTriple = std::array<int16_t, 3>; // red, green, blue

// The taskbar, start button and clock settings; a key missing from the theme file leaves its
// previous value.
struct ThemeDesktop {
    std::string TaskbarImage;
    std::string StartButtonImage;
    ChannelTriple ClockColour{0, 0, 0};
};

// The nine integers at the head of the theme file, read by themed windows.
struct ThemeColours {
    ChannelTriple Body{};
    ChannelTriple TitleBarBase{};
    ChannelTriple TitleText{};
};

// The first field of a settings file ("bkrnd.ini", "theme.ini").
SettingsError ReadFirstField(std::string_view text, std::string& out);

// Reads key groups until the end of the file: "tsbar" and "start" take one field, "clock"
// three integers; keys match exactly (case included) and any other field is passed over.
SettingsError ReadThemeDesktop(std::string_view text, ThemeDesktop& theme);

// The first nine integers of the theme file.
SettingsError ReadThemeColours(std::string_view text, ThemeColours& colours);

} // namespace wenlo
