// platform-demo's drawing.
#include "platform/demo/demo_scene.h"

#include "platform/bios/rom_fonts.h"
#include "platform/display/text_screen.h"

namespace platform::demo {

// Paints the demo's graphics screen as palette indices, so the colours depend on LoadPalette
// having filled entries 0 to 31. DrawScene repaints everything from the background up and draws
// the cross last, which keeps it on top and erases its old position.
void LoadPalette(Palette& palette) {
    const auto standard = StandardTextColours();
    for (int i = 0; i < 16; ++i)
        palette[i] = standard[i];
    for (int i = 0; i < 16; ++i) {
        // 15 * 17 = 255, so 16 steps span black to white exactly.
        const auto level = static_cast<uint8_t>(i * 17);
        palette[16 + i] = {level, level, level};
    }
}

void DrawString(Surface& screen, int x, int y, std::string_view text, uint8_t colour) {
    for (char c : text) {
        // Without the cast, a signed char above 127 would index before the font.
        const auto glyph = static_cast<uint8_t>(c);
        for (int row = 0; row < 16; ++row) {
            // One byte per glyph row; bit 7 is the leftmost pixel.
            const uint8_t bits = RomFont8x16[glyph * 16 + row];
            for (int col = 0; col < 8; ++col)
                if (bits & (0x80 >> col)) screen.SetPixel(x + col, y + row, colour);
        }
        x += 8;
    }
}

void DrawScene(Surface& screen, int mx, int my, bool pressed) {
    screen.Fill(1); // blue
    DrawString(screen, 40, 24, "platform-demo: Esc quits, T shows text mode", 15);
    for (const Box& b : Boxes)
        screen.FillRect(b.x, b.y, b.w, b.h, b.colour);
    for (int i = 0; i < 16; ++i)
        screen.FillRect(200 + i * 16, 260, 16, 40, static_cast<uint8_t>(16 + i));
    const uint8_t cross = pressed ? 12 : 15;
    screen.FillRect(mx - 6, my, 13, 1, cross);
    screen.FillRect(mx, my - 6, 1, 13, cross);
}

} // namespace platform::demo
