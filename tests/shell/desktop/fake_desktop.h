// Test doubles for the desktop: a graphics library that logs every call it gets, and a host
// whose input comes from a list of steps, one step per wait.
#pragma once

#include "shell/desktop/desktop_services.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wenlo::testing {

// Thrown when the steps are used up, or when the shell fails with a report.
struct StepsUsedUp {};
// The report is held as an owned string, so it stays readable in the catch block even after the
// text behind the string_view given to Fail has been destroyed by the unwinding.
struct ShellFailed {
    std::string report;
};

// Calls that change the screen, the mode, image memory or the mouse state append one line of text
// to the log in call order; MakeColour, PollMouse and TakeLeftPress leave no entry. FakeHost
// writes its pauses and program runs to the same log.
class FakeLibrary : public DesktopLibrary {
public:
    std::vector<std::string> log;
    std::deque<ScreenPoint> presses; // left-button presses not yet taken
    // EmsAllocate returns this value without advancing it, so two allocations share a handle
    // unless the test changes it in between.
    uint16_t nextHandle = 7;

    void SetMode640x480() override { log.push_back("SetMode640x480"); }
    void ReturnToTextMode() override { log.push_back("ReturnToTextMode"); }
    void PrintText(int16_t x, int16_t y, std::string_view text, ColourValue fg,
                   ColourValue bg) override {
        log.push_back("PrintText " + N(x) + " " + N(y) + " '" + std::string(text) + "' " + Hex(fg) +
                      " " + Hex(bg));
    }
    ColourValue MakeColour(int16_t r, int16_t g, int16_t b) override {
        // Each channel keeps only its low eight bits, so 256 becomes 0. The triple 228, 231, 238
        // packs to E4E7EE, and the result is never negative, which keeps it apart from the colours
        // that Hex prints as none.
        return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
    void ClearScreen(ColourValue c) override { log.push_back("ClearScreen " + Hex(c)); }
    void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue c) override {
        log.push_back("FillBox " + Box(x1, y1, x2, y2) + " " + Hex(c));
    }
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue c) override {
        log.push_back("DrawLine " + Box(x1, y1, x2, y2) + " " + Hex(c));
    }
    void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue c) override {
        log.push_back("DrawBox " + Box(x1, y1, x2, y2) + " " + Hex(c));
    }
    void DrawImageFile(std::string_view file, int16_t x, int16_t y) override {
        log.push_back("DrawImageFile " + std::string(file) + " " + N(x) + " " + N(y));
    }
    uint16_t EmsAllocate(int32_t bytes) override {
        log.push_back("EmsAllocate " + N(bytes));
        return nextHandle;
    }
    void GetEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t h) override {
        log.push_back("GetEmsImage " + Box(x1, y1, x2, y2) + " " + N(h));
    }
    void PutEmsImage(int16_t x, int16_t y, uint16_t h) override {
        log.push_back("PutEmsImage " + N(x) + " " + N(y) + " " + N(h));
    }
    void PollMouse() override {}
    void HideMouse() override { log.push_back("HideMouse"); }
    void ShowMouse() override { log.push_back("ShowMouse"); }
    // Presses come out oldest first, one per call, so two presses queued by one step need two
    // calls.
    std::optional<ScreenPoint> TakeLeftPress() override {
        if (presses.empty()) return std::nullopt;
        const ScreenPoint p = presses.front();
        presses.pop_front();
        return p;
    }
    void ForgetMouseButtons() override {
        log.push_back("ForgetMouseButtons");
        // Presses not yet taken are lost here, for example the second of a double press when the
        // shell has taken only the first.
        presses.clear();
    }

    // Only whole entries match, so the arguments must be spelled as N, Hex and Box print them;
    // FillBox alone finds nothing.
    size_t Count(const std::string& entry) const {
        size_t n = 0;
        for (const std::string& e : log)
            n += e == entry;
        return n;
    }
    static std::string N(long v) { return std::to_string(v); }
    static std::string Hex(ColourValue c) {
        // A negative value would otherwise print as a large unsigned number.
        if (c < 0) return "none";
        char text[16];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
        return text;
    }
    static std::string Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        return N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2);
    }
};

// The host keeps a reference to the library, which must outlive it. Sharing the log lets a test
// check that a pause or a program run falls between two particular drawing calls.
class FakeHost : public DesktopHost {
public:
    explicit FakeHost(FakeLibrary& library) : library_(library) {}

    std::map<std::string, std::string> files;
    std::deque<uint16_t> keys;
    std::deque<std::function<void()>> steps;
    // Waiting does not advance this time; it changes only when a test or a step assigns it.
    TimeOfDay now{9, 41, 30, 250};
    std::vector<std::chrono::milliseconds> waits;

    std::optional<uint16_t> ReadKey() override {
        if (keys.empty()) return std::nullopt;
        const uint16_t k = keys.front();
        keys.pop_front();
        return k;
    }
    void WaitForInput(std::chrono::milliseconds max) override {
        // The wait is recorded before the check for steps, so the one that throws is counted too:
        // two steps used up give three waits.
        waits.push_back(max);
        if (steps.empty()) throw StepsUsedUp{};
        // The step is moved out and removed before it runs, so it may queue further steps without
        // disturbing the function being executed.
        std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
    }
    void Pause(int seconds) override { library_.log.push_back("Pause " + std::to_string(seconds)); }
    TimeOfDay Now() override { return now; }
    SettingsError ReadSettingsFile(std::string_view name, std::string& text) override {
        // The lookup is exact, case included, and a missing name leaves the caller's text
        // untouched.
        auto it = files.find(std::string(name));
        if (it == files.end()) return SettingsError::FileNotFound;
        text = it->second;
        return SettingsError::None;
    }
    bool RunProgram(std::string_view fileName, std::string&) override {
        library_.log.push_back("RunProgram " + std::string(fileName));
        // A run is reported as successful whatever the name, and the error text is left as it was.
        return true;
    }
    [[noreturn]] void Fail(std::string_view report) override {
        throw ShellFailed{std::string(report)};
    }

    // Steps that the tests script with.
    // A press of the left button at (x, y); `times` presses arrive together.
    void Click(int16_t x, int16_t y, int times = 1) {
        // The presses reach the library only when a wait runs this step, all within that one wait.
        // The coordinates are copied, but the host itself is captured by pointer and must still
        // exist then.
        steps.push_back([this, x, y, times] {
            for (int i = 0; i < times; ++i)
                library_.presses.push_back({x, y});
        });
    }
    void Key(uint16_t code) {
        // Until a wait reaches this step, ReadKey does not see the code.
        steps.push_back([this, code] { keys.push_back(code); });
    }
    // Each empty step lets one wait return with no new input.
    void Idle(int passes) {
        for (int i = 0; i < passes; ++i)
            steps.push_back([] {});
    }

private:
    FakeLibrary& library_;
};

} // namespace wenlo::testing
