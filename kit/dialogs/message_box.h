// Message and input boxes: the replaceable hooks every box goes through, the builder that
// lays a message out in a given rectangle (title and icon by kind, wrapped and centred text,
// the buttons of the option word), and the one-line input box.
#pragma once

#include "kit/core/text.h"
#include "kit/gfx/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kit {

class Dialog;

// The option word: bits 0-1 the kind, 30h centre over the owner, then the buttons.
constexpr std::uint16_t MessageWarning = 0;
constexpr std::uint16_t MessageError = 1;
constexpr std::uint16_t MessageInformation = 2;
constexpr std::uint16_t MessageConfirmation = 3;
constexpr std::uint16_t MessageKindMask = 0x0003;
constexpr std::uint16_t MessageCentred = 0x0030;
constexpr std::uint16_t MessageYes = 0x0100;
constexpr std::uint16_t MessageNo = 0x0200;
constexpr std::uint16_t MessageOk = 0x0400;
constexpr std::uint16_t MessageCancel = 0x0800;
constexpr std::uint16_t MessageHelp = 0x1000;
constexpr std::uint16_t MessageAll = 0x2000;
constexpr std::uint16_t MessageRetry = 0x4000;

// A message: a text, or (when Id is not 0) the string-list text with that id.
struct MessageRef {
    MessageRef(std::string_view text) : Text(text) {}
    MessageRef(const char* text) : Text(text != nullptr ? text : "") {}
    MessageRef(const std::string& text) : Text(text) {}
    MessageRef(std::uint16_t id) : Id(id) {}
    MessageRef(int id) : Id(static_cast<std::uint16_t>(id)) {}
    std::string_view Text;
    std::uint16_t Id = 0;
    // The format text itself.
    std::string Resolve() const;
};

using MessageBoxFunction =
    std::function<std::uint16_t(MessageRef message, std::span<const FormatParam> params,
                                std::uint16_t options, std::uint16_t helpCtx)>;
using MessageBoxInRectFunction = std::function<std::uint16_t(
    const Rect& bounds, MessageRef message, std::span<const FormatParam> params,
    std::uint16_t options, std::uint16_t helpCtx)>;
using InputBoxInRectFunction =
    std::function<std::uint16_t(std::string_view title, std::string_view label, std::string& text,
                                int maxLength, const Rect& bounds)>;

// The hooks. MessageBoxHook starts as a box of 400 x 160 pixels centred over the desktop;
// the program replaces it. MessageBoxInRectHook starts as MessageBoxInRect.
MessageBoxFunction& MessageBoxHook();
MessageBoxInRectFunction& MessageBoxInRectHook();
InputBoxInRectFunction& InputBoxInRectHook();

// Sets the bundle bitmap of the first icon (warning; error, information and confirmation
// follow) and the kit's message-box flags (kept; none are interpreted yet).
void InstallMessageBoxes(std::uint16_t iconBase, std::uint16_t flags);
std::uint16_t MessageIconBase();

// Shows a message through MessageBoxHook and returns the ending command (11 for Esc and the
// close box).
std::uint16_t MessageBox(MessageRef message, std::span<const FormatParam> params,
                         std::uint16_t options, std::uint16_t helpCtx = 0);
std::uint16_t MessageBox(MessageRef message, std::initializer_list<FormatParam> params,
                         std::uint16_t options, std::uint16_t helpCtx = 0);

// The builder: a dialog of the given bounds holding the icon, the formatted message and the
// buttons; and the same run modally.
std::unique_ptr<Dialog> BuildMessageBox(const Rect& bounds, MessageRef message,
                                        std::span<const FormatParam> params, std::uint16_t options,
                                        std::uint16_t helpCtx);
std::uint16_t MessageBoxInRect(const Rect& bounds, MessageRef message,
                               std::span<const FormatParam> params, std::uint16_t options,
                               std::uint16_t helpCtx);

// One labelled input line with OK and Cancel; on OK text is updated.
std::unique_ptr<Dialog> BuildInputBox(std::string_view title, std::string_view label, int maxLength,
                                      const Rect& bounds);
std::uint16_t InputBoxInRect(std::string_view title, std::string_view label, std::string& text,
                             int maxLength, const Rect& bounds);
std::uint16_t InputBox(std::string_view title, std::string_view label, std::string& text,
                       int maxLength);

} // namespace kit
