// The BIOS keyboard queue and the INT 16h reads.
#include "platform/input/keyboard.h"

#include "platform/clock/clock.h"
#include "platform/input/event_pump.h"

#include <algorithm>

namespace platform {

bool Keyboard::Push(uint16_t code) {
    if (queue_.size() >= Capacity) {
        ++dropped_;
        return false;
    }
    queue_.push_back(code);
    return true;
}

std::optional<uint16_t> Keyboard::Pop() {
    if (queue_.empty()) return std::nullopt;
    const uint16_t code = queue_.front();
    queue_.pop_front();
    return code;
}

std::optional<uint16_t> Keyboard::ReadKeyNoWait() {
    pump_.Pump();
    return Pop();
}

// Pumping comes before each look at the queue, so a key that Pump() has just queued is returned
// without waiting.
uint16_t Keyboard::WaitKey() {
    for (;;) {
        pump_.Pump();
        if (auto key = Pop()) return *key;
        // Headless without a script: no key can ever come.
        if (!pump_.HasScript() && !pump_.HasHostSource()) return 0;
        pump_.WaitForInput(TickInterval);
    }
}

std::optional<uint16_t> Keyboard::WaitKeyFor(std::chrono::milliseconds duration) {
    Clock& clock = pump_.Time();
    // A negative duration counts as 0; cast straight to uint64_t, -1 would become a deadline that
    // is practically never reached. Even with 0 the loop pumps and looks for a key once.
    const uint64_t deadline =
        clock.Milliseconds() + static_cast<uint64_t>(std::max<int64_t>(duration.count(), 0));
    for (;;) {
        pump_.Pump();
        if (auto key = Pop()) return key;
        const uint64_t now = clock.Milliseconds();
        if (now >= deadline) return std::nullopt;
        // The check above leaves now < deadline, so this unsigned subtraction cannot wrap; with 20
        // ms left, the wait requested below is at most 20 ms.
        const auto left = std::chrono::milliseconds(deadline - now);
        pump_.WaitForInput(std::min<std::chrono::milliseconds>(left, TickInterval));
    }
}

} // namespace platform
