// Packed DOS times: round trips, 2-second steps, clamping and field checks.
#include "platform/dos/packed_time.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform::dos;

namespace {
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
    ASSERT_TRUE(UnpackTime(p, t));
    EXPECT_EQ(t, 1709251198);
    EXPECT_EQ(PackTime(t), p);
    EXPECT_EQ(PackTime(t + 1), p); // odd seconds round down
    EXPECT_EQ(PackTime(0), PackedTimeMin);
    EXPECT_EQ(PackTime(std::time_t(5000000000LL)), PackedTimeMax); // 2128
    EXPECT_EQ(MakePackedTime(1980, 1, 1, 0, 0, 0), PackedTimeMin);
    EXPECT_EQ(MakePackedTime(2107, 12, 31, 23, 59, 58), PackedTimeMax);
}

TEST(PackedTime, BadFieldsRefused) {
    std::time_t t;
    for (std::uint32_t p : {MakePackedTime(2000, 0, 1, 0, 0, 0), MakePackedTime(2000, 13, 1, 0, 0, 0),
                            MakePackedTime(2001, 2, 29, 0, 0, 0), MakePackedTime(2000, 4, 31, 0, 0, 0),
                            MakePackedTime(2000, 1, 0, 0, 0, 0), MakePackedTime(2000, 1, 1, 24, 0, 0),
                            MakePackedTime(2000, 1, 1, 0, 60, 0), (MakePackedTime(2000, 1, 1, 0, 0, 0) | 30u)})
        EXPECT_FALSE(UnpackTime(p, t)) << std::hex << p;
    EXPECT_TRUE(UnpackTime(MakePackedTime(2000, 2, 29, 0, 0, 0), t));
}

TEST(PackedTime, TheSameTimeFollowsAChangeOfZone) {
    const std::uint32_t p = MakePackedTime(2024, 7, 1, 12, 0, 0);
    struct Row {
        const char* zone;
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
