// Test support for the tree windows.
#include "tests/filemanager/windows/window_test_support.h"

#include "filemanager/app/stream_types.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/program_types.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "filemanager/windows/window_notices.h"
#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/dos/drive.h"

namespace norp::testing {

void RegisterProgramTypes() {
    // The static's initializer runs on the first call only, so every helper here can call this
    // freely.
    static const bool registered = RegisterAllTypes(kit::TheTypeRegistry());
    (void)registered;
}

std::vector<std::uint8_t> StoredBytes(const kit::Object& object) {
    kit::MemoryStream stream;
    stream.WriteObject(&object);
    return stream.Bytes();
}

std::unique_ptr<TreeWindow> StoredAndLoaded(const TreeWindow& window) {
    // Reading the object back needs its type in the registry, so registration precedes the round
    // trip.
    RegisterProgramTypes();
    kit::MemoryStream stream(StoredBytes(window));
    return stream.ReadObjectAs<TreeWindow>();
}

std::unique_ptr<TreeWindow> LoadedTreeWindow() {
    return StoredAndLoaded(*BuildTreeWindowLayout());
}

WindowDesk::WindowDesk() : Desk(kit::Rect{0, 0, 1024, 768}) {
    RegisterProgramTypes();
    // The notifier keeps the address of Desk, so this object must stay where it was built.
    SetChangeNotifier(&Desk, [](kit::View* receiver, std::uint16_t kind, std::uint16_t command,
                                void* info) { kit::SendViewMessage(receiver, kind, command, info); });
}

WindowDesk::~WindowDesk() {
    // The destructor body runs before Desk is destroyed, so no notice can reach a dead group.
    SetChangeNotifier(nullptr, {});
}

TreeWindow* WindowDesk::Insert(std::unique_ptr<TreeWindow> window) {
    // Desk takes ownership; the returned pointer only refers to the window.
    return Desk.Insert(std::move(window));
}

TreeWindow* WindowDesk::Open(char letter) {
    TreeWindow* window = Insert(LoadedTreeWindow());
    // The window joins the desk before its drive is chosen. The letter 'C' is looked up as "C:".
    window->driveSelector->SelectDrive(kit::LookupDrive(std::string(1, letter) + ":"), true);
    return window;
}

void FinishScan(TreeWindow& window) {
    // The cap of a million steps ends the loop even if ScanStep never returns false.
    for (int i = 0; i < 1000000 && window.fileList->ScanStep(); ++i) {
    }
}

void TotalsRecorder::HandleBroadcast(kit::Event& event) {
    if (event.Command != Notice::Totals || event.Info == nullptr) return;
    const auto* t = static_cast<const FileTotals*>(event.Info);
    // The numbers are copied out of the sender's struct, so they stay readable after the
    // broadcast. Three files of 500 bytes with one of 200 tagged give {3, 500, 1, 200}.
    Last = {t->Files, t->Bytes, t->TaggedFiles, t->TaggedBytes};
    ++Count;
}

} // namespace norp::testing
