// CopyEntry: writing one file of a copy through a temporary file, and putting it in place.
#include "filemanager/operations/copy_entry.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "kit/dos/dos_layer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

namespace norp {

namespace dos = platform::dos;

namespace {

// The temporary files' prefix: four letters, so the name is the prefix and four hex digits.
constexpr std::string_view TempPrefix = "NRPC";
constexpr int DiskFull = 39;
// MoveData's answer when the progress dialog was cancelled between two pieces.
constexpr int DirectCancelled = -1;

std::int16_t Code(int error) {
    return static_cast<std::int16_t>(error);
}

// The error of a stream that failed: its DOS error, and a write that fell short (no error
// of its own) counts as a full disk.
int StreamFailure(const kit::Stream& stream) {
    return stream.ErrorInfo != 0 ? stream.ErrorInfo : DiskFull;
}

// Removes a file this copy made, clearing read-only first.
void RemoveFile(const std::string& path) {
    std::uint8_t attr = 0;
    if (kit::GetFileAttributes(path, attr) == 0 && (attr & FileAttr::Protection) != 0)
        kit::SetFileAttributes(path, 0);
    kit::EraseFile(path);
    // Removal is best effort: neither result is passed on, and a DOS error left by these calls is
    // cleared so that a later check does not take it for its own.
    kit::ClearDosError();
}

} // namespace

// Also false when there are no host services. Callers then treat the file as neither the copy's
// source nor a file this copy made, so an unknown identity does not stop a copy.
bool HostIdentity(const std::string& path, dos::HostId& id) {
    return dos::HaveServices() && dos::Services().Identity(path, id) == 0;
}

bool MadeByThisOperation(ProgressRecord& progress, const std::string& path) {
    dos::HostId id;
    if (!HostIdentity(path, id)) return false;
    for (const std::string& made : progress.CreatedPaths)
        if (dos::HostId madeId; HostIdentity(made, madeId)) progress.CreatedFiles.insert(madeId);
    progress.CreatedPaths.clear();
    return progress.CreatedFiles.count(id) != 0;
}

// The entry's own parent is the target directory, so the directory read from is kept apart in
// sourceDir. sourceItem is set for a move alone, and Finish tests it to decide whether the source
// is deleted; it is a plain pointer, so a moved item must stay alive until then.
CopyEntry::CopyEntry(FileItem& item, DirectoryNode* target, std::unique_ptr<MemoryCopyStream> buf,
                     bool moving, bool severalFiles, ProgressRecord& record)
    : FileItem(item, target), several(severalFiles), data(std::move(buf)),
      sourceItem(moving ? &item : nullptr), sourceDir(item.parent), progress(&record) {
    tagged = false;
}

// After a successful PutInPlace there is neither a stream nor a temporary name left, so Discard
// does nothing here; an entry dropped halfway loses its temporary file.
CopyEntry::~CopyEntry() {
    data.reset();
    Discard();
}

std::string CopyEntry::GetSourcePath() const {
    if (sourcePath_.empty())
        sourcePath_ = (sourceDir != nullptr ? sourceDir->GetPath() : std::string()) + "\\" + name;
    return sourcePath_;
}

const std::string& CopyEntry::GetTargetPath() const {
    // The target directory is locked while its files are copied: its path stays.
    if (targetPath_.empty())
        targetPath_ = (parent != nullptr ? parent->GetPath() : std::string()) + "\\" + name;
    return targetPath_;
}

// Cancel is offered only when further files follow that it could stop. Callers must turn the OK of
// such a message into No or Cancel, because FileAnswer::Ok as a result means success.
std::uint16_t CopyEntry::FailureButtons() const {
    return several ? FileButtons::OkCancel : FileButtons::Ok;
}

// The stream is closed before its file is erased. Both members are emptied, so a second call is
// harmless, and the name is tested apart from the stream because Finish drops the stream while the
// temporary file still exists.
void CopyEntry::Discard() {
    if (output) {
        output->Close();
        output.reset();
    }
    if (!tempPath_.empty()) RemoveFile(tempPath_);
    tempPath_.clear();
}

std::uint8_t CopyEntry::AskReplace(std::uint8_t old) {
    const std::string& target = GetTargetPath();
    std::uint8_t answer = FileAnswer::Yes;
    if (!progress->ReplaceAll || MadeByThisOperation(*progress, target)) {
        answer = ReportFileError(FileErrorCode::Question, FileOp::Overwrite, target,
                                 several ? FileButtons::YesNoCancelAll : FileButtons::YesNoCancel);
        if (answer == FileAnswer::All)
            progress->ReplaceAll = true;
        else if (answer != FileAnswer::Yes)
            return answer;
    }
    if (!progress->ReplaceProtectedAll && (old & FileAttr::Protection) != 0) {
        const std::uint16_t op = (old & FileAttr::System)   ? FileOp::OverwriteSystem
                                 : (old & FileAttr::Hidden) ? FileOp::OverwriteHidden
                                                            : FileOp::OverwriteReadOnly;
        answer = ReportFileError(FileErrorCode::Question, op, target, FileButtons::YesNoCancelAll);
        if (answer == FileAnswer::All)
            progress->ReplaceProtectedAll = true;
        else if (answer != FileAnswer::Yes)
            return answer;
    }
    return FileAnswer::Yes;
}

dos::HeldDirectory* CopyTarget::Held() {
    if (!tried_) {
        tried_ = true;
        if (dos::HaveServices()) dos::Services().HoldDirectory(path_, held_);
    }
    return held_.IsOpen() ? &held_ : nullptr;
}

std::uint8_t CopyEntry::Write(bool final) {
    DirectoryNode* target = parent;
    while (!output) {
        // A new file is made without a name in the held directory, which tells in the same
        // step that no file has the name; a file there already takes the way below, with its
        // questions, and so does a directory where no file can be made without a name.
        if (dos::HeldDirectory* held = heldTarget != nullptr ? heldTarget->Held() : nullptr) {
            dos::File file;
            const int e = dos::Services().CreateUnnamed(*held, name, file);
            if (e == 0) {
                unnamed_ = true;
                output = std::make_unique<DosCopyStream>();
                // Blocks of the buffer as large as the stream's own go out without a copy.
                output->Adopt(std::move(file), GetTargetPath(),
                              data ? std::min(4 * CopyBlockMax, data->BlockSize())
                                   : 4 * CopyBlockMax);
                break;
            }
            if (e != dos::ErrCode::FileExists && e != dos::ErrCode::InvalidFunction) {
                if (ReportFileError(Code(e), FileOp::Create, GetTargetPath(),
                                    FileButtons::CancelRetry) != FileAnswer::Retry)
                    return FileAnswer::Cancel;
                continue;
            }
        }
        std::uint8_t old = 0;
        replacing_ = target->Exists(*this, old);
        kit::ClearDosError();
        if (replacing_) {
            if (old & FileAttr::Directory) {
                // A directory of that name is never replaced by a file.
                const std::uint8_t answer =
                    ReportFileError(FileErrorCode::NameFirst, FileOp::ExistingSubdirectory,
                                    GetTargetPath(), FailureButtons());
                return answer == FileAnswer::Cancel ? FileAnswer::Cancel : FileAnswer::No;
            }
            // A target that is the source itself (a link to it) is never written over.
            if (dos::HostId from, to; HostIdentity(GetSourcePath(), from) &&
                                      HostIdentity(GetTargetPath(), to) && from == to) {
                const std::uint8_t answer =
                    ReportFileError(dos::ErrCode::AccessDenied, FileOp::CopyMoveMemory,
                                    GetSourcePath(), FailureButtons());
                return answer == FileAnswer::Cancel ? FileAnswer::Cancel : FileAnswer::No;
            }
            const std::uint8_t answer = AskReplace(old);
            if (answer != FileAnswer::Yes) return answer;
            // A copy that replaces a file carries the attributes of the file it replaced.
            attributes = static_cast<std::uint8_t>((old & FileAttr::Changeable) |
                                                   (attributes & FileAttr::Directory));
            replacedProtected_ = (old & FileAttr::Protection) != 0;
        }
        // A replacement, or a new file where none can be made without a name, goes through
        // a temporary file renamed into place.
        dos::File file;
        std::string temp;
        const int e =
            dos::HaveServices()
                ? dos::Services().CreateTemp(
                      target->GetPath(), TempPrefix, file, temp,
                      attributes & (FileAttr::Hidden | FileAttr::System | FileAttr::Archive))
                : dos::ErrCode::InvalidDrive;
        if (e == 0) {
            unnamed_ = false;
            tempPath_ = temp;
            output = std::make_unique<DosCopyStream>();
            output->Adopt(std::move(file), temp, 4 * CopyBlockMax);
            break;
        }
        if (ReportFileError(Code(e), FileOp::Create, GetTargetPath(), FileButtons::CancelRetry) !=
            FileAnswer::Retry)
            return FileAnswer::Cancel;
    }

    progress->FromText = GetSourcePath();
    progress->ToText = GetTargetPath();
    if (CallProgress(ProgressCopy, *progress)) {
        Discard();
        return FileAnswer::Cancel;
    }
    if (const int e = direct_ ? MoveData() : WriteData(); e != 0) {
        if (e == DirectCancelled) {
            Discard();
            return FileAnswer::Cancel;
        }
        if (readFailed_) {
            // What could not be read is reported as while reading: OK skips the file.
            Discard();
            const std::uint8_t answer =
                ReportFileError(Code(e), FileOp::Read, GetSourcePath(), readButtons_);
            return answer == FileAnswer::Cancel ? FileAnswer::Cancel : FileAnswer::No;
        }
        std::uint8_t answer =
            ReportFileError(Code(e), FileOp::Write, GetTargetPath(), FailureButtons());
        if (answer == FileAnswer::Ok) answer = several ? FileAnswer::No : FileAnswer::Cancel;
        Discard();
        return answer;
    }
    if (final) return Finish(true);
    return FileAnswer::Ok;
}

void CopyEntry::MoveDirectly(kit::DosFileStream& source, std::uint64_t size,
                             std::uint16_t readButtons) {
    direct_ = true;
    directSource_ = &source;
    directLeft_ = size;
    readButtons_ = readButtons;
}

int CopyEntry::MoveData() {
    using Clock = std::chrono::steady_clock;
    std::uint64_t piece = DirectPieceFirst;
    Clock::time_point polled = Clock::now();
    while (directLeft_ > 0 && directSource_ != nullptr) {
        const Clock::time_point start = Clock::now();
        std::uint64_t done = 0;
        bool sourceFailed = false;
        dos::Err e = output->TransferFrom(*directSource_, directLeft_, piece, done, sourceFailed);
        if (e == dos::ErrCode::InvalidFunction) {
            // The two files cannot be copied inside the host: the block copy moves the piece.
            const std::int64_t before = output->GetPos();
            AdaptiveStreamCopy(*directSource_, *output,
                               static_cast<std::int64_t>(std::min(piece, directLeft_)));
            done = static_cast<std::uint64_t>(output->GetPos() - before);
            if (!directSource_->Ok()) {
                sourceFailed = true;
                e = directSource_->ErrorInfo != 0 ? directSource_->ErrorInfo : 30;
            } else {
                e = output->Ok() ? 0 : StreamFailure(*output);
            }
        }
        if (e != 0) {
            readFailed_ = sourceFailed;
            return e;
        }
        if (done == 0) break; // the source ended early: it holds no more
        directLeft_ -= done;
        // The next piece is sized to take about DirectPieceTime.
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        const std::uint64_t wanted =
            took.count() > 0 ? static_cast<std::uint64_t>(
                                   static_cast<double>(piece) *
                                   std::chrono::duration<double>(DirectPieceTime).count() /
                                   std::chrono::duration<double>(took).count())
                             : DirectPieceMax;
        piece = std::clamp(wanted, CopyBlockMax * std::uint64_t(16), DirectPieceMax);
        if (directLeft_ > 0 && Clock::now() - polled >= CopyPollInterval) {
            if (CallProgress(ProgressCopy, *progress)) return DirectCancelled;
            polled = Clock::now();
        }
    }
    directLeft_ = 0;
    return 0;
}

int CopyEntry::WriteData() {
    const std::int64_t n = data->GetPos();
    if (unnamed_) {
        // A new file on a host drive: the blocks go out as they are held.
        std::int64_t left = n;
        for (std::size_t i = 0; left > 0 && output->Ok(); ++i) {
            const std::span<const std::uint8_t> block = data->Block(i);
            if (block.empty()) break;
            const auto length = static_cast<std::size_t>(
                std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
            output->Write(block.data(), length);
            left -= static_cast<std::int64_t>(length);
        }
    } else {
        data->Seek(0);
        output->CopyFrom(*data, n);
    }
    // What the stream still buffers goes out now, so a full disk shows as a write error.
    output->Flush();
    if (!data->Ok()) return StreamFailure(*data);
    return output->Ok() ? 0 : StreamFailure(*output);
}

std::uint8_t CopyEntry::Finish(bool stamp) {
    if (!output) return FileAnswer::Ok;
    if (!stamp) {
        Discard();
        return FileAnswer::Ok;
    }
    output->SetFileTime(time);
    if (unnamed_) return FinishUnnamed();
    if (const int e = CloseOutput(0); e != 0) {
        const std::uint8_t answer = ReportFailure(e, FileOp::Write);
        Discard();
        return answer;
    }
    if (const std::uint8_t answer = PutInPlace(); answer != FileAnswer::Ok) return answer;
    return sourceItem != nullptr ? DeleteSource() : FileAnswer::Ok;
}

int CopyEntry::CloseOutput(int e) {
    output->Close();
    if (e == 0 && !output->Ok()) e = StreamFailure(*output);
    output.reset();
    return e;
}

std::uint8_t CopyEntry::ReportFailure(int e, std::uint16_t op) {
    const std::uint8_t answer = ReportFileError(Code(e), op, GetTargetPath(), FailureButtons());
    return answer == FileAnswer::Ok ? FileAnswer::No : answer;
}

std::uint8_t CopyEntry::FinishUnnamed() {
    const std::string& target = GetTargetPath();
    int e = output->LinkAs(name, attributes & FileAttr::Changeable);
    if (e == dos::ErrCode::FileExists) return ReplaceNameTaken();
    const bool named = e == 0;
    if (e = CloseOutput(e); e != 0) {
        if (named) RemoveFile(target);
        return ReportFailure(e, FileOp::Write);
    }
    progress->CreatedPaths.push_back(target);
    return sourceItem != nullptr ? DeleteSource() : FileAnswer::Ok;
}

std::uint8_t CopyEntry::ReplaceNameTaken() {
    // Another file took the name while this one was written: asked about as any existing
    // target; a Yes names this file temporarily and puts it in place over the other.
    std::uint8_t old = 0;
    const bool exists = kit::GetFileAttributes(GetTargetPath(), old) == 0;
    kit::ClearDosError();
    if (exists && (old & FileAttr::Directory)) {
        Discard();
        const std::uint8_t answer =
            ReportFileError(FileErrorCode::NameFirst, FileOp::ExistingSubdirectory, GetTargetPath(),
                            FailureButtons());
        return answer == FileAnswer::Cancel ? FileAnswer::Cancel : FileAnswer::No;
    }
    if (const std::uint8_t answer = AskReplace(old); answer != FileAnswer::Yes) {
        Discard();
        return answer;
    }
    attributes = static_cast<std::uint8_t>(old & FileAttr::Changeable);
    replacing_ = true;
    replacedProtected_ = (old & FileAttr::Protection) != 0;
    const std::string dir = parent != nullptr ? parent->GetPath() : std::string();
    int e = dos::ErrCode::FileExists;
    for (unsigned n = 0; n < 0x10000 && e == dos::ErrCode::FileExists; n += 0x1001) {
        char temp[16];
        std::snprintf(temp, sizeof temp, "%.4s%04X.TMP", TempPrefix.data(), n & 0xFFFF);
        e = output->LinkAs(temp, attributes);
        if (e == 0) tempPath_ = dir + (dir.size() > 3 ? "\\" : "") + temp;
    }
    if (e = CloseOutput(e); e != 0) {
        const std::uint8_t answer = ReportFailure(e, FileOp::Write);
        Discard();
        return answer;
    }
    if (const std::uint8_t answer = PutInPlace(); answer != FileAnswer::Ok) return answer;
    return sourceItem != nullptr ? DeleteSource() : FileAnswer::Ok;
}

std::uint8_t CopyEntry::PutInPlace() {
    const std::string& target = GetTargetPath();
    const std::uint8_t wanted = attributes & FileAttr::Changeable;
    std::uint16_t op = FileOp::Write;
    std::uint8_t now = 0;
    int e = kit::GetFileAttributes(tempPath_, now);
    if (e == 0 && (now & FileAttr::Changeable) != wanted)
        e = kit::SetFileAttributes(tempPath_, wanted);
    if (e == 0) {
        // The old file stays whole until the new one takes its name in one step; a new
        // name is taken only while nothing else holds it.
        e = replacing_ ? dos::Services().Replace(tempPath_, target, true)
                       : kit::RenameEntry(tempPath_, target);
        if (e != 0 && replacing_ && replacedProtected_) op = FileOp::ClearAttributes;
    }
    kit::ClearDosError();
    if (e != 0) {
        const std::uint8_t answer = ReportFailure(e, op);
        Discard();
        return answer;
    }
    tempPath_.clear();
    progress->CreatedPaths.push_back(target);
    return FileAnswer::Ok;
}

// Protection is lifted first and put back if the deletion fails. The target is already in place by
// now, so a No from here does not mean that nothing was copied.
std::uint8_t CopyEntry::DeleteSource() {
    FileItem& item = *sourceItem;
    const std::uint8_t old = item.attributes;
    kit::DosError e = 0;
    if (old & FileAttr::Protection) e = sourceDir->SetAttributes(item, UnprotectedAttributes);
    if (e == 0) e = sourceDir->DeleteEntry(item);
    kit::ClearDosError();
    if (e == 0) return FileAnswer::Ok;
    // Both copies stay; the source keeps the protection it had.
    if ((old & FileAttr::Protection) && item.attributes != old) sourceDir->SetAttributes(item, old);
    std::uint8_t answer =
        ReportFileError(Code(e), FileOp::Delete, item.GetPath(), FailureButtons());
    return answer == FileAnswer::Cancel ? FileAnswer::Cancel : FileAnswer::No;
}

// The base takes over the item's name, so the new name is set afterwards and then drives both the
// existence check and the target path. Passing false twice means the source is not deleted and
// failures offer OK alone.
RenamedCopyEntry::RenamedCopyEntry(FileItem& item, DirectoryNode* target, std::string_view newName,
                                   std::unique_ptr<MemoryCopyStream> buf, ProgressRecord& record)
    : CopyEntry(item, target, std::move(buf), false, false, record), sourceName(item.name) {
    name = std::string(newName);
}

std::string RenamedCopyEntry::GetSourcePath() const {
    return (sourceDir != nullptr ? sourceDir->GetPath() : std::string()) + "\\" + sourceName;
}

} // namespace norp
