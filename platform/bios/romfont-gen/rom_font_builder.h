// Assembles one 256-glyph ROM font table (code page 437 order) from console fonts tried in turn.
#pragma once

#include "platform/bios/romfont-gen/psf_font.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A source as given on the command line: "FILE" or "FILE@CODEPAGE". The code page gives the
// glyph order of a font without a Unicode table (437 when not given).
struct FontSourceSpec {
    std::string Path;
    int CodePage = 437;
};
bool ParseSourceSpec(std::string_view text, FontSourceSpec& spec, std::string& error);

struct FontSource {
    std::string Name; // shown in messages
    PsfFont Font;
    int CodePage = 437;
};

struct RomFontTable {
    int CellHeight = 0;
    std::vector<uint8_t> Bytes; // 256 * CellHeight, one byte per row, bit 7 leftmost
    int SourceOf[256] = {};     // index into the sources of each code's glyph; -1 for 00h
};

// Looks up each code 01h-FFh in the sources in order. Fails, naming the source, when a source's
// cell is not 8 pixels wide and cellHeight rows high, and, naming every such code, when a code
// is in none of them.
bool BuildRomFont(int cellHeight, const std::vector<FontSource>& sources, RomFontTable& table,
                  std::string& error);

// The glyph index of ROM code `code` in one source, or -1.
int FindRomGlyph(const FontSource& source, int code);

} // namespace platform
