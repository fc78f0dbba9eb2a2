// The desktop's pictures: the tile joins its neighbours without a seam and stays calm (few
// colours, no sharp changes); the trash can lets the desktop show around its shape.
#include "filemanager/resources/desktop_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace norp;

namespace {

// Dark pixels in the 4 x 4 block at block position (bx, by), wrapping around the tile as the
// tiled desktop does.
int BlockDarkness(const kit::Bitmap& b, int bx, int by) {
    const int cols = b.Width() / 4, rows = b.Height() / 4;
    bx = (bx % cols + cols) % cols;
    by = (by % rows + rows) % rows;
    int n = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            n += b.Pixel(bx * 4 + x, by * 4 + y) != b.Pixel(0, 0) ? 0 : 1;
    return n;
}

TEST(DesktopArt, TheTileJoinsWithoutASeam) {
    const auto tile = MakeDesktopTileBitmap();
    ASSERT_EQ(tile->Width(), DesktopTileWidth);
    ASSERT_EQ(tile->Height(), DesktopTileHeight);
    const int cols = tile->Width() / 4, rows = tile->Height() / 4;
    // The largest step in darkness between neighbouring blocks inside the tile, and the step
    // across the joins to the next tile to the right and below.
    int inside = 0, acrossRight = 0, acrossDown = 0;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < cols; ++bx) {
            const int here = BlockDarkness(*tile, bx, by);
            const int right = std::abs(here - BlockDarkness(*tile, bx + 1, by));
            const int down = std::abs(here - BlockDarkness(*tile, bx, by + 1));
            if (bx + 1 < cols)
                inside = std::max(inside, right);
            else
                acrossRight = std::max(acrossRight, right);
            if (by + 1 < rows)
                inside = std::max(inside, down);
            else
                acrossDown = std::max(acrossDown, down);
        }
    EXPECT_LE(acrossRight, inside);
    EXPECT_LE(acrossDown, inside);
    // Calm: neighbouring blocks differ by at most one pixel in sixteen.
    EXPECT_LE(inside, 1);
}

TEST(DesktopArt, TheTileIsTwoQuietColours) {
    const auto tile = MakeDesktopTileBitmap();
    std::set<std::uint8_t> colours;
    int dark = 0;
    for (int y = 0; y < tile->Height(); ++y)
        for (int x = 0; x < tile->Width(); ++x) {
            colours.insert(tile->Pixel(x, y));
            dark += tile->Pixel(x, y) == 8;
        }
    EXPECT_EQ(colours, (std::set<std::uint8_t>{5, 8})); // slate and dark grey
    // The dark grey is a sprinkle, never the ground.
    EXPECT_LT(dark, tile->Width() * tile->Height() / 2);
    EXPECT_GT(dark, tile->Width() * tile->Height() / 20);
    EXPECT_EQ(tile->Palette(), nullptr); // system colours: the same in every video mode
}

TEST(DesktopArt, TheTrashCanHasATransparentSurround) {
    const auto can = MakeTrashCanBitmap();
    ASSERT_EQ(can->Width(), TrashCanWidth);
    ASSERT_EQ(can->Height(), TrashCanHeight);
    EXPECT_EQ(can->TransparentKey, TrashTransparentColor);
    const int w = can->Width(), h = can->Height();
    // The corners and the sides of the tapering foot let the desktop show.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {2, h - 5}})
        EXPECT_EQ(can->Pixel(x, y), TrashTransparentColor) << x << "," << y;
    // The body in the middle is drawn, outlined in black at its sides.
    EXPECT_NE(can->Pixel(w / 2, h / 2), TrashTransparentColor);
    int row = h / 2, firstDrawn = 0;
    while (firstDrawn < w && can->Pixel(firstDrawn, row) == TrashTransparentColor)
        ++firstDrawn;
    ASSERT_LT(firstDrawn, w);
    EXPECT_EQ(can->Pixel(firstDrawn, row), 0);
}

} // namespace
