// Input-line validators: the base protocol (status, options, the end check, the keystroke
// filter, the data transfer), the filter validator (a set of allowed characters), the picture
// validator with its picture grammar, and the date and time validators over packed DOS values.
#pragma once

#include "kit/core/object.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// Validator status: 0 good; a picture that does not parse leaves ValidatorSyntax.
constexpr std::uint16_t ValidatorOk = 0;
constexpr std::uint16_t ValidatorSyntax = 1;

// Validator options.
constexpr std::uint16_t ValidatorFill = 0x0001;     // literals of a picture are typed for the user
constexpr std::uint16_t ValidatorTransfer = 0x0002; // the validator moves the line's data
constexpr std::uint16_t ValidatorOnAppend = 0x0004; // keystrokes checked only at the end

// Directions of TransferValue (the same numbers as the data-transfer modes).
constexpr int TransferSet = 1; // data -> text
constexpr int TransferGet = 2; // text -> data

class Validator : public Object {
public:
    std::uint16_t Status = ValidatorOk;
    std::uint16_t Options = 0;

    // The end check, when the dialog closes with OK: may the text stand?
    virtual bool AcceptsText(std::string_view text);
    // Shown when AcceptsText refused; the dialog stays open. The default shows nothing.
    virtual void ReportInvalid();
    // The keystroke filter: may the line hold this text while it is typed? A validator may
    // complete the text (a picture's literals) when fill is true.
    virtual bool AcceptsInput(std::string& text, bool fill);
    // Moves a line's data when ValidatorTransfer is set: returns the size of the data in
    // the record (0: the line's own string[n] form applies).
    virtual std::size_t TransferValue(std::string& text, void* data, int direction);
    // For a validator whose data is the line's own string[n] (TransferValue gave 0): changes
    // the text taken from the record before the line shows it (TransferSet) and the line's
    // text before it goes into the record (TransferGet). The default leaves it alone.
    virtual void AdjustTransferText(std::string& text, int direction);

    // AcceptsText, then ReportInvalid when it refused.
    bool Check(std::string_view text);
    // The validator is usable (no syntax error).
    bool Usable() const { return Status == ValidatorOk; }

    // u16 options.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// Characters a filter validator lets through.
using CharSet = std::bitset<256>;
CharSet MakeCharSet(std::string_view chars);
CharSet CharRange(unsigned char first, unsigned char last);

class FilterValidator : public Validator {
public:
    FilterValidator() = default;
    explicit FilterValidator(const CharSet& allowed) : Allowed(allowed) {}

    CharSet Allowed;

    bool AcceptsText(std::string_view text) override;
    bool AcceptsInput(std::string& text, bool fill) override;

    // The base form, then the 256-bit set as 32 bytes (bit i of byte i / 8 for char i).
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

// Results of matching a text against a picture.
enum class PictureResult {
    Complete,   // the text matches the whole picture
    Incomplete, // the text is the start of a match
    Empty,      // nothing typed
    Error,      // the text can never match
    Syntax,     // the picture itself is malformed
};

// The picture grammar:
//   #  a digit          ?  a letter          &  a letter, upper-cased
//   !  any character, upper-cased           @  any character
//   *n x  x repeated exactly n times        *x  x repeated any number of times
//   [ ]  optional part   { }  a group       ,  alternatives (in a group or at the top)
//   ;c  the character c taken literally     any other character is a literal, matched
//        without regard to case and put into the text as the picture spells it.
// For example the date picture "#[#]{:,-,/}#[#]{:,-,/}##[##]" and "@*[@]" (not empty).
//
// Matches text against picture. The text is rewritten in place with the picture's case and
// literals; with fill set, literals the picture forces next are appended.
PictureResult MatchPicture(std::string_view picture, std::string& text, bool fill);
// The picture parses.
bool PictureSyntaxOk(std::string_view picture);

class PictureValidator : public Validator {
public:
    PictureValidator() = default;
    PictureValidator(std::string picture, bool fill);

    const std::string& Picture() const { return picture_; }
    // Sets the picture; a malformed one leaves Status at ValidatorSyntax.
    void SetPicture(std::string picture);

    // Complete, or empty.
    bool AcceptsText(std::string_view text) override;
    // Anything but Error (with ValidatorOnAppend only at the end: the caller checks that).
    bool AcceptsInput(std::string& text, bool fill) override;

    // The base form, then the picture.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::string picture_;
};

// How dates and times are written. The kit's country information is fixed (never the host's
// locale); tests change it through ValidatorCountry().
struct DateTimeFormat {
    int DateOrder = 0; // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char DateSeparator = '-';
    char TimeSeparator = ':';
    bool TwelveHour = false; // times shown with an "a"/"p" suffix
};
DateTimeFormat& ValidatorCountry();

// The date picture of the kit's date validator and the time picture of its time validator.
constexpr std::string_view DatePicture = "#[#]{:,-,/}#[#]{:,-,/}##[##]";
constexpr std::string_view TimePicture = "#[#]{:,.}##[{:,.}##][{a,p}]";

// Packed DOS dates (bits 9-15 year - 1980, 5-8 month, 0-4 day) and times (bits 11-15 hours,
// 5-10 minutes, 0-4 seconds / 2) as text and back. Parsing accepts any of the separators of
// the pictures, two-digit years (below 80: 20xx) and checks the calendar; false when the
// text is no valid date or time (the value is then left alone).
std::string FormatDosDate(std::uint16_t packed, const DateTimeFormat& format);
bool ParseDosDate(std::string_view text, const DateTimeFormat& format, std::uint16_t& packed);
std::string FormatDosTime(std::uint16_t packed, const DateTimeFormat& format);
bool ParseDosTime(std::string_view text, const DateTimeFormat& format, std::uint16_t& packed);

// The data of a date or time line is one u16 (the packed value), not the line's string.
class DateValidator : public PictureValidator {
public:
    DateValidator();
    bool AcceptsText(std::string_view text) override;
    std::size_t TransferValue(std::string& text, void* data, int direction) override;
};

class TimeValidator : public PictureValidator {
public:
    TimeValidator();
    bool AcceptsText(std::string_view text) override;
    std::size_t TransferValue(std::string& text, void* data, int direction) override;
};

} // namespace kit
