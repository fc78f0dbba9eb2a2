// The file-system model's seams of the program.
#include "filemanager/fsmodel/fsmodel_seams.h"

#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/file_item.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "kit/views/desktop.h"
#include "kit/views/view.h"

namespace norp {

// Connects the file-system model to the program by filling the slots of seams and the model's own
// hooks. The tick source and the drive factory take effect at once, the notifier only when the
// program calls seams.SetChangeNotifier with its desktop. From then on notices and path changes
// travel as view messages.
void InstallFileSystemSeams(ProgramSeams& seams, std::function<std::uint32_t()> ticks) {
    ModelTickCount = std::move(ticks);
    seams.NewDosDrive = NewDosDrive;
    // Drive records made from now on are the program's.
    kit::DriveFactory = NewDosDrive;
    seams.SetChangeNotifier = [](kit::Desktop* desktop) {
        SetChangeNotifier(desktop, [](kit::View* receiver, std::uint16_t kind,
                                      std::uint16_t command, void* info) {
            if (receiver != nullptr) kit::SendViewMessage(receiver, kind, command, info);
        });
        DirChangedReceiver = desktop;
        DirChangedProc = [](kit::View* receiver, const std::string* path) {
            // The message carries a non-const pointer, hence the cast; receivers must not modify
            // the path.
            if (receiver != nullptr)
                kit::SendViewMessage(receiver, BroadcastEventKind, CmdPathChanged,
                                     const_cast<std::string*>(path));
        };
    };
    seams.BroadcastDirChanged = [](const std::string* path) { BroadcastPathChanged(path); };
    // A file list answers query 121 with its focused FileItem: its directory and its name.
    seams.FocusedItemPath = [](void* item, std::string& parentDirectory, std::string& name) {
        const auto* file = static_cast<const FileItem*>(item);
        // With no focused item both strings keep what the caller put in them.
        if (file == nullptr) return;
        name = file->name;
        // DosPath gives "C:\" for a file in the root, where GetPath would give "C:", the drive's
        // current directory.
        parentDirectory = file->parent != nullptr ? file->parent->DosPath() : std::string();
    };
}

} // namespace norp
