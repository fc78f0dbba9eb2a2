// The file manager's own pictures, generated at build time: the splash picture (bundle bitmap
// 46), the windowing kit's about picture (48), the button faces (30-32, 36-38) and the drive
// icons (60-65). They use the 16 system colours directly, so they look the same in every video
// mode.
#pragma once

#include "kit/gfx/bitmap.h"

#include <memory>
#include <string_view>

namespace norp {

namespace ArtId {
constexpr std::uint16_t OkButton = 30;
constexpr std::uint16_t CancelButton = 31;
constexpr std::uint16_t HelpButton = 32;
constexpr std::uint16_t AddButton = 36;
constexpr std::uint16_t DeleteButton = 37;
constexpr std::uint16_t ChangeButton = 38;
constexpr std::uint16_t Splash = 46;
constexpr std::uint16_t KitAbout = 48;
} // namespace ArtId

std::unique_ptr<kit::Bitmap> MakeSplashBitmap();   // 366 x 229
std::unique_ptr<kit::Bitmap> MakeKitAboutBitmap(); // 512 x 180

// The button faces, 64 x 40: a picture on the left and the word beside it (OK 30, Cancel 31,
// Help 32, Add 36, Delete 37, Change 38). Empty for another id.
std::unique_ptr<kit::Bitmap> MakeButtonBitmap(std::uint16_t id);
// The ids of every button face, OK's included.
constexpr std::uint16_t ButtonBitmapIds[] = {ArtId::OkButton,     ArtId::CancelButton,
                                             ArtId::HelpButton,   ArtId::AddButton,
                                             ArtId::DeleteButton, ArtId::ChangeButton};

// Drive icons: kind 0 diskette, 1 fixed disk, 2 any other drive; size index 0 is 16 x 12 (it
// fits the rows of fonts up to 17 pixels, a row being the font's height and 2), size index 1
// is 24 x 18 (for fonts of 18 pixels and more). Pixels of TransparentIconColor are not drawn.
constexpr int DriveIconKinds = 3;
constexpr std::uint8_t TransparentIconColor = 13;
int DriveIconWidth(int sizeIndex);
int DriveIconHeight(int sizeIndex);
std::unique_ptr<kit::Bitmap> MakeDriveIcon(int kind, int sizeIndex);

// The tree window's pictures, drawn from text grids: the file-kind icons of the file list
// (bundle bitmaps 9-13: program, text, other, system, picture), the folder icons of the tree
// (14-19: no subdirectories, closed, open, and the same three for the focused row), and the
// mouse cursors 50-55 (the divider's two-way arrow, then the drag cursors: move one file,
// copy one, move several, copy several, refused drop). Icons are 8 pixels high so they fit the file
// views' rows.
constexpr std::uint16_t FirstKindIconId = 9;
constexpr int KindIconCount = 5;
constexpr std::uint16_t FirstFolderIconId = 14;
constexpr int FolderIconCount = 6;
constexpr std::uint16_t FirstCursorId = 50;
constexpr int CursorCount = 6;
std::unique_ptr<kit::Bitmap> MakeKindIcon(int kind);
std::unique_ptr<kit::Bitmap> MakeFolderIcon(int index);
std::unique_ptr<kit::Bitmap> MakeWindowCursor(int index);

// Draws text in the block letters of the pictures (upper-case letters, digits and a few
// signs; others are left blank) at (x, y), each pixel of the 5 x 7 letter grid scale pixels
// wide; returns the width drawn.
int DrawBlockText(kit::Bitmap& bitmap, int x, int y, std::string_view text, int scale,
                  std::uint8_t color);
int BlockTextWidth(std::string_view text, int scale);

} // namespace norp
