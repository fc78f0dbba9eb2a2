// Palette files (".wkp"): the 16 system colours and the application's colour scheme, read
// from a stream and applied; and LoadPaletteFile, which opens one by its DOS path, applies it
// and tells the user when it cannot.
#pragma once

#include "kit/gfx/colors.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {
class Application;
class Graphics;
class Stream;
} // namespace kit

namespace norp {

// The file's first 16 bytes, compared whole: length byte 15, "WKP palette 14", a NUL byte.
inline constexpr std::string_view PaletteSignature{"\x0fWKP palette 14\0", 16};
// Offsets: the signature, the 16 colours of 4 bytes, the scheme's length byte, the scheme.
constexpr std::size_t PaletteColorsOffset = 16;
constexpr std::size_t PaletteSchemeOffset = 80;
// ReadPaletteFile's result for a file that is no palette file.
constexpr int PaletteNotValid = -7;

// Reads a palette file from the stream without applying anything: 0 with the colours (each
// entry's flags byte taken from current, the file's is not used) and the scheme (empty
// when the file has none, also when it ends right after the colours); PaletteNotValid for a
// wrong signature; otherwise the stream's error status.
int ParsePaletteFile(kit::Stream& stream, const kit::SystemColorSet& current,
                     kit::SystemColorSet& colors, std::string& scheme);

// ParsePaletteFile, then, only after a complete read, the 16 colours are applied. The scheme
// goes back to the caller.
int ReadPaletteFile(kit::Stream& stream, kit::Graphics& gfx, std::string& scheme);

// The bytes of a palette file (what ParsePaletteFile reads back).
std::string MakePaletteFile(const kit::SystemColorSet& colors, std::string_view scheme);

// Opens the file at the DOS path, reads and applies it: a non-empty scheme replaces the
// application's colour table and every view is drawn anew. On failure nothing changes and
// one centred message says why ("Unable to open palette file", "This is not a valid palette
// file", "Error Reading palette file"). True on success.
bool LoadPaletteFile(kit::Application& app, std::string_view path);

} // namespace norp
