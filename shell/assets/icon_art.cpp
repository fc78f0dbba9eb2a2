// Paints the four desktop icons, 48x48 each: a computer for the file manager, a note pad for
// the editor, a film strip with a play sign for the video player and a framed landscape for
// the picture viewer.
#include "shell/assets/desktop_art.h"

namespace wenlo {

using namespace palette;

namespace {

// A soft shadow on the shelf under an object, in the box (x0,y0)-(x1,y1).
void DropShadow(Canvas& c, const Shape& shape, int x0, int y0, int x1, int y1) {
    c.FillShape(x0, y0, x1, y1, shape, [&c](int x, int y) { return Mix(c.At(x, y), Ink, 0.22); });
}

} // namespace

Canvas DrawComputerIcon(Canvas c) {
    DropShadow(c, Ellipse(24, 45.5, 21, 2.5), 0, 40, 47, 47);
    // Monitor case and screen.
    c.FillShape(4, 2, 43, 35, RoundRect(4, 2, 44, 35, 4), Ink);
    c.FillShape(5, 3, 42, 34, RoundRect(5, 3, 43, 34, 3),
                VerticalGradient(3, 34, Rgb{244, 244, 238}, Rgb{186, 190, 198}));
    c.FillShape(8, 6, 39, 29, RoundRect(8, 6, 40, 30, 2), Rgb{44, 50, 66});
    c.Fill(10, 8, 37, 27, VerticalGradient(8, 27, Rgb{70, 140, 232}, Rgb{14, 52, 140}));
    // A little window on the screen, and the shine of the glass.
    c.Fill(13, 11, 30, 22, Ink);
    c.Fill(14, 12, 29, 14, Accent);
    c.Fill(14, 15, 29, 21, Paper);
    c.Fill(16, 17, 25, 17, Rgb{150, 170, 200});
    c.Fill(16, 19, 22, 19, Rgb{150, 170, 200});
    c.FillShape(10, 8, 37, 27, Polygon({{10, 8}, {24, 8}, {10, 20}}),
                [&c](int x, int y) { return Mix(c.At(x, y), BodyLight, 0.18); });
    c.Fill(36, 31, 37, 32, Go);
    c.Fill(10, 31, 18, 31, BodyShade);
    // Stand and keyboard.
    c.Fill(19, 36, 28, 38, BodyShade);
    c.Fill(19, 36, 28, 36, Ink);
    c.FillShape(3, 38, 44, 46, Polygon({{7, 39}, {41, 39}, {45, 46}, {3, 46}}), Ink);
    c.FillShape(4, 39, 43, 45, Polygon({{8, 40}, {40, 40}, {43.5, 45}, {4.5, 45}}),
                VerticalGradient(40, 45, Rgb{236, 236, 230}, Steel));
    for (int x = 9; x <= 38; x += 3)
        c.Set(x, 41, Rgb{110, 116, 134});
    for (int x = 7; x <= 40; x += 3)
        c.Set(x, 43, Rgb{110, 116, 134});
    return c;
}

Canvas DrawNotepadIcon(Canvas c) {
    DropShadow(c, RoundRect(11, 8, 41, 47, 2), 10, 8, 43, 47);
    // The pad: paper, a blue binding with its spiral and ruled lines.
    c.FillShape(8, 4, 39, 45, RoundRect(8, 4, 40, 46, 2), Ink);
    c.Fill(9, 5, 38, 44, Paper);
    c.Fill(9, 5, 38, 12, VerticalGradient(5, 12, Rgb{90, 140, 226}, Rgb{30, 76, 170}));
    c.Fill(9, 13, 38, 13, Ink);
    for (int y = 19; y <= 40; y += 5)
        c.Fill(11, y, 36, y, Rgb{150, 184, 232});
    c.Fill(15, 14, 15, 44, Rgb{232, 110, 110});
    for (int x = 12; x <= 35; x += 6) {
        c.FillShape(x - 1, 1, x + 3, 10, RoundRect(x, 1, x + 3, 10, 1.5), Ink);
        c.FillShape(x, 2, x + 2, 9, RoundRect(x + 0.8, 2, x + 2.2, 9, 0.7), Steel);
    }
    // Handwriting on the first lines.
    c.Fill(18, 17, 31, 17, Rgb{60, 70, 110});
    c.Fill(18, 22, 27, 22, Rgb{60, 70, 110});
    // A pencil lying across the page, tip down to the left.
    const double ax = 44, ay = 16; // eraser end
    const double bx = 23, by = 40; // tip
    c.FillShape(18, 12, 47, 44, Segment(ax, ay, bx + 3.5, by - 4, 7.2), Ink);
    c.FillShape(18, 12, 47, 44, Segment(ax - 2.6, ay + 3, bx + 5, by - 6.3, 5), Rgb{250, 196, 48});
    c.FillShape(18, 12, 47, 44, Segment(ax - 1.8, ay + 2.1, ax - 4.4, ay + 5.1, 5.2),
                Rgb{236, 138, 150});
    c.FillShape(18, 12, 47, 44, Segment(ax - 5.0, ay + 5.8, ax - 6.3, ay + 7.3, 5.2), Steel);
    c.FillShape(18, 12, 47, 44,
                Polygon({{bx + 7.2, by - 9.6},
                         {bx + 2.3, by - 4.8},
                         {bx - 0.3, by + 0.4},
                         {bx + 4.4, by - 2.2}}),
                Rgb{240, 208, 158});
    c.FillShape(18, 12, 47, 44,
                Polygon({{bx + 1.6, by - 2.9}, {bx - 0.3, by + 0.4}, {bx + 2.9, by - 1.4}}), Ink);
    return c;
}

Canvas DrawVideoIcon(Canvas c) {
    DropShadow(c, RoundRect(5, 10, 47, 43, 3), 4, 10, 47, 44);
    // A strip of film with its sprocket holes.
    c.FillShape(2, 7, 45, 41, RoundRect(2, 7, 46, 41, 3), Rgb{30, 32, 42});
    for (int x = 5; x <= 41; x += 6) {
        c.FillShape(x, 9, x + 3, 13, RoundRect(x, 9.5, x + 3.5, 12.5, 0.8), Rgb{206, 212, 226});
        c.FillShape(x, 35, x + 3, 39, RoundRect(x, 35.5, x + 3.5, 38.5, 0.8), Rgb{206, 212, 226});
    }
    // The frame: an evening sky, and a play sign over it.
    c.Fill(6, 15, 41, 33, VerticalGradient(15, 33, Rgb{255, 196, 90}, Rgb{214, 72, 52}));
    c.Fill(6, 28, 41, 33, VerticalGradient(28, 33, Rgb{120, 40, 60}, Rgb{70, 24, 50}));
    c.FillShape(14, 16, 34, 33, Polygon({{19, 17.5}, {32.5, 24.5}, {19, 31.5}}), Rgb{120, 30, 24});
    c.FillShape(14, 15, 34, 33, Polygon({{18, 16.5}, {31.5, 23.5}, {18, 30.5}}), BodyLight);
    return c;
}

Canvas DrawPictureIcon(Canvas c) {
    DropShadow(c, RoundRect(6, 8, 47, 45, 2), 5, 8, 47, 46);
    // A gilt frame.
    c.FillShape(2, 4, 44, 42, RoundRect(2, 4, 45, 43, 2), Rgb{96, 60, 16});
    c.Fill(3, 5, 43, 41, VerticalGradient(5, 41, Rgb{240, 196, 96}, Rgb{186, 126, 40}));
    c.Bevel(7, 9, 39, 37, Rgb{150, 96, 26}, Rgb{252, 226, 150});
    // The landscape: sky, sun, mountains with snow, a green field.
    c.Fill(8, 10, 38, 36, VerticalGradient(10, 30, Rgb{96, 164, 246}, Rgb{206, 230, 255}));
    c.FillShape(8, 10, 38, 36, Circle(31, 17, 4.2), Rgb{255, 214, 70});
    c.FillShape(8, 10, 38, 36,
                Polygon({{8, 31}, {18, 18}, {24, 25}, {30, 20}, {39, 30}, {39, 37}, {8, 37}}),
                VerticalGradient(18, 32, Rgb{120, 120, 150}, Rgb{70, 80, 110}));
    c.FillShape(8, 10, 38, 36, Polygon({{15, 22}, {18, 18}, {21, 21.8}, {19, 21}, {17.5, 23}}),
                BodyLight);
    c.FillShape(8, 10, 38, 36, Polygon({{28, 22}, {30, 20}, {32.4, 22.4}, {30.5, 22}}), BodyLight);
    c.FillShape(8, 28, 38, 36, Ellipse(16, 40, 22, 10), Rgb{70, 160, 70});
    c.FillShape(8, 28, 38, 36, Ellipse(36, 42, 18, 11), Rgb{46, 130, 56});
    return c;
}

} // namespace wenlo
