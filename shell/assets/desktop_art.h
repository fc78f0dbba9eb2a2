// The desktop's own art: the palette every picture shares, where the desktop puts each
// picture, and the routines that paint them.
#pragma once

#include "shell/assets/canvas.h"

namespace wenlo {

// The palette: the desktop blue and its shades, a pale shelf and window body that black
// captions stand out on, and one warm accent.
namespace palette {
inline constexpr Rgb DesktopBlue{0, 50, 140};
inline constexpr Rgb SkyTop{24, 84, 176};
inline constexpr Rgb SkyBottom{0, 34, 104};
inline constexpr Rgb Shelf{214, 226, 244};
inline constexpr Rgb ShelfEdge{140, 166, 212};
inline constexpr Rgb ShelfShadow{0, 28, 84};
inline constexpr Rgb Body{228, 231, 238};
inline constexpr Rgb BodyLight{255, 255, 255};
inline constexpr Rgb BodyShade{150, 156, 176};
inline constexpr Rgb Ink{26, 30, 46};
inline constexpr Rgb TitleBase{120, 165, 235}; // title bars run from this down by 5 a line
inline constexpr Rgb TitleText{255, 255, 255};
inline constexpr Rgb BarTop{58, 100, 178};
inline constexpr Rgb BarBottom{16, 40, 98};
inline constexpr Rgb BarHighlight{130, 168, 232};
inline constexpr Rgb Tray{10, 26, 68};
inline constexpr Rgb Clock{255, 228, 150};
inline constexpr Rgb Accent{246, 150, 38};
inline constexpr Rgb AccentLight{255, 206, 112};
inline constexpr Rgb AccentDark{170, 80, 12};
inline constexpr Rgb Paper{252, 252, 246};
inline constexpr Rgb Steel{196, 200, 208};
inline constexpr Rgb Alarm{222, 58, 44};
inline constexpr Rgb AlarmDark{128, 20, 20};
inline constexpr Rgb Go{64, 176, 84};
} // namespace palette

// Where the desktop draws its pictures and captions (top-left corners, screen pixels).
namespace layout {
inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;
inline constexpr int TaskbarY = 452;
inline constexpr int TaskbarHeight = ScreenHeight - TaskbarY;
inline constexpr int StartButtonWidth = 32;
inline constexpr int IconSize = 48;
inline constexpr int IconX = 20;
inline constexpr int IconY[4] = {40, 120, 220, 320};
inline constexpr int CaptionX = 5;
inline constexpr int CaptionY[4] = {95, 180, 280, 380};
inline constexpr int ClockX = 596;
inline constexpr int ClockY = 457;
inline constexpr int MenuX = 0;
inline constexpr int MenuY = 149;
inline constexpr int MenuWidth = 147;
inline constexpr int MenuHeight = 301;
inline constexpr int EntryX = 12;
inline constexpr int EntrySize = 20;
inline constexpr int RunY = 375;
inline constexpr int AddItemY = 400;
inline constexpr int ShutDownY = 425;
inline constexpr int EntryTextX = 36;
inline constexpr int CloseButtonWidth = 14;
inline constexpr int CloseButtonHeight = 15;
} // namespace layout

// Desktop pieces (desktop_art.cpp).
Canvas DrawBackground();
Canvas DrawTaskbar();
// The start button over the left end of the taskbar it is drawn on.
Canvas DrawStartButton(const Canvas& taskbar);
Canvas DrawStartMenu();
// The menu entries' pictures over the part of the menu they are drawn on.
Canvas DrawRunEntry(Canvas base);
Canvas DrawAddItemEntry(Canvas base);
Canvas DrawShutDownEntry(Canvas base);
// The picture of the shut-down dialog, on the window body colour.
Canvas DrawShutDownPicture();
// The close button of themed windows, over the title bar lines it covers.
Canvas DrawCloseButton();

// Desktop icons over the part of the background they are drawn on (icon_art.cpp).
Canvas DrawComputerIcon(Canvas base);
Canvas DrawNotepadIcon(Canvas base);
Canvas DrawVideoIcon(Canvas base);
Canvas DrawPictureIcon(Canvas base);

} // namespace wenlo
