// ROM font assembly: code page lookup, fallback sources and the checks on each source's cell.
#include "platform/bios/romfont-gen/rom_font_builder.h"

#include "platform/bios/romfont-gen/code_pages.h"

#include <algorithm>
#include <charconv>

namespace platform {

bool ParseSourceSpec(std::string_view text, FontSourceSpec& spec, std::string& error) {
    spec = FontSourceSpec{};
    size_t at = text.rfind('@');
    std::string_view suffix = at == std::string_view::npos ? "" : text.substr(at + 1);
    bool digits = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        spec.Path = std::string(text);
    } else {
        spec.Path = std::string(text.substr(0, at));
        std::from_chars(suffix.data(), suffix.data() + suffix.size(), spec.CodePage);
        if (!FindCodePage(spec.CodePage)) {
            error = std::string(text) + ": unknown code page (437 and 865 are known)";
            return false;
        }
    }
    if (spec.Path.empty()) {
        error = "empty font source";
        return false;
    }
    return true;
}

int FindRomGlyph(const FontSource& source, int code) {
    char32_t wanted = RomCodePage()[code & 0xFF];
    // Right- and left-pointing triangles are often filed under their other code points.
    char32_t alternate = wanted == 0x25BA ? 0x25B6 : wanted == 0x25C4 ? 0x25C0 : 0;
    const PsfFont& font = source.Font;
    // A font with a Unicode table is judged by it alone: a miss returns -1 without trying the code
    // page. The wanted code point goes before the alternate, and 0 means there is none.
    if (font.HasUnicodeTable) {
        for (char32_t cp : {wanted, alternate}) {
            if (cp == 0) continue;
            auto it = font.UnicodeGlyph.find(cp);
            if (it != font.UnicodeGlyph.end()) return it->second;
        }
        return -1;
    }
    const CodePageTable* order = FindCodePage(source.CodePage);
    if (!order) return -1;
    // A code page orders 256 glyphs, so the upper half of a 512-glyph font is not searched.
    int count = std::min(font.GlyphCount, 256);
    for (int i = 0; i < count; ++i) {
        if ((*order)[i] == wanted || (alternate != 0 && (*order)[i] == alternate)) return i;
    }
    return -1;
}

bool BuildRomFont(int cellHeight, const std::vector<FontSource>& sources, RomFontTable& table,
                  std::string& error) {
    std::string cell = "8x" + std::to_string(cellHeight);
    if (sources.empty()) {
        error = cell + ": no font sources";
        return false;
    }
    // The copy below relies on this check: 8-pixel rows take one byte, so each glyph is exactly
    // cellHeight bytes long.
    for (const FontSource& source : sources) {
        if (source.Font.Width != 8 || source.Font.Height != cellHeight) {
            error = cell + ": " + source.Name + " has " + std::to_string(source.Font.Width) + "x" +
                    std::to_string(source.Font.Height) + " cells, not " + cell;
            return false;
        }
        if (!source.Font.HasUnicodeTable && !FindCodePage(source.CodePage)) {
            error = cell + ": " + source.Name + ": unknown code page";
            return false;
        }
    }
    table = RomFontTable{};
    table.CellHeight = cellHeight;
    table.Bytes.assign(size_t(256) * size_t(cellHeight), 0);
    table.SourceOf[0] = -1; // 00h stays blank
    std::string missing;
    for (int code = 1; code < 256; ++code) {
        table.SourceOf[code] = -1;
        for (size_t s = 0; s < sources.size(); ++s) {
            int glyph = FindRomGlyph(sources[s], code);
            if (glyph < 0) continue;
            auto rows = sources[s].Font.Glyph(glyph);
            // Each code owns cellHeight bytes: with height 16, code 41h starts at byte 65 * 16 =
            // 1040.
            std::copy(rows.begin(), rows.end(), table.Bytes.begin() + code * cellHeight);
            table.SourceOf[code] = int(s);
            break;
        }
        if (table.SourceOf[code] < 0)
            missing += (missing.empty() ? "" : ", ") + DescribeRomCode(code);
    }
    // The loop runs through all codes first, so one message names every gap. On this failure the
    // table holds the glyphs that were found, with blank cells for the rest.
    if (!missing.empty()) {
        error = cell + ": in none of the sources: " + missing;
        return false;
    }
    return true;
}

} // namespace platform
