// VGA DAC palette and its port protocol.
#include "platform/vesa/dac.h"

namespace platform {

namespace {

// The 16 standard text colours in 6-bit levels 00h, 15h, 2Ah, 3Fh.
constexpr Rgb6 StandardColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

} // namespace

// Masks each level to 6 bits, so 40h becomes 0.
void Dac::SetEntry(uint8_t i, Rgb6 value) {
    entries_[i] = {static_cast<uint8_t>(value.r & 0x3F), static_cast<uint8_t>(value.g & 0x3F),
                   static_cast<uint8_t>(value.b & 0x3F)};
}

void Dac::LoadDefault() {
    for (int i = 0; i < 256; ++i)
        entries_[i] = i < 16 ? StandardColours[i] : Rgb6{};
}

// Restarts at red. The write side keeps its own index and phase.
void Dac::OutReadIndex(uint8_t v) {
    readIndex_ = v;
    readPhase_ = 0;
    lastIndexWasRead_ = true;
}

// Drops a colour left half written, so the next data byte is red again.
void Dac::OutWriteIndex(uint8_t v) {
    writeIndex_ = v;
    writePhase_ = 0;
    latch_[0] = latch_[1] = latch_[2] = 0;
    lastIndexWasRead_ = false;
}

// The entry changes only on the third byte. After index 5, the bytes 3Fh, 15h, 00h set entry 5 in
// one step and move on to entry 6.
void Dac::OutData(uint8_t v) {
    latch_[writePhase_++] = v & 0x3F;
    if (writePhase_ < 3) return;
    entries_[writeIndex_] = {latch_[0], latch_[1], latch_[2]};
    ++writeIndex_; // 255 wraps to 0
    writePhase_ = 0;
    ++counters_.dacEntriesWritten;
}

// Reads straight from the entry, not from a latch; after blue the 8-bit index advances, with 255
// wrapping to 0.
uint8_t Dac::InData() {
    const Rgb6& e = entries_[readIndex_];
    uint8_t v = readPhase_ == 0 ? e.r : readPhase_ == 1 ? e.g : e.b;
    if (++readPhase_ == 3) {
        readPhase_ = 0;
        ++readIndex_;
        ++counters_.dacEntriesRead;
    }
    return v;
}

} // namespace platform
