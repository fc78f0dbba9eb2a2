// A headless application for kit tests: a virtual clock, an in-memory presenter and the input
// pump, with the application built and initialised on them.
#pragma once

#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

struct Headless {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
};

// A view that records what reaches it and answers or consumes as told.
class ProbeView : public View {
public:
    explicit ProbeView(std::string name, const Rect& bounds = {0, 0, 10, 10},
                       std::vector<std::string>* log = nullptr)
        : View(bounds), Name(std::move(name)), Log(log) {
        Options |= OptionSelectable;
    }
    std::string Name;
    std::vector<std::string>* Log;
    std::uint16_t AnswerBroadcast = 0; // consumes this broadcast
    void* Answer = nullptr;            // and answers with this (nil: itself)
    std::vector<std::uint16_t> Keys, Commands, Broadcasts;

    void HandleKey(Event& e) override { Keys.push_back(e.KeyCode); }
    void HandleCommand(Event& e) override { Commands.push_back(e.Command); }
    void HandleBroadcast(Event& e) override {
        Broadcasts.push_back(e.Command);
        if (Log) Log->push_back(Name + ":b" + std::to_string(e.Command));
        if (AnswerBroadcast != 0 && e.Command == AnswerBroadcast) {
            ConsumeEvent(e);
            if (Answer != nullptr) e.Info = Answer;
        }
    }
    void StateChanged(std::uint16_t bit, bool on) override {
        View::StateChanged(bit, on);
        if (Log && bit == StateFocused) Log->push_back(Name + (on ? ":on" : ":off"));
    }
};

inline std::unique_ptr<Window> MakeWindow(const Rect& r, std::string title) {
    auto w = std::make_unique<Window>(r, std::move(title));
    w->Options |= OptionTileable;
    return w;
}

} // namespace kit::testing
