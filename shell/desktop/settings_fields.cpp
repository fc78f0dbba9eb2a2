// Field-by-field reading of the settings files.
#include "shell/desktop/settings_fields.h"

#include <limits>

namespace wenlo {

// Gives the error texts and splits settings text into string and integer fields using one position
// that only moves forward. Each read skips leading blanks, takes its field and then at most one
// separator, so fields must be read in the order they stand in the text. A read with nothing left
// returns InputPastEnd with its output already emptied or zeroed.
std::string_view SettingsErrorText(SettingsError error) {
    switch (error) {
    case SettingsError::None:
        return "No error";
    case SettingsError::FileNotFound:
        return "File not found";
    case SettingsError::FileAccess:
        return "File access error";
    case SettingsError::InputPastEnd:
        return "Input past end of file";
    }
    return "File access error";
}

// A carriage return is not skipped, so an empty line ending in CR LF reads as an empty field,
// while one ending in LF alone disappears.
bool SettingsFields::SkipLeading() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n'))
        ++pos_;
    return pos_ < text_.size();
}

// Taking one separator at most keeps empty fields: "a,,b" reads as "a", "" and "b". Any other
// character stays for the next field.
void SettingsFields::TakeSeparator() {
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (c == ',' || c == '\n') {
        ++pos_;
    } else if (c == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
}

SettingsError SettingsFields::ReadString(std::string& out) {
    out.clear();
    if (!SkipLeading()) return SettingsError::InputPastEnd;
    if (text_[pos_] == '"') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"')
            out += text_[pos_++];
        // Without a closing quote the string has run across line ends to the end of the text, and
        // this is not reported as an error.
        if (pos_ < text_.size()) ++pos_; // the closing quote
        // Whatever stands between the closing quote and the separator is not part of it.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
               text_[pos_] != '\n')
            ++pos_;
    } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
               text_[pos_] != '\n')
            out += text_[pos_++];
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
            out.pop_back();
    }
    TakeSeparator();
    return SettingsError::None;
}

SettingsError SettingsFields::ReadInteger(int16_t& out) {
    out = 0;
    if (!SkipLeading()) return SettingsError::InputPastEnd;
    std::string field;
    // In "10 20" the blank ends the first number and no separator follows, so 20 is the next
    // field; in "10 ,20" the comma is taken along with the blank.
    auto ends = [](char c) { return c == ',' || c == '\r' || c == '\n' || c == ' ' || c == '\t'; };
    while (pos_ < text_.size() && !ends(text_[pos_]))
        field += text_[pos_++];
    // A number that ended at a blank: the blanks and a separator right after them belong to it.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
        ++pos_;
    TakeSeparator();

    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long value = 0;
    constexpr long Limit = 1L << 20; // far beyond 16 bits; stops growth
    // Stops at the first non-digit, so "12ab" gives 12 and "abc" gives 0. Checking the limit
    // before multiplying keeps the value below 10485760, which fits a 32-bit long.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        if (value < Limit) value = value * 10 + (field[i] - '0');
    // The sign is applied before clamping, so "-32768" is kept exactly, while "40000" becomes
    // 32767.
    if (negative) value = -value;
    if (value > std::numeric_limits<int16_t>::max()) value = std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) value = std::numeric_limits<int16_t>::min();
    out = static_cast<int16_t>(value);
    return SettingsError::None;
}

} // namespace wenlo
