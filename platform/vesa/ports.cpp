// Port reads and writes of the emulated VGA and timer.
#include "platform/vesa/ports.h"

namespace platform {

namespace {

// Answers port reads and writes for the palette, the retrace status and the timer. Palette ports
// pass through to the DAC. Status and timer take their values from the host clock when one is set,
// otherwise from state that advances with each read, so a headless run repeats exactly.
constexpr uint64_t PitHz = 1193182;

} // namespace

Ports::Ports(Dac& dac, MachineCounters& counters, uint64_t pitSeed, int refreshHz)
    : dac_(dac), counters_(counters), pitState_(pitSeed),
      refreshHz_(refreshHz > 0 ? refreshHz : 60) {}

uint8_t Ports::In8(uint16_t port) {
    switch (port) {
    // Reads as a fixed FFh; Out8 ignores writes to it, and neither counts as stray.
    case 0x3C6:
        return 0xFF;
    case 0x3C7:
        return dac_.InState();
    case 0x3C8:
        return dac_.InWriteIndex();
    case 0x3C9:
        return dac_.InData();
    case 0x3DA:
        return ReadStatus();
    case 0x42:
        return ReadPit();
    default:
        ++counters_.strayPorts;
        return 0xFF;
    }
}

void Ports::Out8(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C6:
        return;
    case 0x3C7:
        dac_.OutReadIndex(value);
        return;
    case 0x3C8:
        dac_.OutWriteIndex(value);
        return;
    case 0x3C9:
        dac_.OutData(value);
        return;
    default:
        ++counters_.strayPorts;
        return;
    }
}

uint8_t Ports::ReadStatus() {
    ++counters_.retraceReads;
    if (statusHook_) statusHook_();
    uint64_t n = statusReads_++;
    bool retrace;
    if (hostClock_) {
        // At 60 Hz a frame is 16666 microseconds, and retrace shows during its first 1000.
        uint64_t frame = 1000000 / static_cast<uint64_t>(refreshHz_);
        retrace = hostClock_() % frame < 1000;
    } else {
        // Reads 0 and 1 of every 16 show retrace.
        retrace = n % 16 < 2;
    }
    uint8_t v = 0;
    if (retrace) v |= 0x08;
    // Outside retrace bit 0 flips from read to read, so loops waiting for either level finish.
    if (retrace || (n & 1)) v |= 0x01;
    return v;
}

uint64_t Ports::NextPitStep() {
    uint64_t z = (pitState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint8_t Ports::ReadPit() {
    ++counters_.pitReads;
    // The high byte comes from the count latched with the low byte, so the pair belongs together.
    if (pitHighNext_) {
        pitHighNext_ = false;
        return pitLatch_ >> 8;
    }
    uint64_t ticks;
    if (hostClock_) {
        uint64_t us = hostClock_();
        // Seconds and remainder are multiplied apart to keep the products small.
        ticks = us / 1000000 * PitHz + us % 1000000 * PitHz / 1000000;
    } else {
        pitTicks_ += NextPitStep();
        ticks = pitTicks_;
    }
    // The counter runs down: 1 tick gives 65535, 65536 ticks give 0.
    pitLatch_ = static_cast<uint16_t>((65536 - ticks % 65536) % 65536);
    pitHighNext_ = true;
    return pitLatch_ & 0xFF;
}

} // namespace platform
