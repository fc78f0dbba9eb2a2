// Paints the desktop pieces: background, taskbar, start button, start menu and its entries,
// the shut-down picture and the close button of themed windows.
#include "shell/assets/desktop_art.h"

#include <algorithm>
#include <cmath>

namespace wenlo {

using namespace palette;
using namespace layout;

namespace {

constexpr double Pi = 3.14159265358979;

// The emblem on the start button and the menu banner: a bold W, 16x12.
void StampEmblem(Canvas& c, int x, int y, Rgb ink, int scale) {
    c.Stamp(x, y,
            {
                "XX............XX",
                "XX............XX",
                "XX.....XX.....XX",
                "XX.....XX.....XX",
                ".XX...XXXX...XX.",
                ".XX...XXXX...XX.",
                ".XX..XX..XX..XX.",
                "..XX.XX..XX.XX..",
                "..XXXX....XXXX..",
                "..XXXX....XXXX..",
                "...XX......XX...",
                "...XX......XX...",
            },
            {{'X', ink}}, scale);
}

// The orange badge of the emblem filling the box (x0,y0)-(x1,y1), with its W.
void DrawBadge(Canvas& c, int x0, int y0, int x1, int y1, double radius, int scale) {
    c.FillShape(x0, y0, x1, y1, RoundRect(x0, y0, x1 + 1, y1 + 1, radius), AccentDark);
    c.FillShape(x0, y0, x1, y1, RoundRect(x0 + 1, y0 + 1, x1, y1, radius - 1),
                VerticalGradient(y0 + 1, y1 - 1, AccentLight, Accent));
    int w = 16 * scale;
    int h = 12 * scale;
    int ex = x0 + (x1 - x0 + 1 - w) / 2;
    int ey = y0 + (y1 - y0 + 1 - h) / 2;
    StampEmblem(c, ex + scale, ey + scale, AccentDark, scale);
    StampEmblem(c, ex, ey, BodyLight, scale);
}

// The power symbol: a ring open at the top and a bar through the gap, centred on (cx, cy).
void DrawPowerGlyph(Canvas& c, double cx, double cy, double r, double stroke, Rgb ink) {
    int x0 = static_cast<int>(cx - r - stroke);
    int y0 = static_cast<int>(cy - r - stroke * 2);
    int x1 = static_cast<int>(cx + r + stroke);
    int y1 = static_cast<int>(cy + r + stroke);
    c.FillShape(x0, y0, x1, y1, Ring(cx, cy, r - stroke / 2, r + stroke / 2, 38), ink);
    c.FillShape(x0, y0, x1, y1, Segment(cx, cy - r - stroke * 0.6, cx, cy - r * 0.15, stroke), ink);
}

// A round red power button of radius r centred on (cx, cy).
void DrawPowerButton(Canvas& c, double cx, double cy, double r) {
    int x0 = static_cast<int>(cx - r - 1);
    int y0 = static_cast<int>(cy - r - 1);
    int x1 = static_cast<int>(cx + r + 1);
    int y1 = static_cast<int>(cy + r + 1);
    c.FillShape(x0, y0, x1, y1, Circle(cx, cy, r), AlarmDark);
    c.FillShape(x0, y0, x1, y1, Circle(cx, cy, r - 1.2),
                VerticalGradient(y0, y1, Rgb{255, 128, 96}, Rgb{176, 30, 26}));
    c.FillShape(x0, y0, x1, y1, Ellipse(cx, cy - r * 0.45, r * 0.62, r * 0.34),
                [&c](int x, int y) { return Mix(c.At(x, y), BodyLight, 0.22); });
    double glyph = r * 0.52;
    double stroke = std::max(1.6, r * 0.17);
    DrawPowerGlyph(c, cx + 0.6, cy + 1.2, glyph, stroke, AlarmDark);
    DrawPowerGlyph(c, cx, cy + 0.6, glyph, stroke, BodyLight);
}

} // namespace

Canvas DrawBackground() {
    Canvas c(ScreenWidth, ScreenHeight);
    c.Fill(0, 0, ScreenWidth - 1, ScreenHeight - 1,
           VerticalGradient(0, ScreenHeight - 1, SkyTop, SkyBottom));

    // Soft waves of light spreading from a point below the bottom-right corner.
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            double d = std::hypot(x - 700.0, y - 640.0);
            if (d < 240 || d > 820) continue;
            double fade = std::sin((d - 240) / 580 * Pi);
            double wave = 0.5 + 0.5 * std::cos(d / 38.0 * Pi);
            c.Set(x, y, Mix(c.At(x, y), Rgb{90, 150, 230}, 0.16 * fade * wave * wave));
        }
    }

    // The name, large and quiet, at the bottom right.
    const int scale = 5;
    const int nameX = ScreenWidth - 5 * 8 * scale - 28;
    const int nameY = TaskbarY - 16 * scale - 14;
    c.Text(nameX + 3, nameY + 3, "Wenlo", Rgb{4, 30, 88}, RomFace::Font8x16, scale);
    c.Text(nameX, nameY, "Wenlo", Rgb{40, 94, 184}, RomFace::Font8x16, scale);

    // The pale shelf the icons and their black captions stand on.
    const int shelfRight = 123;
    const int shelfTop = 24;
    const int shelfBottom = 412;
    c.FillShape(0, shelfTop, shelfRight + 6, shelfBottom + 6,
                RoundRect(-20, shelfTop + 3, shelfRight + 5, shelfBottom + 5, 12),
                [&c](int x, int y) { return Mix(c.At(x, y), ShelfShadow, 0.45); });
    c.FillShape(0, shelfTop - 1, shelfRight + 1, shelfBottom + 1,
                RoundRect(-20, shelfTop - 1, shelfRight + 2, shelfBottom + 2, 11), ShelfEdge);
    c.FillShape(0, shelfTop, shelfRight, shelfBottom,
                RoundRect(-20, shelfTop, shelfRight + 1, shelfBottom + 1, 10), Shelf);
    return c;
}

Canvas DrawTaskbar() {
    Canvas c(ScreenWidth, TaskbarHeight);
    c.Fill(0, 0, ScreenWidth - 1, TaskbarHeight - 1,
           VerticalGradient(1, TaskbarHeight - 1, BarTop, BarBottom));
    c.Fill(0, 0, ScreenWidth - 1, 0, BarHighlight);
    c.Fill(0, TaskbarHeight - 1, ScreenWidth - 1, TaskbarHeight - 1, Rgb{8, 22, 60});

    // Groove between the start button and the rest of the bar.
    c.Fill(StartButtonWidth + 3, 4, StartButtonWidth + 3, TaskbarHeight - 5, Rgb{10, 28, 72});
    c.Fill(StartButtonWidth + 4, 4, StartButtonWidth + 4, TaskbarHeight - 5, Rgb{96, 136, 206});

    // The sunken tray the clock is written into.
    const int trayX = ClockX - 8;
    c.Fill(trayX, 3, ScreenWidth - 1, TaskbarHeight - 4, Tray);
    c.Bevel(trayX, 3, ScreenWidth - 1, TaskbarHeight - 4, Rgb{4, 12, 40}, Rgb{96, 132, 200});
    return c;
}

Canvas DrawStartButton(const Canvas& taskbar) {
    Canvas c = taskbar.Crop(0, 0, StartButtonWidth, TaskbarHeight);
    DrawBadge(c, 1, 2, StartButtonWidth - 2, TaskbarHeight - 3, 4, 1);
    return c;
}

Canvas DrawStartMenu() {
    Canvas c(MenuWidth, MenuHeight, Body);
    const int right = MenuWidth - 1;
    const int bottom = MenuHeight - 1;
    c.Bevel(0, 0, right, bottom, BodyLight, Ink);
    c.Bevel(1, 1, right - 1, bottom - 1, Rgb{244, 246, 250}, BodyShade);

    // Banner: the emblem and the name on the title-bar blue.
    const int bannerBottom = 172;
    c.Fill(3, 3, right - 3, bannerBottom,
           VerticalGradient(3, bannerBottom, Rgb{20, 62, 150}, TitleBase));
    for (int y = 3; y <= bannerBottom; ++y) // light falling from the top left
        for (int x = 3; x <= right - 3; ++x) {
            double d = std::hypot(x - 20.0, y - 10.0);
            if (d < 150) c.Set(x, y, Mix(c.At(x, y), Rgb{150, 190, 250}, 0.18 * (1 - d / 150)));
        }
    DrawBadge(c, 43, 22, 103, 73, 10, 3);
    const int nameWidth = 5 * 8 * 2;
    const int nameX = (MenuWidth - nameWidth) / 2;
    c.Text(nameX + 2, 94, "Wenlo", Rgb{8, 30, 86}, RomFace::Font8x16, 2);
    c.Text(nameX, 92, "Wenlo", BodyLight, RomFace::Font8x16, 2);
    c.Text((MenuWidth - 7 * 8) / 2, 134, "desktop", Rgb{226, 236, 255}, RomFace::Font8x16);
    c.Fill(3, bannerBottom + 1, right - 3, bannerBottom + 2, Accent);

    // Groove above the three entries.
    const int grooveY = RunY - MenuY - 9;
    c.Fill(8, grooveY, right - 8, grooveY, BodyShade);
    c.Fill(8, grooveY + 1, right - 8, grooveY + 1, BodyLight);
    return c;
}

Canvas DrawRunEntry(Canvas c) {
    // A small console window with a prompt.
    c.FillShape(0, 1, 19, 18, RoundRect(1, 2, 19, 18, 2), Ink);
    c.Fill(2, 3, 17, 5, TitleBase);
    c.Fill(2, 6, 17, 16, Rgb{14, 30, 74});
    c.Stamp(4, 8,
            {
                "X.......",
                ".X......",
                "..X.....",
                ".X......",
                "X...XXXX",
            },
            {{'X', Rgb{120, 236, 120}}});
    return c;
}

Canvas DrawAddItemEntry(Canvas c) {
    // A page with a green plus.
    c.Stamp(2, 1,
            {
                "#########...",
                "#wwwwwww#w#.",
                "#wwwwwww#ww#",
                "#wwwwwww####",
                "#wllllllllw#",
                "#wwwwwwwwww#",
                "#wllllllllw#",
                "#wwwwwwwwww#",
                "#wllllllllw#",
                "#wwwwwwwwww#",
                "#wlllllwwww#",
                "#wwwwwwwwww#",
                "#wwwwwwwwww#",
                "#wwwwwwwwww#",
                "#wwwwwwwwww#",
                "#wwwwwwwwww#",
                "############",
            },
            {{'#', Ink}, {'w', Paper}, {'l', Rgb{150, 182, 228}}});
    c.FillShape(8, 8, 19, 19, Circle(14, 14, 5.6), Rgb{24, 96, 40});
    c.FillShape(8, 8, 19, 19, Circle(14, 14, 4.6), Go);
    c.Fill(13, 11, 14, 16, BodyLight);
    c.Fill(11, 13, 16, 14, BodyLight);
    return c;
}

Canvas DrawShutDownEntry(Canvas c) {
    DrawPowerButton(c, 10, 10, 9);
    return c;
}

Canvas DrawShutDownPicture() {
    Canvas c(IconSize, IconSize, Body);
    // A soft shadow under the button.
    c.FillShape(0, 0, IconSize - 1, IconSize - 1, Ellipse(24.5, 44, 15, 2.6),
                [&c](int x, int y) { return Mix(c.At(x, y), BodyShade, 0.7); });
    DrawPowerButton(c, 24, 23, 20);
    return c;
}

Canvas DrawCloseButton() {
    // The title bar lines behind the corners: the window's title starts at y1, the button at
    // y1 + 3, and line d of the bar is the base colour less 5 d.
    auto titleLine = [](int d) {
        return Rgb{static_cast<uint8_t>(TitleBase.R - 5 * d),
                   static_cast<uint8_t>(TitleBase.G - 5 * d),
                   static_cast<uint8_t>(TitleBase.B - 5 * d)};
    };
    Canvas c(CloseButtonWidth, CloseButtonHeight);
    for (int y = 0; y < CloseButtonHeight; ++y)
        c.Fill(0, y, CloseButtonWidth - 1, y, titleLine(y + 3));
    c.Stamp(0, 0,
            {
                ".############.",
                "#hhhhhhhhhhhh#",
                "#ffffffffffff#",
                "#ffwwffffwwff#",
                "#fffwwffwwfff#",
                "#ffffwwwwffff#",
                "#fffffwwfffff#",
                "#ggggwwwwgggg#",
                "#gggwwggwwggg#",
                "#ggwwggggwwgg#",
                "#gggggggggggg#",
                "#gggggggggggg#",
                "#dddddddddddd#",
                "#dddddddddddd#",
                ".############.",
            },
            {{'#', AlarmDark},
             {'h', Rgb{255, 150, 128}},
             {'f', Alarm},
             {'g', Rgb{196, 42, 34}},
             {'d', Rgb{170, 34, 28}},
             {'w', BodyLight}});
    return c;
}

} // namespace wenlo
