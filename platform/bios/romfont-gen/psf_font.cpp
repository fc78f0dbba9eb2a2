// PSF1/PSF2 parsing with every size and offset checked against the data actually present.
#include "platform/bios/romfont-gen/psf_font.h"

#include <zlib.h>

namespace platform {
namespace {

// Turns a console font file into a PsfFont: LoadPsf gathers the decompressed bytes, ParsePsf picks
// the format by its magic bytes, and ParsePsf1 or ParsePsf2 reads header, glyph rows and then the
// optional Unicode table. Both parsers check the glyph data's length before copying it and walk
// the table one glyph at a time, sending single code points to AddMapping. A failure returns false
// with a message in error, and the font may then be partly filled, so callers must not use it.
constexpr size_t MaxFileBytes = 16u << 20; // far above any console font

uint32_t Le32(std::span<const uint8_t> d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// emplace leaves an existing entry as it is, which keeps the first glyph for a code point listed
// twice.
void AddMapping(PsfFont& font, char32_t cp, int glyph) {
    font.UnicodeGlyph.emplace(cp, glyph);
}

bool ParsePsf1(std::span<const uint8_t> d, PsfFont& font, std::string& error) {
    if (d.size() < 4) {
        error = "truncated PSF1 header";
        return false;
    }
    uint8_t mode = d[2];
    font.Version = 1;
    font.Width = 8;
    font.RowBytes = 1;
    font.Height = d[3];
    // Mode bit 0 selects 512 glyphs instead of 256; either of bits 1 and 2 announces a Unicode
    // table.
    font.GlyphCount = (mode & 0x01) ? 512 : 256;
    font.HasUnicodeTable = (mode & 0x06) != 0;
    if (font.Height == 0) {
        error = "PSF1 glyph height is 0";
        return false;
    }
    size_t glyphBytes = size_t(font.GlyphCount) * size_t(font.Height);
    // The subtraction cannot wrap, because at least four bytes were confirmed above.
    if (d.size() - 4 < glyphBytes) {
        error = "PSF1 glyph data truncated";
        return false;
    }
    font.Glyphs.assign(d.begin() + 4, d.begin() + 4 + glyphBytes);
    if (!font.HasUnicodeTable) return true;
    // Per glyph: 16-bit little-endian code points, FFFEh starts sequences, FFFFh ends the glyph.
    size_t at = 4 + glyphBytes;
    for (int glyph = 0; glyph < font.GlyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            // at never passes the end: it starts within the checked data and moves by 2 only when
            // two bytes remain, so this unsigned subtraction is sound.
            if (d.size() - at < 2) {
                error = "PSF1 Unicode table truncated";
                return false;
            }
            uint16_t value = uint16_t(d[at] | d[at + 1] << 8);
            at += 2;
            if (value == 0xFFFF) break;
            // Once a sequence starts, everything up to FFFFh is skipped. The values 0041h, FFFEh,
            // 0041h, 0301h, FFFFh map only U+0041.
            if (value == 0xFFFE)
                inSequence = true;
            else if (!inSequence)
                AddMapping(font, value, glyph);
        }
    }
    return true;
}

// One UTF-8 character at d[at]; false on a malformed or truncated one.
bool DecodeUtf8(std::span<const uint8_t> d, size_t& at, char32_t& cp) {
    // The caller guarantees at < d.size(). at moves only on success, past the whole character.
    uint8_t lead = d[at];
    int extra;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        extra = 0;
        min = 0;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        return false;
    }
    // Confirms that all continuation bytes are there before the loop reads them.
    if (d.size() - at - 1 < size_t(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        uint8_t next = d[at + i];
        if ((next & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: C2h A2h gives 02h, then 02h << 6 | 22h = U+00A2.
        cp = cp << 6 | (next & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and surrogates. C0h 80h decodes to 0,
    // below the minimum of 80h for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    at += 1 + extra;
    return true;
}

bool ParsePsf2(std::span<const uint8_t> d, PsfFont& font, std::string& error) {
    if (d.size() < 32) {
        error = "truncated PSF2 header";
        return false;
    }
    uint32_t version = Le32(d, 4), headerSize = Le32(d, 8), flags = Le32(d, 12);
    uint32_t length = Le32(d, 16), charSize = Le32(d, 20), height = Le32(d, 24),
             width = Le32(d, 28);
    if (version != 0) {
        error = "unknown PSF2 version " + std::to_string(version);
        return false;
    }
    // Glyphs start at headerSize, which may exceed the 32 bytes read here; its upper bound keeps
    // the later subtraction from wrapping.
    if (headerSize < 32 || headerSize > d.size()) {
        error = "bad PSF2 header size";
        return false;
    }
    // These limits also keep the products below small: at most 32 * 256 bytes per glyph and 65536
    // glyphs, 512 MiB in all.
    if (width == 0 || height == 0 || width > 256 || height > 256 || length == 0 || length > 65536) {
        error = "implausible PSF2 dimensions";
        return false;
    }
    // Rows are padded to whole bytes, so a width of 9 takes 2 bytes.
    uint32_t rowBytes = (width + 7) / 8;
    if (charSize != rowBytes * height) {
        error = "PSF2 glyph size does not match its width and height";
        return false;
    }
    font.Version = 2;
    font.Width = int(width);
    font.Height = int(height);
    font.RowBytes = int(rowBytes);
    font.GlyphCount = int(length);
    font.HasUnicodeTable = (flags & 1) != 0;
    size_t glyphBytes = size_t(length) * charSize;
    if (d.size() - headerSize < glyphBytes) {
        error = "PSF2 glyph data truncated";
        return false;
    }
    font.Glyphs.assign(d.begin() + headerSize, d.begin() + headerSize + glyphBytes);
    if (!font.HasUnicodeTable) return true;
    // Per glyph: UTF-8 characters, FEh starts sequences, FFh ends the glyph.
    size_t at = headerSize + glyphBytes;
    for (int glyph = 0; glyph < font.GlyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at >= d.size()) {
                error = "PSF2 Unicode table truncated";
                return false;
            }
            // FFh and FEh never occur in UTF-8, so testing for them before decoding cannot mistake
            // part of a character for a marker.
            if (d[at] == 0xFF) {
                ++at;
                break;
            }
            if (d[at] == 0xFE) {
                ++at;
                inSequence = true;
                continue;
            }
            char32_t cp;
            if (!DecodeUtf8(d, at, cp)) {
                error =
                    "malformed UTF-8 in the PSF2 Unicode table of glyph " + std::to_string(glyph);
                return false;
            }
            // Characters inside a sequence are still decoded, since at must move past them and bad
            // UTF-8 must be found, but they are not mapped.
            if (!inSequence) AddMapping(font, cp, glyph);
        }
    }
    return true;
}

} // namespace

// Returns a view into Glyphs, not a copy, so it is valid only while the font lives and Glyphs is
// unchanged. A bad index gives an empty span.
std::span<const uint8_t> PsfFont::Glyph(int index) const {
    size_t size = size_t(Height) * size_t(RowBytes);
    if (index < 0 || index >= GlyphCount) return {};
    return std::span<const uint8_t>(Glyphs).subspan(size_t(index) * size, size);
}

bool ParsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error) {
    // Clears whatever an earlier parse left, including its Unicode map.
    font = PsfFont{};
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return ParsePsf1(data, font, error);
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
        data[3] == 0x86)
        return ParsePsf2(data, font, error);
    error = "not a PSF1 or PSF2 font";
    return false;
}

bool LoadPsf(const std::string& path, PsfFont& font, std::string& error) {
    // gzread passes files that are not compressed through unchanged.
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[16384];
    bool ok = true;
    for (;;) {
        int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            int code;
            error = path + ": " + gzerror(file, &code);
            ok = false;
            break;
        }
        // gzread returns 0 at the end of the data but also when a stream breaks off, so only
        // gzerror tells the two apart.
        if (n == 0) {
            int code = Z_OK;
            const char* message = gzerror(file, &code);
            if (code != Z_OK && code != Z_STREAM_END) {
                error = path + ": " + message; // e.g. a truncated gzip stream
                ok = false;
            }
            break;
        }
        data.insert(data.end(), buffer, buffer + n);
        // The limit applies to decompressed bytes, so a small file that expands enormously is
        // stopped within one buffer of the limit.
        if (data.size() > MaxFileBytes) {
            error = path + ": too large for a console font";
            ok = false;
            break;
        }
    }
    // Messages from gzerror belong to the open file, so they were copied into error before this
    // close.
    gzclose(file);
    if (!ok) return false;
    if (!ParsePsf(data, font, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace platform
