// The input side of the emulated PC: owns the BIOS keyboard and the mouse driver, takes host
// events (the SDL window, injected events, the test script) on the caller's thread, presents
// the screen, and waits for input with a timeout without ever spinning.
#pragma once

#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/host_event.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse_driver.h"
#include "platform/input/script.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct InputOptions {
    bool mousePresent = true;
    std::optional<uint16_t> closeKey; // a window close is queued as this key
    std::optional<Script> script;     // played instead of reading the host's input
    PointerTiming pointerTiming;
    std::chrono::milliseconds presentInterval{16};
    // After a few presents that changed nothing, present at most this often until the picture
    // changes or input arrives, so an idle program does not convert frames all the time.
    std::chrono::milliseconds idlePresentInterval{250};
    // The host's monotonic time, by which the work between two polls is measured (empty: the
    // steady clock; tests give their own).
    std::function<std::chrono::nanoseconds()> hostTime;
};

class HostInputSource; // the SDL window's events (host_input_source.h)

class EventPump {
public:
    // The presenter decides the host source: an SDL window's events, or none (headless).
    EventPump(Clock& clock, Presenter& presenter, InputOptions options = {});
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    Keyboard& Keys() { return keyboard_; }
    MouseDriver& Mouse() { return mouse_; }
    Clock& Time() { return clock_; }
    Presenter& Display() { return presenter_; }

    // Takes every pending host and injected event without waiting; presents when the
    // present interval has passed. Inside a mouse handler it returns at once.
    void Pump();
    // Pumps; when nothing came, presents and waits up to `max` for an event (virtual time:
    // advances the clock instead). A script plays its next step here: its waits pass, at
    // most one input step is delivered per call. True when an event was delivered.
    // With a used-up script and nothing to deliver: throws ProgramEnded{3}.
    bool WaitForInput(std::chrono::milliseconds max);
    // What a long operation calls between pieces of its work to let input in (the progress
    // dialog's Cancel): pumps, and with a script plays the steps that are due, without ever
    // waiting: its waits and shots pass, at most one input step is delivered per call. On a
    // virtual clock, time first moves on by the host time the work took since the program
    // last waited or polled, so a script's waits pass while the work goes on. A used-up
    // script does not end the program here: the operation runs to its end, and the next wait
    // ends it. True when an event was delivered.
    bool PollWhileWorking();

    // One host event in: keys to the keyboard, pointer events to the mouse driver, a window
    // close to the close key or the presenter's close request. True for key, mouse and close
    // events that changed something.
    bool Deliver(const HostEvent& event);

    // Headless and tests: queue host events for the next pump.
    void Inject(const HostEvent& event) { injected_.push_back(event); }
    void InjectKey(uint16_t code, uint8_t shift = 0) { Inject(HostEvent::KeyPress(code, shift)); }

    bool HasScript() const { return script_.has_value(); }
    // The script has no steps left.
    bool ScriptUsedUp() const;
    // A host source exists (an SDL window); otherwise waits with no script return at once
    // (virtual) or sleep (host time).
    bool HasHostSource() const { return host_ != nullptr; }
    // Tests: host events come from this source instead (a fake that counts its polls).
    void UseHostSource(std::unique_ptr<HostInputSource> source);

    // The host is polled at most once in this much time: a pass of a loop asks for input
    // several times (pointer, keys, then the wait), and each poll of a window system reads
    // its connection. The wait itself counts as a poll.
    static constexpr std::chrono::milliseconds HostPollInterval{1};

private:
    bool DeliverPending();
    // Host events, unless the host was polled within HostPollInterval (timeout 0), or
    // waiting up to `timeout` for them. True when an input event was delivered.
    bool TakeHost(std::chrono::milliseconds timeout);
    bool WaitUntil(std::chrono::nanoseconds until);
    bool PlayScript(std::chrono::milliseconds max);
    enum class ScriptPlay : uint8_t { Delivered, NotDue, UsedUp };
    // Plays the steps that are due: waits, shots and modifier changes, up to and including
    // one input step.
    ScriptPlay PlayDueSteps();
    void RunScriptStep(const ScriptStep& step);
    // Virtual time follows the host's while the program works between two polls.
    void MarkWorkStart();
    std::chrono::nanoseconds HostNow() const;
    void CheckResume();
    void PresentIfDue(bool force);

    Clock& clock_;
    Presenter& presenter_;
    InputOptions options_;
    Keyboard keyboard_;
    MouseDriver mouse_;
    std::unique_ptr<HostInputSource> host_;
    std::deque<HostEvent> injected_;
    std::optional<Script> script_;
    size_t scriptPos_ = 0;
    std::chrono::nanoseconds scriptDue_{0};
    std::optional<std::chrono::nanoseconds> workStart_; // host time; see MarkWorkStart
    uint64_t seenResumes_ = 0;
    std::chrono::nanoseconds lastPresent_{-1};
    std::optional<std::chrono::nanoseconds> lastHostTake_; // when the host was last polled
    int unchangedPresents_ = 0;
};

} // namespace platform
