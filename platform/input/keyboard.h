// The BIOS keyboard: a queue of 15 keys filled by the event pump (more are dropped and
// counted), the shift byte, and the INT 16h reads, which pump host events themselves.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

class EventPump;

class Keyboard {
public:
    static constexpr size_t Capacity = 15;

    explicit Keyboard(EventPump& pump) : pump_(pump) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // INT 16h 01h + 00h: pumps, then the next key or empty.
    std::optional<uint16_t> ReadKeyNoWait();
    // INT 16h 00h: presents and waits for a key. Headless without a script: a queued key or 0
    // at once. With a script: plays it until a key comes; a used-up script ends the program
    // (ProgramEnded with code 3).
    uint16_t WaitKey();
    // A pause that a key ends early (the key is consumed); empty when the time ran out.
    std::optional<uint16_t> WaitKeyFor(std::chrono::milliseconds duration);
    // INT 16h 02h.
    uint8_t ShiftFlags() const { return shift_; }

    // The pump's side.
    bool Push(uint16_t code); // false: the queue was full and the key dropped
    void SetShiftFlags(uint8_t shift) { shift_ = shift; }
    void Clear() { queue_.clear(); }
    size_t Pending() const { return queue_.size(); }
    uint64_t Dropped() const { return dropped_; }

private:
    std::optional<uint16_t> Pop();

    EventPump& pump_;
    std::deque<uint16_t> queue_;
    uint8_t shift_ = 0;
    uint64_t dropped_ = 0;
};

} // namespace platform
