// Reader for Linux console fonts in PSF1 and PSF2 form, plain or gzip-compressed.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct PsfFont {
    int Version = 0; // 1 or 2
    int Width = 0;   // pixels
    int Height = 0;  // rows
    int RowBytes = 0;
    int GlyphCount = 0;
    std::vector<uint8_t> Glyphs; // GlyphCount * Height * RowBytes
    bool HasUnicodeTable = false;
    std::map<char32_t, int> UnicodeGlyph; // single code points only; the first glyph wins

    std::span<const uint8_t> Glyph(int index) const;
};

// Parses a decompressed PSF image. On failure returns false and sets error.
bool ParsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error);

// Reads a file (gzip or plain) and parses it.
bool LoadPsf(const std::string& path, PsfFont& font, std::string& error);

} // namespace platform
