// The software mouse cursor: save-under, drawing and restoring on the visual page, the default
// arrow, the mouse driver calls, and the cursor's part of a page flip.
#include "shell/graphics/mouse_cursor.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wenlo {

namespace {

// The VGA input status register; bit 3 reads 1 during vertical retrace, and EndPageFlip times the
// erasing of the old page by it.
constexpr uint16_t RetracePort = 0x3DA;
constexpr uint8_t RetraceBit = 0x08;
constexpr uint16_t DoubleSpeedThreshold = 64;

// The default arrow, row 0 first, bit 15 the leftmost pixel: a set transparency bit leaves the
// pixel out, otherwise the colour bit gives white (1) or black (0).
constexpr uint16_t ArrowTransparency[16] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x003F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
};
// Row 1 as an example: transparency 1FFFh clears bits 15 to 13 and colour 4000h sets bit 14, so
// the row starts black, white, black and the rest is left out.
constexpr uint16_t ArrowColour[16] = {
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7800, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};
// Differs from both black and ArrowWhite at every pixel size, so no arrow pixel is mistaken for a
// gap.
constexpr uint32_t ArrowTransparent = 0xFF;

uint32_t ArrowWhite(uint32_t bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1:
        return 0x0F; // palette index 15
    case 2:
        return 0xFFFF;
    default:
        return 0x00FFFFFF;
    }
}

// Cursor drawing addresses a page other than the active one for its duration: the active line
// offset, the transparent colour and the level are put back when it ends.
class DrawingScope {
public:
    // The initialisers save the old values before the body overwrites them.
    DrawingScope(GraphicsState& state, uint32_t lineOffset, int32_t transparent, uint16_t level)
        : state_(state), lineOffset_(state.ActiveLineOffset), transparent_(state.TransparentColour),
          level_(state.AlphaLevel) {
        state.ActiveLineOffset = lineOffset;
        state.TransparentColour = transparent;
        state.AlphaLevel = level;
    }
    ~DrawingScope() {
        state_.ActiveLineOffset = lineOffset_;
        state_.TransparentColour = transparent_;
        state_.AlphaLevel = level_;
    }
    // A copy would put the saved values back a second time, possibly over newer ones.
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    GraphicsState& state_;
    uint32_t lineOffset_;
    int32_t transparent_;
    uint16_t level_;
};

// The sum is formed in 32 bits and capped: a corner of 32760 gives 32767, where a plain 16-bit
// result would turn negative.
int16_t FarCorner(int16_t corner) {
    return static_cast<int16_t>(std::min<int32_t>(corner + CursorState::Size - 1, INT16_MAX));
}

} // namespace

void SoftwareCursor::DrawAtDrawnPosition() {
    GraphicsState& state = core_.State();
    CursorState& cursor = state.Cursor;
    const int16_t x = cursor.DrawnX, y = cursor.DrawnY;
    // The cursor image keeps the current level; only its own see-through value is used.
    DrawingScope scope(state, state.VisualLineOffset, static_cast<int32_t>(cursor.TransparentPixel),
                       state.AlphaLevel);
    // Capturing comes first; after drawing, the save-under would hold the cursor's own pixels and
    // restoring could not erase it.
    CaptureBlock(core_, x, y, FarCorner(x), FarCorner(y), cursor.SaveUnder);
    DrawBlock(core_, x, y, cursor.Image);
}

// The page is a parameter because EndPageFlip restores on the old page, while hiding and moving
// work on the visual one.
void SoftwareCursor::Restore(std::span<const uint8_t> buffer, int16_t x, int16_t y,
                             uint32_t lineOffset) {
    DrawingScope scope(core_.State(), lineOffset, -1, 0);
    DrawBlock(core_, x, y, buffer);
}

void SoftwareCursor::ShowMouse() {
    GraphicsState& state = core_.State();
    const platform::MouseState position = core_.Machine().Mouse().GetState();
    state.Mouse.X = position.x;
    state.Mouse.Y = position.y;
    // BuildDefaultCursor clears the flag and calls back here, so the nested call draws the arrow
    // and this one then returns at the Shown test.
    if (state.ModeChanged) BuildDefaultCursor();
    CursorState& cursor = state.Cursor;
    // A cursor already on screen stays where it is drawn; the position stored above takes effect
    // at the next PollMouse.
    if (cursor.Shown) return;
    cursor.Shown = true;
    cursor.DrawnX = state.Mouse.X;
    cursor.DrawnY = state.Mouse.Y;
    DrawAtDrawnPosition();
}

void SoftwareCursor::HideMouse() {
    GraphicsState& state = core_.State();
    CursorState& cursor = state.Cursor;
    if (!cursor.Shown) return;
    cursor.Shown = false;
    // After a mode set the save-under holds pixels of the old screen: they are not put back.
    if (state.ModeChanged) return;
    // Uses the drawn position, not the mouse position, which may have changed since the save-under
    // was taken.
    Restore(cursor.SaveUnder, cursor.DrawnX, cursor.DrawnY, state.VisualLineOffset);
}

void SoftwareCursor::PollMouse() {
    GraphicsState& state = core_.State();
    CursorState& cursor = state.Cursor;
    if (!cursor.Shown || state.ModeChanged) return;
    const int16_t x = state.Mouse.X, y = state.Mouse.Y;
    if (x == cursor.DrawnX && y == cursor.DrawnY) return;
    // The save-under belongs to the old position, so it goes back before DrawnX and DrawnY change
    // and the next capture overwrites it.
    Restore(cursor.SaveUnder, cursor.DrawnX, cursor.DrawnY, state.VisualLineOffset);
    cursor.DrawnX = x;
    cursor.DrawnY = y;
    DrawAtDrawnPosition();
}

void SoftwareCursor::SetMousePosition(int16_t x, int16_t y) {
    GraphicsState& state = core_.State();
    const bool wasShown = state.Cursor.Shown;
    if (wasShown) HideMouse();
    // The driver is set before ShowMouse, which reads the position back from it.
    core_.Machine().Mouse().SetPosition(x, y);
    state.Mouse.X = x;
    state.Mouse.Y = y;
    if (wasShown) ShowMouse();
}

void SoftwareCursor::SetCursorTransparentColour(PixelValue pixel) {
    core_.State().Cursor.TransparentPixel = pixel;
}

void SoftwareCursor::SetCursorImage(std::span<const uint8_t> image) {
    GraphicsState& state = core_.State();
    // 256 pixels: 256 bytes at one byte per pixel, 1024 at four.
    const size_t bytes = size_t{CursorState::Size} * CursorState::Size * state.BytesPerPixel;
    if (image.size() < bytes) return;
    // Hiding must precede the clearing of ModeChanged, since that flag tells HideMouse whether the
    // save-under still matches the screen.
    HideMouse();
    CursorState& cursor = state.Cursor;
    std::memcpy(cursor.Image.data() + BlockHeaderBytes, image.data(), bytes);
    for (CursorState::Buffer* buffer : {&cursor.Image, &cursor.SaveUnder, &cursor.Flip})
        WriteBlockHeader(*buffer, CursorState::Size - 1, CursorState::Size - 1);
    // With the flag still set, ShowMouse would replace the new image by the default arrow.
    state.ModeChanged = false;
    ShowMouse();
}

void SoftwareCursor::SetMouseWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The ranges are passed low end first: 600 and 100 become 100 to 600.
    if (x1 >= x2) std::swap(x1, x2);
    if (y1 >= y2) std::swap(y1, y2);
    auto& mouse = core_.Machine().Mouse();
    mouse.SetHorizontalRange(x1, x2);
    mouse.SetVerticalRange(y1, y2);
}

void SoftwareCursor::SetMouseSensitivity(int16_t horizontal, int16_t vertical) {
    core_.Machine().Mouse().SetSensitivity(static_cast<uint16_t>(horizontal),
                                           static_cast<uint16_t>(vertical), DoubleSpeedThreshold);
}

void SoftwareCursor::BuildDefaultCursor() {
    GraphicsState& state = core_.State();
    if (state.Cursor.Shown) HideMouse();
    CursorState& cursor = state.Cursor;
    for (CursorState::Buffer* buffer : {&cursor.Image, &cursor.SaveUnder, &cursor.Flip})
        WriteBlockHeader(*buffer, CursorState::Size - 1, CursorState::Size - 1);
    cursor.TransparentPixel = ArrowTransparent;
    const uint32_t size = state.BytesPerPixel;
    const uint32_t white = ArrowWhite(size);
    uint8_t* at = cursor.Image.data() + BlockHeaderBytes;
    for (int row = 0; row < CursorState::Size; ++row) {
        for (int column = 0; column < CursorState::Size; ++column) {
            // Column 0 tests 8000h and column 15 tests 0001h.
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> column);
            const uint32_t pixel = (ArrowTransparency[row] & bit) != 0 ? ArrowTransparent
                                   : (ArrowColour[row] & bit) != 0     ? white
                                                                       : 0;
            // Low byte first: FFh becomes FF 00 at two bytes per pixel and FF 00 00 00 at four.
            for (uint32_t i = 0; i < size; ++i)
                *at++ = static_cast<uint8_t>(pixel >> 8 * i);
        }
    }
    // Cleared before ShowMouse, which would otherwise call this method again without end.
    state.ModeChanged = false;
    ShowMouse();
}

SoftwareCursor::PageFlip SoftwareCursor::BeginPageFlip() {
    GraphicsState& state = core_.State();
    CursorState& cursor = state.Cursor;
    PageFlip flip;
    // The returned flip has Carried false, which turns the two later steps into no-ops.
    if (!cursor.Shown || state.ModeChanged) return flip;
    flip.Carried = true;
    flip.X = cursor.DrawnX;
    flip.Y = cursor.DrawnY;
    flip.OldLineOffset = state.VisualLineOffset;
    // ShowOnNewPage captures the new page into SaveUnder, so the old page's background is kept
    // apart until EndPageFlip.
    cursor.Flip = cursor.SaveUnder;
    return flip;
}

void SoftwareCursor::ShowOnNewPage(const PageFlip& flip) {
    if (!flip.Carried) return;
    // Hidden without restoring: the old page keeps its cursor until the display has left it.
    core_.State().Cursor.Shown = false;
    // Captures and draws on the new page, as the visual line offset has changed by now. The driver
    // is read again, so the cursor may land elsewhere than at flip.X and flip.Y.
    ShowMouse();
}

void SoftwareCursor::EndPageFlip(const PageFlip& flip) {
    if (!flip.Carried) return;
    auto& ports = core_.Machine().Io();
    // A retrace already under way is waited out first, so that the second loop catches the start
    // of a fresh one.
    while ((ports.In8(RetracePort) & RetraceBit) != 0) {
    }
    while ((ports.In8(RetracePort) & RetraceBit) == 0) {
    }
    // The position and line offset come from the flip, because the cursor state already describes
    // the new page.
    Restore(core_.State().Cursor.Flip, flip.X, flip.Y, flip.OldLineOffset);
}

} // namespace wenlo
