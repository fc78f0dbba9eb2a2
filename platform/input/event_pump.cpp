// The event pump: host, injected and scripted events into the keyboard and the mouse driver,
// presentation, and waiting without spinning.
#include "platform/input/event_pump.h"

#include "platform/input/host_input_source.h"
#include "platform/input/program_end.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

#ifndef PLATFORM_WITH_SDL
// Feeds host, injected and scripted events through Deliver into the keyboard and the mouse driver,
// and decides when to present. Pump takes what is pending, WaitForInput also waits or plays the
// script, and PollWhileWorking plays due steps without waiting. All three return at once inside a
// mouse handler and call CheckResume before delivering anything. On a virtual clock, waiting
// advances the time instead of sleeping. Built without SDL, this function yields no host source,
// leaving injected events and the script unless UseHostSource supplies one.
std::unique_ptr<HostInputSource> MakeHostInputSource(EventPump&, Presenter&, bool) {
    return nullptr;
}
#endif

// mouse_ is built from options_, which relies on options_ being declared before it; both input
// devices receive the pump while it is still under construction.
EventPump::EventPump(Clock& clock, Presenter& presenter, InputOptions options)
    : clock_(clock), presenter_(presenter), options_(std::move(options)), keyboard_(*this),
      mouse_(*this, options_.mousePresent, options_.pointerTiming) {
    script_ = std::move(options_.script);
    // A moved-from optional still counts as filled, so it is emptied explicitly.
    options_.script.reset();
    seenResumes_ = presenter_.ResumeCount();
    host_ = MakeHostInputSource(*this, presenter_, !script_.has_value());
}

EventPump::~EventPump() = default;

void EventPump::UseHostSource(std::unique_ptr<HostInputSource> source) {
    host_ = std::move(source);
    // Forgets the last poll, so the new source is not held back by HostPollInterval.
    lastHostTake_.reset();
}

// True as soon as the last step has been taken, even while a wait it began is still running;
// PlayDueSteps reports UsedUp only after that wait.
bool EventPump::ScriptUsedUp() const {
    return script_ && scriptPos_ >= script_->steps.size();
}

bool EventPump::Deliver(const HostEvent& event) {
    unchangedPresents_ = 0; // input usually changes the picture: present at full rate again
    switch (event.kind) {
    case HostEvent::Kind::Key:
        // The flags go first, so they are already current when the key is queued.
        keyboard_.SetShiftFlags(event.shift);
        keyboard_.Push(event.key);
        return true;
    case HostEvent::Kind::Shift:
        keyboard_.SetShiftFlags(event.shift);
        // A modifier change alone is not reported as input, so it does not end a wait.
        return false;
    case HostEvent::Kind::Move:
    case HostEvent::Kind::Button:
    case HostEvent::Kind::Wheel:
        return mouse_.Deliver(event);
    case HostEvent::Kind::Close:
        if (options_.closeKey)
            keyboard_.Push(*options_.closeKey);
        else
            presenter_.RequestClose();
        return true;
    }
    return false;
}

void EventPump::CheckResume() {
    if (presenter_.ResumeCount() == seenResumes_) return;
    seenResumes_ = presenter_.ResumeCount();
    // Input typed into the started program must not reach this one.
    injected_.clear();
    keyboard_.Clear();
    mouse_.DropPointerEvents();
    if (host_) host_->Resync();
}

bool EventPump::TakeHost(milliseconds timeout) {
    if (!host_ || presenter_.Suspended()) return false;
    // Only polls with no timeout are held back: 0.4 ms after the last one returns false, 1.2 ms
    // after it asks the host.
    if (timeout.count() <= 0 && lastHostTake_ &&
        clock_.Elapsed() - *lastHostTake_ < nanoseconds(HostPollInterval))
        return false; // polled a moment ago: whatever came since waits for the next pass
    const bool any = host_->Take(timeout);
    // Stamped after Take returns, so a long wait counts from its end.
    lastHostTake_ = clock_.Elapsed();
    return any;
}

bool EventPump::DeliverPending() {
    bool any = TakeHost(milliseconds(0));
    while (!injected_.empty()) {
        const HostEvent e = injected_.front();
        injected_.pop_front();
        // Deliver stands first because the short circuit would otherwise skip it once any is true.
        any = Deliver(e) || any;
    }
    return any;
}

void EventPump::PresentIfDue(bool force) {
    constexpr int IdleAfter = 3;
    const nanoseconds now = clock_.Elapsed();
    const nanoseconds since = now - lastPresent_;
    // lastPresent_ starts at -1, so the first present is not held back. The idle limit holds even
    // with force: by default, after three unchanged presents a forced one 100 ms later is still
    // skipped, while before that force overrides the 16 ms limit.
    if (lastPresent_.count() >= 0) {
        if (unchangedPresents_ >= IdleAfter && since < options_.idlePresentInterval) return;
        if (!force && since < options_.presentInterval) return;
    }
    unchangedPresents_ = presenter_.Present() ? 0 : unchangedPresents_ + 1;
    lastPresent_ = now;
}

void EventPump::Pump() {
    if (mouse_.InHandler()) return;
    CheckResume();
    DeliverPending();
    PresentIfDue(false);
}

bool EventPump::WaitUntil(nanoseconds until) {
    const bool hostEvents = host_ && !presenter_.Suspended();
    for (;;) {
        const nanoseconds now = clock_.Elapsed();
        if (now >= until) return false;
        const nanoseconds left = until - now;
        if (clock_.IsVirtual()) {
            // Virtual time jumps; only what the host already queued is taken, and that poll
            // stands for the whole wait.
            if (hostEvents) {
                // Without this a poll made less than 1 ms of virtual time ago would suppress the
                // only poll of this wait.
                lastHostTake_.reset();
                if (TakeHost(milliseconds(0))) return true;
            }
            clock_.Advance(left);
            // The jump would otherwise make the last poll look old, and the next pass would ask
            // the host again.
            if (hostEvents) lastHostTake_ = clock_.Elapsed();
            return false;
        }
        if (!hostEvents) {
            clock_.Sleep(left);
            // Back to the clock check, so a sleep that ends early is continued for the rest.
            continue;
        }
        // Round up so a sub-millisecond rest never turns into a busy poll.
        const auto ms = std::chrono::ceil<milliseconds>(left);
        if (TakeHost(std::max(ms, milliseconds(1)))) return true;
    }
}

bool EventPump::WaitForInput(milliseconds max) {
    if (mouse_.InHandler()) return false;
    CheckResume();
    // The destructor runs on each way out, exceptions included, so time spent waiting here is not
    // counted as work by PollWhileWorking.
    struct MarkOnReturn {
        EventPump& pump;
        ~MarkOnReturn() { pump.MarkWorkStart(); }
    } mark{*this};
    if (DeliverPending()) {
        PresentIfDue(false);
        return true;
    }
    if (script_) return PlayScript(max);
    // Forced, so the current picture is shown before the wait blocks.
    PresentIfDue(true);
    milliseconds wait = std::max(max, milliseconds(0));
    // A held button's repeat can shorten the wait: with max 500 and a repeat due in 50 ms it lasts
    // 50, so false may come back before max has passed.
    if (auto repeat = mouse_.NextRepeatInMs())
        wait = std::min(wait, milliseconds(static_cast<int64_t>(*repeat)));
    const bool got = WaitUntil(clock_.Elapsed() + wait);
    // Called first so that got cannot skip it; it picks up what was queued during the wait.
    return DeliverPending() || got;
}

std::chrono::nanoseconds EventPump::HostNow() const {
    if (options_.hostTime) return options_.hostTime();
    return std::chrono::steady_clock::now().time_since_epoch();
}

void EventPump::MarkWorkStart() {
    if (script_ && clock_.IsVirtual()) workStart_ = HostNow();
}

bool EventPump::PollWhileWorking() {
    if (mouse_.InHandler()) return false;
    CheckResume();
    if (script_ && clock_.IsVirtual()) {
        // The work since the last wait or poll took host time; the script's clock moves by as
        // much, so "wait 100" before a Cancel passes after about 100 ms of copying.
        const nanoseconds now = HostNow();
        // Marked at 1000 ms and polled at 1030, the clock moves on by 30; the new mark keeps those
        // 30 from counting twice.
        if (workStart_ && now > *workStart_) clock_.Advance(now - *workStart_);
        workStart_ = now;
    }
    bool any = DeliverPending();
    // Script steps are tried only when nothing else was delivered; UsedUp simply counts as no
    // input here.
    if (!any && script_) any = PlayDueSteps() == ScriptPlay::Delivered;
    PresentIfDue(false);
    return any;
}

// scriptDue_ outlasts the call, so a long wait can span several. With 250 ms to go and max 100,
// two calls return false and the third waits the last 50 and plays on.
bool EventPump::PlayScript(milliseconds max) {
    const nanoseconds deadline = clock_.Elapsed() + std::max(max, milliseconds(0));
    for (;;) {
        if (clock_.Elapsed() < scriptDue_) {
            PresentIfDue(true);
            if (WaitUntil(std::min(scriptDue_, deadline)))
                return true;                                 // the window was closed meanwhile
            if (clock_.Elapsed() < scriptDue_) return false; // the caller's time ran out first
        }
        switch (PlayDueSteps()) {
        case ScriptPlay::Delivered:
            PresentIfDue(false);
            return true;
        case ScriptPlay::UsedUp:
            throw ProgramEnded{ScriptUsedUpExitCode};
        case ScriptPlay::NotDue:
            break; // a wait began: wait for it
        }
    }
}

EventPump::ScriptPlay EventPump::PlayDueSteps() {
    for (;;) {
        if (clock_.Elapsed() < scriptDue_) return ScriptPlay::NotDue;
        // Used up only once its last wait has passed too.
        if (scriptPos_ >= script_->steps.size()) return ScriptPlay::UsedUp;
        const ScriptStep& step = script_->steps[scriptPos_++];
        switch (step.kind) {
        case ScriptStep::Kind::Wait:
            // Counted from the moment the step is reached, not from when the previous wait was
            // due: a wait of 50 reached at 120 ends at 170.
            scriptDue_ = clock_.Elapsed() + milliseconds(step.ms);
            continue;
        case ScriptStep::Kind::Shot:
        case ScriptStep::Kind::Shift:
            RunScriptStep(step);
            continue;
        default:
            // Counts as delivered whatever Deliver returned, which ends the caller's wait after
            // one input step.
            RunScriptStep(step);
            return ScriptPlay::Delivered;
        }
    }
}

// A key step carries its modifiers inside the event; for mouse steps they are set on the keyboard
// before delivery, so they are current when the mouse driver gets the event.
void EventPump::RunScriptStep(const ScriptStep& step) {
    switch (step.kind) {
    case ScriptStep::Kind::Key:
        Deliver(HostEvent::KeyPress(step.key, step.shift));
        break;
    // Mouse steps carry the modifiers the script holds (a key's own prefixes are let go).
    case ScriptStep::Kind::Move:
        keyboard_.SetShiftFlags(step.shift);
        Deliver(HostEvent::MoveTo(step.x, step.y));
        break;
    case ScriptStep::Kind::Button:
        keyboard_.SetShiftFlags(step.shift);
        Deliver(HostEvent::ButtonChange(step.button, step.down));
        break;
    case ScriptStep::Kind::Wheel:
        keyboard_.SetShiftFlags(step.shift);
        Deliver(HostEvent::WheelTurn(step.wheel));
        break;
    case ScriptStep::Kind::Shift:
        Deliver(HostEvent::ShiftState(step.shift));
        break;
    case ScriptStep::Kind::Shot:
        if (const int error = presenter_.WriteBmp(step.file)) {
            std::fprintf(stderr, "%s:%d: shot: cannot write %s: %s\n", script_->fileName.c_str(),
                         step.line, step.file.c_str(), std::strerror(error));
            // A failed shot ends the program with the script error code instead of letting the
            // script run on.
            throw ProgramEnded{ScriptErrorExitCode};
        }
        break;
    // Nothing to do: PlayDueSteps turns waits into scriptDue_ itself.
    case ScriptStep::Kind::Wait:
        break;
    }
}

} // namespace platform
