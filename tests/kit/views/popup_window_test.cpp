// Popups run modally (history and drop-down lists) end their run however they are closed:
// the close box, Esc and a click outside give Cancel, and the loop goes on afterwards; a
// popup that would run off the screen is moved onto it.
#include "kit/views/application.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"
#include "platform/input/script.h"
#include "tests/platform/input/counting_host_source.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kit {
namespace {

// Ends the popup's run with OK on Enter, like a list choosing an item.
class Chooser : public View {
public:
    explicit Chooser(const Rect& r) : View(r) { Options |= OptionSelectable; }
    void HandleKey(Event& e) override {
        if (e.KeyCode == KeyCode::Enter) {
            ConsumeEvent(e);
            EndModal(Cmd::Ok);
        }
    }
};

TEST(PopupWindowTest, EveryWayOfClosingEndsTheRun) {
    const Rect bounds{100, 100, 300, 250};
    const Frame probe(Rect{0, 0, bounds.Width(), bounds.Height()});
    const Rect close = probe.CloseBoxRect().Moved(bounds.Left, bounds.Top);
    const std::string closeBox = "click " + std::to_string(close.Left + close.Width() / 2) + " " +
                                 std::to_string(close.Top + close.Height() / 2) + "\n";
    const std::string cases[][2] = {
        {closeBox, "11"},         {"key Esc\n", "11"},
        {"click 20 300\n", "11"}, // outside, on the desktop
        {"click 150 200\n", "0"}, // inside: the popup stays
        {"key Enter\n", "10"},    // its view ends it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        platform::Clock clock{platform::TimeSource::Virtual};
        platform::HeadlessPresenter presenter;
        platform::InputOptions options;
        options.script = platform::ParseScript("wait 50\n" + c[0] + "wait 50\n", "t").script;
        platform::EventPump pump(clock, presenter, options);
        Application app(pump);
        app.Init();
        PopupWindow popup(bounds, "");
        popup.Insert(std::make_unique<Chooser>(popup.InteriorBounds(0)))->TakeFocus();
        std::uint16_t end = 0;
        try {
            end = app.ExecView(&popup);
        } catch (const platform::ProgramEnded&) {
            end = 0; // still running when the script ran out
        }
        EXPECT_EQ(end, std::stoi(c[1]));
        EXPECT_EQ(app.ModalView() == &popup, false);
    }
}

// Close (Alt+F3) follows the modal window even when it runs over the application rather
// than in the desktop.
TEST(ModalWindowTest, CloseIsEnabledForTheModalWindowWhereverItRuns) {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::InputOptions options;
    options.script = platform::ParseScript("wait 300\nkey Esc\nwait 50\n", "t").script;
    platform::EventPump pump(clock, presenter, options);
    Application app(pump);
    app.Init();
    PopupWindow popup(Rect{100, 100, 300, 250}, "");
    std::uint16_t end = 0;
    bool enabledWhileRunning = false;
    struct Probe : View {
        bool* seen;
        explicit Probe(bool* s) : View(Rect{0, 0, 1, 1}), seen(s) { EventMask |= EvIdle; }
        void Update() override { *seen = *seen || App()->CommandEnabled(Cmd::Close); }
    };
    popup.Insert(std::make_unique<Probe>(&enabledWhileRunning));
    try {
        end = app.ExecView(&popup);
    } catch (const platform::ProgramEnded&) {
    }
    EXPECT_TRUE(enabledWhileRunning);
    EXPECT_EQ(end, Cmd::Cancel);
}

// A modal run waits like the main loop: one read of the window system per idle pass (the
// wait), not one for every question the pass asks.
TEST(ModalWindowTest, AModalRunReadsTheHostOncePerIdlePass) {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump(clock, presenter);
    platform::testing::CountingHostSource& host = platform::testing::CountHostTakes(pump);
    Application app(pump);
    app.Init();
    PopupWindow popup(Rect{100, 100, 300, 250}, "");
    host.KeyAt = host.Takes() + 40;
    host.Key = 0x011B; // Esc
    const int before = host.Takes();
    const std::uint64_t start = clock.Milliseconds();
    EXPECT_EQ(app.ExecView(&popup), Cmd::Cancel);
    const std::uint64_t ticks = (clock.Milliseconds() - start) / platform::TickInterval.count();
    EXPECT_EQ(host.Takes() - before, 40);
    EXPECT_GE(ticks, 38u);
    EXPECT_LE(ticks, 40u);
}

TEST(PopupWindowTest, PopupsStayOnTheScreen) {
    const Rect screen{0, 0, 640, 480};
    struct Case {
        Rect in;
        int anchorTop;
        Rect out;
    };
    const Case cases[] = {
        {{10, 100, 200, 300}, 80, {10, 100, 200, 300}},   // fits below
        {{10, 400, 200, 600}, 380, {10, 180, 200, 380}},  // above the anchor instead
        {{10, 300, 200, 700}, 280, {10, 80, 200, 480}},   // no room above: to the bottom
        {{500, 100, 700, 200}, 80, {440, 100, 640, 200}}, // off the right edge
        {{-20, 10, 100, 60}, 0, {0, 10, 120, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepPopupOnScreen(c.in, screen, c.anchorTop), c.out);
}

} // namespace
} // namespace kit
