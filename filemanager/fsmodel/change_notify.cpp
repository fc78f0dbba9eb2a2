// The model's notification pair.
#include "filemanager/fsmodel/change_notify.h"

#include "filemanager/fsmodel/directory_node.h"
#include "platform/dos/errors.h"
#include "platform/dos/file_services.h"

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

bool NoticeConcerns(const std::string* path, const DirectoryNode& node) {
    if (path == nullptr || PathNamesDirectory(*path, node)) return true;
    if (!platform::dos::HaveServices()) return false;
    platform::dos::HostId id;
    const int e = platform::dos::Services().Identity(node.DosPath(), id);
    return e == platform::dos::ErrCode::FileNotFound || e == platform::dos::ErrCode::PathNotFound;
}

} // namespace norp
