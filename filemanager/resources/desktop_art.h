// The desktop's own pictures, generated at build time: the picture tiled over the desktop
// (bundle bitmap 21) and the trash can painted on it (bitmap 20). Like the other pictures
// they use the 16 system colours directly.
#pragma once

#include "filemanager/app/trash_icon.h"
#include "kit/gfx/bitmap.h"

#include <cstdint>
#include <memory>

namespace norp {

namespace ArtId {
constexpr std::uint16_t TrashCan = TrashPictureIndex;
constexpr std::uint16_t DesktopTile = DesktopPictureIndex;
} // namespace ArtId

constexpr int TrashCanWidth = 48, TrashCanHeight = 64;
constexpr int DesktopTileWidth = 300, DesktopTileHeight = 160;
// The trash can's pixels of this colour are not drawn (the desktop shows through).
constexpr std::uint8_t TrashTransparentColor = 13;

std::unique_ptr<kit::Bitmap> MakeTrashCanBitmap();
// Waves of slate and dark grey, dithered; every wave's period divides the picture's width
// and height, so the tiles join without a seam.
std::unique_ptr<kit::Bitmap> MakeDesktopTileBitmap();

} // namespace norp
