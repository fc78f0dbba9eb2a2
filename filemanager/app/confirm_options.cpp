// The confirmation options dialog's record and command.
#include "filemanager/app/confirm_options.h"

#include "filemanager/app/message_box.h"

namespace norp {

namespace {
constexpr int FileFlagCount = 4;
constexpr int DirectoryFlagCount = 2;
} // namespace

// Flags 0, 2 and 5 set give file bits 1 + 4 = 5 and directory bits 2.
ConfirmOptionsData MakeConfirmOptionsData(const ConfirmationFlags& flags) {
    ConfirmOptionsData data;
    for (int i = 0; i < FileFlagCount; ++i)
        if (flags.At(i) != 0) data.FileBits |= 1u << i;
    for (int i = 0; i < DirectoryFlagCount; ++i)
        if (flags.At(FileFlagCount + i) != 0) data.DirectoryBits |= 1u << i;
    return data;
}

// Bits past the last flag of a group are ignored. File bits of 6 set flags 1 and 2 and clear flags
// 0 and 3.
void ApplyConfirmOptionsData(const ConfirmOptionsData& data, ConfirmationFlags& flags) {
    for (int i = 0; i < FileFlagCount; ++i)
        flags.At(i) = (data.FileBits >> i) & 1u;
    for (int i = 0; i < DirectoryFlagCount; ++i)
        flags.At(FileFlagCount + i) = (data.DirectoryBits >> i) & 1u;
}

std::uint16_t EditConfirmations(const DialogRunner& runDialog, ConfirmationFlags& flags) {
    // Calling an empty std::function would throw, so this case ends like a cancelled dialog.
    if (!runDialog) return EndCommand::Cancel;
    // The dialog works on this copy, so its changes reach the flags only through the call below.
    ConfirmOptionsData data = MakeConfirmOptionsData(flags);
    const std::uint16_t command = runDialog(ConfirmOptionsDialogKey, data);
    if (command == EndCommand::Ok) ApplyConfirmOptionsData(data, flags);
    return command;
}

} // namespace norp
