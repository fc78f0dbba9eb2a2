// What DOS and its memory manager report about the machine right now: the time of day (as
// the DOS get-time call gives it) and the memory available to programs (the host's
// MemAvailable, the memory that can be handed out without swapping).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::dos {

struct TimeOfDay {
    int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

// The host's local time of day.
TimeOfDay GetTimeOfDay();

// The host's available memory in bytes: MemAvailable of /proc/meminfo, else the free
// physical pages; 0 when neither can be read.
std::uint64_t AvailableMemory();

// All the memory the host has (MemTotal, else the physical pages): the most AvailableMemory
// can ever give; 0 when unknown.
std::uint64_t TotalMemory();

// A field of a /proc/meminfo text ("MemAvailable", "MemTotal") in bytes; nullopt when it is
// missing or malformed.
std::optional<std::uint64_t> ParseMemInfoField(std::string_view meminfo, std::string_view field);

} // namespace platform::dos
