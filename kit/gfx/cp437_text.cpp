// Host text (UTF-8) converted to code page 437 for drawing, and typed text back to UTF-8.
#include "kit/gfx/cp437_text.h"

#include "kit/gfx/cp437.h"

#include <cstdint>
#include <vector>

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

// One character of text from position i: its code page 437 byte; the number of host bytes
// it took is returned.
std::size_t NextCharacter(std::string_view text, std::size_t i, char& shown) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        shown = static_cast<char>(lead);
        return 1;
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
        shown = '?';
        return 1;
    }
    shown = code <= 0xFFFF ? ByteFor(code) : '?';
    return std::size_t(length);
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        i += NextCharacter(text, i, shown);
        out += shown;
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, Cp437ToUnicode[b]);
    }
    return out;
}

std::string EditedHostText(std::string_view typed, std::string_view host) {
    // The preset as shown, and where each shown byte's character starts in the host text.
    std::string shown;
    std::vector<std::size_t> starts;
    char byte = 0;
    for (std::size_t i = 0; i < host.size();) {
        starts.push_back(i);
        i += NextCharacter(host, i, byte);
        shown += byte;
    }
    starts.push_back(host.size());
    const std::size_t n = shown.size(), m = typed.size();
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && shown[prefix] == typed[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           shown[n - 1 - suffix] == typed[m - 1 - suffix])
        ++suffix;
    std::string out(host.substr(0, starts[prefix]));
    out += Cp437ToUtf8(typed.substr(prefix, m - prefix - suffix));
    out += host.substr(starts[n - suffix]);
    return out;
}

} // namespace kit
