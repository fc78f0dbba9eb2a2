// Packed DOS times: round trips, 2-second steps, clamping and field checks.
#include "platform/dos/packed_time.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform::dos;

namespace {
// Puts the whole process in UTC. The zone stays set after the object is gone, so a test that
// converts times sets its own zone first.
struct UtcZone {
    UtcZone() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};
} // namespace

TEST(PackedTime, RoundTripAndClamp) {
    UtcZone utc;
    std::uint32_t p = MakePackedTime(2024, 2, 29, 23, 59, 58);
    std::time_t t;
    // t starts without a value, so a failed unpack must end the test before the comparisons.
    ASSERT_TRUE(UnpackTime(p, t));
    EXPECT_EQ(t, 1709251198);
    EXPECT_EQ(PackTime(t), p);
    EXPECT_EQ(PackTime(t + 1), p); // odd seconds round down
    // Second 0 is in 1970, before the format's first year, 1980, so it clamps up to the minimum.
    EXPECT_EQ(PackTime(0), PackedTimeMin);
    EXPECT_EQ(PackTime(std::time_t(5000000000LL)), PackedTimeMax); // 2128
    EXPECT_EQ(MakePackedTime(1980, 1, 1, 0, 0, 0), PackedTimeMin);
    EXPECT_EQ(MakePackedTime(2107, 12, 31, 23, 59, 58), PackedTimeMax);
}

TEST(PackedTime, BadFieldsRefused) {
    std::time_t t;
    // Each value breaks one field. 2001 has no 29 February, and the last one sets the seconds
    // field to 30, which counts 2-second steps and so means 60 seconds.
    for (std::uint32_t p : {MakePackedTime(2000, 0, 1, 0, 0, 0), MakePackedTime(2000, 13, 1, 0, 0, 0),
                            MakePackedTime(2001, 2, 29, 0, 0, 0), MakePackedTime(2000, 4, 31, 0, 0, 0),
                            MakePackedTime(2000, 1, 0, 0, 0, 0), MakePackedTime(2000, 1, 1, 24, 0, 0),
                            MakePackedTime(2000, 1, 1, 0, 60, 0), (MakePackedTime(2000, 1, 1, 0, 0, 0) | 30u)})
        EXPECT_FALSE(UnpackTime(p, t)) << std::hex << p;
    // 2000 is a leap year although it is a century year, because 400 divides it.
    EXPECT_TRUE(UnpackTime(MakePackedTime(2000, 2, 29, 0, 0, 0), t));
}

TEST(PackedTime, TheSameTimeFollowsAChangeOfZone) {
    const std::uint32_t p = MakePackedTime(2024, 7, 1, 12, 0, 0);
    struct Row {
        const char* zone;
        // EST5 lies five hours behind UTC, so the same local noon comes 18000 seconds later:
        // 1719835200 + 18000 = 1719853200. Each zone is also asked twice running, and UTC comes
        // back at the end, so a result kept from the zone before would show.
        std::time_t expected;
    } rows[] = {{"UTC", 1719835200}, {"UTC", 1719835200}, {"EST5", 1719853200},
                {"EST5", 1719853200}, {"UTC", 1719835200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        ::setenv("TZ", row.zone, 1);
        ::tzset();
        std::time_t t = 0;
        ASSERT_TRUE(UnpackTime(p, t));
        EXPECT_EQ(t, row.expected);
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// Every half hour of a year's local times, those a change of offset skips or repeats included,
// comes out as mktime has it, in zones with summer time (one of them moving by half an hour).
TEST(PackedTime, LocalTimesMatchTheHostsAcrossChangesOfOffset) {
    // In the first zone, 02:00 and 02:30 are skipped on 31 March 2024 and occur twice on 27
    // October.
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "America/New_York",
                             "Australia/Lord_Howe", "UTC"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        int checked = 0, differing = 0;
        for (int month = 1; month <= 12; ++month) {
            static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            for (int day = 1; day <= days[month - 1]; ++day) {
                for (int minutes = 0; minutes < 24 * 60; minutes += 30) {
                    const std::uint32_t p =
                        MakePackedTime(2024, month, day, minutes / 60, minutes % 60, 0);
                    std::time_t ours = 0;
                    ASSERT_TRUE(UnpackTime(p, ours));
                    struct tm tmv {};
                    tmv.tm_year = 124;
                    tmv.tm_mon = month - 1;
                    tmv.tm_mday = day;
                    tmv.tm_hour = minutes / 60;
                    tmv.tm_min = minutes % 60;
                    // -1 lets mktime decide whether summer time holds; 0 would put summer times an
                    // hour off.
                    tmv.tm_isdst = -1;
                    const std::time_t host = mktime(&tmv);
                    ++checked;
                    if (ours != host) {
                        ++differing;
                        ADD_FAILURE() << month << "-" << day << " " << minutes / 60 << ":"
                                      << minutes % 60 << " gives " << ours << ", mktime " << host;
                        // The sixth mismatch ends the test, remaining zones included, to keep the
                        // output short.
                        if (differing > 5) return;
                    }
                }
            }
        }
        // 2024 has 366 days of 48 half hours, 17568 in all, so a loop that skipped some would fail
        // here.
        EXPECT_EQ(checked, 366 * 48);
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}
