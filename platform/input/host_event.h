// One input event as the host (SDL, a script, a test) delivers it to the event pump, in
// presented-picture pixels; the pump turns it into BIOS keys and mouse driver state.
#pragma once

#include <cstdint>

namespace platform {

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

struct HostEvent {
    enum class Kind : uint8_t { Key, Shift, Move, Button, Close, Wheel };
    Kind kind = Kind::Key;
    uint16_t key = 0;         // Key: the BIOS code
    uint8_t shift = 0;        // Key, Shift: the shift byte from now on
    bool hasPosition = false; // Button: x, y valid (host buttons carry the pointer position)
    int x = 0, y = 0;         // Move (and Button when hasPosition): picture pixels
    MouseButton button = MouseButton::Left;
    bool down = false; // Button
    int wheel = 0;     // Wheel: notches, positive away from the user

    static HostEvent KeyPress(uint16_t code, uint8_t shift = 0) {
        HostEvent e;
        e.kind = Kind::Key;
        e.key = code;
        e.shift = shift;
        return e;
    }
    static HostEvent ShiftState(uint8_t shift) {
        HostEvent e;
        e.kind = Kind::Shift;
        e.shift = shift;
        return e;
    }
    static HostEvent MoveTo(int x, int y) {
        HostEvent e;
        e.kind = Kind::Move;
        e.x = x;
        e.y = y;
        return e;
    }
    static HostEvent ButtonChange(MouseButton b, bool down) {
        HostEvent e;
        e.kind = Kind::Button;
        e.button = b;
        e.down = down;
        return e;
    }
    static HostEvent WheelTurn(int notches) {
        HostEvent e;
        e.kind = Kind::Wheel;
        e.wheel = notches;
        return e;
    }
    static HostEvent CloseWindow() {
        HostEvent e;
        e.kind = Kind::Close;
        return e;
    }
};

} // namespace platform
