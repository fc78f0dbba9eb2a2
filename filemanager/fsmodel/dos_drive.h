// DosDrive: the file manager's drive record: the kit's drive with a busy count, the directory
// it was in at start-up, a throttled media-change check, and the entry into the directory
// tree (the root node and the lookup of a path). Drives live for the whole run.
#pragma once

#include "kit/dos/drive.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace norp {

class DirectoryNode;
struct ProgressRecord;

// The timer ticks (about 18.2 a second) the media check counts; the program sets it.
inline std::function<std::uint32_t()> ModelTickCount;

// The diskette formatter the drive calls: (drive number 0 = A:, format type from 1, verify,
// bad sectors accepted, label, progress) -> 0 or its error code.
using DisketteFormatFunction =
    std::function<int(int drive, int type, bool verify, int maxBadSectors, std::string_view label,
                      ProgressRecord& progress)>;
inline DisketteFormatFunction FormatDisketteHook;

class DosDrive : public kit::Drive {
public:
    explicit DosDrive(char letter);
    ~DosDrive() override;

    std::uint16_t busyCount = 0;      // operations holding the drive; 0 = idle
    std::string startupDirectory;     // the drive's current directory when it was made
    std::uint32_t lastMediaCheck = 0; // tick of the last check that was due

    // busyCount += 1; CmdDriveBusy at 0 -> 1.
    void Lock();
    // busyCount -= 1 (nothing at 0); CmdDriveFree at 1 -> 0.
    void Unlock();
    bool IsBusy() const { return busyCount != 0; }
    // One notice with this drive as info.
    void Notify(std::uint16_t command);

    // A new root node named after the drive; nil when it cannot be made.
    virtual std::unique_ptr<DirectoryNode> NewRootDirectory(std::uint16_t mask);
    // A fresh tree (mask 37h) read down to path, making missing directories after one
    // question (op 26). The node of path, root holding the tree; nil and nil on failure.
    virtual DirectoryNode* FindDirectory(std::string_view path,
                                         std::unique_ptr<DirectoryNode>& root);
    // Formats the diskette through FormatDisketteHook, busy meanwhile; reports op 30.
    virtual void Format(int formatType, std::string_view volumeLabel, std::uint16_t options,
                        ProgressRecord& progress);
    // At most once in 19 ticks, for removable drives with a change line that are idle:
    // CmdDriveReread when the medium changed; true then.
    virtual bool CheckMediaChange();
};

// The drive factory the program installs into the kit.
std::unique_ptr<kit::Drive> NewDosDrive(char letter);
// The drive record of a letter or path as a DosDrive, nil when none.
DosDrive* DosDriveFor(std::string_view nameOrPath);

} // namespace norp
