// The colour model: palette entries of (red, green, blue, flags), the 16 system colours and
// their 64-byte stored form, colour words, and the application's colour scheme string.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// Flags of a palette entry. 80h marks an entry in use (the only flag a screen capture keeps);
// system colours carry C0h, entries taken by a picture 90h.
constexpr std::uint8_t ColorInUse = 0x80;
constexpr std::uint8_t ColorSystem = 0x40;
constexpr std::uint8_t ColorPicture = 0x10;
constexpr std::uint8_t SystemColorFlags = ColorInUse | ColorSystem;   // C0h
constexpr std::uint8_t PictureColorFlags = ColorInUse | ColorPicture; // 90h

struct ColorEntry {
    std::uint8_t R = 0, G = 0, B = 0, Flags = 0;
    bool operator==(const ColorEntry&) const = default;
    bool SameRgb(const ColorEntry& o) const { return R == o.R && G == o.G && B == o.B; }
};

constexpr int SystemColorCount = 16;
using SystemColorSet = std::array<ColorEntry, SystemColorCount>;

// The standard 16-colour VGA palette, every entry flagged C0h: the kit's `StandardColors16`
// before a program changes it.
SystemColorSet DefaultStandardColors16();

// The stored form of 16 colours: 4 bytes each (red, green, blue, flags).
std::array<std::uint8_t, 64> PackSystemColors(const SystemColorSet& colors);
SystemColorSet UnpackSystemColors(std::span<const std::uint8_t, 64> bytes);

// Squared distance of two colours in RGB space (for nearest-colour mapping).
int ColorDistance(const ColorEntry& a, int r, int g, int b);

// A colour word: low byte the foreground index, high byte the background index.
constexpr std::uint16_t MakeColorWord(std::uint8_t foreground, std::uint8_t background) {
    return static_cast<std::uint16_t>(foreground | (background << 8));
}
constexpr std::uint8_t Foreground(std::uint16_t word) {
    return word & 0xFF;
}
constexpr std::uint8_t Background(std::uint16_t word) {
    return word >> 8;
}

// Hardware indices of the standard palette the kit itself draws with.
namespace HardwareColor {
constexpr std::uint8_t Black = 0;
constexpr std::uint8_t LightGray = 7;
constexpr std::uint8_t DarkGray = 8;
constexpr std::uint8_t White = 15;
} // namespace HardwareColor

// The application's colour scheme: a string of at most 255 bytes, each byte a colour (low
// nibble foreground, high nibble background) for one entry of the application's colour table.
// Every lookup is bounds-checked: an index past the end (or 0) gives FallbackColor, so scheme
// bytes from a palette file or the configuration can never be read out of range.
class ColorScheme {
public:
    static constexpr std::size_t MaxLength = 255;
    // White on red: plainly wrong on screen, so a missing entry is noticed.
    static constexpr std::uint8_t FallbackColor = 0x4F;

    ColorScheme() = default;
    explicit ColorScheme(std::string_view text) { Set(text); }

    const std::string& Get() const { return text_; }
    // Takes at most 255 bytes; false (nothing changed) for a longer text.
    bool Set(std::string_view text);
    // Entry index (1-based, as colour tables count them).
    std::uint8_t At(int index) const;
    // The entry as a colour word (foreground low, background high).
    std::uint16_t WordAt(int index) const;

private:
    std::string text_;
};

} // namespace kit
