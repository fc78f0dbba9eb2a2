// A host input source for tests that counts how often the pump asks it for events, and hands
// over one key when asked for the n-th time.
#pragma once

#include "platform/input/event_pump.h"
#include "platform/input/host_event.h"
#include "platform/input/host_input_source.h"

#include <chrono>
#include <cstdint>

namespace platform::testing {

class CountingHostSource final : public HostInputSource {
public:
    explicit CountingHostSource(EventPump& pump) : pump_(pump) {}

    int Polls = 0; // asked with timeout 0
    int Waits = 0; // asked to wait
    int Takes() const { return Polls + Waits; }
    // At this take (1-based) the key arrives; 0: never.
    int KeyAt = 0;
    std::uint16_t Key = 0;

    bool Take(std::chrono::milliseconds timeout) override {
        ++(timeout.count() > 0 ? Waits : Polls);
        if (KeyAt != 0 && Takes() == KeyAt) return pump_.Deliver(HostEvent::KeyPress(Key, 0));
        return false;
    }
    void Resync() override {}

private:
    EventPump& pump_;
};

// Installs a counting source on the pump and returns it (the pump owns it).
inline CountingHostSource& CountHostTakes(EventPump& pump) {
    auto source = std::make_unique<CountingHostSource>(pump);
    CountingHostSource& counter = *source;
    pump.UseHostSource(std::move(source));
    return counter;
}

} // namespace platform::testing
