// The clock's counters on virtual time: exact tick counts, the interval timer's count and
// the stopwatch; host time only for its direction.
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

// Moves a Clock by hand and compares its counters with exact values, which works because virtual
// time starts at zero and passes only through Advance and Sleep. The timer, BIOS tick and
// stopwatch readings all derive from that one time. Host time cannot be predicted, so the last
// test checks only its order and bounds.
TEST(ClockTest, VirtualTimeMovesOnlyWhenTold) {
    Clock clock(TimeSource::Virtual);
    EXPECT_TRUE(clock.IsVirtual());
    EXPECT_EQ(clock.Milliseconds(), 0u);
    EXPECT_EQ(clock.TickCount(), 0u);
    clock.Advance(1500ms);
    EXPECT_EQ(clock.Milliseconds(), 1500u);
    clock.Sleep(250us);
    EXPECT_EQ(clock.Microseconds(), 1'500'250u);
    clock.Advance(-5s); // never backwards
    EXPECT_EQ(clock.Microseconds(), 1'500'250u);
}

TEST(ClockTest, CountersFollowTheTimerFrequency) {
    struct Row {
        std::chrono::nanoseconds at;
        uint64_t pitTicks;
        uint32_t biosTicks;
        uint16_t pitCount;
    };
    // The count runs down from 65536, shown as 0 in 16 bits. After 1 s, 1193182 = 18 * 65536 +
    // 13534, so it reads 65536 - 13534 = 52002. The last row passes 2^32 timer ticks.
    const Row rows[] = {
        {0ns, 0, 0, 0},
        {838ns, 0, 0, 0}, // one period is 838.1 ns
        {839ns, 1, 0, 65535},
        {54'925'400ns, 65535, 0, 1}, // just before the first BIOS tick (54.9254 ms)
        {54'925'402ns, 65536, 1, 0},
        {1s, 1193182, 18, 52002},
        {3600s, 4'295'455'200ull, 65543, 36384},
    };
    for (const Row& r : rows) {
        // Advance adds to the current time, so each row needs a fresh clock.
        Clock clock(TimeSource::Virtual);
        clock.Advance(r.at);
        EXPECT_EQ(clock.PitTicks(), r.pitTicks) << r.at.count();
        EXPECT_EQ(clock.PitCount(), r.pitCount) << r.at.count();
        EXPECT_EQ(clock.TickCount(), r.biosTicks) << r.at.count();
    }
}

TEST(ClockTest, TickCountWrapsAndComparesByDifference) {
    Clock clock(TimeSource::Virtual);
    // One second before 2^32 ticks.
    const double wrapSeconds = 65536.0 * 4294967296.0 / 1193182.0;
    clock.Advance(std::chrono::nanoseconds(static_cast<int64_t>((wrapSeconds - 1.0) * 1e9)));
    const uint32_t before = clock.TickCount();
    EXPECT_GT(before, 0xFFFFFF00u);
    clock.Advance(2s);
    const uint32_t after = clock.TickCount();
    EXPECT_LT(after, 100u);
    // Unsigned subtraction works modulo 2^32: from 0xFFFFFFED to 18 is 37.
    const uint32_t difference = after - before; // 2 s = 36.4 ticks
    EXPECT_GE(difference, 36u);
    EXPECT_LE(difference, 37u);
}

TEST(ClockTest, StopwatchMeasuresMilliseconds) {
    Clock clock(TimeSource::Virtual);
    clock.Advance(10s);
    Stopwatch watch(clock);
    EXPECT_EQ(watch.ElapsedMs(), 0u);
    clock.Advance(1234ms);
    EXPECT_EQ(watch.ElapsedMs(), 1234u);
    // Starting again drops the 1234 ms already measured.
    watch.Start();
    clock.Advance(5ms);
    EXPECT_EQ(watch.ElapsedMs(), 5u);
}

TEST(ClockTest, HostTimeNeverRunsBackwardsAndIgnoresAdvance) {
    Clock clock(TimeSource::Host);
    EXPECT_FALSE(clock.IsVirtual());
    const auto a = clock.Elapsed();
    clock.Advance(1h); // host time is not moved by hand
    const auto b = clock.Elapsed();
    EXPECT_LE(a, b);
    // Fails if the hour had been added.
    EXPECT_LT(b, 1h);
    clock.Sleep(1ms);
    EXPECT_GE(clock.Elapsed() - a, 1ms);
}
