// The PC's time: the BIOS tick count (18.2 Hz), a millisecond timer and the interval timer's
// 1193182 Hz count, read from the host's monotonic clock or from a virtual clock that moves
// only when told to (scripted headless runs, tests).
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

enum class TimeSource : uint8_t { Virtual, Host };

// The interval timer's input frequency; the BIOS tick is 65536 of its periods.
inline constexpr uint32_t PitHz = 1193182;
inline constexpr uint32_t PitTicksPerBiosTick = 65536;
// One BIOS tick in whole milliseconds (54.9 ms), for "wait about one tick".
inline constexpr std::chrono::milliseconds TickInterval{55};

class Clock {
public:
    explicit Clock(TimeSource source = TimeSource::Virtual);

    TimeSource Source() const { return source_; }
    bool IsVirtual() const { return source_ == TimeSource::Virtual; }

    // Time since the clock was made.
    std::chrono::nanoseconds Elapsed() const;
    uint64_t Milliseconds() const;
    uint64_t Microseconds() const;
    // Interval-timer periods (1193182 Hz) since the clock was made: the counters' base.
    uint64_t PitTicks() const;
    // What a free-running interval timer channel (reload 0, counting down) reads now.
    uint16_t PitCount() const;
    // The BIOS tick count: PitTicks / 65536, wrapping at 32 bits. Compare by unsigned difference.
    uint32_t TickCount() const;

    // Virtual: moves time forward. Host: does nothing (the host clock moves by itself).
    void Advance(std::chrono::nanoseconds delta);
    // Lets `delta` pass: virtual time advances at once; host time sleeps the thread.
    void Sleep(std::chrono::nanoseconds delta);

private:
    TimeSource source_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds virtualNow_{0};
};

// A millisecond stopwatch on a Clock.
class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock) : clock_(&clock) { Start(); }
    void Start() { startMs_ = clock_->Milliseconds(); }
    uint64_t ElapsedMs() const { return clock_->Milliseconds() - startMs_; }

private:
    const Clock* clock_;
    uint64_t startMs_ = 0;
};

} // namespace platform
