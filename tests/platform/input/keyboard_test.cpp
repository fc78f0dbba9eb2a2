// The BIOS keyboard queue and its reads on virtual time.
#include "platform/input/event_pump.h"
#include "platform/input/keys.h"
#include "platform/input/program_end.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// The members' order counts: the pump is built on the clock and the presenter, and keys refers
// into the pump, so each must be declared after what it uses.
struct KeyboardFixture : ::testing::Test {
    Clock clock{TimeSource::Virtual};
    HeadlessPresenter presenter;
    EventPump pump{clock, presenter};
    Keyboard& keys = pump.Keys();
};

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; a script that fails
// to parse is then replaced by an empty one, so the null pointer is not followed.
Script MakeScript(const char* text) {
    ScriptLoad load = ParseScript(text, "k.script");
    EXPECT_TRUE(load.script) << load.error;
    return load.script ? *load.script : Script{};
}

} // namespace

// Twenty keys 1E01h to 1E14h go in unread. The queue keeps the oldest fifteen, up to 1E0Fh, and
// counts the last five as dropped.
TEST_F(KeyboardFixture, QueueHoldsFifteenKeysAndCountsTheDropped) {
    for (uint16_t i = 1; i <= 20; ++i)
        pump.InjectKey(static_cast<uint16_t>(0x1E00 + i));
    std::vector<uint16_t> got;
    while (auto k = keys.ReadKeyNoWait())
        got.push_back(*k);
    ASSERT_EQ(got.size(), Keyboard::Capacity);
    EXPECT_EQ(got.front(), 0x1E01);
    EXPECT_EQ(got.back(), 0x1E0F);
    EXPECT_EQ(keys.Dropped(), 5u);
}

TEST_F(KeyboardFixture, ShiftFlagsFollowTheLastKey) {
    pump.InjectKey(0x5900, ShiftLeft);
    EXPECT_EQ(keys.ReadKeyNoWait(), 0x5900);
    EXPECT_EQ(keys.ShiftFlags(), ShiftLeft);
    // A shift change on its own replaces the flags without queuing a key.
    pump.Inject(HostEvent::ShiftState(ShiftCtrl | ShiftAlt));
    EXPECT_FALSE(keys.ReadKeyNoWait());
    EXPECT_EQ(keys.ShiftFlags(), ShiftCtrl | ShiftAlt);
}

TEST_F(KeyboardFixture, HeadlessWithoutAScriptWaitsReturnAtOnce) {
    // With no script and no host nothing could ever arrive, so the wait gives 0 where it would
    // otherwise hang.
    EXPECT_EQ(keys.WaitKey(), 0);
    pump.InjectKey(0x011B);
    EXPECT_EQ(keys.WaitKey(), 0x011B);
    // A pause lets its whole time pass on the virtual clock, instantly.
    EXPECT_FALSE(keys.WaitKeyFor(2000ms));
    EXPECT_EQ(clock.Milliseconds(), 2000u);
    pump.InjectKey(0x1C0D);
    EXPECT_EQ(keys.WaitKeyFor(2000ms), 0x1C0D); // a key ends it early and is consumed
    EXPECT_EQ(clock.Milliseconds(), 2000u);
    EXPECT_FALSE(keys.ReadKeyNoWait());
}

TEST(KeyboardScriptTest, WaitKeyPlaysTheScriptAndEndsWhenItIsUsedUp) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    InputOptions options;
    options.script = MakeScript("wait 300\nmove 5 5\nwait 200\nkey Enter\nkey Alt+X\n");
    EventPump pump(clock, presenter, options);
    EXPECT_EQ(pump.Keys().WaitKey(), 0x1C0D);
    // The move between the waits, 300 and 200 ms, reaches the mouse but does not end WaitKey.
    EXPECT_EQ(clock.Milliseconds(), 500u); // both waits passed, nothing more
    EXPECT_EQ(pump.Mouse().CurrentState().x, 5);
    EXPECT_EQ(pump.Keys().WaitKey(), 0x2D00);
    EXPECT_EQ(pump.Keys().ShiftFlags(), ShiftAlt);
    EXPECT_TRUE(pump.ScriptUsedUp());
    try {
        pump.Keys().WaitKey();
        FAIL() << "a used-up script must end the program";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.code, 3);
    }
}

TEST(KeyboardScriptTest, APauseShorterThanTheScriptsWaitRunsOut) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    InputOptions options;
    options.script = MakeScript("wait 1000\nkey a\n");
    EventPump pump(clock, presenter, options);
    EXPECT_FALSE(pump.Keys().WaitKeyFor(400ms));
    EXPECT_EQ(clock.Milliseconds(), 400u);
    // The first pause used 400 ms of the script's 1000, so the key comes after 600 more, at 1000
    // and not at 1400.
    EXPECT_EQ(pump.Keys().WaitKeyFor(5000ms), 0x1E61);
    EXPECT_EQ(clock.Milliseconds(), 1000u);
}
