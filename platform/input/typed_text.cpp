// Typed host text into BIOS key codes of code page 437.
#include "platform/input/typed_text.h"

#include "platform/input/code_page_437.h"
#include "platform/input/keys.h"

namespace platform {

namespace {

// The next character of `text` from `pos` on; U+FFFD for a malformed sequence (one byte
// consumed), which no code page 437 byte shows.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    pos += length;
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

} // namespace

std::vector<uint16_t> TypedTextCodes(std::string_view utf8) {
    std::vector<uint16_t> codes;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t code = NextCodePoint(utf8, pos);
        const auto byte = Cp437FromUnicode(code);
        // The code page's graphic characters below the blank and at 7Fh are control keys
        // when typed: they are not text.
        if (!byte || *byte < 0x20 || *byte == 0x7F) continue;
        if (*byte < 0x80) {
            const auto stroke = StrokeForChar(static_cast<char>(*byte));
            if (!stroke) continue;
            if (const auto bios = BiosKeyCode(stroke->key, stroke->shift)) codes.push_back(*bios);
            continue;
        }
        codes.push_back(*byte);
    }
    return codes;
}

} // namespace platform
