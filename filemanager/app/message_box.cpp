// The program's message-box procedure.
#include "filemanager/app/message_box.h"

#include "kit/core/string_list.h"

namespace norp {

// Resolves a message to its format text and passes it to the plugged-in box builder. Both
// ShowMessage forms end in the span version, which supplies the common size and centring. Literal
// text wins over an id.
std::string MessageText::Format() const {
    if (!Text.empty() || Id == 0) return Text;
    return std::string(kit::TheStringList().Get(Id));
}

std::uint16_t ShowMessage(const MessageText& message, std::span<const kit::FormatParam> params,
                          std::uint16_t options, std::uint16_t helpContext) {
    if (!MessageBoxInRectHook) return EndCommand::Cancel;
    // Centred is added, not or-ed, so callers must leave it out of their options.
    return MessageBoxInRectHook(message, params,
                                static_cast<std::uint16_t>(options + MessageOption::Centred),
                                helpContext, ProgramMessageBounds);
}

std::uint16_t ShowMessage(const MessageText& message,
                          std::initializer_list<kit::FormatParam> params, std::uint16_t options,
                          std::uint16_t helpContext) {
    return ShowMessage(message, std::span<const kit::FormatParam>(params.begin(), params.size()),
                       options, helpContext);
}

} // namespace norp
