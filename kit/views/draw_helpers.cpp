// Drawing helpers shared by the views.
#include "kit/views/draw_helpers.h"

namespace kit {

// Text helpers treat "~" as a switch between normal and hot colour that is never drawn, so the
// measuring and drawing calls both leave it out. The edge helpers draw just inside the given
// rectangle.
std::string StripHotMarks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '~') out += c;
    return out;
}

int HotTextWidth(std::string_view text, const Font& font) {
    return font.TextWidth(StripHotMarks(text));
}

int DrawHotText(DrawContext& dc, Point p, std::string_view text, std::uint8_t color,
                std::uint8_t hotColor) {
    int x = p.X;
    bool hot = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '~') {
            // "~F~ile" draws "F" hot, then "ile" in the normal colour.
            hot = !hot;
            ++i;
            continue;
        }
        std::size_t j = text.find('~', i);
        // Without another mark the run reaches the end, so an unclosed "~" keeps the rest hot.
        if (j == std::string_view::npos) j = text.size();
        x = dc.DrawText({x, p.Y}, text.substr(i, j - i), hot ? hotColor : color);
        i = j;
    }
    return x - p.X;
}

void DrawBevelEdge(DrawContext& dc, const Rect& r, bool raised) {
    dc.DrawBevelBox(r, 0, {}, raised ? BevelRaised : BevelSunken);
}

void DrawDottedFrame(DrawContext& dc, const Rect& r, std::uint8_t color) {
    if (r.Empty()) return;
    for (int x = r.Left; x < r.Right; x += 2) {
        dc.PutPixel({x, r.Top}, color);
        // Right and Bottom are exclusive, hence the - 1.
        dc.PutPixel({x, r.Bottom - 1}, color);
    }
    for (int y = r.Top; y < r.Bottom; y += 2) {
        dc.PutPixel({r.Left, y}, color);
        dc.PutPixel({r.Right - 1, y}, color);
    }
}

} // namespace kit
