// Host text (UTF-8) converted to code page 437 for drawing.
#include "kit/gfx/cp437_text.h"

#include "kit/gfx/cp437.h"

#include <cstdint>

namespace kit {

namespace {

// The length of the sequence a lead byte starts and the bits it carries; 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead, char32_t& bits) {
    if (lead >= 0xC2 && lead <= 0xDF) { bits = lead & 0x1F; return 2; }
    if (lead >= 0xE0 && lead <= 0xEF) { bits = lead & 0x0F; return 3; }
    if (lead >= 0xF0 && lead <= 0xF4) { bits = lead & 0x07; return 4; }
    return 0;
}

char ByteFor(char32_t code) {
    for (int b = 0x80; b < 0x100; ++b)
        if (Cp437ToUnicode[std::size_t(b)] == code) return static_cast<char>(b);
    return '?';
}

} // namespace

std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = SequenceLength(lead, code);
        bool whole = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) whole = false;
            code = (code << 6) | (next & 0x3F);
        }
        // Over-long forms and surrogates are malformed as well.
        if (whole && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
                      (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            whole = false;
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        out += code <= 0xFFFF ? ByteFor(code) : '?';
        i += std::size_t(length);
    }
    return out;
}

} // namespace kit
