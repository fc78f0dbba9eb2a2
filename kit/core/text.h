// Text helpers: the code-page-437 case tables, case conversion, case-blind comparison, and
// FormatText, the kit's printf for messages and formatted texts.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// One fixed code-page-437 table each way (letters with accents included).
extern const std::array<std::uint8_t, 256> UpperCaseTable;
extern const std::array<std::uint8_t, 256> LowerCaseTable;

// Case conversion through the tables. A text that is well-formed UTF-8 with multi-byte
// characters (a host file name) has only its ASCII letters converted, so its characters
// are never broken up.
std::string UpperCaseString(std::string_view text);
std::string LowerCaseString(std::string_view text);

// A string[255] field of a dialog's data record, as an input line transfers it: a length
// byte, then the text. PutStringField stores at most StringFieldMax bytes and clears the rest
// of the field; StringField reads what the field holds.
constexpr std::size_t StringFieldMax = 255;
void PutStringField(std::uint8_t (&field)[StringFieldMax + 1], std::string_view text);
std::string StringField(const std::uint8_t (&field)[StringFieldMax + 1]);

// Compares after upper-casing both texts as above, byte by byte as unsigned; a text that is a
// prefix of the other is the smaller. -1, 0 or 1. The second form compares at most the first
// n bytes of each.
int CompareTextNoCase(std::string_view a, std::string_view b);
int CompareTextNoCase(std::string_view a, std::string_view b, std::size_t n);

// One FormatText parameter: a 32-bit number or a text. A text is held as a view, so it must
// outlive the FormatText call.
class FormatParam {
public:
    template <std::integral I>
    FormatParam(I value) : number_(static_cast<std::uint32_t>(value)), isText_(false) {}
    FormatParam(std::string_view text) : text_(text), isText_(true) {}
    FormatParam(const char* text) : text_(text != nullptr ? text : ""), isText_(true) {}
    FormatParam(const std::string& text) : text_(text), isText_(true) {}

    bool IsText() const { return isText_; }
    std::uint32_t Number() const { return number_; }
    std::string_view Text() const { return text_; }

private:
    std::uint32_t number_ = 0;
    std::string_view text_;
    bool isText_ = false;
};

// The widest field FormatText pads to.
constexpr int MaxFormatWidth = 255;

// Expands %s (text), %d (signed 32-bit), %u (unsigned 32-bit), %x (upper-case hex) and %%,
// each taking the next parameter. Between % and the letter: flag '-' (left-align), flag '0'
// (pad numbers with zeros), then a width: "%04x" of 255 is "00FF", "%-13s" pads or cuts the
// text to exactly 13 characters (a width cuts texts, never numbers). A missing parameter or
// one of the wrong kind formats as 0 or as an empty text; an unknown field is copied as it is.
std::string FormatText(std::string_view format, std::span<const FormatParam> params);
std::string FormatText(std::string_view format, std::initializer_list<FormatParam> params);

} // namespace kit
