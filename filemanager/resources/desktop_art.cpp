// The desktop picture and the trash can, drawn pixel by pixel from shapes.
#include "filemanager/resources/desktop_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norp {

namespace {

// System colour indices (entry 5 is the program's slate blue).
constexpr std::uint8_t Black = 0, Slate = 5, LightGrey = 7, DarkGrey = 8, White = 15;

// The 4 x 4 ordered-dither thresholds (0..15).
constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

std::unique_ptr<kit::Bitmap> Allocated(int width, int height, std::uint8_t color) {
    auto b = std::make_unique<kit::Bitmap>();
    b->Allocate(width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n(b->Row(y), width, color);
    return b;
}

// The can's half-width at row y of its body (it narrows towards the foot).
double BodyHalfWidth(int y, int top, int bottom) {
    const double t = static_cast<double>(y - top) / std::max(1, bottom - top);
    return 18.0 - 3.5 * t;
}

} // namespace

std::unique_ptr<kit::Bitmap> MakeDesktopTileBitmap() {
    constexpr int W = DesktopTileWidth, H = DesktopTileHeight;
    auto b = Allocated(W, H, Slate);
    constexpr double Tau = 2 * std::numbers::pi;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double u = static_cast<double>(x) / W, v = static_cast<double>(y) / H;
            // Two slow waves across the tile (whole periods in both directions), 0..1.
            const double wave =
                0.5 + 0.3 * std::sin(Tau * (2 * u + v)) + 0.2 * std::sin(Tau * (-u + 2 * v) + 1.3);
            // A light sprinkle of dark grey in the troughs, never more than 3 in 8 pixels.
            const int density = static_cast<int>(std::lround(1 + 5 * wave)); // 1..6 of 16
            if (Bayer4[y % 4][x % 4] < density) b->Row(y)[x] = DarkGrey;
        }
    }
    return b;
}

std::unique_ptr<kit::Bitmap> MakeTrashCanBitmap() {
    constexpr int W = TrashCanWidth, H = TrashCanHeight;
    auto b = Allocated(W, H, TrashTransparentColor);
    b->TransparentKey = TrashTransparentColor;
    const double cx = (W - 1) / 2.0;
    auto put = [&](int x, int y, std::uint8_t c) {
        if (x >= 0 && x < W && y >= 0 && y < H) b->Row(y)[x] = c;
    };
    // The handle: a bar on two posts above the lid.
    for (int x = 17; x <= 30; ++x) {
        put(x, 2, Black);
        put(x, 3, x == 17 || x == 30 ? Black : LightGrey);
        put(x, 4, x == 17 || x == 30 ? Black : DarkGrey);
    }
    for (int y = 5; y <= 7; ++y) {
        put(17, y, Black), put(18, y, DarkGrey);
        put(29, y, DarkGrey), put(30, y, Black);
    }
    // The lid: a flat band with rounded ends, lit from the top left.
    constexpr int LidTop = 8, LidBottom = 14;
    for (int y = LidTop; y <= LidBottom; ++y) {
        const int inset = y == LidTop ? 2 : (y == LidTop + 1 ? 1 : 0);
        const int left = 2 + inset, right = W - 3 - inset;
        for (int x = left; x <= right; ++x) {
            std::uint8_t c = LightGrey;
            if (y == LidTop || x == left || x == right || y == LidBottom)
                c = Black;
            else if (y == LidTop + 1 || x == left + 1)
                c = White;
            else if (y == LidBottom - 1)
                c = DarkGrey;
            put(x, y, c);
        }
    }
    // The body: narrowing towards the foot, with ribs, a highlight down the left and the
    // shaded right side.
    constexpr int BodyTop = LidBottom + 1, BodyBottom = H - 2;
    for (int y = BodyTop; y <= BodyBottom; ++y) {
        const double half = BodyHalfWidth(y, BodyTop, BodyBottom);
        const double edgeL = cx - half, edgeR = cx + half;
        const int left = static_cast<int>(std::lround(edgeL));
        const int right = static_cast<int>(std::lround(edgeR));
        // Three ribs at even steps across the exact edges: a dark groove, lit on its right.
        int ribs[3];
        for (int k = 0; k < 3; ++k)
            ribs[k] = static_cast<int>(std::lround(cx + (k - 1) * half / 2.0));
        for (int x = left; x <= right; ++x) {
            std::uint8_t c = LightGrey;
            if (x == left || x == right || y == BodyBottom)
                c = Black;
            else if (y == BodyTop || y == BodyBottom - 1)
                c = DarkGrey; // the rims
            else if (x <= left + 2)
                c = White; // the highlight down the left
            else if (x >= right - 3)
                c = DarkGrey; // the shaded right side
            for (int k = 0; k < 3 && c == LightGrey; ++k) {
                if (x == ribs[k]) c = DarkGrey;
                if (x == ribs[k] + 1) c = White;
            }
            put(x, y, c);
        }
    }
    return b;
}

} // namespace norp
