// The model's notification pair.
#include "filemanager/fsmodel/change_notify.h"

#include "filemanager/fsmodel/directory_node.h"

namespace norp {

// Every notice goes through one stored callback, called directly, so the model waits until it
// returns.
void SetChangeNotifier(kit::View* view, ChangeNotifyFunction proc) {
    ChangeNotifyView = view;
    ChangeNotifyProc = std::move(proc);
}

void SendChangeNotice(std::uint16_t command, void* info) {
    if (ChangeNotifyProc) ChangeNotifyProc(ChangeNotifyView, BroadcastEventKind, command, info);
}

void NotifyDirChanged(const DirectoryNode& node) {
    // A named local gives the callback an address that lasts through the call.
    std::string path = node.GetPath();
    SendChangeNotice(CmdPathChanged, &path);
}

} // namespace norp
