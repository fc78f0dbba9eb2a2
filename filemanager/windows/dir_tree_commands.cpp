// The directory tree view's behaviour: keys (typed-letter search, opening and closing
// branches), the mouse (focus, the folder icons, the popup menu, dragging a directory), the
// drag-and-drop and operation broadcasts, and the directory commands Properties, Copy,
// Create, Delete and Rename with their dialogs.
#include "filemanager/app/commands.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/windows/command_support.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/window_helpers.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/font.h"
#include "kit/views/group.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace norp {

namespace {

// Turns keys, commands, mouse presses and broadcasts into changes of the open branches, the focus
// row and the directories themselves. The key and command handlers let the base class go first and
// stop when it has used up the event. Menu choices and command events meet in HandleCommand, which
// passes the focused node to the directory commands. Nodes are owned by the tree and can go when a
// directory is read again, so whatever must outlast a rescan or an operation is kept as a path.
// Keys, clicks and commands leave a busy node unchanged.
constexpr std::uint16_t AltEqualsKey = 0x8300;

FileOperation* OperationOf(const kit::Event& event) {
    return static_cast<FileOperation*>(event.Info);
}

} // namespace

// --- Opening and closing ---------------------------------------------------------------------

void DirTreeView::OpenWholeBranch(DirectoryNode& start) {
    // Pre-order with a stack of its own, so that a deep tree cannot exhaust the call stack.
    // Branches open already are walked, not read again: no node the window shows is freed.
    bulkOpen_ = true;
    // The stack holds nodes still to be visited. Each was reached from its parent's child list, so
    // the list must not be read again during the walk.
    std::vector<DirectoryNode*> stack{&start};
    while (!stack.empty()) {
        DirectoryNode* node = stack.back();
        stack.pop_back();
        // A busy node is skipped with all that lies below it, while its siblings are still opened.
        if (!node->hasSubdirectories || node->IsBusy()) continue;
        // The children are fetched after this step, so that those just read are walked as well.
        if (!node->HasChildren()) SetBranchOpen(*node, true);
        const auto children = node->Children();
        // Pushed last to first, the children come off the stack in their own order: for A, B, C
        // the stack's top is A, and A's whole branch is opened before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
    // The flag is lowered before TreeChanged, which runs once for the whole branch.
    bulkOpen_ = false;
    TreeChanged();
}

// Mode 0 closes the focused branch, 1 opens it by one level and 2 opens all of it; 3 opens
// everything from the root, wherever the focus is. A missing or busy node, or one without
// subdirectories, is left as it is.
void DirTreeView::OpenCloseBranch(int mode) {
    DirectoryNode* node = mode == 3 ? root_.get() : NodeAtRow(FocusIndex);
    if (node == nullptr || !node->hasSubdirectories || node->IsBusy()) return;
    switch (mode) {
    case 0:
        SetBranchOpen(*node, false);
        break;
    case 1:
        SetBranchOpen(*node, true);
        break;
    default:
        OpenWholeBranch(*node);
        // OpenWholeBranch has already announced the change through TreeChanged, so the refresh
        // below is passed over.
        return;
    }
    RefreshLimits(false);
}

void DirTreeView::ToggleFocused() {
    if (FocusIndex >= 0 && FocusIndex < Range) {
        DirectoryNode* node = NodeAtRow(FocusIndex);
        if (node != nullptr && node->hasSubdirectories && !node->IsBusy()) {
            SetBranchOpen(*node, !BranchIsOpen(*node));
            RefreshLimits(false);
        }
    }
    // The base class hears of the choice even when nothing was toggled. The call names OutlineView
    // because the override in this class would come back to ToggleFocused without end.
    OutlineView::ItemChosen(FocusIndex);
}

void DirTreeView::ItemChosen(std::int32_t) {
    ToggleFocused();
}

// --- Keys ------------------------------------------------------------------------------------

bool DirTreeView::TypedSearch(const kit::Event& event) {
    // The prefix is not stored: it is the first typedLength characters of the focused name. With
    // the focus on WINDOWS and typedLength 2, typing n makes WIN of WI, and Backspace would make W
    // of it. Whatever moves the focus must therefore keep typedLength in step with the new name.
    const bool backspace = event.KeyCode == kit::KeyCode::Backspace;
    const char c = static_cast<char>(event.CharCode);
    const bool typed = (event.KeyCode >> 8) != 0 &&
                       ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (!backspace && !typed) return false;
    std::string prefix;
    if (DirectoryNode* focused = NodeAtRow(FocusIndex); focused != nullptr && typedLength > 0)
        prefix = kit::UpperCaseString(
            std::string_view(focused->name).substr(0, std::size_t(typedLength)));
    if (backspace) {
        // With no prefix to shorten, Backspace is reported as not handled and the caller leaves
        // the event alone.
        if (prefix.empty()) return false;
        prefix.pop_back();
    } else if (prefix.size() < 255) {
        prefix += static_cast<char>(kit::UpperCaseTable[static_cast<std::uint8_t>(c)]);
    }
    int found = -1;
    WalkVisible(
        [&](DirectoryNode& node, int, int row, const ContinuationSet&, int) {
            // The length test comes first, so a name shorter than the prefix cannot match on its
            // few characters.
            if (node.name.size() < prefix.size() ||
                kit::CompareTextNoCase(node.name, prefix, prefix.size()) != 0)
                return false;
            found = row;
            return true;
        },
        true);
    if (found >= 0) {
        MoveFocusTo(found);
        // Set after the focus move, so that the new length stands whatever the move did to it.
        typedLength = static_cast<std::int16_t>(prefix.size());
        RefreshLimits(false);
    }
    // A key that matches nothing is still used up; the focus and typedLength stay, so the next key
    // extends the same prefix as before.
    return true;
}

void DirTreeView::HandleKey(kit::Event& event) {
    // Enter opens or closes the focused directory like Space: a directory has nothing to
    // run.
    if (event.KeyCode == kit::KeyCode::Enter) {
        ConsumeEvent(event);
        ToggleFocused();
        return;
    }
    // Enter is taken before this call so that the base class does not see it; other keys reach the
    // code below only if the base class leaves them unconsumed.
    OutlineView::HandleKey(event);
    if (event.What != kit::EvKeyDown) return;
    DirectoryNode* node = NodeAtRow(FocusIndex);
    // A branch an operation holds is left alone.
    const bool usable = node != nullptr && !node->IsBusy();
    switch (event.CharCode) {
    case '+':
    case '-':
        if (usable) {
            SetBranchOpen(*node, event.CharCode == '+');
            RefreshLimits(false);
        }
        // The key is used up even when the node could not be changed.
        ConsumeEvent(event);
        return;
    case '*':
        if (usable) OpenWholeBranch(*node);
        ConsumeEvent(event);
        return;
    case '\\':
        // Applies to a node known to have subdirectories that are not yet read. In other cases the
        // key is left unconsumed, and it does not reach the typed search either.
        if (node != nullptr && node->hasSubdirectories && !node->HasChildren() && !node->IsBusy()) {
            node->Rescan(true, false);
            TreeChanged();
            ConsumeEvent(event);
        }
        return;
    default:
        break;
    }
    if (event.KeyCode == AltEqualsKey) {
        OpenCloseBranch(3);
        ConsumeEvent(event);
        return;
    }
    if (TypedSearch(event)) ConsumeEvent(event);
}

// --- Commands --------------------------------------------------------------------------------

void DirTreeView::HandleCommand(kit::Event& event) {
    OutlineView::HandleCommand(event);
    if (event.What != kit::EvCommand) return;
    // The command is copied first, because the event is consumed before the number is used.
    const std::uint16_t command = event.Command;
    if (command >= Command::ExpandOne && command <= Command::ExpandAll) {
        ConsumeEvent(event);
        // The table is indexed by the distance from ExpandOne: 129 gives mode 1, 130 mode 2, 131
        // mode 0 (close) and 132 mode 3 (from the root). A change in the order of these commands
        // needs the same change here.
        static constexpr int modes[] = {1, 2, 0, 3}; // 129 .. 132
        OpenCloseBranch(modes[command - Command::ExpandOne]);
        return;
    }
    if (command < Command::Copy || command > Command::Properties) return;
    ConsumeEvent(event);
    DirectoryNode* node = NodeAtRow(FocusIndex);
    if (node == nullptr) return;
    switch (command) {
    case Command::Copy:
        CopyDirectory(*node);
        break;
    case Command::Delete:
        DeleteDirectory(*node);
        break;
    case Command::Rename:
        RenameDirectory(*node);
        break;
    // Takes any command of the range that has no case above, Properties among them.
    default:
        EditProperties(*node);
        break;
    }
}

// --- The mouse -------------------------------------------------------------------------------

bool DirTreeView::GlyphHit(int row, kit::Point local) const {
    int level = 0, flags = 0;
    ContinuationSet marks;
    // The walk stops at the wanted row and hands out its level, flags and marks, from which the
    // same prefix is built as for drawing. A row that is not found counts as no hit.
    if (WalkVisible(
            [&](DirectoryNode&, int l, int r, const ContinuationSet& c, int f) {
                if (r != row) return false;
                level = l, flags = f, marks = c;
                return true;
            },
            true) == nullptr)
        return false;
    // The icon as it is drawn: from the end of the prefix, less half a blank, on.
    const int x = Fixed().TextWidth(LinePrefix(level, marks, flags)) - glyphHalfWidth - hOffset;
    return local.X >= x && local.X < x + iconAdvance;
}

void DirTreeView::RunPopup(kit::Point where) {
    const std::uint16_t chosen = RunResourcePopup("DirListMenu", where);
    switch (chosen) {
    case Command::Copy:
    case Command::Delete:
    case Command::Rename:
    case Command::Properties: {
        // The focused directory is the object of these commands, so the caller moves the focus to
        // the clicked row before the menu runs.
        kit::Event command = kit::Event::MakeCommand(chosen);
        HandleCommand(command);
        break;
    }
    case Command::CreateDirectory:
    case Command::Search:
        // The tree window and the application carry these out.
        PutEvent(kit::Event::MakeCommand(chosen));
        break;
    default:
        break;
    }
}

void DirTreeView::DragFocused() {
    DirectoryNode* node = NodeAtRow(FocusIndex);
    if (node == nullptr || node->IsBusy()) return;
    // The operation lives on this stack frame and ends with the call; nothing may hold a pointer
    // to it after DragAndDrop returns.
    FileOperation operation(node, nullptr, Owner);
    operation.DragAndDrop();
}

void DirTreeView::HandleMouseDown(kit::Event& event) {
    const kit::Point local = MakeLocal(event.Where);
    if (event.Buttons & kit::ButtonRight) {
        kit::Event next = event;
        // If the mouse moves during a right press, the move is put back in the queue and no menu
        // appears; the menu belongs to a press without movement.
        if (NextMouseEvent(next, kit::EvMouseMove)) {
            PutEvent(next);
            ConsumeEvent(event);
            return;
        }
        if (SelectOnMouseDown(event)) return;
        TakeFocus();
        ConsumeEvent(event);
        const std::int32_t row = ItemAtPoint(local);
        if (row < 0 || row >= Range) return;
        MoveFocusTo(row);
        RunPopup(event.Where);
        return;
    }
    if (SelectOnMouseDown(event)) return;
    TakeFocus();
    // Read before the event is consumed, since it is needed further down.
    const bool doubleClick = event.Double;
    ConsumeEvent(event);
    const std::int32_t row = ItemAtPoint(local);
    if (row < 0 || row >= Range) return;
    if (GlyphHit(row, local)) {
        DirectoryNode* clicked = NodeAtRow(row);
        if (clicked == nullptr || !clicked->hasSubdirectories || clicked->IsBusy()) return;
        DirectoryNode* focused = NodeAtRow(FocusIndex);
        // Rows below a branch's root may belong to it or to a later branch, so the row test is a
        // quick exclusion and the path test decides. With the focus on C:\A\B, a click on the icon
        // of C:\A moves the focus to A and then closes it; closing first would hide the focused
        // row.
        if (FocusIndex > row && focused != nullptr && IsInsidePath(*focused, *clicked)) {
            // The branch holding the focus collapses onto its root, which takes the focus.
            MoveFocusTo(row);
            ToggleFocused();
        } else {
            // Here the focus is outside the clicked branch or on its root, so the branch is
            // toggled without moving the focus.
            SetBranchOpen(*clicked, !BranchIsOpen(*clicked));
            RefreshLimits(false);
        }
        return;
    }
    // The focus moves before the drag is looked for, because DragFocused takes its directory from
    // the focus row.
    MoveFocusTo(row);
    if (doubleClick) ToggleFocused();
    kit::Event next = event;
    if (NextMouseEvent(next, kit::EvMouseMove)) DragFocused();
}

// --- Drops and operations --------------------------------------------------------------------

bool DirTreeView::DropTargetAt(void* info) {
    auto* operation = static_cast<FileOperation*>(info);
    const kit::Point local = MakeLocal(operation->dragPoint);
    if (!Extent().Contains(local)) {
        dropRow = -1;
        return false;
    }
    // A point below the last row aims at the last row: with Range 5, a point at row 9 gives row 4.
    dropRow = std::min(ItemAtPoint(local), Range - 1);
    DirectoryNode* node = NodeAtRow(dropRow);
    if (node == nullptr || node->IsBusy()) {
        dropRow = -1;
        operation->kind = OpNone;
        operation->target = nullptr;
    } else {
        operation->target = node;
        operation->kind = OpCopyMove;
    }
    // The redraw is skipped when there is neither an old nor a new target row. During it
    // previousDropRow still names the earlier row, and it is brought up to date afterwards.
    if (dropRow != -1 || previousDropRow != -1) {
        DrawMode = kit::ListDrawCustom;
        DrawView();
        DrawMode = kit::ListDrawAll;
    }
    previousDropRow = dropRow;
    return true;
}

void DirTreeView::ClearDropRow() {
    // Without a target row there is nothing to clear, so repeated calls cost no redraw.
    if (dropRow == -1) return;
    // The row moves to previousDropRow for one redraw, so that drawing can tell which row has lost
    // its mark; then both are -1.
    previousDropRow = dropRow;
    dropRow = -1;
    DrawMode = kit::ListDrawCustom;
    DrawView();
    DrawMode = kit::ListDrawAll;
    previousDropRow = -1;
}

// The result says whether the broadcast is one this view knows, not whether it was consumed.
// Consuming it is the separate answer to the sender.
bool DirTreeView::HandleOperationBroadcast(kit::Event& event) {
    switch (event.Command) {
    case Broadcast::FormatQuery:
        // The query is consumed when it concerns this view's drive and the root is busy, which
        // tells the sender that the drive is in use.
        if (event.Info != nullptr && event.Info == drive_ && root_ && root_->IsBusy())
            ConsumeEvent(event);
        return true;
    case Broadcast::DragOver:
        if (event.Info != nullptr && DropTargetAt(event.Info)) ConsumeEvent(event);
        return true;
    case Broadcast::DragMoved:
        if (event.Info != this) {
            ClearDropRow();
            ConsumeEvent(event);
        }
        return true;
    case Broadcast::Drop:
        if (event.Info != nullptr && DropTargetAt(event.Info)) {
            // The operation is taken from Info before the event is consumed, since Info is given a
            // new value at the end.
            FileOperation* operation = OperationOf(event);
            operation->kind = operation->target != nullptr ? OpCopyMove : OpNone;
            ClearDropRow();
            ConsumeEvent(event);
            // Must follow ConsumeEvent: Info carries back the window that took the drop, and it
            // has to be the last value written.
            event.Info = Owner;
        }
        return true;
    case Broadcast::DragEnd:
        ClearDropRow();
        return true;
    case Broadcast::OperationStart: {
        const DirectoryNode* node = NodeAtRow(FocusIndex);
        // A path is kept instead of the node, which the operation may free.
        focusPath = node != nullptr ? node->GetPath() : std::string();
        return true;
    }
    case Broadcast::OperationEnd: {
        // The directory focused when the operation began may be gone or moved: the focus
        // goes to its nearest ancestor still shown.
        const DirectoryNode* node = NodeAtRow(FocusIndex);
        if (FocusIndex < 0 || focusPath.empty() || !root_) return true;
        if (node == nullptr || node->GetPath() != focusPath) {
            const int row = RowOfPath(focusPath);
            // When no row is found for the path, the focus stays where it is.
            if (row >= 0 && row != FocusIndex) MoveFocusTo(row);
        }
        return true;
    }
    case DirectoryRenamedNotice:
        if (!renaming_ && event.Info != nullptr)
            FollowRename(*static_cast<const std::string*>(event.Info));
        return true;
    default:
        return false;
    }
}

void DirTreeView::FollowRename(const std::string& parentPath) {
    if (!root_ || drive_ == nullptr) return;
    // By host identity: the parent may be shown here under another letter.
    DirectoryNode* mine = WalkVisible(
        [&parentPath](DirectoryNode& n, int, int, const ContinuationSet&, int) {
            return n.HasChildren() && PathNamesDirectory(parentPath, n);
        },
        true);
    if (mine == nullptr) return;
    // The children are read again: a directory shown below them moves up to the parent
    // first, so that nothing shows a node that goes.
    const std::string minePath = mine->GetPath();
    // The shown directory has to be strictly below the parent. If it is the parent itself, its
    // node survives the rescan and nothing needs to move.
    if (announced_ != nullptr && announcedPath_ != minePath &&
        AtOrBelow(announcedPath_, minePath)) {
        FocusIndex = std::max(RowOfNode(mine), 0);
        Announce(mine);
    }
    mine->Rescan(true, false);
    TreeChanged();
}

// --- Directory commands ----------------------------------------------------------------------

void DirTreeView::EditProperties(DirectoryNode& node) {
    if (node.IsRoot()) {
        ShowCommandError(CommandText::RootProperties);
        return;
    }
    if (node.IsBusy() || node.parent == nullptr) return;
    PropertiesData data;
    kit::PutStringField(data.Name, kit::Utf8ToCp437(node.GetPath()));
    data.IsDirectory = (node.attributes & FileAttr::Directory) != 0 ? 1 : 0;
    data.Attributes = node.attributes;
    data.DateTime = node.time;
    // Any result but Ok leaves the directory as it was; the record is then dropped with the edits
    // in it.
    if (kit::RunModalDialog("PropertiesDlg", &data) != Command::Ok) return;
    if (node.parent->SetAttributesAndTime(node, std::uint8_t(data.Attributes), data.DateTime) != 0)
        ShowCommandError(CommandText::AttributesFailed);
    DrawView();
}

void DirTreeView::CopyDirectory(DirectoryNode& node) {
    if (node.IsBusy()) return;
    const std::string source = node.GetPath();
    const std::string shown = kit::Utf8ToCp437(source);
    NameDialogData data;
    // The record holds a bare pointer into shown, so that string must live until the dialog has
    // closed.
    data.Shown = shown.c_str();
    if (kit::RunModalDialog("CopyDirDlg", &data) == Command::Cancel) return;
    std::string target;
    // Relative input counts from the source directory itself: with source C:\WORK, typing SUB
    // gives C:\WORK\SUB, which the inside test below then refuses. The returned flag is not
    // needed, since blank input leaves target empty and is caught by the next test.
    ExpandCopyTarget(kit::Cp437ToUtf8(kit::StringField(data.Line)), source, target);
    if (target.empty() || target == source) {
        ShowCommandError(CommandText::CopyOntoItself,
                         {kit::Utf8ToCp437(target.empty() ? source : target)});
        return;
    }
    // Refused before a missing target is offered to be made inside the source.
    if (RefuseTargetInsideSource(node, target)) return;
    std::unique_ptr<DirectoryNode> temporaryRoot;
    DirectoryNode* targetNode = FindCopyTargetNode(target, temporaryRoot);
    if (targetNode == nullptr) return;
    {
        // The inner block ends the operation before temporaryRoot is released, because targetNode
        // may belong to that temporary tree.
        FileOperation operation(&node, nullptr, Owner);
        operation.target = targetNode;
        operation.CopyDirectory(false);
    }
    temporaryRoot.reset();
}

void DirTreeView::CreateDirectory() {
    DirectoryNode* node = NodeAtRow(FocusIndex);
    if (node == nullptr || node->IsBusy()) return;
    const std::string parentPath = kit::Utf8ToCp437(node->GetPath());
    NameDialogData data;
    data.Shown = parentPath.c_str();
    if (kit::RunModalDialog("CreateDirDlg", &data) != Command::Ok) return;
    const std::string typed = kit::Cp437ToUtf8(kit::StringField(data.Line));
    if (TrimBlanks(typed).empty()) return;
    // The directory has subdirectories that are not read yet, so the row is selected first. The
    // node is then taken again from the focus row, and the earlier pointer is no longer relied on.
    if (node->hasSubdirectories && !node->HasChildren()) {
        SelectNode(FocusIndex);
        node = NodeAtRow(FocusIndex);
        if (node == nullptr) return;
    }
    // The model checks the name (no wildcards, separators or illegal characters) and
    // reports a refusal itself.
    node->MakeSubdirectory(typed);
}

void DirTreeView::DeleteDirectory(DirectoryNode& node) {
    // The root is refused with a message, whereas a busy directory is passed over silently.
    if (node.IsRoot()) {
        ShowCommandError(CommandText::DeleteRoot);
        return;
    }
    if (node.IsBusy()) return;
    FileOperation operation(&node, nullptr, Owner);
    // The node may be gone after this call, so nothing here uses it afterwards.
    operation.DeleteDirectory();
}

void DirTreeView::RenameDirectory(DirectoryNode& node) {
    if (node.IsRoot()) {
        ShowCommandError(CommandText::RenameRoot);
        return;
    }
    if (node.IsBusy() || node.parent == nullptr) return;
    // A copy, because the node's name changes with the rename while the old one is still needed
    // for comparison.
    const std::string oldName = node.name;
    // Shown in code page 437; what the user leaves of it keeps the host's bytes.
    const std::string shownName = kit::Utf8ToCp437(oldName);
    NameDialogData data;
    data.Shown = shownName.c_str();
    kit::PutStringField(data.Line, shownName);
    if (kit::RunModalDialog("RenameDirDlg", &data) != Command::Ok) return;
    const std::string newName = kit::EditedHostText(kit::StringField(data.Line), oldName);
    // An unchanged name ends here, without touching the disk or notifying other windows.
    if (newName == oldName) return;
    DirectoryNode* parent = node.parent;
    if (parent->RenameEntry(node, newName) != 0) return;
    // The directory shown keeps its place: its path is taken again under the new name, and
    // the window's title and file list follow.
    if (announced_ != nullptr) {
        // The shown directory may be the renamed one or lie below it, so its path is built anew
        // from the node before it is announced.
        announcedPath_ = announced_->GetPath();
        Announce(announced_);
    }
    RefreshLimits(false);
    DrawView();
    if (Owner != nullptr) Owner->DrawView();
    // Other windows showing the parent read it again.
    std::string parentPath = parent->GetPath();
    // This view receives the notice too. The flag makes it skip FollowRename, which would read the
    // parent again although the tree here already has the new name. The notice passes the address
    // of a local string, so receivers must use it during the call.
    renaming_ = true;
    SendChangeNotice(DirectoryRenamedNotice, &parentPath);
    renaming_ = false;
}

} // namespace norp
