// The event pump on virtual time: script playback one input step per wait, held modifiers,
// the poll of a running operation, screenshots, the close button, resume dropping queued
// input, and presentation.
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"

#include "platform/display/surface.h"
#include "tests/platform/input/counting_host_source.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using namespace std::chrono_literals;

namespace {

InputOptions WithScript(const std::string& text) {
    ScriptLoad load = ParseScript(text, "p.script");
    EXPECT_TRUE(load.script) << load.error;
    InputOptions o;
    o.script = load.script;
    return o;
}

} // namespace

TEST(EventPumpTest, ScriptStepsComeOnePerWaitAndTimeMovesOnlyByWaiting) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter, WithScript("click 10 20\nwait 100\ntype ab\n"));
    std::vector<MouseEvent> calls;
    pump.Mouse().Reset();
    pump.Mouse().SetEventHandler(0x7F, [&](const MouseEvent& e) { calls.push_back(e); });

    pump.Pump(); // a pump without waiting plays nothing
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(pump.WaitForInput(55ms)); // the move
    EXPECT_TRUE(pump.WaitForInput(55ms)); // the press: the program sees it before the release
    EXPECT_EQ(pump.Mouse().GetState().buttons, 1);
    EXPECT_TRUE(pump.WaitForInput(55ms)); // the release
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], (MouseEvent{MouseLeftDown, 1, 10, 20}));
    EXPECT_EQ(clock.Milliseconds(), 0u);
    EXPECT_FALSE(pump.WaitForInput(55ms)); // the script's wait is longer than the program's
    EXPECT_EQ(clock.Milliseconds(), 55u);
    EXPECT_TRUE(pump.WaitForInput(55ms)); // 'a' after 100 ms
    EXPECT_EQ(clock.Milliseconds(), 100u);
    EXPECT_TRUE(pump.WaitForInput(55ms));
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x1E61);
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x3062);
    EXPECT_TRUE(pump.ScriptUsedUp());
    EXPECT_THROW(pump.WaitForInput(55ms), ProgramEnded);
    EXPECT_EQ(clock.Milliseconds(), 100u);
}

TEST(EventPumpTest, HeldModifiersStayDownAcrossMouseSteps) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter,
                   WithScript("hold Shift\nwait 10\nclick 3 4\nkey Ctrl+F6\nmove 5 5\n"
                              "release Shift\nmove 6 6\n"));
    pump.Mouse().Reset();
    std::vector<uint8_t> shifts; // the shift byte when each mouse event is taken
    pump.Mouse().SetEventHandler(
        0x7F, [&](const MouseEvent&) { shifts.push_back(pump.Keys().ShiftFlags()); });
    EXPECT_FALSE(pump.WaitForInput(5ms)); // the hold is down at once, before the wait ends
    EXPECT_EQ(pump.Keys().ShiftFlags(), 0x02);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(pump.WaitForInput(55ms)) << i;
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x6300); // Ctrl+F6
    EXPECT_EQ(shifts, (std::vector<uint8_t>{0x02, 0x02, 0x02, 0x02, 0}));
}

// An operation's poll between pieces of work: the steps that are due, one input step a call,
// never a wait; the script's time follows the host time the work took.
TEST(EventPumpTest, APollWhileWorkingPlaysDueStepsAsTheWorkTakesTime) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    std::chrono::nanoseconds host{1s};
    InputOptions o = WithScript("key a\nwait 100\nclick 7 8\nkey b\n");
    o.hostTime = [&] { return host; };
    EventPump pump(clock, presenter, o);
    pump.Mouse().Reset();
    EXPECT_TRUE(pump.WaitForInput(55ms)); // 'a', as the operation starts
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x1E61);
    host += 60ms;                          // work
    EXPECT_FALSE(pump.PollWhileWorking()); // 60 ms of work passed; the script's wait begins
    EXPECT_EQ(clock.Milliseconds(), 60u);
    host += 90ms;
    EXPECT_FALSE(pump.PollWhileWorking());
    EXPECT_EQ(clock.Milliseconds(), 150u);
    host += 15ms;
    EXPECT_TRUE(pump.PollWhileWorking()); // the move, once the wait has passed
    EXPECT_EQ(clock.Milliseconds(), 165u);
    EXPECT_TRUE(pump.PollWhileWorking()); // the press
    EXPECT_EQ(pump.Mouse().CurrentState().buttons, 1);
    EXPECT_TRUE(pump.PollWhileWorking()); // the release
    EXPECT_TRUE(pump.PollWhileWorking()); // 'b'
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x3062);
    // Used up while the work goes on: the operation finishes, the next wait ends the program.
    EXPECT_FALSE(pump.PollWhileWorking());
    EXPECT_THROW(pump.WaitForInput(55ms), ProgramEnded);
}

TEST(EventPumpTest, ShotsWriteTheVisibleScreenAndAFailedShotEndsTheProgram) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pump-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "a.bmp").string();
    const std::string bad = (dir / "missing" / "b.bmp").string();
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    Surface screen(8, 4, PixelFormat::Indexed8());
    presenter.SetSource([&](RgbImage& out) { screen.ConvertTo(out); });
    EventPump pump(clock, presenter, WithScript("shot " + good + "\nkey a\nshot " + bad + "\n"));
    EXPECT_TRUE(pump.WaitForInput(55ms)); // the shot, then the key
    EXPECT_EQ(std::filesystem::file_size(good), 54u + 4 * 24);
    try {
        pump.WaitForInput(55ms);
        FAIL();
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.code, ScriptErrorExitCode);
    }
    std::filesystem::remove_all(dir);
}

TEST(EventPumpTest, TheCloseButtonIsAKeyOrARequest) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    {
        EventPump pump(clock, presenter);
        pump.Inject(HostEvent::CloseWindow());
        EXPECT_TRUE(pump.WaitForInput(55ms));
        EXPECT_TRUE(presenter.CloseRequested());
        EXPECT_FALSE(pump.Keys().ReadKeyNoWait());
    }
    presenter.ClearCloseRequest();
    InputOptions o;
    o.closeKey = 0x011B;
    EventPump pump(clock, presenter, o);
    pump.Inject(HostEvent::CloseWindow());
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x011B);
    EXPECT_FALSE(presenter.CloseRequested());
}

TEST(EventPumpTest, ResumeDropsWhatWasQueuedMeanwhile) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter);
    pump.Mouse().Reset();
    pump.InjectKey(0x1E61);
    pump.Pump();
    presenter.Suspend();
    pump.InjectKey(0x1F73);
    pump.Mouse().InjectButton(MouseButton::Left, true);
    presenter.Resume();
    EXPECT_FALSE(pump.Keys().ReadKeyNoWait());
    EXPECT_FALSE(pump.Mouse().NextPointerEvent());
    EXPECT_EQ(pump.Mouse().CurrentState().buttons, 0);
    pump.InjectKey(0x2064); // input after the resume arrives
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x2064);
}

TEST(EventPumpTest, PresentsAtMostEveryIntervalAndAlwaysBeforeWaiting) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter);
    pump.Pump();
    pump.Pump();
    EXPECT_EQ(presenter.Presents(), 1u);
    clock.Advance(16ms);
    pump.Pump();
    EXPECT_EQ(presenter.Presents(), 2u);
    EXPECT_FALSE(pump.WaitForInput(10ms)); // nothing came: presented before the wait
    EXPECT_EQ(presenter.Presents(), 3u);
    EXPECT_EQ(clock.Milliseconds(), 26u);
}

// A loop's pass asks for the pointer, the keys and the mouse state, then waits: the host is
// read once for all of it, the wait counting as that read.
TEST(EventPumpTest, AnIdlePassReadsTheHostOnce) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter);
    platform::testing::CountingHostSource& host = platform::testing::CountHostTakes(pump);
    pump.Mouse().Reset();
    EXPECT_FALSE(pump.WaitForInput(55ms));
    const int first = host.Takes();
    constexpr int Passes = 20;
    for (int i = 0; i < Passes; ++i) {
        EXPECT_FALSE(pump.Mouse().NextPointerEvent());
        EXPECT_FALSE(pump.Keys().ReadKeyNoWait());
        pump.Mouse().GetState();
        pump.Pump();
        EXPECT_FALSE(pump.WaitForInput(55ms));
    }
    EXPECT_EQ(host.Takes() - first, Passes);
    EXPECT_EQ(clock.Milliseconds(), (Passes + 1) * 55u);
    // Input that arrives is seen at the next read, and a pass after a busy stretch of time
    // (no wait) reads the host again.
    host.KeyAt = host.Takes() + 1;
    host.Key = 0x1E61;
    EXPECT_TRUE(pump.WaitForInput(55ms));
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x1E61);
    const int before = host.Takes();
    clock.Advance(2ms);
    pump.Pump();
    pump.Pump();
    EXPECT_EQ(host.Takes(), before + 1);
}
