// The copy engine of the directory nodes: tagged files read in batches into memory and
// written out (CopyFiles), one file under a new name (CopyFileAs) and whole trees (CopyTree).
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "filemanager/operations/copy_entry.h"
#include "kit/dos/dos_layer.h"

#include <algorithm>
#include <vector>

namespace norp {

namespace dos = platform::dos;

namespace {

constexpr std::int16_t OutOfMemory = 8;

std::int16_t Code(int error) {
    return static_cast<std::int16_t>(error);
}

std::size_t BufferBlock(std::int64_t size) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        size, static_cast<std::int64_t>(CopyBufferMin), static_cast<std::int64_t>(CopyBufferMax)));
}

// A buffer of one block, or nil when the budget cannot give the block.
std::unique_ptr<MemoryCopyStream> MakeBuffer(std::size_t block) {
    const kit::MemoryBudget& budget = CopyMemory();
    if (budget.Used() + block > budget.Limit()) return nullptr;
    return std::make_unique<MemoryCopyStream>(block);
}

// Whether the file would be copied onto itself: the target exists and is the same host
// file (another spelling, another drive letter over the same directory, a link).
bool SameFile(const std::string& source, const std::string& target) {
    dos::HostId a, b;
    return HostIdentity(target, b) && HostIdentity(source, a) && a == b;
}

// The refusal of a copy onto itself: OK goes on with the next file when several, Cancel
// ends.
std::uint8_t RefuseSelfCopy(const std::string& path, bool several) {
    return ReportFileError(dos::ErrCode::AccessDenied, FileOp::CopyMoveMemory, path,
                           several ? FileButtons::OkCancel : FileButtons::Ok);
}

// Whether a DOS path lies on a host drive (not a diskette image).
bool OnHostDrive(const std::string& path) {
    dos::DriveStatus status;
    return path.size() >= 2 && path[1] == ':' && dos::HaveServices() &&
           dos::Services().GetDriveStatus(path[0], status) == 0 &&
           status.kind == dos::DriveKind::Host;
}

// A file large enough to move inside the host rather than through the buffers: both ends on
// host drives.
bool MovesDirectly(std::int64_t size, const std::string& source, const std::string& targetDir) {
    return size >= DirectCopyMin && OnHostDrive(source) && OnHostDrive(targetDir);
}

// The pending entries of CopyFiles, written in list order.
class PendingCopies {
public:
    explicit PendingCopies(CopyReserve& reserve) : reserve_(reserve) {}
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    void Add(std::unique_ptr<CopyEntry> entry) { entries_.push_back(std::move(entry)); }
    // Writes every entry, stopping at the first Cancel; all are dropped afterwards, written
    // or not. False when a Cancel stopped it.
    bool Flush() {
        reserve_.Free();
        bool cancelled = false;
        for (auto& entry : entries_) {
            if (entry->Write(true) == FileAnswer::Cancel) {
                cancelled = true;
                break;
            }
        }
        entries_.clear();
        reserve_.Take();
        return !cancelled;
    }

private:
    CopyReserve& reserve_;
    std::vector<std::unique_ptr<CopyEntry>> entries_;
};

// How the copy of one file ended.
enum class FileEnd { Done, Skipped, Stop };

// Copies files one at a time into a target directory, through memory buffers or, for large
// files between host drives, inside the host. It serves the copy of tagged files (finished
// files wait in a batch written together; an error offers OK to go on with the next file)
// and the copy of one file under another name (oneFile: the file is finished at once, and an
// error reported ends the copy).
class FileCopier {
public:
    FileCopier(DirectoryNode& target, bool moving, bool oneFile, CopyReserve& reserve,
               ProgressRecord& progress)
        : target_(target), moving_(moving), oneFile_(oneFile), reserve_(reserve),
          progress_(progress), held_(target.GetPath()), pending_(reserve) {}

    // Copies item; several: more files follow it. The one file is copied under newName.
    FileEnd Copy(FileItem& item, bool several, std::string_view newName = {});
    // Writes what the batch still holds; false when a Cancel stopped it.
    bool FinishBatch() { return pending_.Empty() || pending_.Flush(); }
    // An open, read or memory error was reported for a file.
    bool Failed() const { return failed_; }

private:
    std::unique_ptr<CopyEntry> MakeEntry(FileItem& item, bool several, std::string_view newName,
                                         std::unique_ptr<MemoryCopyStream> buffer) {
        std::unique_ptr<CopyEntry> entry;
        if (oneFile_)
            entry = std::make_unique<RenamedCopyEntry>(item, &target_, newName, std::move(buffer),
                                                       progress_);
        else
            entry = std::make_unique<CopyEntry>(item, &target_, std::move(buffer), moving_,
                                                several, progress_);
        entry->heldTarget = &held_;
        return entry;
    }
    // A finished file joins the batch, which is written once full.
    FileEnd Batch(std::unique_ptr<CopyEntry> entry) {
        pending_.Add(std::move(entry));
        if (pending_.Size() >= CopyBatchLimit && !pending_.Flush()) return FileEnd::Stop;
        return FileEnd::Done;
    }
    // An error reported for the file: Cancel ends the copy, anything else skips the file.
    FileEnd Reported(std::uint8_t answer) {
        failed_ = true;
        return answer == FileAnswer::Cancel ? FileEnd::Stop : FileEnd::Skipped;
    }
    FileEnd CopyDirectly(FileItem& item, bool several, std::string_view newName,
                         std::unique_ptr<kit::DosFileStream> source, std::int64_t size);
    // itemPath: the item's path.
    FileEnd CopyBuffered(const std::string& itemPath, FileItem& item, bool several,
                         std::string_view newName, std::unique_ptr<kit::DosFileStream> source,
                         std::int64_t size);

    // Whether the item's directory lies on a host drive (asked once for each directory).
    bool SourceOnHost(const FileItem& item) {
        if (item.parent != checkedSource_) {
            checkedSource_ = item.parent;
            sourceOnHost_ = item.parent != nullptr && OnHostDrive(item.parent->GetPath());
        }
        return sourceOnHost_;
    }

    DirectoryNode& target_;
    const DirectoryNode* checkedSource_ = nullptr;
    bool sourceOnHost_ = false;
    bool moving_;
    bool oneFile_;
    CopyReserve& reserve_;
    ProgressRecord& progress_;
    CopyTarget held_; // before the batch, whose entries use it
    PendingCopies pending_;
    bool failed_ = false;
};

FileEnd FileCopier::Copy(FileItem& item, bool several, std::string_view newName) {
    const std::string itemPath = item.GetPath();
    std::unique_ptr<kit::DosFileStream> source;
    for (;;) {
        if (MemoryIsShort() && !pending_.Empty() && !pending_.Flush()) return FileEnd::Stop;
        const int e = item.parent->OpenReadStream(item, source);
        if (e == 0) break;
        const std::uint8_t answer =
            ReportFileError(Code(e), FileOp::Open, itemPath,
                            oneFile_ ? FileButtons::CancelRetry : FileButtons::OkCancelRetry);
        if (answer != FileAnswer::Retry) return Reported(answer);
    }
    const std::int64_t size = source->GetSize();
    if (MovesDirectly(size, itemPath, target_.GetPath()))
        return CopyDirectly(item, several, newName, std::move(source), size);
    return CopyBuffered(itemPath, item, several, newName, std::move(source), size);
}

FileEnd FileCopier::CopyDirectly(FileItem& item, bool several, std::string_view newName,
                                 std::unique_ptr<kit::DosFileStream> source, std::int64_t size) {
    // Written at once, as a file read in pieces is, and finished with the batch it joins;
    // the buffers hold none of it.
    auto entry = MakeEntry(item, several, newName, nullptr);
    progress_.FromText = item.GetPath();
    progress_.ToText = entry->GetTargetPath();
    if (CallProgress(ProgressStart, progress_)) return FileEnd::Stop;
    if (!pending_.Empty() && !pending_.Flush()) return FileEnd::Stop;
    reserve_.Free();
    entry->MoveDirectly(*source, static_cast<std::uint64_t>(size),
                        oneFile_ ? FileButtons::Ok : FileButtons::OkCancel);
    if (oneFile_) {
        entry->Write(true);
        failed_ = entry->ReadFailed();
        return FileEnd::Done;
    }
    const std::uint8_t answer = entry->Write(false);
    entry->SourceClosed();
    source.reset();
    reserve_.Take();
    if (answer == FileAnswer::Cancel) return FileEnd::Stop;
    if (!entry->TargetOpen()) return FileEnd::Skipped;
    return Batch(std::move(entry));
}

FileEnd FileCopier::CopyBuffered(const std::string& itemPath, FileItem& item, bool several,
                                 std::string_view newName,
                                 std::unique_ptr<kit::DosFileStream> source, std::int64_t size) {
    const std::size_t block = BufferBlock(size);
    std::unique_ptr<MemoryCopyStream> buffer;
    while (!(buffer = MakeBuffer(block))) {
        if (pending_.Empty()) {
            Reported(
                ReportFileError(OutOfMemory, FileOp::CopyMoveMemory, itemPath, FileButtons::Ok));
            return FileEnd::Stop;
        }
        if (!pending_.Flush()) return FileEnd::Stop;
    }
    auto entry = MakeEntry(item, several, newName, std::move(buffer));
    std::int64_t offset = 0, left = size;
    bool started = false;
    do {
        // One file is announced once; a file of a batch at each piece.
        if (!oneFile_ || !started) {
            progress_.FromText = itemPath;
            progress_.ToText = entry->GetTargetPath();
            if (CallProgress(ProgressStart, progress_)) return FileEnd::Stop;
            started = true;
        }
        // From a host drive the file is read straight into the buffer; from a diskette
        // through the block copy that follows the timer.
        if (SourceOnHost(item) ? entry->data->ReadFrom(*source, left)
                               : AdaptiveStreamCopy(*source, *entry->data, left)) {
            source.reset();
            if (!oneFile_) return Batch(std::move(entry));
            reserve_.Free();
            entry->Write(true);
            return FileEnd::Done;
        }
        if (!source->Ok()) {
            const int code = source->ErrorInfo != 0 ? source->ErrorInfo : 30;
            source.reset();
            entry.reset();
            return Reported(ReportFileError(Code(code), FileOp::Read, itemPath,
                                            oneFile_ ? FileButtons::Ok : FileButtons::OkCancel));
        }
        // The buffer could not grow: what it holds is written as one piece.
        entry->data->ClearError();
        const std::int64_t copied = entry->data->GetPos();
        if (copied == 0) {
            // No room for even one block: write what is pending and try again; with nothing
            // pending the piece can never make progress.
            if (pending_.Empty()) {
                Reported(ReportFileError(OutOfMemory, FileOp::CopyMoveMemory, itemPath,
                                         FileButtons::Ok));
                return FileEnd::Stop;
            }
            if (!pending_.Flush()) return FileEnd::Stop;
            source->Seek(offset);
            continue;
        }
        left -= copied;
        if (!pending_.Empty() && !pending_.Flush()) return FileEnd::Stop;
        reserve_.Free();
        const std::uint8_t answer = entry->Write(false);
        if (answer == FileAnswer::Cancel) return FileEnd::Stop;
        if (!entry->TargetOpen()) return FileEnd::Skipped;
        if (copied > left) {
            entry->data->Seek(left);
            entry->data->Truncate();
        }
        entry->data->Seek(0);
        offset += copied;
        source->Seek(offset);
        reserve_.Take();
    } while (left > 0);
    return FileEnd::Done;
}

} // namespace

bool DirectoryNode::CopyFiles(FileItemList& list, bool moving, ProgressRecord& progress) {
    // The target must still be there.
    if (parent != nullptr) {
        kit::SearchRecord rec;
        const bool found = parent->FindFirst(name, SubdirectoriesOnly | MaskAllDirectories, rec);
        if (found) parent->FindClose(rec);
        kit::ClearDosError();
        if (!found) {
            ReportFileError(dos::ErrCode::PathNotFound, FileOp::DestinationMissing, GetPath(),
                            FileButtons::Ok);
            return false;
        }
    }
    Lock();
    PrepareCopyMemory();
    int remaining = CountTagged(list);
    CopyReserve reserve;
    FileCopier copier(*this, moving, false, reserve, progress);
    bool result = false;

    // Copying a directory's files into that same directory (another spelling, another drive
    // letter over it, a link to it) would copy every file onto itself. A target that is a
    // link to its own source file is caught when the target is written.
    const DirectoryNode* checkedDir = nullptr;
    bool sameDirectory = false;
    auto intoItself = [&](const FileItem& item) {
        if (item.parent != checkedDir) {
            checkedDir = item.parent;
            dos::HostId from, to;
            sameDirectory = item.parent != nullptr && HostIdentity(item.parent->GetPath(), from) &&
                            HostIdentity(GetPath(), to) && from == to;
        }
        return sameDirectory;
    };
    auto copyOne = [&](FileItem& item, bool several) {
        if (!intoItself(item)) return copier.Copy(item, several);
        return RefuseSelfCopy(item.GetPath(), several) == FileAnswer::Cancel ? FileEnd::Stop
                                                                             : FileEnd::Skipped;
    };

    if (!reserve.Take()) {
        ReportFileError(FileErrorCode::Question, FileOp::NoMemory, "", FileButtons::Ok);
    } else {
        bool stopped = false;
        for (int i = 0; i < list.Count() && remaining > 0; ++i) {
            FileItem& item = *list.ItemAt(i);
            if (!item.tagged) continue;
            if (copyOne(item, remaining > 1) == FileEnd::Stop) {
                stopped = true;
                break;
            }
            --remaining;
        }
        if (!stopped) result = copier.FinishBatch();
    }
    reserve.Free();
    Unlock();
    return result;
}

bool DirectoryNode::CopyFileAs(FileItem& item, std::string_view newName, ProgressRecord& progress) {
    PrepareCopyMemory();
    CopyReserve reserve;
    if (!reserve.Take()) {
        ReportFileError(FileErrorCode::Question, FileOp::NoMemory, "", FileButtons::Ok);
        return false;
    }
    DirectoryNode* sourceDir = item.parent;
    Lock();
    if (sourceDir != nullptr) sourceDir->Lock();
    const std::string itemPath = item.GetPath();
    FileCopier copier(*this, false, true, reserve, progress);
    if (SameFile(itemPath, GetPath() + "\\" + std::string(newName)))
        RefuseSelfCopy(itemPath, false);
    else
        copier.Copy(item, false, newName);
    reserve.Free();
    if (sourceDir != nullptr) sourceDir->Unlock();
    Unlock();
    return copier.Failed();
}

bool DirectoryNode::CopyTree(DirectoryNode* source, bool moving, ProgressRecord& progress) {
    if (source == nullptr) return false;
    // A directory never goes into itself or below itself: refused before anything is made.
    bool inside = false;
    if (!dos::HaveServices() ||
        dos::Services().IsSameOrInside(source->GetPath(), GetPath(), inside) != 0 || inside) {
        ReportFileError(dos::ErrCode::AccessDenied, FileOp::CopyMoveMemory, source->GetPath(),
                        FileButtons::Ok);
        return false;
    }
    Lock();
    source->Lock();
    DirectoryNode* sourceParent = source->parent;
    bool sourceLocked = true;
    const bool hadChildren = source->HasChildren();
    bool result = false;

    [&] {
        std::unique_ptr<FileItemList> files = source->ListFiles("*.*", AllFilesMask);
        if (!files) return;
        result = CopyFiles(*files, moving, progress);
        files.reset();
        if (!result) return;
        // Every subdirectory on disk, hidden and system ones included.
        if (!HasChildren() && hasSubdirectories) Rescan(true, true, WalkMask);
        if (!source->Rescan(true, true, WalkMask)) {
            ReportFileError(dos::ErrCode::AccessDenied, FileOp::Read, source->GetPath(),
                            FileButtons::Ok);
            result = false;
            return;
        }
        // By name, since a moved child is freed with its directory.
        std::vector<std::string> names;
        for (int i = 0; DirectoryNode* child = source->ChildAt(i); ++i)
            names.push_back(child->name);
        for (const std::string& childName : names) {
            DirectoryNode* child = source->FindChild(childName);
            if (child == nullptr) continue;
            DirectoryNode* sub = FindChild(childName);
            const bool existed = sub != nullptr;
            if (!existed) sub = MakeSubdirectory(childName);
            if (sub == nullptr) {
                result = false;
                return;
            }
            result = sub->CopyTree(child, moving, progress);
            if (!result) return;
            if (existed) NotifyDirChanged(*sub);
        }
        if (moving && sourceParent != nullptr) {
            // Removed only now that everything in it went through (it is empty then).
            const bool inChain = sourceParent->IndexOfChild(source) >= 0;
            source->Unlock();
            sourceLocked = false;
            result =
                sourceParent->Unprotect(*source) == 0 && sourceParent->DeleteEntry(*source) == 0;
            kit::ClearDosError();
            if (result && inChain) source = nullptr;
        }
    }();

    if (source != nullptr && !hadChildren && !moving) source->Rescan(false, true);
    if (sourceLocked) source->Unlock();
    Unlock();
    return result;
}

} // namespace norp
