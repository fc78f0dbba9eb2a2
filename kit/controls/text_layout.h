// How texts of static views and message boxes are laid out: parameters put into the format
// with their control bytes made visible, lines broken at carriage returns, a leading 03h
// centring its line, and word wrap that breaks inside a word wider than the line. Texts are
// shortened from the middle only when they cannot fit otherwise.
#pragma once

#include "kit/core/text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Font;

// The centring byte at the start of a message line, and the line break.
constexpr char CentreByte = '\x03';
constexpr char LineBreakByte = '\r';

struct MessageLine {
    std::string Text;
    bool Centred = false;
    bool operator==(const MessageLine&) const = default;
};

// FormatText, except that the bytes below 20h of text parameters (names) are written as
// "^" and a letter ("^M" for 0Dh), so a name can neither break nor centre a line.
std::string FormatMessage(std::string_view format, std::span<const FormatParam> params);

// The lines of text in width pixels, at most maxLines of them (0: no limit). CR, CR LF and a
// lone LF end a paragraph; 03h at the start of a paragraph centres all its lines. When the
// wrapped text has more lines than maxLines, the longest wrapped paragraphs are shortened in
// their middle to one line each, until it fits; lines that still do not fit are left out.
std::vector<MessageLine> LayoutMessageText(std::string_view text, int width, const Font& font,
                                           int maxLines = 0);

// The x offset of a laid-out line in width pixels (centred lines are centred).
int MessageLineOffset(const MessageLine& line, int width, const Font& font);

} // namespace kit
