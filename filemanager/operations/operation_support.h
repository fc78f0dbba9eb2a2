// What the file operations share inside the library: the desktop broadcast, the confirmation
// question, the All command and the string-list texts.
#pragma once

#include "kit/core/text.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace norp {

// A broadcast to the desktop; true when a view consumed it.
bool SendToDesktop(std::uint16_t command, void* info);
// A message box (text id, parameters, option word); its ending command.
std::uint16_t AskMessage(std::uint16_t id, std::initializer_list<kit::FormatParam> params,
                         std::uint16_t options);
// A confirmation (Yes and No) that went on with Yes.
bool Confirmed(std::uint16_t id, std::initializer_list<kit::FormatParam> params);
void EnableAllCommand(bool on);
std::string OperationText(std::uint16_t id);

} // namespace norp
