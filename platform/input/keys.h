// BIOS-style keys: the one table that turns a key and the shift state into the code INT 16h
// returns (scan code in the high byte, character in the low byte), the shift byte's bits, and
// the key names scripts use ("Alt+X", "Ctrl+PrtSc", "Shift+F6").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Shift byte (INT 16h 02h).
inline constexpr uint8_t ShiftRight = 0x01;
inline constexpr uint8_t ShiftLeft = 0x02;
inline constexpr uint8_t ShiftCtrl = 0x04;
inline constexpr uint8_t ShiftAlt = 0x08;
inline constexpr uint8_t ShiftNumLock = 0x20;
inline constexpr uint8_t ShiftCapsLock = 0x40;
inline constexpr uint8_t ShiftEither = ShiftRight | ShiftLeft;

// A physical key of the US keyboard. Keys that type a character are named by their unshifted
// character (Key('a'), Key('1'), Key(';'), Key(' ')); the others have values from 100h.
enum class Key : uint16_t {
    None = 0,
    Enter = 0x100,
    Esc,
    Backspace,
    Tab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Ins,
    Del,
    Home,
    End,
    PgUp,
    PgDn,
    Up,
    Down,
    Left,
    Right,
    PrtSc,
    Kp0,
    Kp1,
    Kp2,
    Kp3,
    Kp4,
    Kp5,
    Kp6,
    Kp7,
    Kp8,
    Kp9,
    KpPeriod,
    KpPlus,
    KpMinus,
    KpMultiply,
    KpDivide,
    KpEnter,
};

constexpr Key CharKey(char c) {
    return static_cast<Key>(static_cast<uint8_t>(c));
}

// The BIOS code of `key` with the shift state `shift` (only Shift, Ctrl, Alt, Num Lock and
// Caps Lock matter; Alt wins over Ctrl, Ctrl over Shift); empty when the BIOS gives no key
// (a lone PrtSc, Ctrl+digit without a code...).
std::optional<uint16_t> BiosKeyCode(Key key, uint8_t shift);

struct KeyStroke {
    Key key = Key::None;
    uint8_t shift = 0; // the shift byte while the key is down
    bool operator==(const KeyStroke&) const = default;
};

// The key that types the ASCII character `c` (33-126, space), with Shift when needed.
std::optional<KeyStroke> StrokeForChar(char c);
// A script key name: prefixes Shift+ Ctrl+ Alt+ (any order, any case), then a name (Enter,
// Esc, Tab, F1..F12, Ins, Del, Home, End, PgUp, PgDn, Up, Down, Left, Right, Backspace,
// Space, PrtSc; any case) or one character. A lone capital letter or shifted symbol implies
// Shift; with a prefix a letter's case does not matter. Empty on anything else.
std::optional<KeyStroke> ParseKeyName(std::string_view name);

} // namespace platform
