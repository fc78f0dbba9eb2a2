// Composing and showing failure reports of the file-system model.
#include "filemanager/app/file_error.h"

#include "filemanager/app/message_box.h"
#include "kit/core/string_list.h"
#include "kit/gfx/cp437_text.h"

#include <array>
#include <string>

namespace norp {

namespace {

// An id outside 0..65535 gives an empty text; without the check the cast would wrap it onto
// another entry.
std::string ListText(int id) {
    if (id < 0 || id > 0xFFFF) return {};
    return std::string(kit::TheStringList().Get(static_cast<std::uint16_t>(id)));
}

} // namespace

std::uint8_t AnswerForCommand(std::uint16_t command) {
    switch (command) {
    case EndCommand::Yes:
        return FileAnswer::Yes;
    case EndCommand::No:
        return FileAnswer::No;
    case EndCommand::Ok:
        return FileAnswer::Ok;
    case EndCommand::All:
        return FileAnswer::All;
    case EndCommand::Retry:
        return FileAnswer::Retry;
    default:
        return FileAnswer::Cancel;
    }
}

std::uint8_t ShowFileError(std::int16_t code, std::uint16_t op, std::string_view name,
                           std::uint16_t buttons) {
    // Names are the host's bytes; the box draws code page 437.
    const std::string nameText = kit::Utf8ToCp437(name);
    // The code keeps its value for the message; above the last code with a text it is
    // looked up as an unknown error.
    const int shownCode = code;
    const int lookupCode = code > FileErrorCode::LastWithText ? FileErrorCode::Unknown : code;
    std::string opText = ListText(OpBaseText + op);

    std::uint16_t command;
    if (lookupCode <= FileErrorCode::Question) {
        const bool nameFirst = lookupCode == FileErrorCode::NameFirst;
        const std::array<kit::FormatParam, 2> params = {
            nameFirst ? kit::FormatParam(nameText) : kit::FormatParam(opText),
            nameFirst ? kit::FormatParam(opText) : kit::FormatParam(nameText)};
        command = ShowMessage(MessageText::Of("\x03 %s %s"), params, buttons);
    } else {
        std::string errorText = ListText(ErrorBaseText + lookupCode);
        if (errorText.empty()) errorText = ListText(ErrorBaseText + UndefinedErrorCode);
        // The error form runs the operation text on after the closing parenthesis: a text
        // that starts with a word ("executing", "formatting drive") needs its blank.
        if (!opText.empty() && opText[0] != ' ' && opText[0] != '.') opText.insert(0, 1, ' ');
        const std::array<kit::FormatParam, 4> params = {
            kit::FormatParam(static_cast<std::int32_t>(shownCode)), kit::FormatParam(errorText),
            kit::FormatParam(opText), kit::FormatParam(nameText)};
        command = ShowMessage(MessageText::Of("\x03"
                                              "Error %d (%s)%s %s"),
                              params, buttons);
    }
    return AnswerForCommand(command);
}

std::uint8_t ReportFileError(std::int16_t code, std::uint16_t op, std::string_view name,
                             std::uint16_t buttons) {
    if (BeforeFileReportHook) BeforeFileReportHook();
    if (FileErrorHook) return FileErrorHook(code, op, name, buttons);
    return ShowFileError(code, op, name, buttons);
}

} // namespace norp
