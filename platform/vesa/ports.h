// The I/O ports the shell's library touches: the DAC (3C6h-3C9h), the input status register
// 3DAh with its vertical retrace bit, and PIT channel 2 read through port 42h. Any other port
// reads FFh and is counted as stray.
#pragma once

#include "platform/machine/machine_counters.h"
#include "platform/vesa/dac.h"

#include <cstdint>
#include <functional>

namespace platform {

class Ports {
public:
    // Microseconds of the host's monotonic clock since the machine started.
    using HostClock = std::function<uint64_t()>;

    Ports(Dac& dac, MachineCounters& counters, uint64_t pitSeed, int refreshHz);
    Ports(const Ports&) = delete;
    Ports& operator=(const Ports&) = delete;

    uint8_t In8(uint16_t port);
    void Out8(uint16_t port, uint8_t value);

    // With a host clock the retrace bit follows the refresh rate and the PIT counts real
    // time; without one (headless) both advance per read, deterministically.
    void SetHostClock(HostClock clock) { hostClock_ = std::move(clock); }
    // Called on every 3DAh read (the machine pumps host events from it, rate-limited).
    void SetStatusReadHook(std::function<void()> hook) { statusHook_ = std::move(hook); }

private:
    uint8_t ReadStatus();
    uint8_t ReadPit();
    uint64_t NextPitStep();

    Dac& dac_;
    MachineCounters& counters_;
    HostClock hostClock_;
    std::function<void()> statusHook_;
    uint64_t statusReads_ = 0; // since the machine started; ResetCounters leaves it
    uint64_t pitState_;        // SplitMix64 state
    uint64_t pitTicks_ = 0;    // headless tick count
    int refreshHz_;
    bool pitHighNext_ = false;
    uint16_t pitLatch_ = 0;
};

} // namespace platform
