// Host and virtual time for the emulated PC's counters.
#include "platform/clock/clock.h"

#include <thread>

namespace platform {

// Derives all its units from one nanosecond value. Elapsed takes that from the virtual counter or
// from the steady clock's distance to the start time, and PitCount and TickCount both go through
// PitTicks, so they share one time base. Virtual time moves only through Advance and Sleep, which
// ignore zero and negative steps, so it never runs backwards.
Clock::Clock(TimeSource source) : source_(source), start_(std::chrono::steady_clock::now()) {}

std::chrono::nanoseconds Clock::Elapsed() const {
    if (source_ == TimeSource::Virtual) return virtualNow_;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_);
}

uint64_t Clock::Milliseconds() const {
    return static_cast<uint64_t>(Elapsed().count()) / 1'000'000;
}

uint64_t Clock::Microseconds() const {
    return static_cast<uint64_t>(Elapsed().count()) / 1'000;
}

uint64_t Clock::PitTicks() const {
    // Split into whole seconds and the rest so the product cannot overflow.
    const uint64_t ns = static_cast<uint64_t>(Elapsed().count());
    const uint64_t seconds = ns / 1'000'000'000;
    const uint64_t rest = ns % 1'000'000'000;
    // 1.5 s gives 1193182 + 596591 = 1789773.
    return seconds * PitHz + rest * PitHz / 1'000'000'000;
}

uint16_t Clock::PitCount() const {
    // Counts down from a wrap: 0 ticks read 0, 1 reads 65535, 65535 read 1.
    return static_cast<uint16_t>((65536 - PitTicks() % 65536) % 65536);
}

uint32_t Clock::TickCount() const {
    return static_cast<uint32_t>(PitTicks() / PitTicksPerBiosTick);
}

void Clock::Advance(std::chrono::nanoseconds delta) {
    if (source_ == TimeSource::Virtual && delta.count() > 0) virtualNow_ += delta;
}

void Clock::Sleep(std::chrono::nanoseconds delta) {
    if (delta.count() <= 0) return;
    if (source_ == TimeSource::Virtual)
        virtualNow_ += delta;
    else
        std::this_thread::sleep_for(delta);
}

} // namespace platform
