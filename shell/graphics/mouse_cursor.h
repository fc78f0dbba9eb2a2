// SoftwareCursor: the 16 x 16 mouse cursor the library draws into the visual page itself,
// keeping the pixels it covers in a save-under buffer. Its state lives in GraphicsState, so
// any number of these handles may be made over one GraphicsCore.
#pragma once

#include "shell/graphics/graphics_core.h"

#include <cstdint>
#include <span>

namespace wenlo {

class SoftwareCursor {
public:
    explicit SoftwareCursor(GraphicsCore& core) : core_(core) {}

    // The position and buttons the mouse driver last reported (bit 0 left, 1 right, 2 middle).
    int16_t MouseX() const { return core_.State().Mouse.X; }
    int16_t MouseY() const { return core_.State().Mouse.Y; }
    uint16_t MouseButtons() const { return core_.State().Mouse.Buttons; }

    // Takes the position from the driver and draws the cursor if it is hidden; the first show
    // after a mode set builds the default arrow.
    void ShowMouse();
    // Puts back what the cursor covers, if it is shown.
    void HideMouse();
    // Moves a shown cursor to the position the event handler stored; no driver call.
    void PollMouse();
    // Moves the driver's pointer and the cursor.
    void SetMousePosition(int16_t x, int16_t y);
    // The image's pixel value that is not drawn, in the current format, stored as given.
    void SetCursorTransparentColour(PixelValue pixel);
    // Installs 256 pixels in the current format (no header) as the image and shows the cursor.
    // An image shorter than 256 pixels is ignored.
    void SetCursorImage(std::span<const uint8_t> image);
    // Limits the pointer to the rectangle (corners in any order).
    void SetMouseWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // Mouse speeds, with a double-speed threshold of 64.
    void SetMouseSensitivity(int16_t horizontal, int16_t vertical);
    // The white arrow with a black outline, top-left hot spot; shows the cursor afterwards.
    void BuildDefaultCursor();

    // A page flip carries a shown cursor to the new page: BeginPageFlip before the visual line
    // offset changes, ShowOnNewPage after, EndPageFlip once the display start is set (it waits
    // for the next retrace and erases the cursor from the page no longer shown).
    struct PageFlip {
        bool Carried = false;
        int16_t X = 0, Y = 0;
        uint32_t OldLineOffset = 0;
    };
    PageFlip BeginPageFlip();
    void ShowOnNewPage(const PageFlip& flip);
    void EndPageFlip(const PageFlip& flip);

private:
    // Saves the background at the drawn position and draws the image over it.
    void DrawAtDrawnPosition();
    // Draws `buffer` at (x, y) of the page at `lineOffset`, opaque, without transparency.
    void Restore(std::span<const uint8_t> buffer, int16_t x, int16_t y, uint32_t lineOffset);

    GraphicsCore& core_;
};

} // namespace wenlo
