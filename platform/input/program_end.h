// The end of a program: thrown by the program's exit service and by the input layer when a
// test script is used up; caught only by main (which exits with the code) and test fixtures.
#pragma once

#include <cstdint>

namespace platform {

struct ProgramEnded {
    uint8_t code;
};

// Exit code of a program whose script was used up while it still ran.
inline constexpr uint8_t ScriptUsedUpExitCode = 3;
// Exit code of a program whose script could not be read or has a bad line.
inline constexpr uint8_t ScriptErrorExitCode = 2;

} // namespace platform
