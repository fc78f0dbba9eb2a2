// Font conversion with FreeType.
#include "kit/gfx/font_convert.h"

#include "kit/gfx/cp437.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <string>

namespace kit {
namespace {

// Converts font files by opening every source with FreeType, taking line height and baseline from
// the first, and rendering each of the 256 bytes in monochrome from the earliest source that has
// its character. The pixels are shifted into row masks and handed to Font::SetGlyph. Library and
// Face release their FreeType handles when they go out of scope. ConvertKitFonts runs this over a
// fixed list of specs and gives up the whole set at the first one that fails or lacks a glyph.
struct Library {
    FT_Library Handle = nullptr;
    Library() { FT_Init_FreeType(&Handle); }
    ~Library() {
        if (Handle != nullptr) FT_Done_FreeType(Handle);
    }
};

// Owns its handle, so it must not be copied: both copies would release the same face. ConvertFont
// creates its vector at full size, and the elements are then filled in place.
struct Face {
    FT_Face Handle = nullptr;
    ~Face() {
        if (Handle != nullptr) FT_Done_Face(Handle);
    }
};

// Opens a bitmap font at its first strike with the Unicode map.
bool OpenFace(FT_Library lib, const std::string& path, Face& face, std::string& error) {
    if (FT_New_Face(lib, path.c_str(), 0, &face.Handle) != 0) {
        error = "cannot read font " + path;
        return false;
    }
    // Comes before any metrics are read or glyphs loaded, since both depend on the selected
    // strike.
    if (face.Handle->num_fixed_sizes > 0) FT_Select_Size(face.Handle, 0);
    if (FT_Select_Charmap(face.Handle, FT_ENCODING_UNICODE) != 0) {
        error = "font " + path + " has no Unicode map";
        return false;
    }
    return true;
}

// FreeType gives these metrics in 1/64 pixel, so the shift by 6 yields whole pixels: 704 becomes
// 11.
int FaceAscent(FT_Face face) {
    return static_cast<int>(face->size->metrics.ascender >> 6);
}
int FaceHeight(FT_Face face) {
    if (face->num_fixed_sizes > 0) return face->available_sizes[0].height;
    return static_cast<int>(face->size->metrics.height >> 6);
}

} // namespace

// A glyph no source has is not a failure here: it is stored blank and listed in Missing, and the
// caller decides whether that is acceptable.
FontConversion ConvertFont(const FontSpec& spec) {
    FontConversion out;
    if (spec.Sources.empty()) {
        out.Error = "no source font";
        return out;
    }
    // Declared before the faces: destruction runs in reverse, and FT_Done_FreeType would destroy
    // faces that are still open, leaving their handles dangling.
    Library lib;
    if (lib.Handle == nullptr) {
        out.Error = "FreeType did not start";
        return out;
    }
    std::vector<Face> faces(spec.Sources.size());
    for (std::size_t i = 0; i < spec.Sources.size(); ++i)
        if (!OpenFace(lib.Handle, spec.Sources[i], faces[i], out.Error)) return out;

    FT_Face primary = faces[0].Handle;
    const int fontHeight = FaceHeight(primary);
    // A requested line height below the font's own has no effect, so the primary's lines are not
    // squeezed.
    const int height = std::max(spec.LineHeight, fontHeight);
    if (height < 1 || height > MaxFontHeight) {
        out.Error = "font height out of range";
        return out;
    }
    // Extra rows go half above, half below the primary font's lines.
    const int topPad = (height - fontHeight) / 2;
    // Counted from the top of the padded line and shared by all sources. With height 15 over a
    // 14-row font, topPad is 1 / 2 = 0, so the single extra row falls below.
    const int baseline = topPad + FaceAscent(primary);
    int defaultAdvance = 0;
    if (FT_Load_Char(primary, ' ', FT_LOAD_DEFAULT) == 0)
        defaultAdvance = static_cast<int>(primary->glyph->advance.x >> 6);
    // Without a usable blank, half the line height stands in: 15 gives 7.
    if (defaultAdvance < 1) defaultAdvance = std::max(1, height / 2);

    auto font = std::make_unique<Font>(spec.Name, spec.Size, height, baseline, defaultAdvance);
    std::array<std::uint32_t, MaxFontHeight> rows{};
    for (int c = 0; c < 256; ++c) {
        rows.fill(0);
        const std::uint16_t code = Cp437ToUnicode[c];
        int advance = defaultAdvance;
        bool found = code == 0; // byte 0 is a blank glyph of the blank's width
        for (std::size_t f = 0; f < faces.size() && !found; ++f) {
            FT_Face face = faces[f].Handle;
            // Index 0 means the face lacks the character. Loading it anyway could succeed with the
            // face's missing-glyph picture, and later sources would not be tried.
            if (FT_Get_Char_Index(face, code) == 0) continue;
            if (FT_Load_Char(face, code,
                             FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
                continue;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            // A borrowed glyph keeps the primary's advance in a fixed-pitch font.
            advance = f == 0 ? static_cast<int>(g->advance.x >> 6) : defaultAdvance;
            advance = std::clamp(advance, 1, MaxGlyphWidth);
            for (unsigned r = 0; r < bm.rows; ++r) {
                // bitmap_top is the height of the bitmap's top row above the baseline: with a
                // baseline of 11 and a top of 8, the first row goes to y = 3. Rows outside the
                // line are cropped, as are columns outside the advance.
                const int y = baseline - g->bitmap_top + static_cast<int>(r);
                if (y < 0 || y >= height) continue;
                // The pitch may be negative, for bitmaps stored bottom-up, so the product has to
                // be signed.
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = g->bitmap_left + static_cast<int>(col);
                    if (x < 0 || x >= advance) continue;
                    // Source pixels are packed eight to a byte, leftmost in bit 7: column 10 is
                    // bit 5 of byte 1.
                    if ((src[col / 8] >> (7 - col % 8)) & 1) rows[y] |= 0x80000000u >> x;
                }
            }
            found = true;
            if (f > 0) out.Borrowed.push_back(static_cast<std::uint8_t>(c));
        }
        if (!found) out.Missing.push_back(static_cast<std::uint8_t>(c));
        font->SetGlyph(
            static_cast<std::uint8_t>(c), advance,
            std::span<const std::uint32_t>(rows.data(), static_cast<std::size_t>(height)));
    }
    out.Result = std::move(font);
    return out;
}

// The order within each source list matters: the first file sets the metrics, and the others are
// tried in turn for characters it lacks.
std::vector<FontSpec> KitFontSpecs(const std::string& dir) {
    auto file = [&dir](const char* name) { return dir + "/" + name + ".pcf.gz"; };
    return {
        {"WK System", 12, {file("6x12"), file("6x13"), file("6x10")}, 0},
        {"WK System", 15, {file("7x14"), file("7x13"), file("8x13")}, 15},
        {"File Manager", 8, {file("5x8"), file("5x7"), file("6x9")}, 0},
        {"WK System Fixed", 15, {file("9x15"), file("8x13"), file("7x14")}, 0},
    };
}

std::vector<std::unique_ptr<Font>> ConvertKitFonts(std::string& error,
                                                   const std::string& fontDirectory) {
    std::vector<std::unique_ptr<Font>> fonts;
    for (const FontSpec& spec : KitFontSpecs(fontDirectory)) {
        FontConversion c = ConvertFont(spec);
        if (!c.Result || !c.Missing.empty()) {
            error = spec.Name + " " + std::to_string(spec.Size) + ": " +
                    (c.Result ? "glyphs missing in every source" : c.Error);
            // Fonts already converted are dropped too, so a caller gets the full set or nothing.
            return {};
        }
        fonts.push_back(std::move(c.Result));
    }
    return fonts;
}

} // namespace kit
