// Test support for the tree windows: windows made from the default layout the way the
// resource file gives them (stored and read back), in a desktop-like group that also
// receives the model's change notices, and a view that records what a window tells its
// children.
#pragma once

#include "filemanager/windows/tree_window.h"
#include "kit/views/group.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace norp::testing {

// Registers every stream type of the program once.
void RegisterProgramTypes();

// A window read back from the stored default layout, settings told to its children.
std::unique_ptr<TreeWindow> LoadedTreeWindow();
// A window through its stored form (store, then load).
std::unique_ptr<TreeWindow> StoredAndLoaded(const TreeWindow& window);
std::vector<std::uint8_t> StoredBytes(const kit::Object& object);

// Holds windows like the desktop; the model's notices come here and go to every window.
class WindowDesk {
public:
    WindowDesk();
    ~WindowDesk();
    kit::Group Desk;
    // A new window on drive letter (the drive chosen in its selector, as F3 does).
    TreeWindow* Open(char letter);
    TreeWindow* Insert(std::unique_ptr<TreeWindow> window);
};

// Runs the file list's idle scan to its end.
void FinishScan(TreeWindow& window);

// A child that keeps the totals a window's file list reports.
class TotalsRecorder : public kit::View {
public:
    std::vector<std::uint64_t> Last; // files, bytes, tagged files, tagged bytes
    int Count = 0;
    void HandleBroadcast(kit::Event& event) override;
};

} // namespace norp::testing
