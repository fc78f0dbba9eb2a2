// The standard colours, their stored form and the bounds-checked colour scheme.
#include "kit/gfx/colors.h"

namespace kit {

// Builds the 16 fixed palette entries, turns such a set into 64 bytes and back, measures how far
// apart two colours are, and looks up bytes in a colour scheme text. Packing and unpacking share
// one layout, entry i at byte i * 4, so they must change together. WordAt reads through At and so
// gets the same range check and fallback.
SystemColorSet DefaultStandardColors16() {
    static constexpr std::uint8_t Rgb[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    SystemColorSet set{};
    for (int i = 0; i < SystemColorCount; ++i)
        set[i] = {Rgb[i][0], Rgb[i][1], Rgb[i][2], SystemColorFlags};
    return set;
}

std::array<std::uint8_t, 64> PackSystemColors(const SystemColorSet& colors) {
    std::array<std::uint8_t, 64> bytes{};
    for (int i = 0; i < SystemColorCount; ++i) {
        bytes[i * 4 + 0] = colors[i].R;
        bytes[i * 4 + 1] = colors[i].G;
        bytes[i * 4 + 2] = colors[i].B;
        bytes[i * 4 + 3] = colors[i].Flags;
    }
    return bytes;
}

SystemColorSet UnpackSystemColors(std::span<const std::uint8_t, 64> bytes) {
    SystemColorSet colors{};
    for (int i = 0; i < SystemColorCount; ++i)
        colors[i] = {bytes[i * 4 + 0], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]};
    return colors;
}

int ColorDistance(const ColorEntry& a, int r, int g, int b) {
    // The int differences can be negative; squaring removes the sign, and the largest sum, 3 * 255
    // * 255 = 195075, fits an int.
    const int dr = a.R - r, dg = a.G - g, db = a.B - b;
    return dr * dr + dg * dg + db * db;
}

bool ColorScheme::Set(std::string_view text) {
    if (text.size() > MaxLength) return false;
    text_.assign(text);
    return true;
}

std::uint8_t ColorScheme::At(int index) const {
    // Testing for less than 1 first keeps a negative index from becoming a huge size_t in the
    // cast.
    if (index < 1 || static_cast<std::size_t>(index) > text_.size()) return FallbackColor;
    return static_cast<std::uint8_t>(text_[static_cast<std::size_t>(index) - 1]);
}

std::uint16_t ColorScheme::WordAt(int index) const {
    // For example, the fallback 4Fh gives foreground 15 and background 4, the word 040Fh.
    const std::uint8_t c = At(index);
    return MakeColorWord(c & 0x0F, c >> 4);
}

} // namespace kit
