// The tree window's drive selector.
#include "filemanager/windows/tree_drive_selector.h"

#include "filemanager/app/display_settings.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/windows/window_notices.h"

namespace norp {

void TreeDriveSelector::HandleBroadcast(kit::Event& event) {
    kit::DriveSelector::HandleBroadcast(event);
    switch (event.Command) {
    case Notice::DirSelected:
        if (CurrentDrive() == nullptr && event.Info != nullptr)
            SetDrive(static_cast<DirectoryNode*>(event.Info)->drive);
        break;
    case Broadcast::FormatDone:
        DrawView();
        break;
    case Notice::SettingsChanged:
        settings = static_cast<DisplaySettings*>(event.Info);
        DrawView();
        break;
    default:
        break;
    }
}

void TreeDriveSelector::HandleMouseDown(kit::Event& event) {
    if (SelectOnMouseDown(event)) return;
    if (event.Double && CurrentDrive() != nullptr) SelectDrive(CurrentDrive(), true);
    ConsumeEvent(event);
}

void TreeDriveSelector::HandleKey(kit::Event& event) {
    kit::DriveSelector::HandleKey(event);
    // The type is tested after the base call, so a key event it has turned into something else is
    // left alone.
    if (event.What == kit::EvKeyDown && event.KeyCode == kit::KeyCode::Enter &&
        CurrentDrive() != nullptr) {
        SelectDrive(CurrentDrive(), true);
        ConsumeEvent(event);
    }
}

} // namespace norp
