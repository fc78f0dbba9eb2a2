// The event record every view handles: its kinds, the commands and broadcasts the kit owns,
// and the key codes (BIOS form: scan code in the high byte, character in the low byte).
#pragma once

#include "kit/gfx/geometry.h"

#include <cstdint>
#include <string_view>

namespace kit {

class View;

// Event kinds. A consumed event has kind 0.
constexpr std::uint16_t EvNothing = 0;
constexpr std::uint16_t EvMouseDown = 0x0001;
constexpr std::uint16_t EvMouseUp = 0x0002;
constexpr std::uint16_t EvMouseMove = 0x0004;
constexpr std::uint16_t EvMouseAuto = 0x0008; // auto-repeat while a button is held
// The mouse wheel (Event::Wheel notches): to the view under the pointer, like a mouse down,
// and to the views that take mouse downs.
constexpr std::uint16_t EvMouseWheel = 0x0010;
constexpr std::uint16_t EvKeyDown = 0x0080;
constexpr std::uint16_t EvCommand = 0x0100;
constexpr std::uint16_t EvBroadcast = 0x0200;
constexpr std::uint16_t EvMessage = 0x0400;
constexpr std::uint16_t EvIdle = 0x0800;

constexpr std::uint16_t EvMouse =
    EvMouseDown | EvMouseUp | EvMouseMove | EvMouseAuto | EvMouseWheel;
// Kinds that go to the view under the mouse, and kinds that go down the focus chain.
constexpr std::uint16_t EvPositional = EvMouse;
constexpr std::uint16_t EvFocused = EvKeyDown | EvCommand;

// The mask a view starts with: mouse down, keys, commands and broadcasts.
constexpr std::uint16_t DefaultEventMask = EvMouseDown | EvKeyDown | EvCommand | EvBroadcast;

// Mouse buttons in an event.
constexpr std::uint16_t ButtonLeft = 1;
constexpr std::uint16_t ButtonRight = 2;

struct Event {
    std::uint16_t What = EvNothing;
    std::uint16_t Command = 0; // command, broadcast and message number
    // An object pointer or a signed integer (InfoInt); a consumer may overwrite it.
    void* Info = nullptr;
    std::uint16_t KeyCode = 0; // BIOS form
    std::uint8_t CharCode = 0; // the low byte of KeyCode
    std::uint8_t Shift = 0;    // shift byte: 01h right Shift, 02h left Shift, 04h Ctrl, 08h Alt
    Point Where;               // mouse: global (screen) position
    std::uint16_t Buttons = 0; // mouse: buttons held after the event
    bool Double = false;       // mouse down: the second click of a double click
    int Wheel = 0;             // wheel: notches turned, positive away from the user
    // Mouse down: the click has just brought its window to the front, so it reaches only
    // controls that ask for the first click.
    bool Activating = false;

    std::intptr_t InfoInt() const { return reinterpret_cast<std::intptr_t>(Info); }
    void SetInfoInt(std::intptr_t value) { Info = reinterpret_cast<void*>(value); }

    static Event Key(std::uint16_t code, std::uint8_t shift = 0) {
        Event e;
        e.What = EvKeyDown;
        e.KeyCode = code;
        e.CharCode = static_cast<std::uint8_t>(code & 0xFF);
        e.Shift = shift;
        return e;
    }
    static Event MakeCommand(std::uint16_t command, void* info = nullptr) {
        Event e;
        e.What = EvCommand;
        e.Command = command;
        e.Info = info;
        return e;
    }
    static Event MakeBroadcast(std::uint16_t command, void* info = nullptr) {
        Event e;
        e.What = EvBroadcast;
        e.Command = command;
        e.Info = info;
        return e;
    }
};

// Commands the kit owns.
namespace Cmd {
constexpr std::uint16_t Exit = 1;
constexpr std::uint16_t Menu = 3; // activate the menu bar (F10)
constexpr std::uint16_t Close = 4;
constexpr std::uint16_t Zoom = 5;
constexpr std::uint16_t Resize = 6; // size/move from the keyboard
constexpr std::uint16_t Next = 7;
constexpr std::uint16_t Prev = 8;
// Ending commands of modal dialogs.
constexpr std::uint16_t Help = 9;
constexpr std::uint16_t Ok = 10;
constexpr std::uint16_t Cancel = 11;
constexpr std::uint16_t Yes = 12;
constexpr std::uint16_t No = 13;
constexpr std::uint16_t Default = 14;
constexpr std::uint16_t All = 15;
constexpr std::uint16_t Retry = 16;
// Desktop commands: the kit supplies the arrangements but leaves the commands to the program.
constexpr std::uint16_t Tile = 25;
constexpr std::uint16_t Cascade = 26;
constexpr std::uint16_t CloseAll = 27;
constexpr std::uint16_t WindowList = 28;

// Broadcasts the kit sends.
constexpr std::uint16_t CommandsChanged = 258; // the enabled command set changed
constexpr std::uint16_t RefitImage = 991;      // message to every view after a mode change
} // namespace Cmd

// Key codes the kit itself acts on (BIOS form).
namespace KeyCode {
constexpr std::uint16_t Enter = 0x1C0D;
constexpr std::uint16_t Esc = 0x011B;
constexpr std::uint16_t Backspace = 0x0E08;
constexpr std::uint16_t CtrlBackspace = 0x0E7F;
constexpr std::uint16_t Tab = 0x0F09;
constexpr std::uint16_t ShiftTab = 0x0F00;
constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t Ins = 0x5200;
constexpr std::uint16_t Del = 0x5300;
constexpr std::uint16_t Home = 0x4700;
constexpr std::uint16_t End = 0x4F00;
constexpr std::uint16_t PgUp = 0x4900;
constexpr std::uint16_t PgDn = 0x5100;
constexpr std::uint16_t Up = 0x4800;
constexpr std::uint16_t Down = 0x5000;
constexpr std::uint16_t Left = 0x4B00;
constexpr std::uint16_t Right = 0x4D00;
constexpr std::uint16_t CtrlLeft = 0x7300;
constexpr std::uint16_t CtrlRight = 0x7400;
constexpr std::uint16_t F1 = 0x3B00;
constexpr std::uint16_t F3 = 0x3D00;
constexpr std::uint16_t F5 = 0x3F00;
constexpr std::uint16_t F6 = 0x4000;
constexpr std::uint16_t F10 = 0x4400;
constexpr std::uint16_t ShiftF6 = 0x5900;
constexpr std::uint16_t CtrlF5 = 0x6200;
constexpr std::uint16_t AltF3 = 0x6A00;
constexpr std::uint16_t AltX = 0x2D00;
// Shift+arrows as the keyboard resize reads them (the arrows with a Shift bit in the byte).
} // namespace KeyCode

// The Alt+letter code of a letter or digit (0 for anything else): the hot keys of menu
// titles, labels and buttons.
std::uint16_t AltCodeOf(char c);
// The letter marked with "~" in a text (upper-cased), or 0.
char HotKeyOf(std::string_view text);

} // namespace kit
