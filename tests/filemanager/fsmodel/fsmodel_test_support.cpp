// Test support for the file-system model.
#include "fsmodel_test_support.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "kit/dos/drive.h"

#include <filesystem>
#include <fstream>

namespace norp::testing {

// Backs the model's tests by taking over process-wide hooks for an object's lifetime: the
// file-error hook, the change notifier, and the kit's drive factory with its drive list. The hook
// lambdas hold the address of their object, so a recorder has to stay where it was built. The
// destructors install fixed defaults instead of what they found, so two objects of one type must
// not overlap. The rest looks up nodes and host files and reads the process's peak memory.
ScriptedFileErrors::ScriptedFileErrors() {
    FileErrorHook = [this](std::int16_t code, std::uint16_t op, std::string_view name,
                           std::uint16_t buttons) {
        Calls.push_back({code, op, std::string(name), buttons});
        // An unscripted question is answered Ok, so an empty queue never stalls a test.
        if (Answers.empty()) return FileAnswer::Ok;
        const std::uint8_t answer = Answers.front();
        Answers.pop_front();
        return answer;
    };
}

ScriptedFileErrors::~ScriptedFileErrors() {
    FileErrorHook = ShowFileError;
}

std::vector<std::uint16_t> ScriptedFileErrors::Ops() const {
    std::vector<std::uint16_t> ops;
    for (const auto& c : Calls)
        ops.push_back(c.Op);
    return ops;
}

NoticeRecorder::NoticeRecorder() {
    SetChangeNotifier(nullptr, [this](kit::View*, std::uint16_t kind, std::uint16_t command,
                                      void* info) {
        if (kind != BroadcastEventKind) return;
        Notice n{command, info, {}};
        // Info points at a string for this command and at a node for the others, so the path is
        // copied out now; a null Info leaves Path empty.
        if (command == CmdPathChanged && info != nullptr)
            n.Path = *static_cast<const std::string*>(info);
        else if (command >= CmdNodeRescanned && command <= CmdDirectoryRemoved && info != nullptr)
            n.Path = static_cast<DirectoryNode*>(info)->GetPath();
        Notices.push_back(n);
    });
}

NoticeRecorder::~NoticeRecorder() {
    SetChangeNotifier(nullptr, nullptr);
}

std::vector<std::uint16_t> NoticeRecorder::Commands() const {
    std::vector<std::uint16_t> commands;
    for (const auto& n : Notices)
        commands.push_back(n.Command);
    return commands;
}

ModelDrives::ModelDrives(std::string_view map) : Map(map) {
    // InitDosLayer makes its drive records through this factory, so it must be set first.
    kit::DriveFactory = NewDosDrive;
    kit::InitDosLayer();
}

ModelDrives::~ModelDrives() {
    kit::DoneDosLayer();
    kit::DriveFactory = nullptr;
}

DosDrive* ModelDrives::Drive(char letter) const {
    return DosDriveFor(std::string(1, letter) + ":");
}

std::unique_ptr<DirectoryNode> ModelDrives::Root(char letter, std::uint16_t mask) const {
    DosDrive* drive = Drive(letter);
    return drive != nullptr ? drive->NewRootDirectory(mask) : nullptr;
}

bool ModelDrives::File(std::string_view relative, std::string_view content) const {
    return Map.WriteHostFile(relative, content);
}

bool ModelDrives::Dir(std::string_view relative) const {
    return Map.MakeHostDir(relative);
}

bool ModelDrives::HostExists(std::string_view relative) const {
    // With the error code, a failed lookup reads as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(Map.Host(relative), ec);
}

std::vector<std::string> ChildNames(const DirectoryNode& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.ChildCount(); ++i)
        names.push_back(node.ChildAt(i)->name);
    return names;
}

DirectoryNode* Child(const DirectoryNode& node, std::string_view name) {
    for (int i = 0; i < node.ChildCount(); ++i)
        if (node.ChildAt(i)->name == name) return node.ChildAt(i);
    return nullptr;
}

std::uint64_t PeakResident() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        std::uint64_t kib = 0;
        // The figure is in KiB: 5120 gives 5242880 bytes.
        if (key == "VmHWM:" && in >> kib) return kib * 1024;
        // Drops the rest of the line, so that the next word read is again a key.
        std::getline(in, key);
    }
    return 0;
}

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace norp::testing
