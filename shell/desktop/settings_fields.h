// Reads the desktop's settings files field by field, the way the shell's text input reads them:
// fields end at a comma or a line end, strings may be quoted, numbers also end at a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wenlo {

// Why a settings file could not be used; each has the text the error report names it by.
enum class SettingsError : uint8_t { None, FileNotFound, FileAccess, InputPastEnd };

std::string_view SettingsErrorText(SettingsError error);

class SettingsFields {
public:
    explicit SettingsFields(std::string_view text) : text_(text) {}

    // True once every byte has been read (separators included).
    bool AtEnd() const { return pos_ >= text_.size(); }

    // One string field. A field that starts in double quotes runs to the closing quote and
    // may hold commas; an unquoted one runs to the next comma or line end and loses its
    // trailing blanks. InputPastEnd when the file ended before the field began.
    SettingsError ReadString(std::string& out);
    // One integer field: like a string, but it also ends at a blank. Text that is not a
    // number reads as 0; values beyond 16 bits are clamped.
    SettingsError ReadInteger(int16_t& out);

private:
    // Skips blanks, tabs and line feeds before a field; false at the end of the text.
    bool SkipLeading();
    // Takes the separator that ends a field: a comma, or CR with an optional LF, or a LF.
    void TakeSeparator();

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace wenlo
