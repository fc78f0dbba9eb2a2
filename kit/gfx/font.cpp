// Glyphs, measuring, shortening and the stored form of the kit's fonts.
#include "kit/gfx/font.h"

#include "kit/core/stream.h"
#include "platform/bios/rom_fonts.h"

#include <algorithm>

namespace kit {

// Each glyph is one 32-bit mask per row, kept in a flat table indexed by byte times line height
// plus row, with a separate advance per byte. The constructor sizes that table, so it has to run
// before SetGlyph can write into it; Load and the ROM fallback both build their fonts in that
// order. Measuring and the two shortening functions look only at the advances, so a width is a
// plain sum without kerning. Store writes the fields in the order Load reads them.
Font::Font(std::string name, int size, int height, int ascent, int advance)
    : name_(std::move(name)), size_(size), height_(std::clamp(height, 1, MaxFontHeight)),
      ascent_(std::clamp(ascent, 0, height_)) {
    advance_.fill(static_cast<std::uint8_t>(std::clamp(advance, 1, MaxGlyphWidth)));
    rows_.assign(256 * static_cast<std::size_t>(height_), 0);
}

// Compares all 256 bytes, control codes included, so a single odd glyph makes the font count as
// proportional.
bool Font::IsFixedPitch() const {
    return std::all_of(advance_.begin(), advance_.end(),
                       [this](std::uint8_t a) { return a == advance_[0]; });
}

int Font::TextWidth(std::string_view text) const {
    int width = 0;
    for (unsigned char c : text)
        width += advance_[c];
    return width;
}

int Font::AverageCharWidth() const {
    int sum = 0;
    for (int c = 32; c < 127; ++c)
        sum += advance_[c];
    // Bytes 32 to 126 are 95 glyphs, and adding 47 rounds to the nearest: a sum of 617 gives 664 /
    // 95 = 6, and 618 gives 665 / 95 = 7. The lower bound of 1 matters for a default-constructed
    // font, whose advances are all 0.
    return std::max(1, (sum + 47) / 95);
}

std::size_t Font::FitCount(std::string_view text, int width) const {
    std::size_t n = 0;
    int used = 0;
    for (unsigned char c : text) {
        // Stops at the first glyph that crosses the width, even if a later one is narrower,
        // because the result is a prefix length. With advances of 8 and a width of 20, two glyphs
        // use 16 and the third would need 24, so the count is 2.
        if (used + advance_[c] > width) break;
        used += advance_[c];
        ++n;
    }
    return n;
}

void Font::SetGlyph(std::uint8_t c, int advance, std::span<const std::uint32_t> rows) {
    advance_[c] = static_cast<std::uint8_t>(std::clamp(advance, 1, MaxGlyphWidth));
    // Clears pixels to the right of the advance: an advance of 8 keeps 0xFF000000. Width 32 is
    // handled apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t keep = advance_[c] >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> advance_[c]);
    for (int r = 0; r < height_; ++r) {
        const std::uint32_t bits = r < static_cast<int>(rows.size()) ? rows[r] : 0;
        rows_[static_cast<std::size_t>(c) * height_ + r] = bits & keep;
    }
}

// A bad header leaves the font as it was. A failure further on leaves the new header with the
// glyphs read so far, the rest being blank and 1 wide.
void Font::Load(Stream& stream) {
    std::string name = stream.ReadString();
    const int size = stream.ReadU16();
    const int height = stream.ReadU8();
    const int ascent = stream.ReadU8();
    // Tested before the ranges, so that a failed read is not reported as a bad height.
    if (!stream.Ok()) return;
    if (height < 1 || height > MaxFontHeight || ascent > height) {
        stream.Error(StreamDataError, height);
        return;
    }
    *this = Font(std::move(name), size, height, ascent, 1);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(height));
    for (int c = 0; c < 256; ++c) {
        const int advance = stream.ReadU8();
        if (!stream.Ok()) return;
        if (advance < 1 || advance > MaxGlyphWidth) {
            stream.Error(StreamDataError, advance);
            return;
        }
        const int bytes = (advance + 7) / 8;
        for (int r = 0; r < height; ++r) {
            std::uint32_t bits = 0;
            // The first byte lands in bits 31 to 24 and the next below it: an advance of 12 takes
            // two bytes, and A5h, F0h become 0xA5F00000.
            for (int b = 0; b < bytes; ++b)
                bits |= std::uint32_t{stream.ReadU8()} << (24 - 8 * b);
            rows[r] = bits;
        }
        // Checked before SetGlyph so that a glyph cut short is not stored.
        if (!stream.Ok()) return;
        SetGlyph(static_cast<std::uint8_t>(c), advance, rows);
    }
}

void Font::Store(Stream& stream) const {
    stream.WriteString(name_);
    stream.WriteU16(static_cast<std::uint16_t>(size_));
    stream.WriteU8(static_cast<std::uint8_t>(height_));
    stream.WriteU8(static_cast<std::uint8_t>(ascent_));
    for (int c = 0; c < 256; ++c) {
        const int advance = advance_[c];
        stream.WriteU8(static_cast<std::uint8_t>(advance));
        const int bytes = (advance + 7) / 8;
        for (int r = 0; r < height_; ++r) {
            const std::uint32_t bits = GlyphRow(static_cast<std::uint8_t>(c), r);
            for (int b = 0; b < bytes; ++b)
                stream.WriteU8(static_cast<std::uint8_t>(bits >> (24 - 8 * b)));
        }
    }
}

const Font& FallbackFont() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Font font = [] {
        constexpr int cell = 16;
        Font f("ROM 8x16", cell, cell, 12, 8);
        const std::span<const std::uint8_t> table = platform::RomFont(cell);
        std::array<std::uint32_t, cell> rows{};
        for (int c = 0; c < 256; ++c) {
            for (int r = 0; r < cell; ++r) {
                const std::size_t at = static_cast<std::size_t>(c) * cell + r;
                // Moves the ROM byte's bit 7 up to bit 31. A table shorter than 256 * 16 = 4096
                // bytes yields blank rows instead of a read past its end.
                rows[r] = at < table.size() ? std::uint32_t{table[at]} << 24 : 0;
            }
            f.SetGlyph(static_cast<std::uint8_t>(c), 8, rows);
        }
        return f;
    }();
    return font;
}

void FontRef::Load(Stream& stream) {
    Name = stream.ReadString();
    Size = stream.ReadU16();
}

void FontRef::Store(Stream& stream) const {
    stream.WriteString(Name);
    stream.WriteU16(Size);
}

std::string ShortenTextInMiddle(std::string_view text, int width, const Font& font) {
    if (font.TextWidth(text) <= width) return std::string(text);
    const std::string_view dots = "...";
    int room = width - font.TextWidth(dots);
    if (room <= 0) return std::string(dots);
    // Take characters alternately from the end and the start while they fit.
    std::size_t head = 0, tail = 0;
    bool fromEnd = true;
    // With advances of 8, "ABCDEFGH" in 56 pixels leaves 56 - 24 = 32 for characters; H, A, G and
    // B are taken in turn, giving "AB...GH". The end goes first, so it gets the extra character
    // when the count is odd.
    while (head + tail < text.size()) {
        const unsigned char c = fromEnd ? text[text.size() - 1 - tail] : text[head];
        if (font.CharWidth(c) > room) break;
        room -= font.CharWidth(c);
        (fromEnd ? tail : head) += 1;
        fromEnd = !fromEnd;
    }
    std::string out(text.substr(0, head));
    out += dots;
    out += text.substr(text.size() - tail);
    return out;
}

std::string ShortenPathToWidth(std::string_view path, int width, const Font& font) {
    if (font.TextWidth(path) <= width) return std::string(path);
    // The drive part: "C:" when the path has one.
    std::size_t driveEnd = 0;
    if (path.size() >= 2 && path[1] == ':') driveEnd = 2;
    std::string_view drive = path.substr(0, driveEnd);
    std::string_view rest = path.substr(driveEnd);
    // Leading separators go because the inserted "\...\" brings its own.
    while (!rest.empty() && rest.front() == '\\')
        rest.remove_prefix(1);
    // Trailing parts: start with the last one and add parts to the left while they fit.
    std::size_t cut = rest.rfind('\\');
    if (cut == std::string_view::npos) return ShortenTextInMiddle(path, width, font);
    std::string best = std::string(drive) + "\\...\\" + std::string(rest.substr(cut + 1));
    if (font.TextWidth(best) > width) return ShortenTextInMiddle(best, width, font);
    // For "C:\A\B\F.TXT" the first result is "C:\...\F.TXT", then B is added if "C:\...\B\F.TXT"
    // fits. The test for cut > 0 keeps cut - 1 from wrapping.
    while (cut != std::string_view::npos && cut > 0) {
        const std::size_t previous = rest.rfind('\\', cut - 1);
        if (previous == std::string_view::npos) break; // the next step would be the whole path
        std::string candidate =
            std::string(drive) + "\\...\\" + std::string(rest.substr(previous + 1));
        if (font.TextWidth(candidate) > width) break;
        best = std::move(candidate);
        cut = previous;
    }
    return best;
}

} // namespace kit
