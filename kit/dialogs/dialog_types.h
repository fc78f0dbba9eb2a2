// Stream-type ids of the kit's dialogs and their registration, one function per group in the
// order the kit registers its groups.
#pragma once

#include "kit/core/type_ids.h"

#include <cstdint>

namespace kit {

class TypeRegistry;

namespace TypeId {
// The kit's own ids (the dialog's 10, the file dialog's 84, the drive selector's 90 and the
// drive drop-down's 91 are fixed).
constexpr std::uint16_t FileListBox = 85;
constexpr std::uint16_t DirListBox = 86;
constexpr std::uint16_t WindowListDialog = 87;
constexpr std::uint16_t MouseDialog = 88;
constexpr std::uint16_t VideoModeDialog = 89;
constexpr std::uint16_t WindowListBox = 93;
} // namespace TypeId

// The dialog and the window-list dialog (joins the controls' group). False when an id was
// taken already.
bool RegisterDialogTypes(TypeRegistry& registry);
// The file dialog with its lists, the drive selector and the drive drop-down.
bool RegisterFileDialogTypes(TypeRegistry& registry);
bool RegisterMouseDialogTypes(TypeRegistry& registry);
bool RegisterVideoModeDialogTypes(TypeRegistry& registry);

} // namespace kit
