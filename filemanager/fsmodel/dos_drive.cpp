// DosDrive: busy count, media check, root node and path lookup, formatting.
#include "filemanager/fsmodel/dos_drive.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "kit/core/text.h"
#include "kit/dos/dos_layer.h"

namespace norp {

namespace {
// The media check runs at most once in this many ticks (about a second).
constexpr std::int32_t MediaCheckTicks = 19;
constexpr std::uint16_t FormatVerifyOption = 4;
constexpr int FormatMaxBadSectors = 2;
} // namespace

DosDrive::DosDrive(char letter) : kit::Drive(letter), startupDirectory(CurrentDirectory()) {}

DosDrive::~DosDrive() = default;

// Calls nest, and only the outermost pair sends notices: Lock, Lock, Unlock, Unlock gives one
// CmdDriveBusy and one CmdDriveFree. Every Lock needs its Unlock, because CheckMediaChange leaves
// a drive alone while the count is above 0.
void DosDrive::Lock() {
    if (++busyCount == 1) Notify(CmdDriveBusy);
}

void DosDrive::Unlock() {
    // The count is unsigned, so stepping down from 0 would wrap to 65535 and leave the drive busy.
    if (busyCount == 0) return;
    if (--busyCount == 0) Notify(CmdDriveFree);
}

void DosDrive::Notify(std::uint16_t command) {
    SendChangeNotice(command, this);
}

std::unique_ptr<DirectoryNode> DosDrive::NewRootDirectory(std::uint16_t mask) {
    return DirectoryNode::Make(text, nullptr, this, mask);
}

DirectoryNode* DosDrive::FindDirectory(std::string_view path,
                                       std::unique_ptr<DirectoryNode>& root) {
    // Emptied first so that each early return leaves the caller without a tree, even if it passed
    // in an old one. The new tree stays in a local until the walk has succeeded.
    root.reset();
    std::string full;
    kit::NormalizePath(path, kit::PathExists | kit::PathLongAll, full);
    kit::ClearDosError();
    std::unique_ptr<DirectoryNode> tree = NewRootDirectory(MaskAllDirectories);
    if (!tree) {
        ReportFileError(FileErrorCode::Question, FileOp::NoMemory, "", FileButtons::Ok);
        return nullptr;
    }
    DirectoryNode* node = tree.get();
    // The part after "C:\"; a path on another drive finds nothing of this one.
    if (full.size() < 2 || kit::CompareTextNoCase(full.substr(0, 2), text) != 0) return nullptr;
    // The root's name is "C:", so 3 characters are skipped: "C:\DOS\BIN" leaves "DOS\BIN". For
    // "C:\" nothing is left, the loop does not run and the root itself is the answer.
    std::string_view rest = full.size() > tree->name.size() + 1
                                ? std::string_view(full).substr(tree->name.size() + 1)
                                : std::string_view();
    // One Yes covers the remaining missing components too, so a path with three new levels asks
    // once.
    bool ask = true;
    while (!rest.empty()) {
        const std::size_t sep = rest.find('\\');
        const std::string component(rest.substr(0, sep));
        // rest is a view into full, so full must stay unchanged during the walk. "DOS\BIN" gives
        // the component "DOS" and leaves "BIN"; without a separator the whole rest is the
        // component.
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
        node->Rescan(true, false);
        if (DirectoryNode* child = node->FindChild(component)) {
            node = child;
            continue;
        }
        if (ask) {
            if (ReportFileError(FileErrorCode::NameFirst, FileOp::CreateMissingDirectory, full,
                                FileButtons::YesNo) != FileAnswer::Yes)
                return nullptr;
            ask = false;
        }
        node = node->MakeSubdirectory(component);
        if (node == nullptr) return nullptr;
    }
    // Moving the pointer does not move the nodes, so node stays valid, but only as long as the
    // caller keeps root.
    root = std::move(tree);
    return node;
}

void DosDrive::Format(int formatType, std::string_view volumeLabel, std::uint16_t options,
                      ProgressRecord& progress) {
    Lock();
    // Without a formatter the result is InvalidDrive, reported like a failure of the formatter
    // itself. Letter B is passed as drive 1, and the format type, counted from 0 here, as type +
    // 1.
    const int result = FormatDisketteHook
                           ? FormatDisketteHook(Letter() - 'A', formatType + 1,
                                                (options & FormatVerifyOption) != 0,
                                                FormatMaxBadSectors, volumeLabel, progress)
                           : platform::dos::ErrCode::InvalidDrive;
    if (result != 0)
        ReportFileError(static_cast<std::int16_t>(result), FileOp::Format, text, FileButtons::Ok);
    Unlock();
    // Set after success and failure alike, since a format that stops partway can also have changed
    // the disk.
    flags |= kit::DriveStale;
    kit::DriveRecordForLetter(Letter());
}

bool DosDrive::CheckMediaChange() {
    // Both bits are required: a removable drive without a change line is not checked.
    if ((flags & (kit::DriveRemovable | kit::DriveChangeLine)) !=
        (kit::DriveRemovable | kit::DriveChangeLine))
        return false;
    const std::uint32_t now = ModelTickCount ? ModelTickCount() : 0;
    // The unsigned difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x00000005 it is
    // 21, so the check is due.
    const auto since = static_cast<std::int32_t>(now - lastMediaCheck);
    if (since < MediaCheckTicks) return false;
    bool changed = false;
    // The busy test comes first, so the medium is not examined in the middle of an operation.
    if (busyCount == 0 && RefreshIfChanged(kit::ChangeUnknown)) {
        Notify(CmdDriveReread);
        changed = true;
    }
    // Stamped even when the drive was busy, so the next try is again 19 ticks away.
    lastMediaCheck = now;
    return changed;
}

std::unique_ptr<kit::Drive> NewDosDrive(char letter) {
    return std::make_unique<DosDrive>(letter);
}

DosDrive* DosDriveFor(std::string_view nameOrPath) {
    return dynamic_cast<DosDrive*>(kit::LookupDrive(nameOrPath));
}

} // namespace norp
