// The BIOS key table: US keyboard scan codes and the codes INT 16h gives for each key with
// Shift, Ctrl and Alt; and the key names of test scripts.
#include "platform/input/keys.h"

#include <array>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

// One key that types a character: its scan code, the shifted character, and the full codes
// with Ctrl and with Alt (0 = the BIOS gives nothing).
struct CharKeyInfo {
    char base;
    uint8_t scan;
    char shifted;
    // Letters leave both this and alt at 0, because BiosKeyCode works their codes out from the
    // scan code; for the other keys 0 really means no code.
    uint16_t ctrl;
    uint16_t alt;
};

// The array size must equal the number of rows: a missing row would be filled with zeros, and
// StrokeForChar would then match the character 0 against it.
constexpr std::array<CharKeyInfo, 47> CharKeys = {{
    {'1', 0x02, '!', 0, 0x7800},
    {'2', 0x03, '@', 0x0300, 0x7900},
    {'3', 0x04, '#', 0, 0x7A00},
    {'4', 0x05, '$', 0, 0x7B00},
    {'5', 0x06, '%', 0, 0x7C00},
    {'6', 0x07, '^', 0x071E, 0x7D00},
    {'7', 0x08, '&', 0, 0x7E00},
    {'8', 0x09, '*', 0, 0x7F00},
    {'9', 0x0A, '(', 0, 0x8000},
    {'0', 0x0B, ')', 0, 0x8100},
    {'-', 0x0C, '_', 0x0C1F, 0x8200},
    {'=', 0x0D, '+', 0, 0x8300},
    {'q', 0x10, 'Q', 0, 0},
    {'w', 0x11, 'W', 0, 0},
    {'e', 0x12, 'E', 0, 0},
    {'r', 0x13, 'R', 0, 0},
    {'t', 0x14, 'T', 0, 0},
    {'y', 0x15, 'Y', 0, 0},
    {'u', 0x16, 'U', 0, 0},
    {'i', 0x17, 'I', 0, 0},
    {'o', 0x18, 'O', 0, 0},
    {'p', 0x19, 'P', 0, 0},
    {'[', 0x1A, '{', 0x1A1B, 0x1A00},
    {']', 0x1B, '}', 0x1B1D, 0x1B00},
    {'a', 0x1E, 'A', 0, 0},
    {'s', 0x1F, 'S', 0, 0},
    {'d', 0x20, 'D', 0, 0},
    {'f', 0x21, 'F', 0, 0},
    {'g', 0x22, 'G', 0, 0},
    {'h', 0x23, 'H', 0, 0},
    {'j', 0x24, 'J', 0, 0},
    {'k', 0x25, 'K', 0, 0},
    {'l', 0x26, 'L', 0, 0},
    {';', 0x27, ':', 0, 0x2700},
    {'\'', 0x28, '"', 0, 0x2800},
    {'`', 0x29, '~', 0, 0x2900},
    {'\\', 0x2B, '|', 0x2B1C, 0x2B00},
    {'z', 0x2C, 'Z', 0, 0},
    {'x', 0x2D, 'X', 0, 0},
    {'c', 0x2E, 'C', 0, 0},
    {'v', 0x2F, 'V', 0, 0},
    {'b', 0x30, 'B', 0, 0},
    {'n', 0x31, 'N', 0, 0},
    {'m', 0x32, 'M', 0, 0},
    {',', 0x33, '<', 0, 0x3300},
    {'.', 0x34, '>', 0, 0x3400},
    {'/', 0x35, '?', 0, 0x3500},
}};

// Keys that type nothing or a control character: plain, Shift, Ctrl, Alt codes.
struct NamedKeyInfo {
    // The four codes are complete INT 16h values, so they are returned unchanged: Enter's 0x1C0D
    // is scan code 1Ch with character 0Dh.
    Key key;
    const char* name; // for scripts; nullptr: not nameable
    uint16_t plain, shift, ctrl, alt;
};

constexpr std::array<NamedKeyInfo, 28> NamedKeys = {{
    {Key::Enter, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {Key::Esc, "Esc", 0x011B, 0x011B, 0x011B, 0x0100},
    {Key::Backspace, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {Key::Tab, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {Key::F1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {Key::F2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {Key::F3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {Key::F4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {Key::F5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {Key::F6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {Key::F7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {Key::F8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {Key::F9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {Key::F10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {Key::F11, "F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {Key::F12, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {Key::Ins, "Ins", 0x5200, 0x5200, 0x9200, 0xA200},
    {Key::Del, "Del", 0x5300, 0x5300, 0x9300, 0xA300},
    {Key::Home, "Home", 0x4700, 0x4700, 0x7700, 0x9700},
    {Key::End, "End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {Key::PgUp, "PgUp", 0x4900, 0x4900, 0x8400, 0x9900},
    {Key::PgDn, "PgDn", 0x5100, 0x5100, 0x7600, 0xA100},
    {Key::Up, "Up", 0x4800, 0x4800, 0x8D00, 0x9800},
    {Key::Down, "Down", 0x5000, 0x5000, 0x9100, 0xA000},
    {Key::Left, "Left", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {Key::Right, "Right", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {Key::PrtSc, "PrtSc", 0, 0, 0x7200, 0},
    {Key::KpEnter, nullptr, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
}};

// Keypad keys: with Num Lock (xor Shift) they type their character, else they act as the
// grey key of the same position.
struct KeypadInfo {
    Key key;
    uint8_t scan;
    char ch;
    // Must not name another keypad key, since BiosKeyCode calls itself with this value. Key::None
    // marks the centre key, which has no grey counterpart and gets its codes there.
    Key without;
};

constexpr std::array<KeypadInfo, 11> KeypadKeys = {{
    {Key::Kp0, 0x52, '0', Key::Ins},
    {Key::Kp1, 0x4F, '1', Key::End},
    {Key::Kp2, 0x50, '2', Key::Down},
    {Key::Kp3, 0x51, '3', Key::PgDn},
    {Key::Kp4, 0x4B, '4', Key::Left},
    {Key::Kp5, 0x4C, '5', Key::None},
    {Key::Kp6, 0x4D, '6', Key::Right},
    {Key::Kp7, 0x47, '7', Key::Home},
    {Key::Kp8, 0x48, '8', Key::Up},
    {Key::Kp9, 0x49, '9', Key::PgUp},
    {Key::KpPeriod, 0x53, '.', Key::Del},
}};

// Compares the unshifted character only, so 'A' or '!' finds nothing; a caller passes 'a' or '1'
// and gives Shift separately.
const CharKeyInfo* FindChar(char c) {
    for (const auto& k : CharKeys)
        if (k.base == c) return &k;
    return nullptr;
}

const NamedKeyInfo* FindNamed(Key key) {
    for (const auto& k : NamedKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// Turns the tables' 0 into an empty result, so that "no key" can't reach the keyboard queue as a
// code of 0.
std::optional<uint16_t> Code(uint16_t v) {
    if (v == 0) return std::nullopt;
    return v;
}

// The casts to unsigned char are needed because tolower is undefined for negative values other
// than EOF, which a plain char above 7Fh may be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// Tries the key groups in turn: space, characters below 80h, keypad keys, keypad operators, then
// the named table. Key::None and values 80h to FFh match no group and come out empty. In the
// character and named groups Alt is tested before Ctrl and Ctrl before Shift, which sets the
// precedence when several are held.
std::optional<uint16_t> BiosKeyCode(Key key, uint8_t shift) {
    const bool alt = shift & ShiftAlt, ctrl = shift & ShiftCtrl, shifted = shift & ShiftEither;
    const auto raw = static_cast<uint16_t>(key);
    if (raw == ' ') return 0x3920; // the same with every shift key
    if (raw > 0 && raw < 0x80) {
        const CharKeyInfo* k = FindChar(static_cast<char>(raw));
        if (!k) return std::nullopt;
        const bool letter = k->base >= 'a' && k->base <= 'z';
        const uint16_t scan = static_cast<uint16_t>(k->scan << 8);
        // A letter with Alt is its scan code with character 0: Alt+C gives 0x2E00.
        if (alt) return letter ? Code(scan) : Code(k->alt);
        // A letter with Ctrl gets its place in the alphabet as the character: Ctrl+C is 0x2E00 | 3
        // = 0x2E03. Other keys take the table's code, which may be none.
        if (ctrl)
            return letter ? Code(scan | static_cast<uint16_t>(k->base - 'a' + 1)) : Code(k->ctrl);
        // Caps Lock inverts Shift for letters only. With both on, 'a' gives 0x1E61, the small
        // letter again, while '1' with Caps Lock alone stays 0x0231.
        bool upper = shifted;
        if (letter && (shift & ShiftCapsLock)) upper = !upper;
        return scan | static_cast<uint8_t>(upper ? k->shifted : k->base);
    }
    for (const auto& k : KeypadKeys) {
        if (k.key != key) continue;
        // Shift reverses Num Lock while neither Alt nor Ctrl is held. Kp7 with Num Lock gives
        // 0x4737, the digit; with Num Lock and Shift it falls through to Home, 0x4700.
        const bool digits = !alt && !ctrl && (((shift & ShiftNumLock) != 0) != shifted);
        if (digits) return static_cast<uint16_t>((k.scan << 8) | static_cast<uint8_t>(k.ch));
        if (k.without == Key::None) { // the centre key without Num Lock
            if (alt) return std::nullopt;
            return ctrl ? 0x8F00 : 0x4C00;
        }
        if (alt) return std::nullopt; // Alt + keypad digits enter a character code: not emulated
        // Shift has done its work in the digit test, so it is removed before the grey key is
        // looked up. Ctrl stays: Ctrl+Kp7 becomes Ctrl+Home, 0x7700. The recursion ends after one
        // step, as no grey key is in KeypadKeys.
        return BiosKeyCode(k.without, static_cast<uint8_t>(shift & ~ShiftEither));
    }
    // These keys type the same character whatever Num Lock and Shift are. Ctrl changes only
    // KpDivide; the other three keep their plain code with it.
    switch (key) {
    case Key::KpPlus:
        return alt ? 0x4E00 : 0x4E2B;
    case Key::KpMinus:
        return alt ? 0x4A00 : 0x4A2D;
    case Key::KpMultiply:
        return alt ? 0x3700 : 0x372A;
    case Key::KpDivide:
        return alt ? 0xA400 : (ctrl ? 0x9500 : 0x352F);
    default:
        break;
    }
    // Character and keypad keys have returned by now, so only keys with a row of their own get a
    // code here. PrtSc has just a Ctrl entry, so it is empty with no shift key, Shift or Alt.
    const NamedKeyInfo* k = FindNamed(key);
    if (!k) return std::nullopt;
    if (alt) return Code(k->alt);
    if (ctrl) return Code(k->ctrl);
    if (shifted) return Code(k->shift);
    return Code(k->plain);
}

// The reverse of the character table: 'A' gives Key('a') with ShiftLeft and '!' gives Key('1')
// with ShiftLeft. Space is handled first because it has no row. Control characters and anything
// above 126 are empty.
std::optional<KeyStroke> StrokeForChar(char c) {
    if (c == ' ') return KeyStroke{CharKey(' '), 0};
    for (const auto& k : CharKeys) {
        if (k.base == c) return KeyStroke{CharKey(c), 0};
        if (k.shifted == c) return KeyStroke{CharKey(k.base), ShiftLeft};
    }
    return std::nullopt;
}

std::optional<KeyStroke> ParseKeyName(std::string_view name) {
    uint8_t shift = 0;
    bool prefixed = false;
    // Each pass removes one prefix, so "Ctrl+Shift+F6" leaves "F6" with shift 0x06. "Ctrl++"
    // leaves "+", which the break keeps as the key. An unknown or empty prefix, as in "++",
    // rejects the whole name.
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string_view::npos || plus + 1 >= name.size())
            break; // no prefix left ("+" alone or a trailing "+" is the key itself)
        const std::string_view prefix = name.substr(0, plus);
        if (EqualNoCase(prefix, "Shift"))
            shift |= ShiftLeft;
        else if (EqualNoCase(prefix, "Ctrl"))
            shift |= ShiftCtrl;
        else if (EqualNoCase(prefix, "Alt"))
            shift |= ShiftAlt;
        else
            return std::nullopt;
        prefixed = true;
        name.remove_prefix(plus + 1);
    }
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        char c = name[0];
        // Without this, "Alt+X" would gain a Shift from the capital letter. A lone "X" is left
        // alone and does get ShiftLeft.
        if (prefixed && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        auto stroke = StrokeForChar(c);
        if (!stroke) return std::nullopt;
        // Combined rather than replaced, so "Ctrl+!" keeps the Shift that '!' needs as well as the
        // Ctrl from the prefix.
        stroke->shift |= shift;
        return stroke;
    }
    if (EqualNoCase(name, "Space")) return KeyStroke{CharKey(' '), shift};
    // The test of k.name must come first, since a string_view can't be built from a null pointer.
    for (const auto& k : NamedKeys)
        if (k.name && EqualNoCase(name, k.name)) return KeyStroke{k.key, shift};
    return std::nullopt;
}

} // namespace platform
