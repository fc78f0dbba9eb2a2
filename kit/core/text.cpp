// Text helpers: case tables, case conversion and comparison, FormatText.
#include "kit/core/text.h"

#include <algorithm>

namespace kit {

namespace {

// Code page 437 letters with accents and their capitals. Accented small letters that have no
// capital of their own upper-case to the plain letter, as the DOS country table does.
constexpr std::array<std::uint8_t, 256> MakeUpper() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
    // Several small letters share one plain capital, so this mapping cannot be undone: 0x83, 0x84
    // and 0x85 give 'A', 0x8E and 'A'.
    const std::uint8_t pairs[][2] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'},
        {0x86, 0x8F}, {0x87, 0x80}, {0x88, 'E'}, {0x89, 'E'},  {0x8A, 'E'},
        {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'}, {0x91, 0x92}, {0x93, 'O'},
        {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'}, {0x97, 'U'},  {0x98, 'Y'},
        {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'}, {0xA3, 'U'},  {0xA4, 0xA5}};
    for (const auto& p : pairs)
        t[p[0]] = p[1];
    return t;
}

// Lists only the eight accented capitals that MakeUpper maps to. Raising and then lowering a text
// can therefore lose an accent: 0x83 becomes 'A', then 'a'.
constexpr std::array<std::uint8_t, 256> MakeLower() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
    const std::uint8_t pairs[][2] = {{0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
                                     {0x80, 0x87}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& p : pairs)
        t[p[0]] = p[1];
    return t;
}

// True for text holding at least one multi-byte UTF-8 character and nothing malformed.
bool IsMultiByteUtf8(std::string_view text) {
    // Stays false for plain ASCII, which is harmless because both mapping modes treat ASCII alike.
    bool multi = false;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<std::uint8_t>(text[i]);
        std::size_t extra;
        if (c < 0x80) {
            ++i;
            // ASCII bytes prove nothing either way, so the scan goes on.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            // A stray continuation byte (0x80 to 0xBF) or a byte that cannot lead a character
            // makes the whole text count as code page text.
            return false;
        }
        // The last continuation byte sits at i + extra, so a character cut off by the end of the
        // text is malformed.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        multi = true;
        i += extra + 1;
    }
    return multi;
}

// A byte mapper for one text: the full table, or ASCII only for UTF-8 text.
struct CaseMapper {
    // Held by reference, so the table must outlive the mapper; the callers pass the two global
    // tables.
    const std::array<std::uint8_t, 256>& table;
    bool asciiOnly;
    std::uint8_t operator()(char ch) const {
        auto c = static_cast<std::uint8_t>(ch);
        // Without this, the UTF-8 pair C3 A4 would have its second byte mapped to A5, turning one
        // letter into another.
        return asciiOnly && c >= 0x80 ? c : table[c];
    }
};

std::string MapCase(std::string_view text, const std::array<std::uint8_t, 256>& table) {
    // The encoding is decided once for the whole text, never per character. Mapping is byte for
    // byte, so the length does not change.
    CaseMapper map{table, IsMultiByteUtf8(text)};
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(map(ch));
    return out;
}

} // namespace

// Both tables come from constexpr functions and are filled before any dynamic initialiser runs, so
// start-up code in other files can use them.
const std::array<std::uint8_t, 256> UpperCaseTable = MakeUpper();
const std::array<std::uint8_t, 256> LowerCaseTable = MakeLower();

std::string UpperCaseString(std::string_view text) {
    return MapCase(text, UpperCaseTable);
}

std::string LowerCaseString(std::string_view text) {
    return MapCase(text, LowerCaseTable);
}

// Compares unsigned bytes after raising both sides, so '_' (0x5F) sorts after every ASCII letter.
// Each text gets its own encoding check. On a common start the shorter text comes first: "abc"
// against "ABCD" gives -1.
int CompareTextNoCase(std::string_view a, std::string_view b) {
    CaseMapper ma{UpperCaseTable, IsMultiByteUtf8(a)};
    CaseMapper mb{UpperCaseTable, IsMultiByteUtf8(b)};
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t x = ma(a[i]);
        std::uint8_t y = mb(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// n counts bytes, and the encoding check sees only the cut pieces. An n of 0 makes any two texts
// equal.
int CompareTextNoCase(std::string_view a, std::string_view b, std::size_t n) {
    return CompareTextNoCase(a.substr(0, std::min(n, a.size())),
                             b.substr(0, std::min(n, b.size())));
}

namespace {

// Pads only and never cuts: a body as wide as the field or wider goes out whole. With signChar the
// body must start with its sign.
void AppendField(std::string& out, std::string_view body, bool left, char pad, int width,
                 bool signChar) {
    std::size_t w = static_cast<std::size_t>(width);
    if (body.size() >= w) {
        out += body;
        return;
    }
    std::size_t fill = w - body.size();
    if (left) {
        out += body;
        out.append(fill, ' ');
    } else if (pad == '0' && signChar) {
        // The zeros go between sign and digits: "-42" in width 6 becomes "-00042".
        out += body[0];
        out.append(fill, '0');
        out += body.substr(1);
    } else {
        out.append(fill, pad);
        out += body;
    }
}

} // namespace

// A field is '%', any mix of '-' and '0', an optional width, then a kind letter. Missing
// parameters never fail: text fields turn out empty and numbers 0.
std::string FormatText(std::string_view format, std::span<const FormatParam> params) {
    std::string out;
    std::size_t next = 0;
    // Parameters are used strictly in order. One of the wrong type is still used up, so later
    // fields keep their places.
    auto take = [&]() -> const FormatParam* {
        return next < params.size() ? &params[next++] : nullptr;
    };
    for (std::size_t i = 0; i < format.size();) {
        char ch = format[i];
        if (ch != '%') {
            out += ch;
            ++i;
            continue;
        }
        std::size_t start = i++;
        bool left = false;
        bool zero = false;
        // Leading zeros are taken as flags here, so "%010d" is the zero flag with width 10.
        while (i < format.size() && (format[i] == '-' || format[i] == '0')) {
            if (format[i] == '-')
                left = true;
            else
                zero = true;
            ++i;
        }
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // Clamped at every digit, so a long run of digits cannot push the width past
            // MaxFormatWidth.
            width = std::min(width * 10 + (format[i] - '0'), MaxFormatWidth);
            ++i;
        }
        if (i >= format.size()) {
            // The format ended inside a field, so the unfinished piece goes out as written and
            // uses no parameter.
            out += format.substr(start);
            break;
        }
        char kind = format[i++];
        switch (kind) {
        case '%':
            out += '%';
            break;
        case 's': {
            const FormatParam* p = take();
            std::string_view text = p != nullptr && p->IsText() ? p->Text() : std::string_view();
            // For text the width is a maximum as well: "%3s" with "abcdef" gives "abc". Width 0
            // means no limit.
            if (width > 0 && text.size() > static_cast<std::size_t>(width))
                text = text.substr(0, static_cast<std::size_t>(width));
            AppendField(out, text, left, ' ', width, false);
            break;
        }
        case 'd':
        case 'u':
        case 'x': {
            const FormatParam* p = take();
            std::uint32_t value = p != nullptr && !p->IsText() ? p->Number() : 0;
            std::string body;
            bool negative = false;
            if (kind == 'd' && static_cast<std::int32_t>(value) < 0) {
                negative = true;
                // Negating as unsigned also works for the lowest value: 0x80000000 stays
                // 2147483648 and prints with its minus sign.
                value = 0u - value;
            }
            const char* digits = "0123456789ABCDEF";
            std::uint32_t base = kind == 'x' ? 16 : 10;
            // The body runs at least once, so 0 prints as "0". Digits come lowest first and go in
            // at the front: 47 in base 16 gives "F", then "2F".
            do {
                body.insert(body.begin(), digits[value % base]);
                value /= base;
            } while (value != 0);
            if (negative) body.insert(body.begin(), '-');
            // '-' beats '0', since zeros after a number would change its value.
            AppendField(out, body, left, zero && !left ? '0' : ' ', width, negative);
            break;
        }
        default:
            // An unknown kind is copied with its flags and width and uses no parameter.
            out += format.substr(start, i - start);
            break;
        }
    }
    return out;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatParam> params) {
    // The list's array lives until the call ends, which is long enough because the result owns its
    // characters.
    return FormatText(format, std::span<const FormatParam>(params.begin(), params.size()));
}

void PutStringField(std::uint8_t (&field)[StringFieldMax + 1], std::string_view text) {
    const std::size_t n = std::min(text.size(), StringFieldMax);
    // Clears the tail too, so no bytes of an earlier, longer text remain and equal texts give
    // equal fields.
    std::fill(std::begin(field), std::end(field), std::uint8_t{0});
    field[0] = static_cast<std::uint8_t>(n);
    std::copy_n(text.data(), n, field + 1);
}

std::string StringField(const std::uint8_t (&field)[StringFieldMax + 1]) {
    // The length comes from the first byte, not from a terminator, so zero bytes within the text
    // are kept.
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

} // namespace kit
