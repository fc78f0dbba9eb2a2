// The complete set of files the desktop reads from its directory: its two settings files, the
// theme file and every picture, built in memory and written out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wenlo {

struct AssetFile {
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// Names of the theme file and of the pictures the settings files point at.
inline constexpr const char* BackgroundFileName = "backgrnd.bmp";
inline constexpr const char* ThemeFileName = "wenlo.thm";
inline constexpr const char* TaskbarFileName = "taskbar.bmp";
inline constexpr const char* StartButtonFileName = "start.bmp";

// The text of "bkrnd.ini", "theme.ini" and the theme file (lines end in CR LF).
std::string BackgroundSettingsText();
std::string ThemeSelectionText();
std::string ThemeFileText();

// Paints and encodes every file. Returns false, with the reason in error, when a picture
// cannot be encoded.
bool BuildDesktopAssets(std::vector<AssetFile>& files, std::string& error);

// Builds every file and writes it into dir (created when missing); each file is written under
// a temporary name and renamed into place. Returns false, with the reason in error, on failure.
bool WriteDesktopAssets(const std::filesystem::path& dir, std::string& error);

} // namespace wenlo
