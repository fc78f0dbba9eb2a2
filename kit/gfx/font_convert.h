// Builds the kit's fonts from packaged bitmap fonts (PCF or BDF, read with FreeType): each
// code-page-437 byte takes the glyph of its Unicode character from the first source font that
// has it, placed on the primary font's baseline. Used by the resource builder at build time.
#pragma once

#include "kit/gfx/font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct FontSpec {
    std::string Name;                 // "WK System"
    int Size = 0;                     // 15
    std::vector<std::string> Sources; // font files; the first sets the metrics
    int LineHeight = 0;               // 0: the primary font's height; more adds blank rows
};

struct FontConversion {
    std::unique_ptr<Font> Result;       // nil on failure
    std::string Error;                  // why it failed
    std::vector<std::uint8_t> Missing;  // bytes no source had (drawn blank)
    std::vector<std::uint8_t> Borrowed; // bytes taken from a source after the first
};

FontConversion ConvertFont(const FontSpec& spec);

// The kit's four fonts from the misc-fixed fonts of Debian's xfonts-base (public domain):
// "WK System" 12 (6x12) and 15 (7x14 with one row of leading), "File Manager" 8 (5x8) and
// "WK System Fixed" 15 (9x15); each falls back on further misc-fixed fonts for glyphs its
// primary lacks. fontDirectory is where the PCF files lie.
std::vector<FontSpec> KitFontSpecs(const std::string& fontDirectory = "/usr/share/fonts/X11/misc");

// Converts the four kit fonts, for the resource builder to put into the bundle. Empty, with
// the reason in error, when one cannot be made or lacks a glyph.
std::vector<std::unique_ptr<Font>>
ConvertKitFonts(std::string& error, const std::string& fontDirectory = "/usr/share/fonts/X11/misc");

} // namespace kit
