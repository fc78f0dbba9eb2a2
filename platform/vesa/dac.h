// The VGA DAC: 256 palette entries of 6-bit levels and the port state machine behind
// 3C7h (read index), 3C8h (write index) and 3C9h (data), with separate read and write sides.
#pragma once

#include "platform/machine/machine_counters.h"

#include <array>
#include <cstdint>

namespace platform {

struct Rgb6 {
    uint8_t r = 0, g = 0, b = 0; // 0..63
    bool operator==(const Rgb6&) const = default;
};

class Dac {
public:
    explicit Dac(MachineCounters& counters) : counters_(counters) { LoadDefault(); }

    // Direct access for tests and the presenter; not counted, no port state touched.
    Rgb6 Entry(uint8_t i) const { return entries_[i]; }
    void SetEntry(uint8_t i, Rgb6 value);

    // The palette every mode set loads: the 16 standard colours, then black.
    void LoadDefault();

    // Port side.
    void OutReadIndex(uint8_t v);                                       // 3C7h
    void OutWriteIndex(uint8_t v);                                      // 3C8h
    void OutData(uint8_t v);                                            // 3C9h
    uint8_t InState() const { return lastIndexWasRead_ ? 0x03 : 0x00; } // 3C7h
    uint8_t InWriteIndex() const { return writeIndex_; }                // 3C8h
    uint8_t InData();                                                   // 3C9h

private:
    MachineCounters& counters_;
    std::array<Rgb6, 256> entries_{};
    uint8_t readIndex_ = 0, writeIndex_ = 0;
    uint8_t readPhase_ = 0, writePhase_ = 0;
    uint8_t latch_[3] = {0, 0, 0};
    bool lastIndexWasRead_ = false;
};

} // namespace platform
