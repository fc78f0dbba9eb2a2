// The desktop's graphics operations on the shell's graphics library: the mode-selection
// module, the picture reader, the expanded-memory module, the software cursor and the core.
#pragma once

#include "shell/desktop/desktop_services.h"
#include "shell/graphics/ems_module.h"
#include "shell/graphics/mode_select.h"
#include "shell/graphics/mouse_cursor.h"

namespace wenlo {

// Carries out the desktop's graphics calls by passing them to the core or to one of three modules
// built on that same core, so modes, pictures, saved areas and the cursor share one state. Clicks
// take a separate path: PollMouse goes to the cursor module, while TakeLeftPress reads the mouse
// driver's event queue. ForgetMouseButtons therefore clears both the core's button state and that
// queue.
class LibraryBinding final : public DesktopLibrary {
public:
    // The core is held by reference, here and by the modules it is handed to, so it must outlive
    // this object.
    explicit LibraryBinding(GraphicsCore& core)
        : core_(core), svga_(core), ems_(core), cursor_(core) {}

    // The 16 is the bits per pixel that DesktopLibrary promises for this mode.
    void SetMode640x480() override { svga_.SetMode640x480(16); }
    void ReturnToTextMode() override { svga_.ReturnToTextMode(); }
    void PrintText(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                   ColourValue background) override {
        svga_.PrintText(x, y, text, foreground, background);
    }
    ColourValue MakeColour(int16_t r, int16_t g, int16_t b) override {
        return core_.MakeColour(r, g, b);
    }
    void ClearScreen(ColourValue colour) override { core_.ClearScreen(colour); }
    void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) override {
        core_.FillBox(x1, y1, x2, y2, colour);
    }
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) override {
        core_.DrawLine(x1, y1, x2, y2, colour, SolidLine);
    }
    void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) override {
        core_.DrawBox(x1, y1, x2, y2, colour);
    }
    void DrawImageFile(std::string_view file, int16_t x, int16_t y) override;

    uint16_t EmsAllocate(int32_t bytes) override { return ems_.EmsAllocate(bytes); }
    void GetEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle) override {
        ems_.GetEmsImage(x1, y1, x2, y2, handle);
    }
    void PutEmsImage(int16_t x, int16_t y, uint16_t handle) override {
        ems_.PutEmsImage(x, y, handle);
    }

    void PollMouse() override { cursor_.PollMouse(); }
    void HideMouse() override { cursor_.HideMouse(); }
    void ShowMouse() override { cursor_.ShowMouse(); }
    // Takes events off the queue up to and including the first left press. Others met on the way,
    // such as a press of another button, are dropped; later ones wait for the next call.
    std::optional<ScreenPoint> TakeLeftPress() override;
    void ForgetMouseButtons() override;

private:
    static constexpr int16_t SolidLine = -1; // every bit of the line pattern set
    static constexpr uint16_t LeftButton = 0x01;

    GraphicsCore& core_;
    Svga svga_;
    EmsModule ems_;
    SoftwareCursor cursor_;
};

} // namespace wenlo
