// The data record of the confirmation options dialog ("ConfirmOptsDlg") and the command that
// runs it over the confirmation flags.
#pragma once

#include "filemanager/app/display_settings.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace norp {

// The dialog's record: the check boxes "~F~ile operations" (bits 0-3: delete single file,
// delete multiple files, overwrite files, copy or move files) and "~D~irectory operations"
// (bits 0-1: delete directory, copy or move directory).
struct ConfirmOptionsData {
    std::uint32_t FileBits = 0;
    std::uint32_t DirectoryBits = 0;
};
static_assert(sizeof(ConfirmOptionsData) == 8);

constexpr std::string_view ConfirmOptionsDialogKey = "ConfirmOptsDlg";

// The record for the flags: bit i of the file bits is flag i (0..3), bit i of the directory
// bits is flag 4 + i (0..1).
ConfirmOptionsData MakeConfirmOptionsData(const ConfirmationFlags& flags);
// Each flag becomes 1 when its bit is set, else 0.
void ApplyConfirmOptionsData(const ConfirmOptionsData& data, ConfirmationFlags& flags);

// Runs a dialog by resource key over a record: fills the controls from it, runs the dialog
// modally, reads the controls back into it unless it ended with Cancel, and returns the
// ending command.
using DialogRunner = std::function<std::uint16_t(std::string_view key, ConfirmOptionsData& data)>;

// Command 136: the dialog over the flags; the flags change only when it ends with OK.
// Returns the ending command (Cancel when no dialog could run).
std::uint16_t EditConfirmations(const DialogRunner& runDialog, ConfirmationFlags& flags);

} // namespace norp
