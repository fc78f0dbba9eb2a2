// The tree window: one drive's directory tree beside the file list of its focused directory,
// with the drive selector, the divider and the totals and free-space views, under the
// window's own display settings. Every tree window comes from the resource "TreeWindow" or
// from the configuration file; open windows are stored there at shut-down.
#pragma once

#include "filemanager/app/display_settings.h"
#include "kit/views/window.h"

#include <memory>
#include <string>

namespace kit {
class TypeRegistry;
}

namespace norp {

class DirTreeView;
class FileListPane;
class TreeDriveSelector;
struct ProgramSeams;

class TreeWindow : public kit::Window {
public:
    TreeWindow() = default;
    TreeWindow(const kit::Rect& bounds, std::string title);

    DirTreeView* tree = nullptr;
    FileListPane* fileList = nullptr;
    TreeDriveSelector* driveSelector = nullptr;
    DisplaySettings settings;

    // A new window on the same drive with the same expanded branches, focused row and
    // settings, 8 pixels right and down of the resource's position; nil when none could be
    // made. The caller inserts it.
    std::unique_ptr<TreeWindow> Duplicate();
    // Runs "DisplayPref" on the window's settings.
    void EditDisplaySettings();
    // Runs "SetVolLabelDlg" for the tree's drive.
    void SetVolumeLabel();
    // Tells every child the settings (3100).
    void BroadcastSettings();

    std::unique_ptr<kit::Menu> ControlMenu() override;
    std::string Title(int width) const override;
    void HandleBroadcast(kit::Event& event) override;
    void HandleCommand(kit::Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;
    void SizeRange(kit::Point& min, kit::Point& max) override;
    bool Validate(std::uint16_t command, void* info = nullptr) override;

    // The kit window's form, the three child links (u16 each), the 284 settings bytes.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    void ShowPathInTitle(const void* node);
    bool damaged_ = false; // the stored form held bad settings or links
};

// The window the resource "TreeWindow" holds (the resource builder stores it).
std::unique_ptr<TreeWindow> BuildTreeWindowLayout();
// Reads "TreeWindow" through the kit's new-view check; nil when it is missing or refused.
std::unique_ptr<TreeWindow> NewTreeWindowFromResource();
// A new window on the drive of path (its first two characters), in front of the others.
void OpenTreeWindow(const std::string& path);
// The stream types of the tree window family.
bool RegisterTreeTypes(kit::TypeRegistry& registry);
// Fills the program's tree-window seam.
void InstallTreeWindowSeams(ProgramSeams& seams);

} // namespace norp
