// Available memory from the host's meminfo text, and the time of day.
#include "platform/dos/host_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace platform::dos;

// Checks a text parser against fixed input and two live host queries against broad limits. The
// parser takes its text as an argument, so its cases demand exact values. The memory and clock
// readings differ from run to run, so their tests check order and range alone.
TEST(HostStatus, MemInfoFieldsInBytes) {
    const std::string meminfo = "MemTotal:       32768000 kB\n"
                                "MemFree:         1000000 kB\n"
                                "MemAvailable:   22735124 kB\n"
                                "HugePages_Total:       0\n";
    // An empty Bytes means the field must be refused. 18014398509481984 is 2^54, so times 1024 it
    // gives 2^64, one more than 64 bits hold; the twenty-digit number is too large even before
    // scaling.
    struct Case {
        std::string Text, Field;
        std::optional<std::uint64_t> Bytes;
    } cases[] = {
        {meminfo, "MemAvailable", 22735124ull * 1024},
        {meminfo, "MemTotal", 32768000ull * 1024},
        {meminfo, "HugePages_Total", 0},
        {meminfo, "Mem", std::nullopt}, // a prefix of other fields is not a field
        {"MemFree: 5 kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 12 MB\n", "MemAvailable", std::nullopt},
        {"MemAvailable:\t7 kB", "MemAvailable", 7 * 1024}, // no line end at the end
        // More than 64 bits is refused, not wrapped.
        {"MemAvailable: 99999999999999999999 kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 18014398509481984 kB\n", "MemAvailable", std::nullopt},
        {"", "MemAvailable", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMemInfoField(c.Text, c.Field), c.Bytes) << c.Text << " / " << c.Field;
}

TEST(HostStatus, TheHostReportsAvailableMemoryWithinItsTotal) {
    const std::uint64_t total = TotalMemory();
    const std::uint64_t available = AvailableMemory();
    // Zero would pass the comparison with the total, so it needs a check of its own.
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
}

TEST(HostStatus, TimeOfDayFieldsAreInRange) {
    // One call supplies all four fields, so they belong to the same reading.
    const TimeOfDay t = GetTimeOfDay();
    EXPECT_GE(t.Hour, 0);
    EXPECT_LT(t.Hour, 24);
    EXPECT_GE(t.Minute, 0);
    EXPECT_LT(t.Minute, 60);
    EXPECT_GE(t.Second, 0);
    EXPECT_LT(t.Second, 60);
    EXPECT_GE(t.Hundredths, 0);
    EXPECT_LT(t.Hundredths, 100);
}
