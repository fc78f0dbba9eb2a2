// The mouse driver fed with injected host events: the handler's exact calls, masks, ranges
// and clamping, no nested delivery; the kit's pointer events with double clicks and repeats.
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

struct MouseFixture : ::testing::Test {
    Clock clock{TimeSource::Virtual};
    HeadlessPresenter presenter;
    EventPump pump{clock, presenter};
    MouseDriver& mouse = pump.Mouse();
    std::vector<MouseEvent> calls;

    void Record(uint16_t mask) {
        mouse.SetEventHandler(mask, [this](const MouseEvent& e) { calls.push_back(e); });
    }
};

MouseEvent Ev(uint16_t condition, uint16_t buttons, int16_t x, int16_t y) {
    return {condition, buttons, x, y};
}

} // namespace

TEST_F(MouseFixture, ResetReportsTheDriverAndCentresThePointer) {
    mouse.SetScreen(640, 480, 640, 480);
    mouse.SetHorizontalRange(10, 20);
    Record(0x7F);
    const MouseReset r = mouse.Reset();
    EXPECT_TRUE(r.installed);
    EXPECT_EQ(r.buttons, 3);
    EXPECT_EQ(mouse.GetState(), (MouseState{0, 320, 240}));
    EXPECT_EQ(mouse.MaxX(), 639);
    EXPECT_EQ(mouse.MaxY(), 479);
    mouse.InjectMove(1, 1); // the handler was removed by the reset
    mouse.GetState();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(mouse.GetSensitivity(), (MouseSensitivity{50, 50, 64}));
    mouse.SetSensitivity(10, 20, 30);
    EXPECT_EQ(mouse.GetSensitivity(), (MouseSensitivity{10, 20, 30}));

    // Text mode: 640x200 coordinates over a 640x400 picture.
    mouse.SetScreen(640, 200, 640, 400);
    mouse.Reset();
    EXPECT_EQ(mouse.GetState(), (MouseState{0, 320, 100}));
    mouse.InjectMove(101, 399);
    EXPECT_EQ(mouse.GetState(), (MouseState{0, 101, 199}));
}

TEST_F(MouseFixture, HandlerGetsExactConditionsButtonsAndPositions) {
    mouse.Reset();
    Record(0x7F);
    mouse.InjectMove(100, 50);
    mouse.InjectButton(MouseButton::Left, true);
    mouse.InjectButton(MouseButton::Left, true); // already down: no change, no call
    mouse.InjectButton(MouseButton::Right, true);
    mouse.InjectMove(100, 50); // same place: nothing
    mouse.InjectMove(101, 50);
    mouse.InjectButton(MouseButton::Left, false);
    mouse.InjectButton(MouseButton::Middle, true);
    mouse.InjectButton(MouseButton::Middle, false);
    mouse.InjectButton(MouseButton::Right, false);
    HostEvent moveAndPress = HostEvent::ButtonChange(MouseButton::Left, true);
    moveAndPress.hasPosition = true; // a host button carries the position: one whole condition
    moveAndPress.x = 7;
    moveAndPress.y = 8;
    pump.Inject(moveAndPress);
    EXPECT_TRUE(calls.empty()); // nothing before the pump
    pump.Pump();
    EXPECT_EQ(calls, (std::vector{Ev(0x01, 0, 100, 50), Ev(0x02, 1, 100, 50), Ev(0x08, 3, 100, 50),
                                  Ev(0x01, 3, 101, 50), Ev(0x04, 2, 101, 50), Ev(0x20, 6, 101, 50),
                                  Ev(0x40, 2, 101, 50), Ev(0x10, 0, 101, 50), Ev(0x03, 1, 7, 8)}));
    EXPECT_EQ(mouse.HandlerCalls(), 9u);
}

TEST_F(MouseFixture, MaskFiltersButTheConditionStaysWhole) {
    mouse.Reset();
    Record(MouseLeftDown);
    mouse.InjectMove(5, 5);
    HostEvent press = HostEvent::ButtonChange(MouseButton::Left, true);
    press.hasPosition = true;
    press.x = 6;
    press.y = 6;
    pump.Inject(press);
    mouse.InjectButton(MouseButton::Left, false);
    mouse.GetState();
    EXPECT_EQ(calls, (std::vector{Ev(0x03, 1, 6, 6)}));
    calls.clear();
    mouse.SetEventHandler(0, [this](const MouseEvent& e) { calls.push_back(e); }); // removes
    mouse.InjectButton(MouseButton::Left, true);
    mouse.GetState();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(mouse.CurrentState().buttons, 1);
}

TEST_F(MouseFixture, RangesClampSwapAndNeverCallTheHandler) {
    mouse.Reset();
    Record(0x7F);
    mouse.SetHorizontalRange(300, 100); // swapped
    mouse.SetVerticalRange(10, 60);
    EXPECT_EQ(mouse.MinX(), 100);
    EXPECT_EQ(mouse.MaxX(), 300);
    EXPECT_EQ(mouse.CurrentState(), (MouseState{0, 300, 60})); // clamped into the ranges
    mouse.SetPosition(5, 500);
    EXPECT_EQ(mouse.CurrentState(), (MouseState{0, 100, 60}));
    mouse.SetPosition(200, 30);
    mouse.InjectMove(-40, 1000); // a captured pointer outside the window
    mouse.InjectMove(-50, 2000); // clamps to the same place: no condition
    mouse.InjectMove(640, 20);   // one past the screen's edge reaches the range's end
    mouse.GetState();
    EXPECT_EQ(calls, (std::vector{Ev(0x01, 0, 100, 60), Ev(0x01, 0, 300, 20)}));
    // A range one past the edge lets the pointer reach 640.
    mouse.SetHorizontalRange(0, 640);
    mouse.InjectMove(640, 20);
    EXPECT_EQ(mouse.GetState().x, 640);
}

TEST_F(MouseFixture, NestedPumpsInsideTheHandlerDeliverNothing) {
    mouse.Reset();
    std::vector<MouseState> seen;
    mouse.SetEventHandler(0x7F, [&](const MouseEvent& e) {
        calls.push_back(e);
        seen.push_back(mouse.GetState()); // pumps: must not deliver the next event from here
        EXPECT_TRUE(mouse.InHandler());
    });
    mouse.InjectMove(1, 1);
    mouse.InjectMove(2, 2);
    pump.Pump();
    EXPECT_EQ(calls, (std::vector{Ev(1, 0, 1, 1), Ev(1, 0, 2, 2)}));
    EXPECT_EQ(seen, (std::vector{MouseState{0, 1, 1}, MouseState{0, 2, 2}}));
    EXPECT_FALSE(mouse.InHandler());
}

TEST_F(MouseFixture, CursorCounterAndAbsentMouse) {
    EXPECT_FALSE(mouse.CursorShown());
    mouse.ShowCursor();
    EXPECT_TRUE(mouse.CursorShown());
    mouse.ShowCursor(); // never above shown
    mouse.HideCursor();
    EXPECT_FALSE(mouse.CursorShown());
    EXPECT_EQ(mouse.CursorLevel(), -1);

    InputOptions none;
    none.mousePresent = false;
    EventPump noMouse(clock, presenter, none);
    EXPECT_FALSE(noMouse.Mouse().Reset().installed);
    noMouse.Mouse().InjectMove(3, 3);
    EXPECT_EQ(noMouse.Mouse().GetState(), (MouseState{0, 320, 240}));
}

TEST_F(MouseFixture, PointerEventsSynthesiseDoubleClicksFromTimeAndDistance) {
    mouse.Reset();
    auto press = [&](int x, int y, std::chrono::milliseconds after) {
        clock.Advance(after);
        mouse.InjectMove(x, y);
        mouse.InjectButton(MouseButton::Left, true);
        mouse.InjectButton(MouseButton::Left, false);
        std::vector<PointerEvent> events;
        while (auto e = mouse.NextPointerEvent())
            events.push_back(*e);
        return events;
    };
    auto downs = [](const std::vector<PointerEvent>& events) {
        std::string flags;
        for (const auto& e : events)
            if (e.kind == PointerEvent::Down) flags += e.doubleClick ? 'D' : 's';
        return flags;
    };
    const auto first = press(100, 100, 0ms);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].kind, PointerEvent::Move);
    EXPECT_EQ(first[1].kind, PointerEvent::Down);
    EXPECT_EQ(first[1].buttons, 1);
    EXPECT_EQ(first[1].changed, 1);
    EXPECT_EQ(first[2].kind, PointerEvent::Up);
    EXPECT_EQ(first[2].buttons, 0);
    EXPECT_EQ(downs(first), "s");
    EXPECT_EQ(downs(press(103, 96, 200ms)), "D"); // soon and close: double
    EXPECT_EQ(downs(press(103, 96, 100ms)), "s"); // a third press starts again
    EXPECT_EQ(downs(press(103, 96, 441ms)), "s"); // too late
    EXPECT_EQ(downs(press(108, 96, 100ms)), "s"); // too far
    EXPECT_EQ(downs(press(108, 96, 440ms)), "D"); // the limit itself counts
    // A right press after a left one is no double click.
    press(50, 50, 1s);
    clock.Advance(10ms);
    mouse.InjectButton(MouseButton::Right, true);
    auto e = mouse.NextPointerEvent();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->doubleClick);
}

TEST_F(MouseFixture, HeldButtonsRepeatAboutEveryTick) {
    mouse.Reset();
    mouse.InjectButton(MouseButton::Left, true);
    auto e = mouse.NextPointerEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PointerEvent::Down);
    EXPECT_FALSE(mouse.NextPointerEvent());
    EXPECT_EQ(mouse.NextRepeatInMs(), 440u);
    // The pump's wait ends when the repeat is due, so a drag loop gets it without spinning.
    EXPECT_FALSE(pump.WaitForInput(1000ms));
    EXPECT_EQ(clock.Milliseconds(), 440u);
    e = mouse.NextPointerEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PointerEvent::Repeat);
    EXPECT_EQ(e->buttons, 1);
    EXPECT_FALSE(mouse.NextPointerEvent());
    clock.Advance(55ms);
    e = mouse.NextPointerEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PointerEvent::Repeat);
    mouse.InjectButton(MouseButton::Left, false);
    e = mouse.NextPointerEvent();
    EXPECT_EQ(e->kind, PointerEvent::Up);
    clock.Advance(1s);
    EXPECT_FALSE(mouse.NextPointerEvent());
    EXPECT_FALSE(mouse.NextRepeatInMs());
}

TEST_F(MouseFixture, MovesInARowCollapseInThePointerQueue) {
    mouse.Reset();
    for (int i = 0; i < 100; ++i)
        mouse.InjectMove(i, i);
    mouse.InjectButton(MouseButton::Left, true);
    auto a = mouse.NextPointerEvent();
    auto b = mouse.NextPointerEvent();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->kind, PointerEvent::Move);
    EXPECT_EQ(a->x, 99);
    EXPECT_EQ(b->kind, PointerEvent::Down);
}

TEST_F(MouseFixture, WheelTurnsQueueWheelEventsAtThePointerWithoutTheHandler) {
    mouse.Reset();
    Record(0xFFFF);
    mouse.InjectMove(30, 40);
    pump.Inject(HostEvent::WheelTurn(-2));
    pump.Inject(HostEvent::WheelTurn(0)); // nothing turned: no event
    pump.Inject(HostEvent::WheelTurn(1));
    auto move = mouse.NextPointerEvent();
    auto down = mouse.NextPointerEvent();
    auto up = mouse.NextPointerEvent();
    ASSERT_TRUE(move && down && up);
    EXPECT_EQ(down->kind, PointerEvent::Wheel);
    EXPECT_EQ(down->wheel, -2);
    EXPECT_EQ(down->x, 30);
    EXPECT_EQ(down->y, 40);
    EXPECT_EQ(up->wheel, 1);
    EXPECT_FALSE(mouse.NextPointerEvent());
    EXPECT_EQ(calls.size(), 1u); // the move only: INT 33h has no wheel
}
