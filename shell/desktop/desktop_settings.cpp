// Readers of the desktop's settings files.
#include "shell/desktop/desktop_settings.h"

namespace wenlo {

// Each reader starts its own SettingsFields at the head of the text it is given and hands the
// first error straight back to the caller. Results go into the caller's object as they are read,
// so a failure part-way leaves the values read before it in place.
SettingsError ReadFirstField(std::string_view text, std::string& out) {
    SettingsFields fields(text);
    return fields.ReadString(out);
}

SettingsError ReadThemeDesktop(std::string_view text, ThemeDesktop& theme) {
    SettingsFields fields(text);
    std::string key;
    // An unmatched field is dropped alone, so whatever follows it is tested as a key next. A key
    // given twice keeps the later value.
    while (!fields.AtEnd()) {
        if (SettingsError e = fields.ReadString(key); e != SettingsError::None) return e;
        if (key == "tsbar") {
            if (SettingsError e = fields.ReadString(theme.TaskbarImage); e != SettingsError::None)
                return e;
        } else if (key == "start") {
            if (SettingsError e = fields.ReadString(theme.StartButtonImage);
                e != SettingsError::None)
                return e;
        } else if (key == "clock") {
            for (int16_t& channel : theme.ClockColour)
                if (SettingsError e = fields.ReadInteger(channel); e != SettingsError::None)
                    return e;
        }
    }
    return SettingsError::None;
}

SettingsError ReadThemeColours(std::string_view text, ThemeColours& colours) {
    SettingsFields fields(text);
    // These values have no keys and count by position: the fourth integer is the red of
    // TitleBarBase.
    for (ChannelTriple* triple : {&colours.Body, &colours.TitleBarBase, &colours.TitleText})
        for (int16_t& channel : *triple)
            if (SettingsError e = fields.ReadInteger(channel); e != SettingsError::None) return e;
    return SettingsError::None;
}

} // namespace wenlo
