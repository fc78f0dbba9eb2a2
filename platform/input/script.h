// Test scripts: the commands that drive a program without a person (wait, key, type, move,
// down, up, click, dblclick, drag, wheel, hold, release, shot; "#" lines are comments), parsed
// into a list of steps with every bad line reported as "FILE:LINE: what is wrong".
//
// How a script plays (platform/input/event_pump.cpp): the event pump takes its steps in
// order. A program's wait for input (EventPump::WaitForInput) lets the script's waits pass
// (virtual time jumps when headless) and delivers at most one input step per call; a long
// operation's poll between pieces of work (EventPump::PollWhileWorking) delivers the steps
// that are due without waiting, virtual time following the host time the work took. Held
// modifiers are resolved here, while parsing: every step carries the shift byte it plays
// with, so a mouse step keeps what `hold` pressed and a key is coded with it.
#pragma once

#include "platform/input/host_event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptStep {
    // Shift: a modifier key held or released (the shift byte from this step on).
    enum class Kind : uint8_t { Wait, Key, Move, Button, Shot, Wheel, Shift };
    Kind kind = Kind::Wait;
    uint32_t ms = 0;  // Wait
    uint16_t key = 0; // Key: BIOS code
    // Key, Move, Button, Wheel, Shift: the shift byte while the step plays (the held
    // modifiers, and for a key its own prefixes too).
    uint8_t shift = 0;
    int x = 0, y = 0;                       // Move: picture pixels
    MouseButton button = MouseButton::Left; // Button
    bool down = false;                      // Button
    int wheel = 0;                          // Wheel: notches, + away from the user
    std::string file;                       // Shot
    int line = 0;                           // where it came from, for messages
    bool operator==(const ScriptStep&) const = default;
};

struct Script {
    std::string fileName;
    std::vector<ScriptStep> steps;
};

struct ScriptLoad {
    std::optional<Script> script; // empty on an error
    std::string error;            // "FILE:LINE: message" or "FILE: cannot read: reason"
};

// Parses script text; `fileName` is only used in messages.
ScriptLoad ParseScript(std::string_view text, const std::string& fileName);
// Reads and parses a script file.
ScriptLoad LoadScript(const std::string& path);
// The script of this process: PLATFORM_SCRIPT when set (empty result without a script).
ScriptLoad ScriptFromEnvironment();

// The environment a started program gets: PLATFORM_SCRIPT removed, and PLATFORM_CHILD_SCRIPT
// (when set) passed on as the child's PLATFORM_SCRIPT. Entries are "NAME=value".
std::vector<std::string> ChildScriptEnvironment(const std::vector<std::string>& parent);

// The modifier keys `hold` and `release` take, any case: Shift (the left one), LeftShift,
// RightShift, Ctrl, Alt. Their bits in the shift byte; empty for another name.
std::optional<uint8_t> HoldableKey(std::string_view name);

// Steps a drag makes between its two points (moves after the press, the last at the end).
inline constexpr int DragSteps = 8;

} // namespace platform
