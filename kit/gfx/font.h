// A bitmap font of the kit: 256 code-page-437 glyphs of one line height, each its own advance
// width, with text measuring, the shortening of texts and paths to a pixel width, and the
// stored form fonts travel in inside the resource bundle.
#pragma once

#include "kit/core/object.h"
#include "kit/gfx/geometry.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Stream;

// The widest glyph a font may hold, and its tallest line.
constexpr int MaxGlyphWidth = 32;
constexpr int MaxFontHeight = 64;

class Font : public Object {
public:
    Font() = default;
    // An empty font of the given line height: every glyph `advance` wide and blank.
    Font(std::string name, int size, int height, int ascent, int advance);

    const std::string& Name() const { return name_; }
    int Size() const { return size_; }
    // Line height in pixels (never 0).
    int Height() const { return height_; }
    // Rows from the top of a line to the baseline.
    int Ascent() const { return ascent_; }
    bool IsFixedPitch() const;

    // Advance width of one byte's glyph (never 0).
    int CharWidth(std::uint8_t c) const { return advance_[c]; }
    // Sum of the advances; every byte is a glyph (no control codes, no end byte).
    int TextWidth(std::string_view text) const;
    // The average width of the printable ASCII glyphs, rounded (never 0).
    int AverageCharWidth() const;
    // The extent of the text "0": its width and the line height.
    Point ZeroSize() const { return {CharWidth('0'), height_}; }
    // How many leading bytes of text fit into width pixels.
    std::size_t FitCount(std::string_view text, int width) const;

    // One glyph row as a mask: bit 31 is the leftmost pixel.
    std::uint32_t GlyphRow(std::uint8_t c, int row) const {
        return rows_[static_cast<std::size_t>(c) * height_ + row];
    }
    // Sets a glyph: advance 1..MaxGlyphWidth, one mask per row (missing rows are blank).
    void SetGlyph(std::uint8_t c, int advance, std::span<const std::uint32_t> rows);

    // Stored form: name, u16 size, u8 height, u8 ascent, then for each of the 256 glyphs
    // u8 advance and height rows of (advance + 7) / 8 bytes, the leftmost pixel in bit 7.
    // Loading checks the height (1..64), the ascent (at most the height) and each advance.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::string name_;
    int size_ = 0;
    int height_ = 0;
    int ascent_ = 0;
    std::array<std::uint8_t, 256> advance_{};
    std::vector<std::uint32_t> rows_;
};

// A built-in font made from the PC's 8x16 ROM font, for when no font of the bundle can serve.
const Font& FallbackFont();

// A view's font reference: the font's name and size, resolved through the font lookup.
// Stored as a string and a u16.
struct FontRef {
    std::string Name;
    std::uint16_t Size = 0;
    bool operator==(const FontRef&) const = default;
    void Load(Stream& stream);
    void Store(Stream& stream) const;
};

// Shortens text to width pixels by putting "..." in its middle (the start and the end stay).
// A text that fits comes back unchanged; when not even "..." fits the result is "...".
std::string ShortenTextInMiddle(std::string_view text, int width, const Font& font);

// Shortens a DOS path to width pixels: the drive and the last part stay, and "\...\" takes the
// place of the leftmost parts ("C:\...\SUB\FILE.TXT"); as many trailing parts are kept as fit.
// When even the drive, "\...\" and the last part do not fit, that result is shortened further
// in its middle.
std::string ShortenPathToWidth(std::string_view path, int width, const Font& font);

} // namespace kit
