// The generated pictures: gradients and frames drawn by code, letters from a 5 x 7 grid.
#include "filemanager/resources/art.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace norp {

namespace {

// System colour indices.
constexpr std::uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                       LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightCyan = 11, Yellow = 14,
                       White = 15;

struct Glyph {
    char Letter;
    std::array<const char*, 7> Rows;
};

// The letters as pixel grids ('#' set).
constexpr Glyph Glyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
};

const Glyph* FindGlyph(char c) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : Glyphs)
        if (g.Letter == up) return &g;
    return nullptr;
}

void Fill(kit::Bitmap& b, int left, int top, int right, int bottom, std::uint8_t color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, b.Width());
    bottom = std::min(bottom, b.Height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            b.Row(y)[x] = color;
}

// A two-pixel bevel: light on the top and left, dark on the bottom and right.
void Bevel(kit::Bitmap& b, int left, int top, int right, int bottom, std::uint8_t light,
           std::uint8_t dark) {
    Fill(b, left, top, right, top + 2, light);
    Fill(b, left, top, left + 2, bottom, light);
    Fill(b, left, bottom - 2, right, bottom, dark);
    Fill(b, right - 2, top, right, bottom, dark);
}

// Horizontal bands stepping through the colours, dithered where two bands meet.
void Bands(kit::Bitmap& b, int top, int bottom, const std::uint8_t* colors, int count) {
    const int height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        const int pos = (y - top) * (count - 1) * 4 / std::max(1, height - 1);
        const int band = std::min(pos / 4, count - 1);
        const int next = std::min(band + 1, count - 1);
        const int phase = pos % 4; // 0..3 quarters into the band
        for (int x = 0; x < b.Width(); ++x) {
            const bool dither = ((x + y) % 4) < phase;
            b.Row(y)[x] = dither ? colors[next] : colors[band];
        }
    }
}

std::unique_ptr<kit::Bitmap> Blank(int width, int height, std::uint8_t color) {
    auto b = std::make_unique<kit::Bitmap>();
    b->Allocate(width, height);
    Fill(*b, 0, 0, width, height, color);
    return b;
}

} // namespace

int BlockTextWidth(std::string_view text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

int DrawBlockText(kit::Bitmap& bitmap, int x, int y, std::string_view text, int scale,
                  std::uint8_t color) {
    int pen = x;
    for (char c : text) {
        if (const Glyph* g = FindGlyph(c)) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->Rows[row][col] == '#')
                        Fill(bitmap, pen + col * scale, y + row * scale, pen + (col + 1) * scale,
                             y + (row + 1) * scale, color);
        }
        pen += 6 * scale;
    }
    return pen - x;
}

std::unique_ptr<kit::Bitmap> MakeSplashBitmap() {
    constexpr int W = 366, H = 229;
    auto b = Blank(W, H, Blue);
    const std::uint8_t sky[] = {Black, Blue, LightBlue, Cyan, LightCyan};
    Bands(*b, 0, H, sky, 5);
    // A row of folder shapes along the bottom: the file manager's subject.
    for (int i = 0; i < 5; ++i) {
        const int left = 22 + i * 68, top = 166;
        Fill(*b, left, top, left + 22, top + 6, Brown);
        Fill(*b, left, top + 6, left + 52, top + 40, Yellow);
        Bevel(*b, left, top + 6, left + 52, top + 40, White, Brown);
    }
    // The name with a drop shadow, and what it is.
    const int titleScale = 9;
    const int titleX = (W - BlockTextWidth("NORP", titleScale)) / 2;
    DrawBlockText(*b, titleX + 4, 28 + 4, "NORP", titleScale, Black);
    DrawBlockText(*b, titleX, 28, "NORP", titleScale, White);
    const int subX = (W - BlockTextWidth("FILE MANAGER", 3)) / 2;
    DrawBlockText(*b, subX + 2, 108 + 2, "FILE MANAGER", 3, Blue);
    DrawBlockText(*b, subX, 108, "FILE MANAGER", 3, Yellow);
    const int verX = (W - BlockTextWidth("VERSION 1.53", 2)) / 2;
    DrawBlockText(*b, verX, 142, "VERSION 1.53", 2, White);
    Bevel(*b, 0, 0, W, H, White, DarkGrey);
    return b;
}

std::unique_ptr<kit::Bitmap> MakeKitAboutBitmap() {
    constexpr int W = 512, H = 180;
    auto b = Blank(W, H, LightGrey);
    const std::uint8_t warm[] = {Magenta, Red, Brown, Yellow};
    Bands(*b, 0, 60, warm, 4);
    // Little windows overlapping, drawn as the kit draws its own.
    for (int i = 0; i < 3; ++i) {
        const int left = 300 + i * 40, top = 70 + i * 24;
        Fill(*b, left, top, left + 120, top + 70, White);
        Fill(*b, left, top, left + 120, top + 12, i == 2 ? Blue : DarkGrey);
        Bevel(*b, left, top, left + 120, top + 70, LightGrey, Black);
    }
    DrawBlockText(*b, 24, 8, "WK", 6, White);
    DrawBlockText(*b, 24, 76, "WINDOWING", 3, Blue);
    DrawBlockText(*b, 24, 108, "KIT", 3, Blue);
    DrawBlockText(*b, 24, 146, "GRAPHICS LIBRARY", 1, Black);
    Bevel(*b, 0, 0, W, H, White, DarkGrey);
    return b;
}

std::unique_ptr<kit::Bitmap> MakeOkButtonBitmap() {
    constexpr int W = 64, H = 40;
    auto b = Blank(W, H, LightGrey);
    // A green tick beside the word.
    const char* tick[] = {"        ##", "       ## ", "#     ##  ", "##   ##   ",
                          " ## ##    ", "  ###     ", "   #      "};
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 10; ++col)
            if (tick[row][col] == '#')
                Fill(*b, 6 + col * 2, 8 + row * 2, 8 + col * 2, 10 + row * 2, Green);
    DrawBlockText(*b, 30, 13, "OK", 2, Black);
    return b;
}

} // namespace norp
