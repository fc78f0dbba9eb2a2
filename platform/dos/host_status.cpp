// Time of day and available memory from the host.
#include "platform/dos/host_status.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace platform::dos {

// Reads the clock and the memory figures afresh on each call and keeps no state in between. All
// four time fields come from one clock sample, so the hundredths belong to the second reported
// beside them; a failed conversion leaves them all zero. Both memory calls go through
// MemoryFigure, which hands the text of /proc/meminfo to ParseMemInfoField and turns to sysconf
// when the file can't be opened or the parser gives nullopt.
TimeOfDay GetTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    TimeOfDay result;
    if (localtime_r(&t, &local) == nullptr) return result;
    const auto sinceSecond =
        now.time_since_epoch() -
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
    result.Hour = local.tm_hour;
    result.Minute = local.tm_min;
    result.Second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second reads as 59
    // Whole milliseconds are cut down, not rounded: 987 ms reads as 98.
    result.Hundredths = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10 % 100);
    return result;
}

std::optional<std::uint64_t> ParseMemInfoField(std::string_view meminfo, std::string_view field) {
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        // The size test makes reading line[field.size()] valid, and the colon keeps a field from
        // matching a longer name that begins with it.
        if (line.size() <= field.size() || line.substr(0, field.size()) != field ||
            line[field.size()] != ':')
            continue;
        line.remove_prefix(field.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::uint64_t value = 0;
        std::size_t digits = 0;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
            const std::uint64_t d = static_cast<std::uint64_t>(line[digits] - '0');
            // Tested before multiplying, because a wrapped product would pass for a small valid
            // number. With d = 5 the limit is 1844674407370955161, which gives exactly the 64-bit
            // maximum; with d = 6 that same value is refused.
            if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
            value = value * 10 + d;
        }
        if (digits == 0) return std::nullopt;
        line.remove_prefix(digits);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        // The kernel gives kilobytes ("kB"); a bare number is taken as bytes.
        if (line.substr(0, 2) == "kB") {
            if (value > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
            value *= 1024;
        } else if (!line.empty()) {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

namespace {

// The field from /proc/meminfo, else the pages sysconf reports.
std::uint64_t MemoryFigure(std::string_view field, int pagesName) {
    std::ifstream in("/proc/meminfo");
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (auto bytes = ParseMemInfoField(text, field)) return *bytes;
    }
    // sysconf reports failure as -1, so both results are checked while still signed; cast first,
    // -1 would become a huge size.
    const long pages = ::sysconf(pagesName);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace

std::uint64_t AvailableMemory() {
    return MemoryFigure("MemAvailable", _SC_AVPHYS_PAGES);
}

std::uint64_t TotalMemory() {
    return MemoryFigure("MemTotal", _SC_PHYS_PAGES);
}

} // namespace platform::dos
