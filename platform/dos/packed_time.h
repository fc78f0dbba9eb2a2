// DOS packed date and time (date in the high word) from and to host time, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform::dos {

constexpr std::uint32_t PackedTimeMin = 0x00210000; // 1980-01-01 00:00:00
constexpr std::uint32_t PackedTimeMax = 0xFF9FBF7D; // 2107-12-31 23:59:58

// Local time of t, seconds rounded down to even, clamped to 1980..2107.
std::uint32_t PackTime(std::time_t t);

// Checks the fields (month 1-12, a valid day, hour < 24, minute < 60, second/2 < 30) and
// gives the host time of a packed local time; false when a field is out of range.
bool UnpackTime(std::uint32_t packed, std::time_t& t);

// Packs fields without any host time conversion (year 1980..2107).
std::uint32_t MakePackedTime(int year, int month, int day, int hour, int minute, int second);

} // namespace platform::dos
