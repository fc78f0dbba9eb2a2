// The scroll keys: a focused scroller moves through its bars by a line, a page or to the ends,
// and a window whose focused view does not scroll moves its standard bars the same way. The
// keys are dispatched from the application as the event loop would.
#include "kit/controls/scroll_bar.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>
#include <memory>

namespace kit {
namespace {

class ScrollKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<Application>(pump_);
        app_->Init();
    }
    Window* AddWindow(std::uint16_t flags) {
        return static_cast<Window*>(app_->AddWindowToDesktop(
            std::make_unique<Window>(Rect{40, 20, 440, 320}, "Keys", 0, flags)));
    }
    void Press(std::uint16_t keyCode) {
        Event e;
        e.What = EvKeyDown;
        e.KeyCode = keyCode;
        app_->HandleEvent(e);
        EXPECT_EQ(e.What, EvNothing) << std::hex << keyCode << " was not taken";
    }

    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    platform::EventPump pump_{clock_, presenter_};
    std::unique_ptr<Application> app_;
};

// What a key does from the position (5, 1000): the expected position, given the bars.
struct KeyCase {
    const char* Name;
    std::uint16_t Key;
    Point (*Expected)(const ScrollBar& h, const ScrollBar& v);
};

const KeyCase KeyCases[] = {
    {"Up", 0x4800,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{5, 999};
     }},
    {"Down", 0x5000,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{5, 1001};
     }},
    {"PgUp", 0x4900,
     [](const ScrollBar&, const ScrollBar& v) {
         return Point{5, 1000 - v.PageStep};
     }},
    {"PgDn", 0x5100,
     [](const ScrollBar&, const ScrollBar& v) {
         return Point{5, 1000 + v.PageStep};
     }},
    {"Ctrl+Home", 0x7700,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{5, 0};
     }},
    {"Ctrl+End", 0x7500,
     [](const ScrollBar&, const ScrollBar& v) {
         return Point{5, v.Max};
     }},
    {"Left", 0x4B00,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{4, 1000};
     }},
    {"Right", 0x4D00,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{6, 1000};
     }},
    {"Home", 0x4700,
     [](const ScrollBar&, const ScrollBar&) {
         return Point{0, 1000};
     }},
    {"End", 0x4F00,
     [](const ScrollBar& h, const ScrollBar&) {
         return Point{h.Max, 1000};
     }},
};

TEST_F(ScrollKeysTest, FocusedScrollerMovesByALineAPageOrToTheEnds) {
    Window* w = AddWindow(0x17F);
    ASSERT_NE(w, nullptr);
    auto* s = w->Insert(
        std::make_unique<Scroller>(w->InteriorBounds(0x30), w->HScrollBar, w->VScrollBar));
    s->Select();
    s->SetContentSize(2000, 3000);
    ASSERT_GT(w->VScrollBar->PageStep, 1);
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.Name);
        s->ScrollTo(5, 1000);
        Press(c.Key);
        EXPECT_EQ(s->Delta, c.Expected(*w->HScrollBar, *w->VScrollBar));
        EXPECT_EQ(w->VScrollBar->Value, s->Delta.Y);
        EXPECT_EQ(w->HScrollBar->Value, s->Delta.X);
    }
    // At an end the key is still taken and nothing moves past it.
    s->ScrollTo(0, 0);
    Press(0x4800);
    Press(0x4700);
    EXPECT_EQ(s->Delta, (Point{0, 0}));
}

TEST_F(ScrollKeysTest, WindowMovesItsStandardBarsWhenTheFocusedViewDoesNotScroll) {
    Window* w = AddWindow(0x1FF);
    ASSERT_NE(w, nullptr);
    auto* picture = w->Insert(std::make_unique<View>(w->InteriorBounds(0x30)));
    picture->Options |= OptionSelectable;
    picture->Select();
    w->VScrollBar->SetParams(0, 0, 3000, 100, 1);
    w->HScrollBar->SetParams(0, 0, 300, 80, 1);
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.Name);
        w->HScrollBar->SetValue(5);
        w->VScrollBar->SetValue(1000);
        Press(c.Key);
        EXPECT_EQ((Point{w->HScrollBar->Value, w->VScrollBar->Value}),
                  c.Expected(*w->HScrollBar, *w->VScrollBar));
    }
    // With the horizontal bar hidden, Home and End go to the top and the bottom.
    w->HScrollBar->Hide();
    Press(0x4F00);
    EXPECT_EQ(w->VScrollBar->Value, 3000);
    Press(0x4700);
    EXPECT_EQ(w->VScrollBar->Value, 0);
}

} // namespace
} // namespace kit
