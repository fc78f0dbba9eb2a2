// The user-level operations of a FileOperation: copy or move tagged files, a directory, one
// file to a typed path; delete tagged files or a directory; format a diskette.
#include "filemanager/app/application.h"
#include "filemanager/app/display_settings.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/operation_support.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/cp437_text.h"

#include <algorithm>
#include <memory>

namespace norp {

namespace {

constexpr std::uint16_t ErrorOk = 0x0401;
constexpr std::uint16_t WarningYesNo = 0x0300;

const ConfirmationFlags& Confirm() {
    return TheSettings().Confirmations;
}

// A host path as the question boxes draw it.
std::string Shown(const std::string& path) {
    return kit::Utf8ToCp437(path);
}

// The first tagged item of a list, nil when none.
FileItem* FirstTagged(const FileItemList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i)->tagged) return list.ItemAt(i);
    return nullptr;
}

// The operation's own copy of the tagged items: a view may read its directory again while the
// operation runs (the progress dialog lets refreshes through), and the items it walks must
// not go away under it.
std::unique_ptr<FileItemList> TaggedSnapshot(const FileItemList& list) {
    auto snapshot =
        std::make_unique<FileItemList>(std::max(CountTagged(list), 1), 16, SortUnsorted, false);
    for (int i = 0; i < list.Count(); ++i) {
        const FileItem& item = *list.ItemAt(i);
        if (!item.tagged) continue;
        auto copy = std::make_unique<FileItem>(item, item.parent);
        copy->tagged = true;
        snapshot->Add(std::move(copy));
    }
    return snapshot;
}

// Puts a drive's current directory at its root while a directory is moved or deleted, so
// that the directory is nobody's current directory, and back afterwards.
class DriveAtRoot {
public:
    explicit DriveAtRoot(DosDrive* drive) : drive_(drive) {
        if (drive_ != nullptr) drive_->ChangeDirectory(std::string(1, drive_->Letter()) + ":\\");
        kit::ClearDosError();
    }
    ~DriveAtRoot() {
        if (drive_ != nullptr && !drive_->startupDirectory.empty())
            drive_->ChangeDirectory(drive_->startupDirectory);
        kit::ClearDosError();
    }

private:
    DosDrive* drive_;
};

} // namespace

bool FileOperation::CopyFiles() {
    kind = OpNone;
    if (target == nullptr || source == nullptr || list == nullptr || !HasTagged(*list) ||
        !target->AcceptsFiles(*source))
        return false;
    const bool several = HasSeveralTagged(*list);
    EnableAllCommand(several);
    if (Confirm().CopyMoveFiles) {
        bool yes;
        if (several) {
            yes = Confirmed(moving ? OperationMessage::MoveTagged : OperationMessage::CopyTagged,
                            {Shown(target->GetPath())});
        } else {
            FileItem* item = FirstTagged(*list);
            yes = Confirmed(moving ? OperationMessage::MoveFile : OperationMessage::CopyFile,
                            {Shown(item->GetPath()), Shown(target->GetPath() + "\\" + item->name)});
        }
        if (!yes) return false;
    }
    kind = OpCopyMove;
    OpenProgress(ProgressText::CopyingFiles);
    SendToDesktop(Broadcast::OperationStart, this);
    std::unique_ptr<FileItemList> items = TaggedSnapshot(*list);
    // The source is held too: its items point at it while they are read and deleted.
    target->Lock();
    source->Lock();
    target->CopyFiles(*items, moving, progress);
    source->Unlock();
    target->Unlock();
    CloseProgress();
    SendToDesktop(Broadcast::OperationEnd, this);
    BroadcastDirChanged(target);
    if (moving) BroadcastDirChanged(source);
    return true;
}

bool FileOperation::CopyDirectory(bool intoNewSubdirectory) {
    kind = OpNone;
    if (source == nullptr || target == nullptr) return false;
    EnableAllCommand(true);
    const bool nested = intoNewSubdirectory && source->name != target->name && !source->IsRoot();
    if (Confirm().CopyMoveDirectory) {
        std::string to = target->GetPath();
        if (nested) to += "\\" + source->name;
        const bool subdirs = source->hasSubdirectories;
        const std::uint16_t id =
            moving ? (subdirs ? OperationMessage::MoveTree : OperationMessage::MoveDirectory)
                   : (subdirs ? OperationMessage::CopyTree : OperationMessage::CopyDirectory);
        if (!Confirmed(id, {Shown(source->GetPath()), Shown(to)})) return false;
    }
    if (nested) {
        if (target->hasSubdirectories && !target->HasChildren()) target->Rescan(true, false);
        DirectoryNode* sub = target->FindChild(source->name);
        if (sub == nullptr) sub = target->MakeSubdirectory(source->name);
        if (sub == nullptr) return false;
        target = sub;
    }
    kind = OpCopyMove;
    DirectoryNode* parent = source->parent;
    OpenProgress(moving ? ProgressText::MovingDirectory : ProgressText::CopyingDirectory);
    SendToDesktop(Broadcast::OperationStart, this);
    bool complete;
    {
        std::optional<DriveAtRoot> atRoot;
        if (moving) atRoot.emplace(source->drive);
        // The source node may be freed by a complete move: the parent is read first.
        DirectoryNode* moved = source;
        complete = target->CopyTree(moved, moving, progress);
    }
    CloseProgress();
    if (moving) source = parent;
    SendToDesktop(Broadcast::OperationEnd, this);
    BroadcastDirChanged(target);
    // A walk that stopped partway (an error, Cancel) may have left any directory it reached
    // changed, the source's among them: every listing is read again.
    if (!complete) BroadcastDirChanged(nullptr);
    return true;
}

bool FileOperation::CopyFileAs(FileItem& item, const std::string& path) {
    kind = OpNone;
    if (path == item.GetFullPath()) return false;
    EnableAllCommand(false);
    DosDrive* drive = DosDriveFor(path);
    if (drive == nullptr) {
        AskMessage(OperationMessage::NoTargetDrive, {}, ErrorOk);
        return false;
    }
    std::string dir, name, ext;
    std::uint8_t attr = 0;
    if (kit::GetFileAttributes(path, attr) == 0 && (attr & FileAttr::Directory) != 0) {
        // A directory as the target takes the file under its own name, as with several.
        dir = kit::AddTrailingBackslash(path);
        name = item.name;
    } else {
        kit::SplitPath(path, dir, name, ext);
        name += ext;
    }
    kit::ClearDosError();
    std::unique_ptr<DirectoryNode> root;
    DirectoryNode* node = drive->FindDirectory(dir, root);
    if (node == nullptr) return false;
    target = node;
    kind = OpCopyMove;
    OpenProgress(ProgressText::CopyingFile);
    SendToDesktop(Broadcast::OperationStart, this);
    node->Lock();
    node->CopyFileAs(item, name, progress);
    node->Unlock();
    CloseProgress();
    SendToDesktop(Broadcast::OperationEnd, this);
    BroadcastDirChanged(node);
    // The detached chain goes with its root; the target must not outlive it.
    target = nullptr;
    root.reset();
    return true;
}

bool FileOperation::DeleteFiles() {
    kind = OpNone;
    if (source == nullptr || list == nullptr) return false;
    const int count = CountTagged(*list);
    if (count == 0) return false;
    EnableAllCommand(count > 1);
    if (count > 1) {
        if (Confirm().DeleteMultipleFiles && !Confirmed(OperationMessage::DeleteTagged, {}))
            return false;
    } else if (Confirm().DeleteSingleFile &&
               !Confirmed(OperationMessage::DeleteFile, {Shown(FirstTagged(*list)->GetPath())})) {
        return false;
    }
    kind = OpDelete;
    SendToDesktop(Broadcast::OperationStart, this);
    OpenProgress(ProgressText::DeletingFiles);
    std::unique_ptr<FileItemList> items = TaggedSnapshot(*list);
    source->Lock();
    const bool result = source->DeleteFiles(*items, progress);
    source->Unlock();
    // A protected file the user kept (No) was untagged in the copy; the list shown follows.
    for (int i = 0; i < items->Count(); ++i) {
        const FileItem& item = *items->ItemAt(i);
        if (item.tagged) continue;
        const int shown = FindItemIndex(item.name, *list);
        if (shown >= 0) list->ItemAt(shown)->tagged = false;
    }
    CloseProgress();
    SendToDesktop(Broadcast::OperationEnd, this);
    BroadcastDirChanged(source);
    return result;
}

bool FileOperation::DeleteDirectory() {
    kind = OpNone;
    if (source == nullptr) return false;
    if (source->IsRoot()) {
        AskMessage(OperationMessage::DeleteRoot, {}, ErrorOk);
        return false;
    }
    EnableAllCommand(true);
    if (Confirm().DeleteDirectory &&
        !Confirmed(source->hasSubdirectories ? OperationMessage::DeleteTree
                                             : OperationMessage::DeleteDirectory,
                   {Shown(source->GetPath())}))
        return false;
    kind = OpDelete;
    SendToDesktop(Broadcast::OperationStart, this);
    OpenProgress(ProgressText::DeletingDirectory);
    DirectoryNode* parent = source->parent;
    bool result;
    {
        DriveAtRoot atRoot(source->drive);
        parent->Lock();
        result = parent->DeleteTree(source, progress);
        parent->Unlock();
    }
    if (result) source = parent;
    CloseProgress();
    SendToDesktop(Broadcast::OperationEnd, this);
    // The parent lists one directory less, also where another letter shows it; a delete
    // that stopped partway may have emptied directories below the one it was given, so
    // every listing is read again.
    BroadcastDirChanged(result ? source : nullptr);
    return result;
}

void FileOperation::FormatDisk(DosDrive& drive, int capacity, const std::string& label,
                               std::uint16_t options) {
    kind = OpNone;
    // Only diskette drives are formatted; a view working on the drive refuses the format.
    if (!IsFloppyDeviceType(drive.deviceType) || !(drive.flags & kit::DriveRemovable)) return;
    if (SendToDesktop(Broadcast::FormatQuery, &drive)) {
        AskMessage(OperationMessage::FormatBusy, {drive.text}, ErrorOk);
        return;
    }
    if (AskMessage(OperationMessage::FormatQuestion, {drive.text}, WarningYesNo) != kit::Cmd::Yes)
        return;
    kind = OpFormat;
    OpenProgress(ProgressText::FormattingDrive);
    // The drive is busy while it is formatted, reports a failure itself and is read again.
    drive.Format(capacity, label, options, progress);
    CloseProgress();
    SendToDesktop(Broadcast::FormatDone, &drive);
}

} // namespace norp
