// The program's message boxes: the option word and ending commands, the message itself (a
// format text or a string-list id), and ShowMessage, which gives every box the same size and
// centres it before the kit's box builder draws it.
#pragma once

#include "kit/core/text.h"
#include "kit/dialogs/message_box.h"
#include "kit/views/event.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace norp {

// Option word of a message box (the kit's): the low two bits give the kind, the others the
// buttons.
namespace MessageOption {
constexpr std::uint16_t Warning = kit::MessageWarning;
constexpr std::uint16_t Error = kit::MessageError;
constexpr std::uint16_t Information = kit::MessageInformation;
constexpr std::uint16_t Confirmation = kit::MessageConfirmation;
constexpr std::uint16_t KindMask = kit::MessageKindMask;
constexpr std::uint16_t Centred = kit::MessageCentred; // centre the box over its owner
constexpr std::uint16_t Yes = kit::MessageYes;
constexpr std::uint16_t No = kit::MessageNo;
constexpr std::uint16_t Ok = kit::MessageOk;
constexpr std::uint16_t Cancel = kit::MessageCancel;
constexpr std::uint16_t Help = kit::MessageHelp;
constexpr std::uint16_t All = kit::MessageAll;
constexpr std::uint16_t Retry = kit::MessageRetry;
} // namespace MessageOption

// Commands a box ends with (Esc and the close box give Cancel): the kit's.
namespace EndCommand {
constexpr std::uint16_t Help = kit::Cmd::Help;
constexpr std::uint16_t Ok = kit::Cmd::Ok;
constexpr std::uint16_t Cancel = kit::Cmd::Cancel;
constexpr std::uint16_t Yes = kit::Cmd::Yes;
constexpr std::uint16_t No = kit::Cmd::No;
constexpr std::uint16_t All = kit::Cmd::All;
constexpr std::uint16_t Retry = kit::Cmd::Retry;
} // namespace EndCommand

// A message: a format text, or the string-list text with an id. Its lines may start with the
// centring byte 03h; 0Dh breaks a line. The "%" fields take the parameters in order.
struct MessageText {
    std::string Text;
    std::uint16_t Id = 0; // used when Text is empty

    static MessageText Of(std::string_view text) { return MessageText{std::string(text), 0}; }
    static MessageText ById(std::uint16_t id) { return MessageText{{}, id}; }
    // The format text: Text, else the string list's text for Id (empty when it has none).
    std::string Format() const;
};

// A box's rectangle in pixels, corners included as the kit counts them.
struct MessageBounds {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const MessageBounds&) const = default;
};

// Every message box of the program is this size.
constexpr MessageBounds ProgramMessageBounds{0, 0, 400, 160};

// The kit's message-box builder: draws the box in the rectangle, runs it modally and returns
// the ending command. It formats the message with the parameters the way FormatText does.
using MessageBoxBuilder = std::function<std::uint16_t(
    const MessageText& message, std::span<const kit::FormatParam> params, std::uint16_t options,
    std::uint16_t helpContext, const MessageBounds& bounds)>;

// Where the kit's builder is plugged in. While it is empty no box can be shown, and every
// message ends as Cancel.
inline MessageBoxBuilder MessageBoxInRectHook;

// The program's message-box procedure (what the kit's message-box hook is pointed at): the
// builder with ProgramMessageBounds and the options plus Centred; returns its ending command.
std::uint16_t ShowMessage(const MessageText& message, std::span<const kit::FormatParam> params,
                          std::uint16_t options, std::uint16_t helpContext = 0);
std::uint16_t ShowMessage(const MessageText& message,
                          std::initializer_list<kit::FormatParam> params, std::uint16_t options,
                          std::uint16_t helpContext = 0);

} // namespace norp
