// The two sides the desktop is written against: the graphics library's operations (modes,
// drawing, pictures, expanded memory, the software cursor) and the PC around it (keys, waits,
// time of day, settings files, running programs, ending with a report).
#pragma once

#include "shell/desktop/desktop_layout.h"
#include "shell/desktop/settings_fields.h"
#include "shell/graphics/graphics_core.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wenlo {

class DesktopLibrary {
public:
    virtual ~DesktopLibrary() = default;

    // 640x480 with 16 bits per pixel and the 8x16 font; installs the mouse event handler.
    virtual void SetMode640x480() = 0;
    // Mouse event handler off, 80x25 text.
    virtual void ReturnToTextMode() = 0;
    // Text in the current font; -1 as a colour leaves those pixels alone.
    virtual void PrintText(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                           ColourValue background) = 0;

    virtual ColourValue MakeColour(int16_t r, int16_t g, int16_t b) = 0;
    virtual void ClearScreen(ColourValue colour) = 0;
    virtual void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) = 0;
    // A solid line.
    virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) = 0;
    virtual void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue colour) = 0;
    // A BMP, ICO or CUR picture with its top-left corner at (x, y); an empty name draws nothing.
    virtual void DrawImageFile(std::string_view file, int16_t x, int16_t y) = 0;

    // An expanded-memory allocation of at least `bytes`; 0 when there is not enough free.
    virtual uint16_t EmsAllocate(int32_t bytes) = 0;
    // The screen rectangle with top-left corner (x1, y1) into the allocation.
    virtual void GetEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle) = 0;
    // The allocation's image back onto the screen with its top-left corner at (x, y).
    virtual void PutEmsImage(int16_t x, int16_t y, uint16_t handle) = 0;

    virtual void PollMouse() = 0;
    virtual void HideMouse() = 0;
    virtual void ShowMouse() = 0;
    // The next press of the left button since the last call, with where it happened; each
    // press is given once, however short it was and however long the button stays down.
    virtual std::optional<ScreenPoint> TakeLeftPress() = 0;
    // Forgets the buttons last reported and the presses not yet taken, so that a click made
    // before a started program is not seen again when the shell comes back.
    virtual void ForgetMouseButtons() = 0;
};

struct TimeOfDay {
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    // One waiting key (BIOS code, character in the low byte), or nothing; never waits.
    virtual std::optional<uint16_t> ReadKey() = 0;
    // Waits until input arrives or `max` has passed.
    virtual void WaitForInput(std::chrono::milliseconds max) = 0;
    // Lets `seconds` pass; a key ends the pause early and is consumed.
    virtual void Pause(int seconds) = 0;
    // The local time of day.
    virtual TimeOfDay Now() = 0;
    // The whole of a settings file in the shell's directory.
    virtual SettingsError ReadSettingsFile(std::string_view name, std::string& text) = 0;
    // Runs a program file of the shell's directory through the command interpreter while the
    // shell's window gives way. False when the command interpreter could not be started;
    // `why` then says so.
    virtual bool RunProgram(std::string_view fileName, std::string& why) = 0;
    // Prints the report on the text screen and ends the program with code 1.
    [[noreturn]] virtual void Fail(std::string_view report) = 0;
};

} // namespace wenlo
