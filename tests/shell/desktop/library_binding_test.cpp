// The desktop's binding to the graphics library on a real emulated PC: presses are taken from
// the mouse driver one by one with their places, even when press and release came together.
#include "platform/machine/machine.h"
#include "shell/desktop/library_binding.h"

#include <gtest/gtest.h>

using namespace wenlo;
using platform::MouseButton;

namespace {

struct Binding : ::testing::Test {
    platform::Machine machine;
    GraphicsCore core{machine};
    LibraryBinding library{core};

    void SetUp() override { library.SetMode640x480(); }
    void Inject(int x, int y, bool down) {
        machine.Mouse().InjectMove(x, y);
        machine.Mouse().InjectButton(MouseButton::Left, down);
    }
};

} // namespace

TEST_F(Binding, EveryLeftPressIsTakenOnceWithItsPlace) {
    // Two quick clicks whose presses and releases all arrive before the shell looks.
    Inject(44, 64, true);
    Inject(44, 64, false);
    Inject(300, 200, true);
    Inject(300, 200, false);
    machine.Mouse().InjectButton(MouseButton::Right, true);
    const std::optional<ScreenPoint> first = library.TakeLeftPress();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->X, 44);
    EXPECT_EQ(first->Y, 64);
    const std::optional<ScreenPoint> second = library.TakeLeftPress();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->X, 300);
    EXPECT_EQ(second->Y, 200);
    EXPECT_FALSE(library.TakeLeftPress());
}

TEST_F(Binding, AHeldButtonIsOnePressAndForgettingDropsWhatIsPending) {
    Inject(10, 465, true);
    EXPECT_TRUE(library.TakeLeftPress());
    machine.Time().Advance(std::chrono::seconds(2)); // long enough for auto-repeat
    EXPECT_FALSE(library.TakeLeftPress());
    EXPECT_EQ(core.State().Mouse.Buttons, 1);

    Inject(10, 465, false);
    Inject(44, 64, true);
    machine.Pump();
    library.ForgetMouseButtons();
    EXPECT_FALSE(library.TakeLeftPress());
    EXPECT_EQ(core.State().Mouse.Buttons, 0);
}
