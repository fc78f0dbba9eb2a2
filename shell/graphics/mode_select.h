// Svga: the shell's mode-selection module. It finds and sets a VESA mode by resolution and
// depth, keeps the pixel format index of the mode, names the machine's modes, returns to text
// mode, wraps the core's text and block routines, and ends the program on fatal conditions.
#pragma once

#include "shell/graphics/graphics_core.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wenlo {

// The exit code of a program the graphics library ends on a fatal condition.
inline constexpr uint8_t FatalExitCode = 1;

class Svga {
public:
    explicit Svga(GraphicsCore& core) : core_(core) {}

    GraphicsCore& Core() { return core_; }

    // Finds the lowest VBE mode of that width, height and depth and sets it with the 8x16
    // font. Without a VESA BIOS, or without such a mode (320x200x8 falls back to mode 13h),
    // the program ends with the text printed in text mode.
    void SetVesaMode(int16_t width, int16_t height, int16_t bitsPerPixel);

    // The common resolutions; the first three select the 8x8 font.
    void SetMode320x200(int16_t bitsPerPixel) { SetSmallMode(320, 200, bitsPerPixel); }
    void SetMode320x240(int16_t bitsPerPixel) { SetSmallMode(320, 240, bitsPerPixel); }
    void SetMode320x400(int16_t bitsPerPixel) { SetSmallMode(320, 400, bitsPerPixel); }
    void SetMode320x480(int16_t bitsPerPixel) { SetVesaMode(320, 480, bitsPerPixel); }
    void SetMode400x300(int16_t bitsPerPixel) { SetVesaMode(400, 300, bitsPerPixel); }
    void SetMode512x384(int16_t bitsPerPixel) { SetVesaMode(512, 384, bitsPerPixel); }
    void SetMode640x350(int16_t bitsPerPixel) { SetVesaMode(640, 350, bitsPerPixel); }
    void SetMode640x400(int16_t bitsPerPixel) { SetVesaMode(640, 400, bitsPerPixel); }
    void SetMode640x480(int16_t bitsPerPixel) { SetVesaMode(640, 480, bitsPerPixel); }
    void SetMode720x480(int16_t bitsPerPixel) { SetVesaMode(720, 480, bitsPerPixel); }
    void SetMode720x576(int16_t bitsPerPixel) { SetVesaMode(720, 576, bitsPerPixel); }
    void SetMode800x600(int16_t bitsPerPixel) { SetVesaMode(800, 600, bitsPerPixel); }
    void SetMode1024x768(int16_t bitsPerPixel) { SetVesaMode(1024, 768, bitsPerPixel); }
    void SetMode1152x864(int16_t bitsPerPixel) { SetVesaMode(1152, 864, bitsPerPixel); }
    void SetMode1280x960(int16_t bitsPerPixel) { SetVesaMode(1280, 960, bitsPerPixel); }
    void SetMode1280x1024(int16_t bitsPerPixel) { SetVesaMode(1280, 1024, bitsPerPixel); }
    void SetMode1600x1200(int16_t bitsPerPixel) { SetVesaMode(1600, 1200, bitsPerPixel); }
    void SetMode1920x1080(int16_t bitsPerPixel) { SetVesaMode(1920, 1080, bitsPerPixel); }
    void SetMode1920x1200(int16_t bitsPerPixel) { SetVesaMode(1920, 1200, bitsPerPixel); }
    void SetMode1920x1440(int16_t bitsPerPixel) { SetVesaMode(1920, 1440, bitsPerPixel); }
    void SetMode2048x1536(int16_t bitsPerPixel) { SetVesaMode(2048, 1536, bitsPerPixel); }

    // The index of a depth (8 -> 0, 15 -> 1, 16 -> 2, 32 -> 3, 24 -> 4), also given to the core;
    // any other depth changes nothing.
    void SelectPixelFormat(int16_t bitsPerPixel);
    int16_t PixelFormatIndex() const { return pixelFormatIndex_; }

    // "640x480 16 Bits (111h)" for the index-th mode of 4, 8, 15, 16, 24 or 32 bits, counted
    // from 0 over 100h-400h; empty when there are fewer.
    std::string VesaModeName(int16_t index);

    // The text in the current font with its top-left corner at (x, y); -1 is transparent.
    void PrintText(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                   ColourValue background);
    // The core's block capture and drawing on integer arrays (two header words, then the
    // pixels' bytes); the array must hold ImageBufferSize bytes.
    void GetBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<int16_t> buffer);
    void PutBlock(int16_t x, int16_t y, std::span<const int16_t> buffer);

    // Switches the mouse event handler off and returns to 80x25 text.
    void ReturnToTextMode();

    // A picture reader's fatal end: the text at (0, 0) in the mode's white on black, a key
    // awaited, text mode, the program ended; the text goes to standard error too, after the
    // file's name when there is one.
    [[noreturn]] void EndWithPictureError(std::string_view text, std::string_view file = {});

private:
    void SetSmallMode(int16_t width, int16_t height, int16_t bitsPerPixel);
    // Ends the program when there is no VESA BIOS, with the text and a key wait.
    void RequireVesa();
    [[noreturn]] void EndInTextMode(std::string_view text, bool waitForKey);

    GraphicsCore& core_;
    int16_t pixelFormatIndex_ = 0;
};

} // namespace wenlo
