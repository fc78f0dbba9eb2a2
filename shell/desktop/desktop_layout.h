// Where the desktop puts things: pictures, captions, the clock, the start menu, the shut-down
// dialog, and the hot spots the main loop tests the mouse against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wenlo {

struct ScreenPoint {
    int16_t X = 0, Y = 0;
};

// A rectangle that is hit when a point lies strictly inside: X1 < x < X2 and Y1 < y < Y2.
struct HotSpot {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    constexpr bool Contains(int16_t x, int16_t y) const {
        return X1 < x && x < X2 && Y1 < y && y < Y2;
    }
};

// One desktop icon: its picture and caption, what it starts, and where it is hit.
struct DesktopIcon {
    const char* Picture;
    ScreenPoint PictureAt;
    const char* Caption;
    ScreenPoint CaptionAt;
    const char* Program;
    HotSpot Spot;
};

namespace desktop {

inline constexpr int16_t Width = 640;
inline constexpr int16_t Height = 480;
inline constexpr uint8_t Blue[3] = {0, 50, 140}; // the desktop colour

inline constexpr ScreenPoint BackgroundAt{0, 0};
inline constexpr ScreenPoint TaskbarAt{0, 452};
inline constexpr ScreenPoint StartButtonAt{0, 452};
inline constexpr ScreenPoint ClockAt{596, 457};
// The box the clock text is drawn in: five 8x16 characters.
inline constexpr int16_t ClockWidth = 5 * 8, ClockHeight = 16;

// In drawing order; the order of the main loop's tests is in the loop itself.
inline constexpr std::array<DesktopIcon, 4> Icons{{
    {"system.BMP", {20, 40}, "My Computer", {5, 95}, "norp.exe", {20, 40, 68, 88}},
    {"mestel.bmp", {20, 120}, " Note pad", {5, 180}, "mestel.exe", {20, 120, 68, 168}},
    {"haldo.bmp", {20, 220}, "Video Player", {5, 280}, "haldo.exe", {20, 220, 68, 268}},
    {"ribbe.bmp", {20, 320}, "Picture Viewer", {5, 380}, "ribbe.exe", {20, 320, 68, 368}},
}};
inline constexpr size_t FileManagerIcon = 0, EditorIcon = 1, VideoIcon = 2, PictureIcon = 3;

inline constexpr HotSpot CreditsCorner{620, 460, 640, 480};
inline constexpr HotSpot StartButton{0, 450, 32, 482};
inline constexpr HotSpot ShutDownEntry{12, 425, 115, 447};
inline constexpr HotSpot ShutDownPicture{250, 170, 298, 218};

} // namespace desktop

namespace startmenu {

// The screen area the menu covers, kept in expanded memory while the menu is open.
inline constexpr int16_t SavedX1 = 0, SavedY1 = 149, SavedX2 = 146, SavedY2 = 449;
inline constexpr int32_t SaveBytes = 256000; // 16 pages, room for 147x301 pixels at 4 bytes
inline constexpr ScreenPoint PanelAt{0, 149};
inline constexpr ScreenPoint ShutDownPictureAt{12, 425};
inline constexpr ScreenPoint AddItemPictureAt{12, 400};
inline constexpr ScreenPoint RunPictureAt{12, 375};
inline constexpr ScreenPoint AddItemTextAt{36, 403};
inline constexpr ScreenPoint ShutDownTextAt{36, 428};
inline constexpr ScreenPoint RunTextAt{36, 378};

} // namespace startmenu

namespace shutdown {

inline constexpr int16_t X1 = 150, Y1 = 100, X2 = 450, Y2 = 300;
inline constexpr const char* Title = "Shut down?";
inline constexpr ScreenPoint PictureAt{250, 170};

} // namespace shutdown

} // namespace wenlo
