// The tree window: loading and storing with its links and settings, its broadcasts and
// commands, duplication, the display preferences and the volume label dialogs, and the
// program's entry for a new window.
#include "filemanager/windows/tree_window.h"

#include "filemanager/app/application.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/config_file.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/app/stream_types.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/pane_views.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "filemanager/windows/window_notices.h"
#include "kit/controls/validator.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace norp {

namespace {

// Ties a tree, a file list and a drive selector together by broadcasts that the window sends to
// itself. A directory announced as DirSelected reaches the views and sets the title, and a
// settings change makes the window announce the focused directory again. The window owns its
// settings and the views are told their address, so an edit is made in place and then broadcast.
// Taking the focus copies them to the program's defaults. New windows are read from the resource,
// then given a drive by path or a cloned tree.
constexpr std::uint16_t DisplayOptionsHelp = 10037;
constexpr std::uint16_t DisplayPrefRecordSize = 274; // the settings' bytes 0..273
constexpr std::size_t LabelLength = 11;

// Goes through the stream writer, so byte offsets here are those of the stored form. The padding
// gives callers the full size to index and copy by offset.
std::vector<std::uint8_t> SettingsBytes(const DisplaySettings& settings) {
    kit::MemoryStream stream(512);
    StoreDisplaySettings(stream, settings);
    std::vector<std::uint8_t> bytes = stream.Bytes();
    bytes.resize(DisplaySettingsSize, 0);
    return bytes;
}

} // namespace

TreeWindow::TreeWindow(const kit::Rect& bounds, std::string title)
    : kit::Window(bounds, std::move(title), 0, kit::WindowStandard) {}

// Sends the address of the window's own member, which a receiver such as the drive selector keeps.
// The pointer is good for as long as the window lives.
void TreeWindow::BroadcastSettings() {
    kit::SendViewMessage(this, kit::EvBroadcast, Notice::SettingsChanged, &settings);
}

// --- Stored form ---------------------------------------------------------------------------

void TreeWindow::Load(kit::Stream& stream) {
    kit::Window::Load(stream);
    // The links and the settings are read in the order Store writes them: tree, file list,
    // selector, settings. Changing one side alone makes stored windows unreadable.
    tree = ReadChildLink<DirTreeView>(stream);
    fileList = ReadChildLink<FileListPane>(stream);
    driveSelector = ReadChildLink<TreeDriveSelector>(stream);
    std::uint32_t refused = 0;
    const int bad = LoadDisplaySettings(stream, settings, &refused);
    if (!stream.Ok()) return;
    // A window with a value out of range or without its three views is not restored.
    damaged_ = bad != 0 || tree == nullptr || fileList == nullptr || driveSelector == nullptr;
    // The settings go out before the directory, so the views hold them when DirSelected arrives.
    // The selector gets its drive in between and therefore ignores the drive of that node.
    BroadcastSettings();
    if (driveSelector != nullptr && tree != nullptr && tree->TreeRoot() != nullptr) {
        driveSelector->SetDrive(tree->GetDrive());
        kit::SendViewMessage(this, kit::EvBroadcast, Notice::DirSelected,
                             tree->NodeAtRow(std::max(tree->FocusIndex, 0)));
    }
}

void TreeWindow::Store(kit::Stream& stream) const {
    kit::Window::Store(stream);
    WriteChildLink(stream, tree);
    WriteChildLink(stream, fileList);
    WriteChildLink(stream, driveSelector);
    StoreDisplaySettings(stream, settings);
}

bool TreeWindow::Validate(std::uint16_t command, void* info) {
    // Command 0 asks whether the window itself is usable. The damage found by Load is reported
    // first, and either failure returns at once, so the user sees one message and not two.
    if (command == 0 && damaged_) {
        ShowMessage(MessageText::ById(ConfigText::Invalid), {},
                    MessageOption::Error | MessageOption::Ok);
        return false;
    }
    if (command == 0 && tree != nullptr && !tree->Validate(0)) {
        ShowMessage(MessageText::ById(WindowText::InvalidDrive), {},
                    MessageOption::Error | MessageOption::Ok);
        return false;
    }
    return kit::Window::Validate(command, info);
}

// --- Title, menu, sizes --------------------------------------------------------------------

std::string TreeWindow::Title(int width) const {
    return kit::ShortenPathToWidth(GetTitle(), width, TitleFont());
}

void TreeWindow::ShowPathInTitle(const void* info) {
    const auto* node = static_cast<const DirectoryNode*>(info);
    if (node == nullptr) return;
    // The frame draws code page 437; the mask is the user's own typing already.
    SetTitle(kit::Utf8ToCp437(node->GetPath()) + "\\" + settings.FileMask);
}

std::unique_ptr<kit::Menu> TreeWindow::ControlMenu() {
    std::unique_ptr<kit::Menu> menu = kit::Window::ControlMenu();
    // The kit window may give no menu; a fresh one then carries the display item.
    if (!menu) menu = std::make_unique<kit::Menu>();
    menu->AddSeparator();
    kit::MenuItem& item =
        menu->AddItem(std::string(), Command::DisplayPreferences, 0, DisplayOptionsHelp);
    item.TextId = WindowText::DisplayOptionsItem;
    return menu;
}

void TreeWindow::SizeRange(kit::Point& min, kit::Point& max) {
    kit::Window::SizeRange(min, max);
    if (fileList != nullptr) {
        kit::Point paneMin, paneMax;
        fileList->SizeRange(paneMin, paneMax);
        const kit::Rect b = fileList->Bounds();
        // The space around the pane is kept and only the pane shrinks. A pane from 210 to 606 in a
        // window 624 wide, with a pane minimum of 50, gives 210 + 50 + 18 = 278. This replaces the
        // kit's minimum, while max stays as the kit set it.
        min.X = b.Left + paneMin.X + (Size.X - b.Right);
        min.Y = b.Top + paneMin.Y + (Size.Y - b.Bottom);
    }
    // Raises the width where the selector needs more: a right edge at 200 asks for at least 230.
    if (driveSelector != nullptr) min.X = std::max(min.X, driveSelector->Bounds().Right + 30);
}

void TreeWindow::StateChanged(std::uint16_t bit, bool on) {
    if (bit == kit::StateFocused && on) {
        // Drawing is held until the name case mode is this window's, so nothing is painted between
        // the focus change and the new mode. Losing the focus takes the plain path below and
        // leaves the defaults alone.
        LockDrawing();
        kit::Window::StateChanged(bit, on);
        // The focused window's settings are the program's default.
        TheSettings().Display = settings;
        SetNameCaseMode(settings.NameCase);
        UnlockDrawing();
        return;
    }
    kit::Window::StateChanged(bit, on);
}

// --- Broadcasts and commands ---------------------------------------------------------------

void TreeWindow::HandleBroadcast(kit::Event& event) {
    kit::Window::HandleBroadcast(event);
    if (event.What != kit::EvBroadcast) return;
    // Drive notices are matched against the drive of the listed directory. Without one this is
    // null, and the tests below then refuse every notice, even one whose info is null too.
    const DosDrive* paneDrive =
        fileList != nullptr && fileList->Directory != nullptr ? fileList->Directory->drive
                                                               : nullptr;
    switch (event.Command) {
    // Consuming the event is the answer yes to a query.
    case Broadcast::TreeWindowQuery:
    case Broadcast::SaveableQuery:
        ConsumeEvent(event);
        break;
    case Broadcast::FileFocusQuery: {
        FileItem* item = nullptr;
        // The answer is yes only while the file list is the current view and has a focused item.
        // The item itself is not passed back.
        if (fileList != nullptr && Current == fileList && fileList->GetFocusedItem(item))
            ConsumeEvent(event);
        break;
    }
    case Notice::SettingsChanged:
        // Before the list has a directory there is nothing to show again, as in a new window.
        // Later the focused node is announced anew, which comes back through this handler as
        // DirSelected; the title is then set from the directory the list ended up with.
        if (fileList != nullptr && fileList->Directory != nullptr && tree != nullptr) {
            DirectoryNode* node = tree->NodeAtRow(tree->FocusIndex);
            if (node != nullptr)
                kit::SendViewMessage(this, kit::EvBroadcast, Notice::DirSelected, node);
            ShowPathInTitle(fileList->Directory);
        }
        break;
    case Notice::DirSelected:
        ShowPathInTitle(event.Info);
        break;
    case CmdDriveReread:
        // Goes to the file list alone, so the title is not touched. A negative focus index counts
        // as row 0.
        if (paneDrive != nullptr && event.Info == paneDrive && tree != nullptr)
            if (DirectoryNode* node = tree->NodeAtRow(std::max(tree->FocusIndex, 0)))
                kit::SendViewMessage(fileList, kit::EvBroadcast, Notice::DirSelected, node);
        break;
    case CmdDriveBusy:
        // Disables the whole window until CmdDriveFree arrives for the same drive.
        if (paneDrive != nullptr && event.Info == paneDrive) SetState(kit::StateDisabled, true);
        break;
    case CmdDriveFree:
        if (paneDrive != nullptr && event.Info == paneDrive) SetState(kit::StateDisabled, false);
        break;
    default:
        break;
    }
}

void TreeWindow::HandleCommand(kit::Event& event) {
    kit::Window::HandleCommand(event);
    if (event.What != kit::EvCommand) return;
    switch (event.Command) {
    case Command::NewWindow:
        if (std::unique_ptr<TreeWindow> copy = Duplicate())
            if (kit::Application* app = kit::TheApplication())
                app->AddWindowToDesktop(std::move(copy));
        break;
    case Command::LabelDisk:
        SetVolumeLabel();
        break;
    case Command::DisplayPreferences:
        EditDisplaySettings();
        break;
    case Command::CreateDirectory:
        if (tree != nullptr) tree->CreateDirectory();
        break;
    default:
        // Returns past the ConsumeEvent below, so a command not handled here stays available to
        // others.
        return;
    }
    ConsumeEvent(event);
}

std::unique_ptr<TreeWindow> TreeWindow::Duplicate() {
    std::unique_ptr<DirectoryNode> copy;
    if (tree != nullptr && tree->TreeRoot() != nullptr)
        copy = tree->TreeRoot()->Clone(nullptr, true);
    std::unique_ptr<TreeWindow> window = NewTreeWindowFromResource();
    if (!window) return nullptr;
    // The settings are copied by value and then announced, so the new views point at their own
    // window's copy and not at the source's.
    window->settings = settings;
    window->BroadcastSettings();
    if (copy && window->tree != nullptr && tree != nullptr) {
        DosDrive* drive = tree->GetDrive();
        if (window->driveSelector != nullptr) window->driveSelector->SetDrive(drive);
        // The clone's ownership passes to the new tree. The focus is moved only afterwards,
        // because the row index refers to the rows of the adopted root.
        window->tree->AdoptRoot(drive, std::move(copy));
        window->tree->MoveFocusTo(tree->FocusIndex);
    }
    window->MoveBy(8, 8);
    return window;
}

void TreeWindow::EditDisplaySettings() {
    // The dialog works on a byte copy, so leaving it by anything but Ok changes nothing in the
    // window.
    std::vector<std::uint8_t> record = SettingsBytes(settings);
    if (kit::RunModalDialog("DisplayPref", record.data()) != Command::Ok) return;
    // The dialog's record is the first 274 bytes; the rest keeps the window's values.
    const std::vector<std::uint8_t> rest = SettingsBytes(settings);
    // With 284 settings bytes this puts back bytes 274 to 283, whatever the dialog left there.
    std::copy(rest.begin() + DisplayPrefRecordSize, rest.end(),
              record.begin() + DisplayPrefRecordSize);
    kit::MemoryStream in(record);
    LoadDisplaySettings(in, settings);
    // Program-wide state follows the focused window only. For another window the defaults and the
    // name case are taken over in StateChanged when it gets the focus.
    if (GetState(kit::StateFocused)) {
        TheSettings().Display = settings;
        // Orders above 2 are brought down to 2, so 5 becomes 2.
        kit::ValidatorCountry().DateOrder = std::min<std::uint16_t>(settings.DateOrder, 2);
        SetNameCaseMode(settings.NameCase);
        switch (settings.WindowMoveMode) {
        case 0:
            kit::HideWhileDragging = true;
            kit::LiveWindowDrag = false;
            break;
        case 1:
            kit::HideWhileDragging = false;
            kit::LiveWindowDrag = false;
            break;
        case 2:
            kit::HideWhileDragging = false;
            kit::LiveWindowDrag = true;
            break;
        default:
            break;
        }
    }
    // Sent last, when the program-wide modes are already in place for the views that redraw.
    BroadcastSettings();
}

void TreeWindow::SetVolumeLabel() {
    DosDrive* drive = tree != nullptr ? tree->GetDrive() : nullptr;
    if (drive == nullptr) return;
    // The cut to 11 characters keeps the copy below inside the record: a label of 14 loses its
    // last three.
    const std::string current = drive->label.substr(0, LabelLength);
    // The record: the current label's text for the prompt, then string[11] for the new one.
    std::vector<std::uint8_t> record(sizeof(const char*) + 1 + LabelLength, 0);
    const char* text = current.c_str();
    // The record holds only the address of the text, so current must stay alive and unchanged
    // until the dialog returns.
    std::memcpy(record.data(), &text, sizeof text);
    record[sizeof text] = std::uint8_t(current.size());
    std::memcpy(record.data() + sizeof text + 1, current.data(), current.size());
    if (kit::RunModalDialog("SetVolLabelDlg", record.data()) == Command::Ok) {
        // The length byte comes back from the dialog and is capped at the field's size; a value of
        // 200 would be read as 11.
        const std::size_t length = std::min<std::size_t>(record[sizeof text], LabelLength);
        const std::string wanted(reinterpret_cast<const char*>(record.data() + sizeof text + 1),
                                 length);
        const kit::DosError error = drive->SetVolumeLabel(wanted);
        // The message id is the base plus the error code, so error 15 gives 21015, the
        // InvalidDrive text.
        if (error != 0)
            ShowMessage(MessageText::ById(std::uint16_t(WindowText::FirstDosError + error)), {},
                        MessageOption::Error | MessageOption::Ok);
        if (driveSelector != nullptr) driveSelector->DrawView();
    }
}

// --- The program's entries -----------------------------------------------------------------

std::unique_ptr<TreeWindow> NewTreeWindowFromResource() {
    kit::Application* app = kit::TheApplication();
    if (app == nullptr || kit::TheResourceFile == nullptr) return nullptr;
    std::unique_ptr<kit::View> view = app->CheckNewView(
        kit::TheResourceFile->ReadResourceAs<kit::View>("TreeWindow"));
    // The cast gives null for a refused view as well as for one of another type, which view then
    // destroys on return.
    auto* window = dynamic_cast<TreeWindow*>(view.get());
    if (window == nullptr) return nullptr;
    // Released only after the cast has succeeded, so the window has exactly one owner throughout.
    view.release();
    return std::unique_ptr<TreeWindow>(window);
}

void OpenTreeWindow(const std::string& path) {
    std::unique_ptr<TreeWindow> window = NewTreeWindowFromResource();
    kit::Application* app = kit::TheApplication();
    if (!window || app == nullptr) return;
    // In the desktop first, so that the views measure their rows in their own fonts.
    TreeWindow* shown = window.get();
    // Ownership has moved to the desktop, so shown may be used only when the insertion succeeded.
    if (app->AddWindowToDesktop(std::move(window)) == nullptr) return;
    // From C:\DOS the first two characters, C:, name the drive. A shorter path is passed as it is.
    if (shown->driveSelector != nullptr)
        shown->driveSelector->SelectDrive(kit::LookupDrive(path.substr(0, 2)), true);
}

bool RegisterTreeTypes(kit::TypeRegistry& registry) {
    // The chain stops at the first type refused; those after it are then not registered and the
    // result is false.
    return registry.RegisterType<TreeWindow>(StreamType::TreeWindow) &&
           registry.RegisterType<TreeDriveSelector>(StreamType::TreeDriveSelector) &&
           registry.RegisterType<DirTreeView>(StreamType::DirTreeView) &&
           registry.RegisterType<FileListPane>(StreamType::FileListPane) &&
           registry.RegisterType<FileTotalsView>(StreamType::FileTotalsView) &&
           registry.RegisterType<TaggedTotalsView>(StreamType::TaggedTotalsView) &&
           registry.RegisterType<PaneDivider>(StreamType::PaneDivider) &&
           registry.RegisterType<FreeSpaceView>(StreamType::FreeSpaceView);
}

void InstallTreeWindowSeams(ProgramSeams& seams) {
    seams.OpenTreeWindow = OpenTreeWindow;
}

} // namespace norp
