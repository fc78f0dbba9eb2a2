// The generated pictures: gradients and frames drawn by code, letters from a 5 x 7 grid, the
// drive icons from shapes scaled to their size.
#include "filemanager/resources/art.h"

#include "kit/gfx/cursor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace norp {

namespace {

// System colour indices.
constexpr std::uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                       LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                       Yellow = 14, White = 15;

// DrawBlockText reads columns 0 to 4 of each row without checking the length, so each string needs
// at least five characters.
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

// Folds the letter to upper case, then searches the table in order. A character without an entry,
// such as a space or 'J', gives nullptr, which DrawBlockText turns into a blank cell. The cast to
// unsigned char is needed because toupper is undefined for negative values.
const Glyph* FindGlyph(char c) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : Glyphs)
        if (g.Letter == up) return &g;
    return nullptr;
}

// Paints a half-open rectangle: right and bottom are the first column and row left alone. Clipping
// to the bitmap happens here, so callers may pass rectangles that stick out, and an empty or
// reversed one paints nothing. Code that writes through Row directly has no such protection.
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
    // The dark strips go last, so they win the two corners where light and dark meet, at the top
    // right and bottom left.
    Fill(b, left, top, right, top + 2, light);
    Fill(b, left, top, left + 2, bottom, light);
    Fill(b, left, bottom - 2, right, bottom, dark);
    Fill(b, right - 2, top, right, bottom, dark);
}

// Horizontal bands stepping through the colours, dithered where two bands meet.
void Bands(kit::Bitmap& b, int top, int bottom, const std::uint8_t* colors, int count) {
    const int height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        // Position in quarter bands, from 0 on the first row to (count - 1) * 4 on the last. With
        // 229 rows and 5 colours, row 100 gives 100 * 16 / 228 = 7, which is band 1 at phase 3.
        // The max avoids a division by zero when there is a single row.
        const int pos = (y - top) * (count - 1) * 4 / std::max(1, height - 1);
        const int band = std::min(pos / 4, count - 1);
        // The last row lands exactly on the last colour, which has no successor, so the index is
        // held inside the array.
        const int next = std::min(band + 1, count - 1);
        const int phase = pos % 4; // 0..3 quarters into the band
        for (int x = 0; x < b.Width(); ++x) {
            // Out of every four neighbouring pixels in a row, phase of them take the next colour:
            // none at phase 0, three at phase 3. Adding y shifts the pattern by one pixel per row,
            // so it runs diagonally instead of forming vertical stripes.
            const bool dither = ((x + y) % 4) < phase;
            b.Row(y)[x] = dither ? colors[next] : colors[band];
        }
    }
}

// Fills the whole bitmap after allocating it, so the drawing code can leave pixels untouched and
// still know their colour. The caller owns the result.
std::unique_ptr<kit::Bitmap> Blank(int width, int height, std::uint8_t color) {
    auto b = std::make_unique<kit::Bitmap>();
    b->Allocate(width, height);
    Fill(*b, 0, 0, width, height, color);
    return b;
}

// A one-pixel frame just inside the rectangle.
void Outline(kit::Bitmap& b, int left, int top, int right, int bottom, std::uint8_t color) {
    Fill(b, left, top, right, top + 1, color);
    Fill(b, left, bottom - 1, right, bottom, color);
    Fill(b, left, top, left + 1, bottom, color);
    Fill(b, right - 1, top, right, bottom, color);
}

// A square diskette: blue case, metal shutter with its slot at the top, a ruled white label
// below, the write-protect corner cut off at the top right.
void DrawDiskette(kit::Bitmap& b) {
    // The case is as wide as the bitmap is high and centred: a 24 x 18 icon gives side 18 and
    // columns 3 to 20. The columns on either side keep the background.
    const int side = b.Height();
    const int left = (b.Width() - side) / 2, right = left + side;
    Fill(b, left, 0, right, side, Blue);
    Outline(b, left, 0, right, side, Black);
    // Has to follow Outline, which has just painted this corner black. Clearing the corner pixel
    // and blackening its inner diagonal neighbour keeps the outline closed around the cut.
    b.Row(0)[right - 1] = TransparentIconColor;
    b.Row(1)[right - 2] = Black;
    const int shutterBottom = side * 5 / 12;
    Fill(b, left + side / 4, 1, right - side / 4, shutterBottom, LightGrey);
    // The slot sits right of the middle. At both icon heights, 12 and 18, side / 12 is 1, so it is
    // one pixel wide; the max keeps it visible on a smaller bitmap.
    const int slot = left + side * 7 / 12;
    Fill(b, slot, 2, slot + std::max(1, side / 12), shutterBottom - 1, DarkGrey);
    const int labelTop = side / 2;
    Fill(b, left + 2, labelTop, right - 2, side - 1, White);
    // Every second row is ruled, leaving white between the lines. For side 12 the label starts at
    // row 6 and rows 7 and 9 are ruled.
    for (int y = labelTop + 1; y < side - 2; y += 2)
        Fill(b, left + 3, y, right - 3, y + 1, DarkGrey);
}

// A fixed disk unit seen from the front: a grey box, raised, with a face line and a green
// activity light.
void DrawFixedDisk(kit::Bitmap& b) {
    const int w = b.Width(), h = b.Height();
    // The box is lower than the bitmap: height 12 gives rows 3 to 9, height 18 gives rows 4 to 14.
    // The rows above and below stay background.
    const int top = h / 4, bottom = h - h / 6;
    Fill(b, 0, top, w, bottom, LightGrey);
    Fill(b, 0, top, w, top + 1, White);
    Fill(b, 0, top, 1, bottom, White);
    Fill(b, 1, bottom - 2, w - 1, bottom - 1, DarkGrey);
    // The black bottom and right edges are painted after the white ones and so take the corners
    // they share.
    Fill(b, 0, bottom - 1, w, bottom, Black);
    Fill(b, w - 1, top, w, bottom, Black);
    const int mid = (top + bottom - 1) / 2;
    Fill(b, 2, mid, w * 2 / 3, mid + 1, DarkGrey);
    // The light grows with the icon: 2 x 1 pixels at height 12, 3 x 2 at height 18. It starts at w
    // - 3 - ledWidth, to the right of where the face line ends at two thirds of the width.
    const int ledWidth = h / 6, ledHeight = std::max(1, h / 9);
    Fill(b, w - 3 - ledWidth, mid, w - 3, mid + ledHeight, LightGreen);
}

// A compact disc for every other drive: a grey disc with a cyan sheen in two opposite
// quarters, a highlight along their diagonal, a hub around the hole.
void DrawDisc(kit::Bitmap& b) {
    // The radius comes from the height alone, so a wider bitmap keeps transparent columns at both
    // sides. The distance tests below run in order: outside, rim, hole, hub, and only then the
    // coloured surface. At height 18 the hole ends at radius 1.8 and the hub at 3.6.
    const double cx = b.Width() / 2.0, cy = b.Height() / 2.0, r = b.Height() / 2.0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps the disc symmetrical. With
            // even sizes, dx and dy are both odd halves, so dx - dy is a whole number and the 0.8
            // limit selects just the pixels exactly on the diagonal.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            std::uint8_t c = TransparentIconColor;
            if (d > r)
                c = TransparentIconColor;
            else if (d > r - 1)
                c = Black;
            else if (d < r * 0.2)
                c = TransparentIconColor;
            else if (d < r * 0.4)
                c = d < r * 0.3 ? DarkGrey : LightGrey;
            else if (dx * dy > 0)
                c = std::abs(dx - dy) < 0.8 ? White : LightCyan;
            else
                c = LightGrey;
            b.Row(y)[x] = c;
        }
}

} // namespace

// Each character takes five columns and one column of gap, and the gap after the last one is taken
// off. "NORP" at scale 9 is 4 * 54 - 9 = 207 pixels. Empty text is handled apart, as the formula
// would give a negative width.
int BlockTextWidth(std::string_view text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

// Draws each set grid cell as a scale x scale square, with x and y at the top left of the text.
// Only set cells are painted, so the background shows between the strokes.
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
        // The pen moves on even when no glyph was found, which is how spaces get their width.
        pen += 6 * scale;
    }
    // The advance includes the gap after the last character, so it is one scale larger than
    // BlockTextWidth for text that is not empty: 216 against 207 for "NORP" at scale 9.
    return pen - x;
}

// Painted from back to front: bands, folders, text, then the outer bevel, which must be last to
// stay on top. The text blocks have fixed rows that do not overlap: the title ends at row 90, the
// subtitle starts at 108, the version at 142 and the folders at 166.
std::unique_ptr<kit::Bitmap> MakeSplashBitmap() {
    constexpr int W = 366, H = 229;
    auto b = Blank(W, H, Blue);
    const std::uint8_t sky[] = {Black, Blue, LightBlue, Cyan, LightCyan};
    Bands(*b, 0, H, sky, 5);
    // A row of folder shapes along the bottom: the file manager's subject.
    for (int i = 0; i < 5; ++i) {
        // Steps of 68 put the folders at 22, 90, 158, 226 and 294. The last one ends at 346,
        // inside the 366 columns.
        const int left = 22 + i * 68, top = 166;
        Fill(*b, left, top, left + 22, top + 6, Brown);
        Fill(*b, left, top + 6, left + 52, top + 40, Yellow);
        Bevel(*b, left, top + 6, left + 52, top + 40, White, Brown);
    }
    // The name with a drop shadow, and what it is.
    const int titleScale = 9;
    const int titleX = (W - BlockTextWidth("NORP", titleScale)) / 2;
    // The shadow is drawn first so that the white letters cover all of it but the offset edge.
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
        // Each window is painted over the one before, and the last, topmost one gets the blue
        // title bar. Its rectangle reaches row 188 of a bitmap 180 rows high, so it depends on the
        // clipping in Fill.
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

// Any index above zero selects the large 24 x 18 icon and all others the small 16 x 12 one.
// DriveIconHeight must apply the same test, as MakeDriveIcon combines the two.
int DriveIconWidth(int sizeIndex) {
    return sizeIndex > 0 ? 24 : 16;
}

int DriveIconHeight(int sizeIndex) {
    return sizeIndex > 0 ? 18 : 12;
}

// Starts from a bitmap filled with the transparent colour, so whatever the shape leaves unpainted
// is see-through. Kind 0 is the diskette, 1 the fixed disk, and every other value, negative ones
// included, the disc.
std::unique_ptr<kit::Bitmap> MakeDriveIcon(int kind, int sizeIndex) {
    auto b = Blank(DriveIconWidth(sizeIndex), DriveIconHeight(sizeIndex), TransparentIconColor);
    b->TransparentKey = TransparentIconColor;
    if (kind == 0)
        DrawDiskette(*b);
    else if (kind == 1)
        DrawFixedDisk(*b);
    else
        DrawDisc(*b);
    return b;
}

} // namespace norp

// --- Tree window pictures ------------------------------------------------------------------

namespace norp {

namespace {

// A picture from rows of characters: '.' is transparent, the others name system colours.
std::uint8_t GridColor(char c) {
    // Case matters: 'b' is blue and 'B' light blue. An unknown letter is not reported but becomes
    // a transparent pixel, so a typing mistake in a grid shows up as a hole.
    switch (c) {
    case 'k': return Black;
    case 'b': return Blue;
    case 'g': return Green;
    case 'c': return Cyan;
    case 'r': return Red;
    case 'm': return Magenta;
    case 'n': return Brown;
    case 'l': return LightGrey;
    case 'd': return DarkGrey;
    case 'B': return LightBlue;
    case 'G': return LightGreen;
    case 'C': return LightCyan;
    case 'y': return Yellow;
    case 'w': return White;
    default: return TransparentIconColor;
    }
}

// B lets the same code build a plain bitmap or a cursor, whose hot spot the caller then sets. The
// list must not be empty, because the first row is read to find the width.
template <class B = kit::Bitmap>
std::unique_ptr<B> FromGrid(std::initializer_list<std::string_view> rows) {
    auto b = std::make_unique<B>();
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.begin()->size());
    b->Allocate(width, height);
    int y = 0;
    for (std::string_view row : rows) {
        // The first row sets the width for all: shorter rows are filled with transparent pixels,
        // and longer ones are cut.
        for (int x = 0; x < width; ++x)
            b->Row(y)[x] = GridColor(x < static_cast<int>(row.size()) ? row[std::size_t(x)] : '.');
        ++y;
    }
    b->TransparentKey = TransparentIconColor;
    return b;
}

} // namespace

// Each call builds a new 8 x 8 picture that the caller owns. Kind 2 has no case of its own and
// gets the blank page, as does any unknown value.
std::unique_ptr<kit::Bitmap> MakeKindIcon(int kind) {
    switch (kind) {
    case 0: // a program: a little window with a title bar
        return FromGrid({"kkkkkkkk", "kbbbbbbk", "kwwwwwwk", "kwllllwk", "kwwwwwwk", "kwllllwk",
                         "kwwwwwwk", "kkkkkkkk"});
    case 1: // text: a page with lines
        return FromGrid({"kkkkkk..", "kwwwwkk.", "kwkkwwkk", "kwwwwwwk", "kwkkkkwk", "kwwwwwwk",
                         "kwkkkkwk", "kkkkkkkk"});
    case 3: // a system file: a page with a gear mark
        return FromGrid({"kkkkkk..", "kwwwwkk.", "kwwwwwwk", "kwwrrwwk", "kwrwwrwk", "kwwrrwwk",
                         "kwwwwwwk", "kkkkkkkk"});
    case 4: // a picture: a framed landscape
        return FromGrid({"kkkkkkkk", "kCCCCyyk", "kCCCCyyk", "kCCgCCCk", "kCgggCCk", "kgggggGk",
                         "kGGGGGGk", "kkkkkkkk"});
    default: // any other file: a blank page
        return FromGrid({"kkkkkk..", "kwwwwkk.", "kwwwwkwk", "kwwwwwwk", "kwwwwwwk", "kwwwwwwk",
                         "kwwwwwwk", "kkkkkkkk"});
    }
}

std::unique_ptr<kit::Bitmap> MakeFolderIcon(int index) {
    // Yellow folders; the focused row's are white-edged. A closed folder with subdirectories
    // carries a plus, an open one is drawn opened.
    const bool focused = index >= 3;
    // Indices 0 to 2 and 3 to 5 run through the same three shapes: closed, closed with a plus,
    // open. Index 4 is therefore the focused folder with a plus.
    const int shape = index % 3;
    const char edge = focused ? 'w' : 'k';
    // Swaps every 'k', not just the outer edge, so the plus inside a focused folder turns white as
    // well.
    auto paint = [edge](std::string s) {
        for (char& c : s)
            if (c == 'k') c = edge;
        return s;
    };
    std::vector<std::string> rows;
    if (shape == 2)
        rows = {"kkkk.......", "kyyyk......", "kyyyykkkkk.", "kykkkkkkkkk", "kykyyyyyyyk",
                "kkyyyyyyyk.", "kkyyyyyyyk.", "kkkkkkkkk.."};
    else if (shape == 1)
        rows = {"kkkk.......", "kyyyk......", "kkkkkkkkkkk", "kyyyykyyyyk", "kyykkkkkyyk",
                "kyyyykyyyyk", "kyyyyyyyyyk", "kkkkkkkkkkk"};
    else
        rows = {"kkkk.......", "kyyyk......", "kkkkkkkkkkk", "kyyyyyyyyyk", "kyyyyyyyyyk",
                "kyyyyyyyyyk", "kyyyyyyyyyk", "kkkkkkkkkkk"};
    for (auto& r : rows)
        r = paint(r);
    // An initializer list cannot be made from a vector, so the rows are named one by one, and each
    // shape above must supply exactly eight. The views point into rows, which outlives the call.
    return FromGrid({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]});
}

std::unique_ptr<kit::Bitmap> MakeWindowCursor(int index) {
    std::unique_ptr<kit::CursorBitmap> c;
    switch (index) {
    case 0: // the divider: a two-way arrow across a bar
        c = FromGrid<kit::CursorBitmap>({
            "......kk......", "......kk......", "...k..kk..k...", "..kk..kk..kk..",
            ".kwkkkkkkkkwk.", "kwwwwwkkwwwwwk", ".kwkkkkkkkkwk.", "..kk..kk..kk..",
            "...k..kk..k...", "......kk......", "......kk......"});
        // Column 6 of the middle row, on the bar itself.
        c->HotSpot = {6, 5};
        break;
    default: {
        // The arrow with what a drop would do, for drag state index - 1 (copy 1, several 2,
        // refused 4): a page for one file or a stack of pages for several at its lower
        // right, a plus below it for a copy, a red ring when nothing takes the drop.
        const int state = index - 1;
        // The arrow fills the first 13 rows; the five empty ones make room for the plus.
        std::vector<std::string> rows = {"k...........",
                                         "kk..........",
                                         "kwk.........",
                                         "kwwk........",
                                         "kwwwk.......",
                                         "kwwwwk......",
                                         "kwwwwwk.....",
                                         "kwwwwwwk....",
                                         "kwwwkkkk....",
                                         "kwkwk.......",
                                         "kk.kwk......",
                                         "k...kwk.....",
                                         "....kk......",
                                         "",
                                         "",
                                         "",
                                         "",
                                         ""};
        // Makes all rows 16 wide before anything is overlaid, as put and the pixel loop index them
        // without bounds checks. The overlays just fit: the stack reaches column 15 and the plus
        // row 17, the last of each.
        for (std::string& r : rows)
            r.resize(16, '.');
        auto put = [&rows](int x, int y, std::initializer_list<std::string_view> grid) {
            for (std::string_view line : grid) {
                // A '.' in an overlay leaves the pixel beneath, so the arrow shows through the
                // gaps.
                for (std::size_t i = 0; i < line.size(); ++i)
                    if (line[i] != '.') rows[std::size_t(y)][std::size_t(x) + i] = line[i];
                ++y;
            }
        };
        // State 4, index 5, is compared as a whole and replaces the pages. The other states are
        // read as bits: index 4 gives state 3, a stack of pages with a plus.
        if (state == 4) {
            put(9, 9, {".rrr.", "rr.rr", "r.r.r", "rr.rr", ".rrr."});
        } else {
            if (state & 2)
                put(9, 8,
                    {"..kkkkk", "..kwwwk", "kkkkkwk", "kwwwkwk", "kwwwkwk", "kwwwkkk", "kwwwk..",
                     "kkkkk.."});
            else
                put(9, 10, {"kkkk..", "kwwkk.", "kwwwk.", "kwwwk.", "kwwwk.", "kkkkk."});
            // Starts at row 13, just below the arrow's last row, so it covers none of it.
            if (state & 1) put(0, 13, {".www.", "wwkww", "wkkkw", "wwkww", ".www."});
        }
        c = std::make_unique<kit::CursorBitmap>();
        c->Allocate(16, static_cast<int>(rows.size()));
        for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < 16; ++x)
                c->Row(y)[x] = GridColor(rows[std::size_t(y)][std::size_t(x)]);
        c->TransparentKey = TransparentIconColor;
        // The arrow's tip is the top left pixel.
        c->HotSpot = {0, 0};
        break;
    }
    }
    return c;
}

// --- Button faces --------------------------------------------------------------------------

namespace {

// A face's picture: 10 x 7 cells of two pixels, letters naming colours as in the grids above
// (' ' is the face's grey).
struct ButtonFace {
    // The key MakeButtonBitmap searches for; the first matching entry wins.
    std::uint16_t Id;
    // At most six letters fit: six take 35 of the 38 pixels beside the picture, while seven would
    // need 41 and run over the face's right edge.
    const char* Word;
    // Each row needs ten characters, since all ten columns are read without a length check.
    std::array<const char*, 7> Picture;
};

constexpr ButtonFace ButtonFaces[] = {
    {ArtId::OkButton,
     "OK",
     {"        gg", "       gg ", "g     gg  ", "gg   gg   ", " gg gg    ", "  ggg     ",
      "   g      "}},
    {ArtId::CancelButton,
     "CANCEL",
     {"rr    rr  ", " rr  rr   ", "  rrrr    ", "   rr     ", "  rrrr    ", " rr  rr   ",
      "rr    rr  "}},
    {ArtId::HelpButton,
     "HELP",
     {"  bbbb    ", " bb  bb   ", "     bb   ", "    bb    ", "   bb     ", "          ",
      "   bb     "}},
    {ArtId::AddButton,
     "ADD",
     {"   gg     ", "   gg     ", "gggggggg  ", "gggggggg  ", "   gg     ", "   gg     ",
      "          "}},
    {ArtId::DeleteButton,
     "DELETE",
     {" dddddd   ", "dddddddd  ", " d dd d   ", " d dd d   ", " d dd d   ", " d dd d   ",
      "  dddd    "}},
    {ArtId::ChangeButton,
     "CHANGE",
     {"      rr  ", "     nnrr ", "    nnnn  ", "   nnnn   ", "  nnnn    ", " kkn      ",
      " kk       "}},
};

} // namespace

// Returns nullptr for an id that is not in the table, so the caller has to test the result. The
// face is plain grey with picture and word; no raised edge is drawn here.
std::unique_ptr<kit::Bitmap> MakeButtonBitmap(std::uint16_t id) {
    for (const ButtonFace& face : ButtonFaces) {
        if (face.Id != id) continue;
        constexpr int W = 64, H = 40;
        auto b = Blank(W, H, LightGrey);
        // The picture on the left, the word in block letters beside it, both centred on
        // the face's middle row.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 10; ++col)
                if (face.Picture[row][col] != ' ')
                    Fill(*b, 4 + col * 2, 13 + row * 2, 6 + col * 2, 15 + row * 2,
                         GridColor(face.Picture[row][col]));
        // The picture ends at column 23, and the word is centred in the 38 columns from 25 on.
        // "OK" is 11 wide and starts at 25 + 27 / 2 = 38. Rows 17 to 23 of the word and 13 to 26
        // of the picture are both centred on the middle of the 40 rows.
        const int room = W - 26;
        DrawBlockText(*b, 25 + (room - BlockTextWidth(face.Word, 1)) / 2, 17, face.Word, 1, Black);
        return b;
    }
    return nullptr;
}

} // namespace norp
