// The mouse wheel: a host wheel turn reaches the view under the pointer as kind 16, where a
// scroller, a list viewer or a scroll bar moves by its wheel step, and a window whose view
// under the pointer does not take it moves its standard bar.
#include "kit/controls/list_viewer.h"
#include "kit/controls/scroll_bar.h"
#include "kit/core/string_collection.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"
#include "platform/input/script.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kit {
namespace {

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<Application>(pump_);
        app_->Init();
    }
    Window* AddWindow(std::uint16_t flags) {
        return static_cast<Window*>(app_->AddWindowToDesktop(
            std::make_unique<Window>(Rect{40, 20, 440, 320}, "Wheel", 0, flags)));
    }
    // Turns the wheel with the pointer at a view's local point and dispatches what comes.
    void Turn(const View& over, Point local, int notches, std::uint8_t shift = 0) {
        const Point p = over.MakeGlobal(local);
        pump_.Inject(platform::HostEvent::MoveTo(p.X, p.Y));
        pump_.Inject(platform::HostEvent::WheelTurn(notches));
        if (shift != 0) pump_.Inject(platform::HostEvent::ShiftState(shift));
        for (int i = 0; i < 4; ++i) {
            Event e;
            app_->GetEvent(e);
            if (e.What == EvMouseWheel) {
                EXPECT_EQ(e.Wheel, notches);
            }
            if (e.What != EvNothing) app_->HandleEvent(e);
        }
        if (shift != 0) pump_.Inject(platform::HostEvent::ShiftState(0));
    }

    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    platform::EventPump pump_{clock_, presenter_};
    std::unique_ptr<Application> app_;
};

TEST_F(WheelTest, ScrollerInAWindowMovesByItsBarsWheelSteps) {
    Window* w = AddWindow(0x17F);
    ASSERT_NE(w, nullptr);
    auto* s = w->Insert(
        std::make_unique<Scroller>(w->InteriorBounds(0x30), w->HScrollBar, w->VScrollBar));
    s->SetContentSize(2000, 3000);
    w->VScrollBar->WheelStep = 8;
    Turn(*s, {20, 20}, -2); // towards the user: down
    EXPECT_EQ(s->Delta.Y, 16);
    EXPECT_EQ(w->VScrollBar->Value, 16);
    Turn(*s, {20, 20}, 5); // away: up, stopping at the top
    EXPECT_EQ(s->Delta.Y, 0);
    Turn(*s, {20, 20}, -1, 0x02); // with Shift: across, by the default step
    EXPECT_EQ(s->Delta.X, 3);
    EXPECT_EQ(s->Delta.Y, 0);
}

TEST_F(WheelTest, WindowMovesItsBarWhenTheViewUnderThePointerDoesNotScroll) {
    Window* w = AddWindow(0x1FF);
    ASSERT_NE(w, nullptr);
    auto* picture = w->Insert(std::make_unique<View>(w->InteriorBounds(0x30)));
    w->VScrollBar->SetParams(0, 0, 500, 100, 1);
    w->VScrollBar->WheelStep = 8;
    Turn(*picture, {10, 10}, -3);
    EXPECT_EQ(w->VScrollBar->Value, 24);
    // Over the bar itself; and nothing moves once the bar is hidden.
    Turn(*w->VScrollBar, {8, 100}, 1);
    EXPECT_EQ(w->VScrollBar->Value, 16);
    w->VScrollBar->Hide();
    Turn(*picture, {10, 10}, -3);
    EXPECT_EQ(w->VScrollBar->Value, 16);
}

TEST_F(WheelTest, ListViewerScrollsItsRowsAndKeepsTheFocus) {
    Window* w = AddWindow(WindowStandard);
    ASSERT_NE(w, nullptr);
    const Rect r = w->InteriorBounds(0);
    auto* bar =
        w->Insert(std::make_unique<ScrollBar>(Rect{r.Right - 16, r.Top, r.Right, r.Bottom}));
    auto* list =
        w->Insert(std::make_unique<ListBox>(Rect{r.Left, r.Top, r.Right - 16, r.Bottom}, 1, bar));
    auto texts = std::make_unique<StringCollection>(100, 10);
    for (int i = 0; i < 100; ++i)
        texts->InsertText("Item " + std::to_string(i));
    list->SetList(std::move(texts));
    list->MoveFocusTo(1);
    Turn(*list, {10, 10}, -2);
    EXPECT_EQ(list->TopItem, 6); // 3 rows a notch
    EXPECT_EQ(list->FocusIndex, 1);
    Turn(*list, {10, 10}, -1000);
    EXPECT_EQ(list->TopItem, 100 - list->PageSize()); // the last page, not past it
    Turn(*list, {10, 10}, 1000);
    EXPECT_EQ(list->TopItem, 0);
}

// Not the wheel, but the other way a list scrolls under the mouse: a drag held past its top
// or bottom edge.
TEST(ListDragTest, HeldPastEitherEdgeTheFocusScrollsThatWay) {
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "up" : "down");
        const Rect bounds{100, 100, 300, 300};
        // Press on the third row shown, then hold the button above (below) the list.
        const int rowY = bounds.Top + 2 * 18 + 9; // rows of the fallback font's height + 2
        const int outside = up ? bounds.Top - 20 : bounds.Bottom + 20;
        platform::Clock clock{platform::TimeSource::Virtual};
        platform::HeadlessPresenter presenter;
        platform::InputOptions options;
        options.script = platform::ParseScript("wait 50\nmove 150 " + std::to_string(rowY) +
                                                   "\ndown\nmove 150 " + std::to_string(outside) +
                                                   "\nwait 1500\nup\nwait 50\n",
                                               "t")
                             .script;
        platform::EventPump pump(clock, presenter, options);
        Application app(pump);
        app.Init();
        auto group = std::make_unique<Window>(Rect{0, 0, 640, 440}, "Lists");
        auto* list = group->Insert(std::make_unique<ListBox>(bounds, 1, nullptr));
        auto texts = std::make_unique<StringCollection>(200, 10);
        for (int i = 0; i < 200; ++i)
            texts->InsertText("Item " + std::to_string(i));
        list->SetList(std::move(texts));
        list->MoveFocusTo(120);
        list->MoveFocusTo(100); // the page starts at 100
        Window* w = static_cast<Window*>(app.AddWindowToDesktop(std::move(group)));
        ASSERT_NE(w, nullptr);
        const std::int32_t top = list->TopItem;
        try {
            app.Run();
        } catch (const platform::ProgramEnded&) {
        }
        if (up) {
            EXPECT_LT(list->TopItem, top - 5);
            EXPECT_EQ(list->FocusIndex, list->TopItem);
        } else {
            EXPECT_GT(list->FocusIndex, top + list->PageSize() + 5);
        }
    }
}

} // namespace
} // namespace kit
