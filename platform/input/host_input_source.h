// The host side of input: where a windowed presenter's keyboard, mouse and window events come
// from. The event pump owns one when the presenter is a window.
#pragma once

#include <chrono>
#include <memory>

namespace platform {

class EventPump;
class Presenter;

class HostInputSource {
public:
    virtual ~HostInputSource() = default;
    // Waits up to `timeout` (0: only what is pending) for host events and delivers them to the
    // pump. True when an input event was delivered.
    virtual bool Take(std::chrono::milliseconds timeout) = 0;
    // After the window was resumed: drops what the host queued meanwhile and re-reads the
    // pointer, delivering a changed button as one ordinary event.
    virtual void Resync() = 0;
};

// The SDL window's source, or nullptr when `presenter` is not an SDL window (or SDL is not
// built). `userInput` false: only window events (close, expose) are taken, as in script runs.
std::unique_ptr<HostInputSource> MakeHostInputSource(EventPump& pump, Presenter& presenter,
                                                     bool userInput);

} // namespace platform
