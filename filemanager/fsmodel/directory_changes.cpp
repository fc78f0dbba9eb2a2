// DirectoryNode: deleting, renaming, making directories, attributes and times, running and
// the drop tests.
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/progress_record.h"
#include "kit/core/text.h"

namespace norp {

namespace dos = platform::dos;

namespace {

std::int16_t Code(kit::DosError error) {
    return static_cast<std::int16_t>(error);
}

// The operation of the question before deleting a protected entry: system, else hidden,
// else read-only.
std::uint16_t ProtectedQuestion(const FileItem& item, std::uint16_t systemOp) {
    if (item.attributes & FileAttr::System) return systemOp;
    if (item.attributes & FileAttr::Hidden) return std::uint16_t(systemOp + 1);
    return std::uint16_t(systemOp + 2);
}

// Whether two nodes are one host directory (two letters on one directory, links); paths
// when an identity cannot be read.
bool SameDirectory(const DirectoryNode& a, const DirectoryNode& b) {
    if (dos::HaveServices()) {
        dos::HostId ia, ib;
        if (dos::Services().Identity(a.DosPath(), ia) == 0 &&
            dos::Services().Identity(b.DosPath(), ib) == 0)
            return ia == ib;
    }
    return a.SameName(a.GetFullPath(), b.GetFullPath());
}

// Whether path is dir itself or lies below it, by host identity.
bool SameOrInside(const DirectoryNode& dir, const DirectoryNode& path) {
    bool inside = false;
    if (dos::HaveServices() &&
        dos::Services().IsSameOrInside(dir.DosPath(), path.DosPath(), inside) == 0)
        return inside;
    return dir.GetPath() == path.GetPath() || IsInsidePath(path, dir);
}

// The on-disk spelling of the last part of path, or fallback when it cannot be read.
std::string CanonicalName(const std::string& path, std::string_view fallback) {
    std::string out, dir, base, ext;
    const kit::DosError e = kit::NormalizePath(path, kit::PathLongDirectory, out);
    kit::ClearDosError();
    if (e != 0) return std::string(fallback);
    kit::SplitPath(out, dir, base, ext);
    return base + ext;
}

} // namespace

kit::DosError DirectoryNode::SetAttributesOnDisk(FileItem& item, std::uint8_t attr) {
    const kit::DosError e =
        kit::SetFileAttributes(item.DosPath(), std::uint8_t(attr & FileAttr::Changeable));
    kit::ClearDosError();
    if (e == 0) item.SetAttributes(attr);
    return e;
}

kit::DosError DirectoryNode::Unprotect(FileItem& item) {
    if (!item.IsProtected()) return 0;
    return SetAttributes(item, UnprotectedAttributes);
}

kit::DosError DirectoryNode::DeleteEntry(FileItem& item) {
    const std::string path = item.DosPath();
    if (!item.IsDirectory()) {
        const kit::DosError e = kit::EraseFile(path);
        kit::ClearDosError();
        if (e == 0) item.MarkDeleted();
        return e;
    }
    auto* child = dynamic_cast<DirectoryNode*>(&item);
    const bool inChain = child != nullptr && IndexOfChild(child) >= 0;
    // Another operation works in it: it must not go away under that operation.
    if (inChain && child->IsBusy()) return dos::ErrCode::AccessDenied;
    const kit::DosError e = kit::RemoveDirectory(path);
    kit::ClearDosError();
    if (e != 0) return e;
    if (inChain)
        RemoveChild(child, CmdDirectoryRemoved);
    else
        item.MarkDeleted();
    return 0;
}

bool DirectoryNode::DeleteFiles(FileItemList& list, ProgressRecord& progress) {
    int tagged = CountTagged(list);
    if (tagged == 0) return false;
    const std::uint16_t buttons = tagged == 1 ? FileButtons::Ok : FileButtons::OkCancel;

    // The questions first; an agreed item stays tagged and protected until its own turn.
    for (int i = 0; i < list.Count(); ++i) {
        FileItem& item = *list.ItemAt(i);
        if (!item.tagged || !item.IsProtected() || progress.DeleteProtectedAll) continue;
        const std::uint8_t answer = ReportFileError(
            FileErrorCode::NameFirst, ProtectedQuestion(item, FileOp::DeleteSystemFile),
            item.GetPath(), FileButtons::YesNoCancelAll);
        if (answer == FileAnswer::No) {
            item.ToggleTag();
            if (--tagged == 0) return false;
        } else if (answer == FileAnswer::All) {
            progress.DeleteProtectedAll = true;
        } else if (answer != FileAnswer::Yes) {
            return false;
        }
    }

    for (int i = 0; i < list.Count(); ++i) {
        FileItem& item = *list.ItemAt(i);
        if (!item.tagged || item.deleted) continue;
        const std::string path = item.GetPath();
        progress.FromText = path;
        if (CallProgress(ProgressDelete, progress)) return false;
        // The protection goes just before the entry's own deletion and comes back when that
        // fails, so a refused or cancelled delete leaves the attributes as they were.
        const std::uint8_t old = item.attributes;
        if (item.IsProtected()) {
            if (const kit::DosError e = Unprotect(item); e != 0) {
                ReportFileError(Code(e), FileOp::Delete, path, FileButtons::Ok);
                return false;
            }
        }
        const kit::DosError e = DeleteEntry(item);
        if (e == 0) continue;
        if ((old & FileAttr::Protection) != 0) SetAttributesOnDisk(item, old);
        if (ReportFileError(Code(e), FileOp::Delete, path, buttons) == FileAnswer::Cancel)
            return false;
    }
    return true;
}

bool DirectoryNode::DeleteTree(DirectoryNode* child, ProgressRecord& progress) {
    if (child == nullptr || IndexOfChild(child) < 0) return false;
    // Held from the start: a refresh while a question or the progress dialog is up keeps it.
    child->Lock();
    const std::string path = child->GetPath();
    const std::uint8_t old = child->attributes;
    bool unprotected = false;
    auto fail = [&] {
        if (unprotected) SetAttributesOnDisk(*child, old);
        child->Unlock();
        return false;
    };

    progress.FromText = path;
    if (CallProgress(ProgressDelete, progress)) return fail();
    if (child->IsProtected()) {
        if (ReportFileError(FileErrorCode::NameFirst,
                            ProtectedQuestion(*child, FileOp::DeleteSystemDirectory), path,
                            FileButtons::YesNo) != FileAnswer::Yes)
            return fail();
        if (Unprotect(*child) != 0) return fail();
        unprotected = true;
    }

    // Every subdirectory on disk, hidden and system ones included, whatever a view shows.
    if (!child->Rescan(true, true, WalkMask)) {
        ReportFileError(dos::ErrCode::AccessDenied, FileOp::Read, path, FileButtons::Ok);
        return fail();
    }
    for (int i = 0; DirectoryNode* grandchild = child->ChildAt(i);) {
        if (!progress.DeleteSubdirsAll) {
            grandchild->Lock();
            const std::uint8_t answer =
                ReportFileError(FileErrorCode::Question, FileOp::DeleteSubdirectoryFiles,
                                grandchild->GetPath(), FileButtons::YesNoAll);
            grandchild->Unlock();
            if (answer == FileAnswer::All)
                progress.DeleteSubdirsAll = true;
            else if (answer != FileAnswer::Yes)
                return fail();
        }
        if (!child->DeleteTree(grandchild, progress)) return fail();
        if (child->ChildAt(i) == grandchild) ++i; // cannot happen: a deleted node is gone
    }

    std::unique_ptr<FileItemList> files = child->ListFiles("*.*", AllFilesMask);
    if (!files) return fail();
    if (files->Count() > 0 && !child->DeleteFiles(*files, progress)) return fail();
    files.reset();

    for (;;) {
        const kit::DosError e = kit::RemoveDirectory(path);
        kit::ClearDosError();
        if (e == 0) break;
        if (ReportFileError(Code(e), FileOp::Delete, path, FileButtons::CancelRetry) !=
            FileAnswer::Retry)
            return fail();
    }
    // The mark goes back through the node that took it before the node goes.
    child->Unlock();
    RemoveChild(child, CmdDirectoryRemoved);
    return true;
}

kit::DosError DirectoryNode::RenameOntoExisting(FileItem& item, const std::string& from,
                                                const std::string& to, std::string_view newName) {
    std::uint8_t attr = 0;
    const kit::DosError found = kit::GetFileAttributes(to, attr);
    kit::ClearDosError();
    if (found != 0) return dos::ErrCode::AccessDenied;
    // A target that is the item itself (another spelling, a second link) is never erased.
    dos::HostId source, target;
    if (!dos::HaveServices() || dos::Services().Identity(from, source) != 0 ||
        dos::Services().Identity(to, target) != 0 || source == target)
        return dos::ErrCode::AccessDenied;
    if (attr & FileAttr::Directory) {
        ReportFileError(FileErrorCode::NameFirst, FileOp::ExistingSubdirectory, newName,
                        FileButtons::Ok);
        return dos::ErrCode::AccessDenied;
    }
    if (ReportFileError(FileErrorCode::Question, FileOp::Overwrite, to,
                        FileButtons::YesNoWarning) != FileAnswer::Yes)
        return dos::ErrCode::AccessDenied;
    if (!item.IsDirectory()) {
        // One step: the old file stays whole until the new one takes its name.
        return dos::Services().Replace(from, to, false);
    }
    // A directory cannot be renamed over a file: the file goes first.
    if (kit::EraseFile(to) != 0) {
        kit::ClearDosError();
        return dos::ErrCode::AccessDenied;
    }
    const kit::DosError e = kit::RenameEntry(from, to);
    kit::ClearDosError();
    return e;
}

kit::DosError DirectoryNode::RenameEntry(FileItem& item, std::string_view newName) {
    const std::string from = item.DosPath();
    // Checked before anything is asked of the disk: no separators (so no other directory),
    // no wildcards, no illegal characters, not "." or "..".
    kit::DosError e = dos::CheckNewName(newName);
    if (e == 0) {
        const std::string to = GetPath() + "\\" + std::string(newName);
        e = kit::RenameEntry(from, to);
        kit::ClearDosError();
        if (e == dos::ErrCode::AccessDenied) e = RenameOntoExisting(item, from, to, newName);
        if (e == 0) {
            item.SetName(CanonicalName(to, newName));
            return 0;
        }
    }
    ReportFileError(Code(e), FileOp::Rename, item.GetPath(), FileButtons::Ok);
    return e;
}

DirectoryNode* DirectoryNode::MakeSubdirectory(std::string_view childName) {
    if (const kit::DosError bad = dos::CheckNewName(childName); bad != 0) {
        ReportFileError(Code(bad), FileOp::CreateSubdirectory, childName, FileButtons::Ok);
        return nullptr;
    }
    const std::string path = GetPath() + "\\" + std::string(childName);
    for (;;) {
        kit::ClearDosError();
        const kit::DosError e = kit::MakeDirectory(path);
        kit::ClearDosError();
        if (e == 0) break;
        if (ReportFileError(Code(e), FileOp::CreateSubdirectory, childName,
                            FileButtons::CancelRetry) != FileAnswer::Retry)
            return nullptr;
    }
    DirectoryNode* child = InsertChild(NewChild(CanonicalName(path, childName)));
    if (child == nullptr) return nullptr;
    hasSubdirectories = true;
    child->Notify(CmdDirectoryCreated);
    return child;
}

kit::DosError DirectoryNode::SetAttributes(FileItem& item, std::uint8_t attr) {
    const std::uint8_t old = item.attributes;
    const kit::DosError e = SetAttributesOnDisk(item, attr);
    if (e != 0) SetAttributesOnDisk(item, old);
    return e;
}

kit::DosError DirectoryNode::SetTime(FileItem& item, std::uint32_t packedTime) {
    // The layer stamps read-only files as they are, so the attributes are never touched.
    if (item.IsDirectory()) return dos::ErrCode::AccessDenied;
    const kit::DosError e = kit::SetFileTime(item.GetPath(), packedTime);
    kit::ClearDosError();
    if (e == 0) item.SetDateTime(packedTime);
    return e;
}

kit::DosError DirectoryNode::SetAttributesAndTime(FileItem& item, std::uint8_t attr,
                                                  std::uint32_t time) {
    if (!item.IsDirectory()) {
        if (const kit::DosError e = SetTime(item, time); e != 0) return e;
    }
    return SetAttributes(item, attr);
}

kit::DosError DirectoryNode::RunEntry(const FileItem& item, std::string_view parameters) {
    dos::ExecSpec spec;
    spec.kind = dos::ExecKind::Direct;
    spec.program = item.GetPath();
    spec.parameters = std::string(parameters);
    const kit::DosError e = kit::ExecProgram(spec);
    kit::ClearDosError();
    return e;
}

kit::DosError DirectoryNode::PrepareRun(const FileItem& item, std::string& path,
                                        bool changeDirectory) {
    kit::DosError e = 0;
    if (changeDirectory) {
        path = kit::AddTrailingBackslash(GetPath());
        e = drive != nullptr ? drive->ChangeDirectory(path) : dos::ErrCode::InvalidDrive;
    }
    path = kit::RelativeToCurrentDirExpanded(item.GetPath());
    return e;
}

kit::DosError DirectoryNode::FinishRun(const FileItem&, const std::string&) {
    return 0;
}

bool DirectoryNode::AcceptsFiles(const DirectoryNode& source) const {
    if (IsBusy() || source.IsBusy() || (drive != nullptr && drive->IsBusy()) ||
        (source.drive != nullptr && source.drive->IsBusy()))
        return false;
    return !SameDirectory(*this, source);
}

bool DirectoryNode::AcceptsDirectory(const DirectoryNode& source, bool moving) const {
    if (IsBusy() || source.IsBusy() || (drive != nullptr && drive->IsBusy()) ||
        (source.drive != nullptr && source.drive->IsBusy()))
        return false;
    if (source.IsRoot() && moving) return false;
    // Into itself or one of its descendants: the walk would never end.
    if (SameOrInside(source, *this)) return false;
    // Already its parent.
    if (IsChildOf(source, *this)) return false;
    if (source.parent != nullptr && SameDirectory(*source.parent, *this)) return false;
    return true;
}

} // namespace norp
