// The file list pane's interactive half: tags that follow the focus, the keys and the mouse
// with their Ctrl and Shift forms, the popup menu, dragging the tagged files, drops into the
// directory shown, and the per-file commands 106 to 118 with their dialogs.
#include "filemanager/app/associations.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/app/launcher.h"
#include "filemanager/app/wildcard.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/windows/command_support.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/window_helpers.h"
#include "filemanager/windows/window_notices.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/message_box.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/font.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"

#include <algorithm>

namespace norp {

namespace {

// Two bits, so the tests below use != 0 and either bit alone counts as Shift.
constexpr std::uint8_t ShiftKeys = 0x03;
constexpr std::uint8_t CtrlKey = 0x04;

// "SetAttrWhich": every tagged file, or the focused one only.
constexpr std::uint16_t WhichAllTagged = 12;
// Both values are results of the dialog itself; EditAttributes takes any other result as a cancel.
constexpr std::uint16_t WhichCurrentOnly = 13;

// "Tag per wildcard".
constexpr std::string_view TagWildcardTitle = "Tag per wildcard";
constexpr std::string_view TagWildcardLabel = "Wildcard";
constexpr int WildcardLength = 12;

// An item without a parent leaves Directory at its default instead of following a null pointer.
LaunchFile LaunchFileOf(const FileItem& item) {
    LaunchFile file;
    if (item.parent != nullptr) file.Directory = item.parent->GetPath();
    file.Name = item.name;
    file.Attributes = item.attributes;
    return file;
}

} // namespace

// --- Tags ------------------------------------------------------------------------------------

void FileListPane::SetTag(FileItem& item, bool on) {
    // A tag that already has the wanted state is left alone, so the owner gets one TagChanged per
    // real flip and callers may set tags without checking first.
    if (item.tagged == on) return;
    item.tagged = on;
    // The mark makes DrawItem paint this row during RedrawMarked, which skips unmarked rows and
    // clears the marks afterwards. A tag written without it would stay undrawn until the next full
    // paint.
    item.changed = true;
    TellOwner(*this, Notice::TagChanged, &item);
}

// Moves the tag along with the focus: the row left loses its tag, the row entered gains one, and
// other rows are not touched. While KeepTags is set only the scroll bars are updated, which is how
// a caller moves the focus past tagged rows without disturbing them.
void FileListPane::FocusItem(std::int32_t index) {
    // The kit's focus notice is not sent: the tag change itself is the announcement.
    UpdateBars();
    if (KeepTags || !Items) return;
    bool changed = false;
    // PrevFocus can be -1 or lie past the end of a list that has since been refilled, hence the
    // range check. Focusing the same row again must not untag it first.
    if (PrevFocus >= 0 && PrevFocus < Items->Count() && PrevFocus != index) {
        FileItem* previous = Items->ItemAt(PrevFocus);
        // Read before SetTag, which would otherwise already have cleared the flag that tells
        // whether a redraw is needed.
        changed = previous->tagged;
        SetTag(*previous, false);
    }
    if (index >= 0 && index < Items->Count()) {
        FileItem* item = Items->ItemAt(index);
        changed = changed || !item->tagged;
        SetTag(*item, true);
    }
    if (changed) RedrawMarked();
}

// Reduces the tags to one row. The loop clears the others, and the focus move then tags the row
// itself through FocusItem. A row of -1 matches no index, so all tags go.
void FileListPane::SelectOnly(std::int32_t row) {
    if (!Items) return;
    bool untagged = false;
    for (int i = 0; i < Items->Count(); ++i) {
        FileItem* item = Items->ItemAt(i);
        if (i != row && item->tagged) {
            SetTag(*item, false);
            untagged = true;
        }
    }
    // The move is also needed when the row already has the focus but has lost its tag.
    if (untagged || FocusIndex != row || !IsTagged(row)) MoveFocusTo(row);
    // A later Shift click measures its range from here.
    AnchorIndex = static_cast<std::int16_t>(FocusIndex);
    RedrawMarked();
}

// Reverse and clear work without a mask. Any other command takes the default branch, with the mask
// typed by the user or, when no dialog was shown, with "*.*".
void FileListPane::ChangeTags(std::uint16_t command) {
    std::string mask = "*.*";
    if (command == Command::TagWildcard) {
        int cellWidth = 8, cellHeight = 16;
        kit::Rect area{0, 0, 640, 480};
        if (kit::Application* app = kit::TheApplication()) {
            cellWidth = app->Gfx.CharCellWidth();
            cellHeight = app->Gfx.CharCellHeight();
        }
        if (kit::Desktop* desktop = kit::TheDesktop()) area = desktop->Extent();
        // Centres the box on the desktop. With the fallback values, w is 34 * 8 = 272 and h is 8 *
        // 16 = 128, which puts the corner at (640 - 272) / 2 = 184 and (480 - 128) / 2 = 176.
        const int w = 34 * cellWidth, h = 8 * cellHeight;
        const kit::Rect box = kit::Rect::FromSize((area.Left + area.Right - w) / 2,
                                                  (area.Top + area.Bottom - h) / 2, w, h);
        if (kit::InputBoxInRectHook()(TagWildcardTitle, TagWildcardLabel, mask, WildcardLength,
                                      box) != Command::Ok)
            return;
    }
    if (!Items) return;
    LockDrawing();
    // The idle scan may still be reading. Until it is committed the list holds the earlier rows,
    // and tags set on those would be lost with them.
    CompleteScan();
    for (int i = 0; i < Items->Count(); ++i) {
        FileItem& item = *Items->ItemAt(i);
        switch (command) {
        case Command::ReverseTags:
            SetTag(item, !item.tagged);
            break;
        case Command::ClearTags:
            SetTag(item, false);
            break;
        default:
            // The mask replaces the earlier selection rather than adding to it: matching files are
            // tagged, and tagged files that do not match are untagged.
            if (MatchWildcard(item.name, mask)) {
                SetTag(item, true);
            } else if (item.tagged) {
                SetTag(item, false);
                if (i == FocusIndex) FocusIndex = -1; // no focus event
            }
            break;
        }
    }
    UnlockDrawing();
    RedrawMarked();
}

// --- Keys ------------------------------------------------------------------------------------

void FileListPane::HandleKey(kit::Event& event) {
    // The key has to move over the final, sorted rows, not over a list that the commit is about to
    // replace.
    CompleteScan();
    const bool ctrl = (event.Shift & CtrlKey) != 0;
    const bool shift = (event.Shift & ShiftKeys) != 0;
    if (!shift && !ctrl) {
        kit::ListViewer::HandleKey(event);
        // An event that the base class did not consume moved nothing, so the tags stay as they
        // are.
        if (event.What == kit::EvNothing && Range > 0) SelectOnly(FocusIndex);
    } else if (ctrl && !shift && CtrlWasDown) {
        // Ctrl held from the key before: the tag goes with the focus, the others stay.
        kit::ListViewer::HandleKey(event);
    } else {
        // Shift, or the first key with Ctrl, moves the focus past the tags. From a tagged row 3,
        // Ctrl+Down goes to row 4 and leaves 3 tagged and 4 untagged; a second Ctrl+Down takes the
        // branch above and tags row 5, with 3 still tagged.
        KeepTags = true;
        kit::ListViewer::HandleKey(event);
        KeepTags = false;
    }
    CtrlWasDown = ctrl;
}

void FileListPane::ItemChosen(std::int32_t index) {
    kit::ListViewer::ItemChosen(index);
    // The pane passes itself as Info, which HandleCommand reads as a request to run the file
    // without the parameter prompt.
    kit::Event run = kit::Event::MakeCommand(Command::Execute, this);
    HandleCommand(run);
}

// --- The mouse -------------------------------------------------------------------------------

bool FileListPane::DragTest(kit::Event& event, std::int32_t row) {
    if (row < 0 || row >= Range) return false;
    // Works on a copy, so the caller's event still describes the original press.
    kit::Event next = event;
    if (!NextMouseEvent(next, kit::EvMouseMove)) return false;
    // Compared for equality, not as a bit: left and right held together start no drag. A true
    // result means the drag has already been run, and the caller must not treat the press as a
    // click.
    if (next.Buttons != kit::ButtonLeft) return false;
    BeginDrag(next.Where, row);
    return true;
}

void FileListPane::BeginDrag(kit::Point, std::int32_t) {
    if (Directory == nullptr || !Items) return;
    // The operation holds a plain pointer to the list. That works across a rescan because
    // CommitScan refills the same list object instead of replacing it.
    FileOperation operation(Directory, Items.get(), Owner);
    operation.DragAndDrop();
}

void FileListPane::HandleMouseDown(kit::Event& event) {
    if (SelectOnMouseDown(event)) return;
    TakeFocus();
    CompleteScan();
    // Copied before the event is consumed, since the rest of the method still needs its position,
    // buttons and shift state.
    kit::Event down = event;
    ConsumeEvent(event);
    const bool right = (down.Buttons & kit::ButtonRight) != 0;
    std::int32_t row = ItemAtPoint(MakeLocal(down.Where));
    if (row < 0 || row >= Range) {
        // Outside the rows a right click opens the menu for the focused row, and a left click does
        // nothing.
        row = FocusIndex;
        if (row < 0 || !right) return;
    }
    if (right) {
        // A right click on a tagged row keeps the whole group, so that a command from the menu can
        // apply to all of it.
        if (!IsTagged(row)) SelectOnly(row);
        std::uint16_t chosen = RunResourcePopup("FileListMenu", down.Where);
        // The popup's "Execute..." runs the file with its parameter prompt.
        if (chosen == Command::PopupExecute) chosen = Command::Execute;
        // The popup may return something other than a file command, for example when it is closed
        // without a choice, so the range is checked.
        if (chosen >= Command::Execute && chosen <= Command::Properties && FocusIndex >= 0)
            RunFileCommand(chosen, true);
        return;
    }
    const bool ctrl = (down.Shift & CtrlKey) != 0;
    const bool shift = (down.Shift & ShiftKeys) != 0;
    if (!ctrl && !shift) {
        if (row != FocusIndex) {
            if (IsTagged(row)) {
                // Pressing on a tagged row may be the start of dragging the group, so the other
                // tags are cleared only once no drag has followed.
                if (!DragTest(down, row)) SelectOnly(row);
            } else {
                // An untagged row is selected before the drag test, so a drag carries this file
                // and not the group tagged before.
                SelectOnly(row);
                DragTest(down, row);
            }
        } else if (down.Double) {
            // The order decides: a file with an association is run even if it is also text or a
            // picture, then come the two viewers, and whatever is left is run as well.
            const FileItem* item = Items->ItemAt(row);
            const LaunchFile file = LaunchFileOf(*item);
            if (FindAssociation(ExtensionOf(item->name)) != nullptr)
                ItemChosen(row);
            else if (IsTextFile(file))
                OpenTextViewer(file);
            else if (IsPictureFile(*item))
                OpenImageViewer(file);
            else
                ItemChosen(row);
        } else if (!DragTest(down, row)) {
            // A plain click on the focused row without a drag reduces a group to that row.
            SelectOnly(row);
        }
        return;
    }
    if (ctrl && !shift) {
        if (row != FocusIndex) {
            if (!IsTagged(row)) {
                KeepTags = true;
                MoveFocusTo(row);
                KeepTags = false;
                AnchorIndex = static_cast<std::int16_t>(row);
            } else {
                // Takes one file out of the group; the focus stays where it was.
                SetTag(*Items->ItemAt(row), false);
                RedrawMarked();
            }
        }
        DragTest(down, row);
        return;
    }
    // Shift: the range from the anchor to the row is tagged.
    if (!IsTagged(row)) {
        if (AnchorIndex < 0) AnchorIndex = static_cast<std::int16_t>(FocusIndex);
        if (AnchorIndex >= 0 && AnchorIndex != row) {
            // Without KeepTags this move tags the clicked row and untags the row that had the
            // focus, so it must come before the loop, which tags the anchor's side again.
            MoveFocusTo(row);
            LockDrawing();
            const int step = row > AnchorIndex ? 1 : -1;
            // Stops short of the row, which the focus move has tagged. Anchor 2 and row 5 give 2,
            // 3, 4; anchor 5 and row 2 give 5, 4, 3.
            for (std::int32_t i = AnchorIndex; i != row; i += step)
                if (i >= 0 && i < Items->Count()) SetTag(*Items->ItemAt(i), true);
            RedrawMarked();
            UnlockDrawing();
            ClearRedrawMarks();
        }
    }
    DragTest(down, row);
}

// --- Drops -----------------------------------------------------------------------------------

bool FileListPane::DropAt(void* info) {
    auto* operation = static_cast<FileOperation*>(info);
    // Serves both the drop and the drag over the pane. On a refusal the operation is left
    // unchanged, so another view can still claim it.
    if (Directory == nullptr || !Extent().Contains(MakeLocal(operation->dragPoint))) return false;
    operation->target = Directory;
    operation->kind = OpCopyMove;
    return true;
}

// --- Commands --------------------------------------------------------------------------------

void FileListPane::HandleCommand(kit::Event& event) {
    kit::ListViewer::HandleCommand(event);
    if (event.What != kit::EvCommand) return;
    const std::uint16_t command = event.Command;
    if (command >= Command::ReverseTags && command <= Command::TagWildcard) {
        ConsumeEvent(event);
        ChangeTags(command);
        return;
    }
    if (command < Command::Execute || command > Command::Properties) return;
    // Has to be read before the event is consumed. Only ItemChosen sends the pane itself as Info,
    // so commands from elsewhere get the prompt.
    const bool ask = event.Info != this;
    ConsumeEvent(event);
    // The event is already consumed here, so a command given during a scan or without a focused
    // row is dropped and not passed on.
    if (FocusIndex >= 0 && ScanComplete) RunFileCommand(command, ask);
}

void FileListPane::RunFileCommand(std::uint16_t command, bool ask) {
    FileItem* item = FocusedItem();
    if (item == nullptr) return;
    RefocusName = item->name;
    const LaunchFile file = LaunchFileOf(*item);
    switch (command) {
    case Command::Execute:
        RunFileDialog(file, ask);
        break;
    case Command::ViewHex:
        OpenHexViewer(file);
        break;
    case Command::ViewText:
        OpenTextViewer(file);
        break;
    case Command::ViewBitmap:
        OpenImageViewer(file);
        break;
    case Command::CustomEditor:
        RunCustomViewer(file);
        break;
    case Command::Associate:
        EditAssociations(ExtensionOf(item->name));
        break;
    case Command::Copy:
        CopyDialog(*item);
        break;
    case Command::Delete:
        DeleteTagged();
        break;
    case Command::Rename:
        RenameDialog(*item);
        break;
    case Command::Properties:
        EditAttributes(*item);
        break;
    default:
        break;
    }
}

void FileListPane::CopyDialog(FileItem& item) {
    if (Directory == nullptr || !Items) return;
    const std::string directory = Directory->GetPath();
    const bool several = HasSeveralTagged(*Items);
    // Shown in code page 437; what the user leaves of the preset keeps the host's bytes.
    const std::string shownDirectory = kit::Utf8ToCp437(directory);
    // Several files can only go to a directory, so no single name is offered.
    const std::string preset = several ? std::string() : item.name;
    NameDialogData data;
    data.Shown = shownDirectory.c_str();
    kit::PutStringField(data.Line, kit::Utf8ToCp437(preset));
    if (kit::RunModalDialog(several ? "CopyFilesDlg" : "Copy1FileDlg", &data) == Command::Cancel)
        return;
    std::string target;
    if (!ExpandCopyTarget(kit::EditedHostText(kit::StringField(data.Line), preset), directory,
                          target))
        return;
    if (target == item.GetPath()) {
        ShowCommandError(CommandText::CopyOntoItself, {kit::Utf8ToCp437(target)});
        return;
    }
    if (!several) {
        FileOperation operation(Directory, nullptr, Owner);
        operation.CopyFileAs(item, target);
        return;
    }
    // Owns the target node if one had to be made for a directory outside the tree. It is declared
    // before the operation because that holds only a plain pointer to the node.
    std::unique_ptr<DirectoryNode> temporaryRoot;
    DirectoryNode* node = FindCopyTargetNode(target, temporaryRoot);
    if (node == nullptr) return;
    {
        // The inner block ends the operation before temporaryRoot is released, so the operation
        // cannot outlive its target.
        FileOperation operation(Directory, Items.get(), Owner);
        operation.target = node;
        operation.CopyFiles();
    }
    temporaryRoot.reset();
}

void FileListPane::DeleteTagged() {
    if (Directory == nullptr || !Items) return;
    FileOperation operation(Directory, Items.get(), Owner);
    // With -1, FocusItem tags no new row, so no remaining file is selected in place of the deleted
    // ones.
    if (operation.DeleteFiles()) MoveFocusTo(-1);
}

void FileListPane::RenameDialog(FileItem& item) {
    if (Directory == nullptr) return;
    const std::string oldName = item.name;
    const std::string shownName = kit::Utf8ToCp437(oldName);
    NameDialogData data;
    data.Shown = shownName.c_str();
    kit::PutStringField(data.Line, shownName);
    if (kit::RunModalDialog("RenameFileDlg", &data) != Command::Ok) return;
    const std::string newName = kit::EditedHostText(kit::StringField(data.Line), oldName);
    // The comparison is exact, so a change of case alone still goes on to the rename.
    if (newName == oldName) return;
    // The model refuses wildcards, separators and illegal characters with its own message.
    if (Directory->RenameEntry(item, newName) == 0) {
        RefocusName = newName;
        BroadcastDirChanged(Directory);
    }
}

void FileListPane::EditAttributes(FileItem& item) {
    if (Directory == nullptr || !Items) return;
    bool allTagged = false;
    if (HasSeveralTagged(*Items)) {
        const std::uint16_t which = kit::RunModalDialog("SetAttrWhich", nullptr);
        if (which != WhichAllTagged && which != WhichCurrentOnly) return;
        allTagged = which == WhichAllTagged;
    }
    PropertiesData data;
    kit::PutStringField(data.Name, kit::Utf8ToCp437(item.GetPath()));
    data.IsDirectory = (item.attributes & FileAttr::Directory) != 0 ? 1 : 0;
    data.Attributes = item.attributes;
    data.DateTime = item.time;
    if (kit::RunModalDialog("PropertiesDlg", &data) != Command::Ok) return;
    const auto attributes = static_cast<std::uint8_t>(data.Attributes);
    // A date and time the dialog left as it was are not written: with several files each
    // keeps its own, so the focused file's stamp is never copied onto the others.
    const bool newTime = data.DateTime != item.time;
    auto apply = [&](FileItem& file) {
        return newTime ? Directory->SetAttributesAndTime(file, attributes, data.DateTime)
                       : Directory->SetAttributes(file, attributes);
    };
    kit::DosError result = 0;
    if (allTagged) {
        // Stops at the first error. Files handled before it keep their new attributes.
        for (int i = 0; i < Items->Count() && result == 0; ++i)
            if (Items->ItemAt(i)->tagged) result = apply(*Items->ItemAt(i));
    } else {
        result = apply(item);
    }
    if (result != 0) {
        ShowCommandError(CommandText::AttributesFailed);
        // After a failure among several files some may already have changed, so the directory is
        // still announced; a single failed file ends here.
        if (!allTagged) return;
    }
    BroadcastDirChanged(Directory);
}

} // namespace norp
