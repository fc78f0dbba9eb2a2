// CopyEntry: one file of a copy on its way from the source directory to the target: the
// target's name, attributes, size and time, the file's data (or the current piece of it) in
// memory, and the target while it is being written. The target is written into a temporary
// file beside it that takes the target's name only once data, close and time stamp all went
// through, so a failure or a Cancel never leaves a partial file nor harms the file it was to
// replace. RenamedCopyEntry copies under another name.
#pragma once

#include "filemanager/fsmodel/file_item.h"
#include "filemanager/operations/copy_streams.h"
#include "platform/dos/file_services.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norp {

class DirectoryNode;
struct ProgressRecord;

// The directory a copy writes its files into, held from the first new file on, so that the
// files that follow do not resolve it again.
class CopyTarget {
public:
    explicit CopyTarget(std::string path) : path_(std::move(path)) {}
    // The held directory; nil where it cannot be held (new files are made by path then).
    platform::dos::HeldDirectory* Held();

private:
    std::string path_;
    platform::dos::HeldDirectory held_;
    bool tried_ = false;
};

class CopyEntry : public FileItem {
public:
    // The entry for item copied into target with its data buffer; with moving, item (an
    // entry of its parent directory) is deleted once its copy is in place.
    CopyEntry(FileItem& item, DirectoryNode* target, std::unique_ptr<MemoryCopyStream> data,
              bool moving, bool several, ProgressRecord& progress);
    // Disposes the buffer; a target still being written is closed and its temporary file
    // removed (the source is not touched).
    ~CopyEntry() override;

    bool several = false; // more tagged files of the same copy follow this one
    std::unique_ptr<MemoryCopyStream> data;
    std::unique_ptr<DosCopyStream> output; // the temporary target while it is written
    FileItem* sourceItem = nullptr;        // moving: the source entry; copying: nil
    DirectoryNode* sourceDir = nullptr;    // the directory the file is read from
    ProgressRecord* progress = nullptr;
    CopyTarget* heldTarget = nullptr; // the target directory held, when the copy holds it

    // Closes the target; with stamp, stamps it, gives it its attributes and puts it in
    // place, then deletes a moved source. An answer of the file-error hook (OK: all went
    // through, or there was nothing to finish).
    virtual std::uint8_t Finish(bool stamp);
    // Writes the buffer to the target, asking before an existing file is replaced and
    // making the temporary file first; final finishes the file, otherwise it stays open for
    // the next piece. OK, or the answer that ended it (No: this file is skipped).
    virtual std::uint8_t Write(bool final);
    virtual std::string GetSourcePath() const;
    const std::string& GetTargetPath() const;
    // The buffer (up to its position) appended to the target; 0 or the error.
    virtual int WriteData();

    // The temporary file is in the way of the target's name (open between pieces).
    bool TargetOpen() const { return output != nullptr; }

    // The file's data moves from source straight into the target inside the host, in pieces
    // between which the progress dialog is asked (and may cancel), instead of through the
    // buffer: size bytes at the next Write. A read error is reported with readButtons (OK
    // skips the file, Cancel ends).
    void MoveDirectly(kit::DosFileStream& source, std::uint64_t size, std::uint16_t readButtons);
    // The source given to MoveDirectly is closed: nothing more is read from it.
    void SourceClosed() { directSource_ = nullptr; }
    // Reading the source failed while moving it directly.
    bool ReadFailed() const { return readFailed_; }

protected:
    // Closes and removes the temporary file; nothing else is touched.
    void Discard();
    // The hook's button word for a failure of this file.
    std::uint16_t FailureButtons() const;

private:
    std::uint8_t AskReplace(std::uint8_t oldAttributes);
    std::uint8_t PutInPlace();
    // Finish for a file made unnamed: it takes its name, then closes.
    std::uint8_t FinishUnnamed();
    std::uint8_t ReplaceNameTaken();
    // Closes the target and drops it; e, or the stream's failure when e is 0.
    int CloseOutput(int e);
    // Reports error e of op on the target; an OK skips the file (No).
    std::uint8_t ReportFailure(int e, std::uint16_t op);
    std::uint8_t DeleteSource();

    // The data moved directly; 0, the write's error, or DirectCancelled.
    int MoveData();

    std::string tempPath_;
    mutable std::string targetPath_; // GetTargetPath, once asked
    mutable std::string sourcePath_; // GetSourcePath, once asked
    kit::DosFileStream* directSource_ = nullptr;
    std::uint64_t directLeft_ = 0;
    std::uint16_t readButtons_ = 0;
    bool direct_ = false;
    bool unnamed_ = false; // the target was made without a name
    bool readFailed_ = false;
    bool replacing_ = false;
    bool replacedProtected_ = false;
};

class RenamedCopyEntry : public CopyEntry {
public:
    RenamedCopyEntry(FileItem& item, DirectoryNode* target, std::string_view newName,
                     std::unique_ptr<MemoryCopyStream> data, ProgressRecord& progress);
    std::string sourceName;
    std::string GetSourcePath() const override;
};

// The host identity of a DOS path; false when it cannot be had (no such entry).
bool HostIdentity(const std::string& path, platform::dos::HostId& id);
// Whether the file at path is one this operation made (the paths kept of made files are
// turned into identities first).
bool MadeByThisOperation(ProgressRecord& progress, const std::string& path);

} // namespace norp
