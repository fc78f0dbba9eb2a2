// The one key table: BIOS codes for keys with Shift, Ctrl and Alt, and script key names.
#include "platform/input/keys.h"

#include <gtest/gtest.h>

using namespace platform;

// A code carries the scan code in its high byte and the character in its low byte: 1E61h is scan
// code 1Eh with 'a', 61h.
TEST(KeysTest, BiosCodesForKeysAndShiftStates) {
    struct Row {
        const char* what;
        Key key;
        uint8_t shift;
        // Empty where the combination produces no BIOS key at all, as with Ctrl+5.
        std::optional<uint16_t> code;
    };
    const std::optional<uint16_t> none;
    // Caps Lock and Shift cancel each other for letters, and Caps Lock leaves digits alone. Ctrl
    // keeps the low five bits of a letter, so 'c', 63h, gives 03h; Alt leaves the character byte
    // 0. Function keys move to another range of scan codes for each shift: F6 with Shift is 59h,
    // F4 with Ctrl 61h, F10 with Alt 71h. On the keypad Num Lock selects the digit, and Shift
    // turns it back into the cursor key.
    const Row rows[] = {
        {"a", CharKey('a'), 0, 0x1E61},
        {"Shift+a", CharKey('a'), ShiftLeft, 0x1E41},
        {"right Shift+z", CharKey('z'), ShiftRight, 0x2C5A},
        {"Caps Lock a", CharKey('a'), ShiftCapsLock, 0x1E41},
        {"Caps Lock+Shift a", CharKey('a'), ShiftCapsLock | ShiftLeft, 0x1E61},
        {"Caps Lock 1", CharKey('1'), ShiftCapsLock, 0x0231},
        {"Shift+1", CharKey('1'), ShiftLeft, 0x0221},
        {"Shift+/", CharKey('/'), ShiftLeft, 0x353F},
        {"Alt+X", CharKey('x'), ShiftAlt, 0x2D00},
        {"Alt+Shift+X", CharKey('x'), ShiftAlt | ShiftLeft, 0x2D00},
        {"Ctrl+C", CharKey('c'), ShiftCtrl, 0x2E03},
        {"Ctrl+Shift+Z", CharKey('z'), ShiftCtrl | ShiftLeft, 0x2C1A},
        {"Alt+1", CharKey('1'), ShiftAlt, 0x7800},
        {"Alt+0", CharKey('0'), ShiftAlt, 0x8100},
        {"Alt+=", CharKey('='), ShiftAlt, 0x8300},
        {"Ctrl+2", CharKey('2'), ShiftCtrl, 0x0300},
        {"Ctrl+5", CharKey('5'), ShiftCtrl, none},
        {"Ctrl+[", CharKey('['), ShiftCtrl, 0x1A1B},
        {"Space", CharKey(' '), 0, 0x3920},
        {"Enter", Key::Enter, 0, 0x1C0D},
        {"Ctrl+Enter", Key::Enter, ShiftCtrl, 0x1C0A},
        {"Esc", Key::Esc, 0, 0x011B},
        {"Backspace", Key::Backspace, 0, 0x0E08},
        {"Tab", Key::Tab, 0, 0x0F09},
        {"Shift+Tab", Key::Tab, ShiftLeft, 0x0F00},
        {"F1", Key::F1, 0, 0x3B00},
        {"F10", Key::F10, 0, 0x4400},
        {"Shift+F6", Key::F6, ShiftLeft, 0x5900},
        {"Ctrl+F4", Key::F4, ShiftCtrl, 0x6100},
        {"Alt+F10", Key::F10, ShiftAlt, 0x7100},
        {"F11", Key::F11, 0, 0x8500},
        {"Ctrl+F12", Key::F12, ShiftCtrl, 0x8A00},
        {"Del", Key::Del, 0, 0x5300},
        {"Shift+Del", Key::Del, ShiftLeft, 0x5300},
        {"Ctrl+Del", Key::Del, ShiftCtrl, 0x9300},
        {"Ins", Key::Ins, 0, 0x5200},
        {"Home", Key::Home, 0, 0x4700},
        {"Ctrl+Home", Key::Home, ShiftCtrl, 0x7700},
        {"End", Key::End, 0, 0x4F00},
        {"PgUp", Key::PgUp, 0, 0x4900},
        {"Ctrl+PgDn", Key::PgDn, ShiftCtrl, 0x7600},
        {"Up", Key::Up, 0, 0x4800},
        {"Left", Key::Left, 0, 0x4B00},
        {"Ctrl+Right", Key::Right, ShiftCtrl, 0x7400},
        {"Alt+Down", Key::Down, ShiftAlt, 0xA000},
        {"Ctrl+PrtSc", Key::PrtSc, ShiftCtrl, 0x7200},
        {"PrtSc", Key::PrtSc, 0, none},
        {"keypad 7, Num Lock", Key::Kp7, ShiftNumLock, 0x4737},
        {"keypad 7", Key::Kp7, 0, 0x4700},
        {"keypad 7, Num Lock+Shift", Key::Kp7, ShiftNumLock | ShiftLeft, 0x4700},
        {"keypad Enter", Key::KpEnter, 0, 0x1C0D},
        {"keypad +", Key::KpPlus, 0, 0x4E2B},
        {"no key", Key::None, 0, none},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BiosKeyCode(r.key, r.shift), r.code) << r.what;
}

TEST(KeysTest, ScriptKeyNames) {
    struct Row {
        const char* name;
        // Compared after the name has gone through both ParseKeyName and BiosKeyCode, so a row
        // checks the two together.
        std::optional<uint16_t> code; // empty: the name is refused
        uint8_t shift;
    };
    // The plus sign is both separator and key: "+" and "Shift++" mean the character, typed as
    // Shift with the '=' key, while "Shift+" and "Alt+" have no key after the separator and are
    // refused.
    const Row rows[] = {
        {"a", 0x1E61, 0},
        {"A", 0x1E41, ShiftLeft},    // a capital implies Shift
        {"Alt+X", 0x2D00, ShiftAlt}, // with a prefix the case does not matter
        {"alt+x", 0x2D00, ShiftAlt},
        {"Ctrl+PrtSc", 0x7200, ShiftCtrl},
        {"Shift+F6", 0x5900, ShiftLeft},
        {"Ctrl+F4", 0x6100, ShiftCtrl},
        {"F10", 0x4400, 0},
        {"enter", 0x1C0D, 0},
        {"Esc", 0x011B, 0},
        {"Space", 0x3920, 0},
        {"Backspace", 0x0E08, 0},
        {"Del", 0x5300, 0},
        {"PgDn", 0x5100, 0},
        {"Ctrl+Alt+Del", 0xA300, ShiftCtrl | ShiftAlt},
        {"!", 0x0221, ShiftLeft},
        {"+", 0x0D2B, ShiftLeft},
        {"Shift++", 0x0D2B, ShiftLeft},
        {"Ctrl+a", 0x1E01, ShiftCtrl},
        {"", std::nullopt, 0},
        {"Hyper+A", std::nullopt, 0},
        {"F13", std::nullopt, 0},
        {"Alt+", std::nullopt, 0},
        {"Shift+", std::nullopt, 0},
        {"é", std::nullopt, 0},
    };
    for (const Row& r : rows) {
        const auto stroke = ParseKeyName(r.name);
        // A refused name may fail at either stage, in the parsing or by giving a stroke that has
        // no BIOS code; both count as a refusal here.
        if (!r.code) {
            EXPECT_FALSE(stroke && BiosKeyCode(stroke->key, stroke->shift)) << r.name;
            continue;
        }
        // Fatal because the stroke is dereferenced next.
        ASSERT_TRUE(stroke) << r.name;
        EXPECT_EQ(BiosKeyCode(stroke->key, stroke->shift), r.code) << r.name;
        // The code alone would not show a wrong shift state: Alt+X and Alt+Shift+X both give
        // 2D00h.
        EXPECT_EQ(stroke->shift, r.shift) << r.name;
    }
}

// Takes the printable ASCII range, 32 to 126, there and back: 'A' becomes the a key with Shift,
// whose code 1E41h has 41h, 'A' again, in the low byte.
TEST(KeysTest, EveryPrintableCharacterTypesItself) {
    for (int c = 32; c < 127; ++c) {
        const auto stroke = StrokeForChar(static_cast<char>(c));
        ASSERT_TRUE(stroke) << c;
        const auto code = BiosKeyCode(stroke->key, stroke->shift);
        ASSERT_TRUE(code) << c;
        EXPECT_EQ(*code & 0xFF, c);
        EXPECT_NE(*code >> 8, 0) << c; // a real key, with its scan code
    }
    // A control character has no stroke of its own, even though a key with Ctrl can produce its
    // code.
    EXPECT_FALSE(StrokeForChar('\x01'));
}
