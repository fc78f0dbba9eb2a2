// Test support for the file-system model: a scripted file-error hook, a recorder of change
// notices, and temporary drives whose records are the program's DosDrive.
#pragma once

#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norp::testing {

struct FileErrorCall {
    std::int16_t Code = 0;
    std::uint16_t Op = 0;
    std::string Name;
    std::uint16_t Buttons = 0;
};

// Replaces FileErrorHook for the life of the object: records each call and answers from
// Answers (OK when used up).
class ScriptedFileErrors {
public:
    ScriptedFileErrors();
    ~ScriptedFileErrors();
    std::vector<FileErrorCall> Calls;
    std::deque<std::uint8_t> Answers;
    std::vector<std::uint16_t> Ops() const;
};

struct Notice {
    std::uint16_t Command = 0;
    void* Info = nullptr;
    std::string Path; // CmdPathChanged: the path; node notices: the node's path then
};

// Receives the model's notices for the life of the object.
class NoticeRecorder {
public:
    NoticeRecorder();
    ~NoticeRecorder();
    std::vector<Notice> Notices;
    std::vector<std::uint16_t> Commands() const;
};

// A drive map (DOS_DRIVES syntax, %T a temporary directory) with the kit's drive list made
// of DosDrive records.
class ModelDrives {
public:
    explicit ModelDrives(std::string_view map = "C:=%T/c;D:=%T/d");
    ~ModelDrives();
    platform::dos::ScopedDriveMap Map;
    DosDrive* Drive(char letter) const;
    // The root of a drive's tree under mask.
    std::unique_ptr<DirectoryNode> Root(char letter, std::uint16_t mask = MaskAllDirectories) const;
    bool File(std::string_view relative, std::string_view content = "x") const;
    bool Dir(std::string_view relative) const;
    bool HostExists(std::string_view relative) const;
};

// The names of a node's children in chain order.
std::vector<std::string> ChildNames(const DirectoryNode& node);
// The child named name (exactly), nil when none.
DirectoryNode* Child(const DirectoryNode& node, std::string_view name);

// The peak resident memory of this process in bytes (0 when unknown), and its reset.
std::uint64_t PeakResident();
void ResetPeakResident();

} // namespace norp::testing
