// Registration of the dialogs' stream types.
#include "kit/dialogs/dialog_types.h"

#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/dialogs/file_dialog.h"
#include "kit/dialogs/system_dialogs.h"

namespace kit {

// Each function registers one group of dialog types under their stream ids and tells whether the
// registry accepted the whole group. The call stands before `&& ok`, so one refused id does not
// keep the later types from being registered: if the second of three fails, the third is still
// registered and the result stays false.
bool RegisterDialogTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<Dialog>(TypeId::Dialog);
    ok = registry.RegisterType<WindowListDialog>(TypeId::WindowListDialog) && ok;
    ok = registry.RegisterType<WindowListBox>(TypeId::WindowListBox) && ok;
    return ok;
}

bool RegisterFileDialogTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<FileDialog>(TypeId::FileDialog);
    ok = registry.RegisterType<FileListBox>(TypeId::FileListBox) && ok;
    ok = registry.RegisterType<DirListBox>(TypeId::DirListBox) && ok;
    ok = registry.RegisterType<DriveSelector>(TypeId::DriveSelector) && ok;
    ok = registry.RegisterType<DriveDropDown>(TypeId::DriveDropDown) && ok;
    return ok;
}

bool RegisterMouseDialogTypes(TypeRegistry& registry) {
    return registry.RegisterType<MouseDialog>(TypeId::MouseDialog);
}

bool RegisterVideoModeDialogTypes(TypeRegistry& registry) {
    return registry.RegisterType<VideoModeDialog>(TypeId::VideoModeDialog);
}

} // namespace kit
