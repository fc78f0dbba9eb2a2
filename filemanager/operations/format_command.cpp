// The format command: "FormatDlg" over the first diskette drive, then the format through a
// FileOperation (the question, its progress dialog, the drive busy meanwhile, the report of
// a failure and 4101 to the desktop); and the formatter the drives format with, its stages
// turned into the operation's progress calls.
#include "filemanager/operations/format_command.h"

#include "filemanager/app/application.h"
#include "filemanager/app/commands.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/progress_record.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/format_dialog.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/drive.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/bios/diskette_bios.h"
#include "platform/dos/file_services.h"

#include <algorithm>
#include <cstring>

namespace norp {

namespace {

// The formatter's stages as progress calls of the operation's record: the drive name at the
// start, the cylinder and the count, the stage; the callback shows the texts.
class RecordProgress : public FormatProgress {
public:
    explicit RecordProgress(ProgressRecord& record) : record_(record) {}
    bool Report(int stage, const std::string& driveName, int current, int total) override {
        record_.FormatStage = static_cast<std::uint8_t>(stage);
        if (stage == 0) record_.FromText = driveName;
        record_.Current = current;
        record_.Total = total;
        return CallProgress(ProgressFormat, record_);
    }

private:
    ProgressRecord& record_;
};

int FormatWithProgramBios(int drive, int type, bool verify, int maxBadSectors,
                          std::string_view label, ProgressRecord& progress) {
    RecordProgress stages(progress);
    return FormatDiskette(ProgramDisketteBios(), drive, type, verify, maxBadSectors, label, stages);
}

bool IsDisketteDrive(const kit::Drive& drive) {
    return !drive.absent && IsFloppyDeviceType(drive.deviceType) &&
           (drive.flags & kit::DriveRemovable);
}

// The focused tree window, nil when the focused window is none.
kit::View* FocusedTreeWindow() {
    kit::Desktop* desktop = kit::TheDesktop();
    kit::View* focused = desktop != nullptr ? desktop->Current : nullptr;
    if (focused == nullptr) return nullptr;
    return static_cast<kit::View*>(
        kit::SendViewMessage(focused, kit::EvBroadcast, Broadcast::TreeWindowQuery, nullptr));
}

} // namespace

platform::bios::DisketteBios& ProgramDisketteBios() {
    static platform::bios::DisketteBios bios(platform::dos::Services());
    return bios;
}

void FormatFloppy() {
    DosDrive* drive = nullptr;
    int diskettes = 0;
    for (kit::Drive* d : kit::TheDriveList()) {
        if (!IsDisketteDrive(*d)) continue;
        ++diskettes;
        if (drive == nullptr) drive = dynamic_cast<DosDrive*>(d);
    }
    if (drive == nullptr) return;
    // With a choice of drives, the window the user works in owns the format.
    kit::View* owner = diskettes >= 2 ? FocusedTreeWindow() : nullptr;
    FormatDialogData data;
    data.Drive = drive;
    const std::string label = drive->label.substr(0, 11);
    data.Label[0] = std::uint8_t(label.size());
    std::memcpy(data.Label + 1, label.data(), label.size());
    if (kit::RunModalDialog("FormatDlg", &data) != kit::Cmd::Ok || data.Drive == nullptr) return;
    auto* chosen = dynamic_cast<DosDrive*>(data.Drive);
    if (chosen == nullptr) return;
    FileOperation operation(nullptr, nullptr, owner);
    operation.FormatDisk(*chosen, data.Capacity & 0xFF,
                         std::string(reinterpret_cast<const char*>(data.Label + 1),
                                     std::min<std::size_t>(data.Label[0], 11)),
                         static_cast<std::uint16_t>(data.Options & 0xFFFF));
}

void InstallFormatSeams(ProgramSeams& seams) {
    RegisterFormatDialogTypes(kit::TheTypeRegistry());
    FormatDisketteHook = FormatWithProgramBios;
    seams.FormatFloppy = [] { FormatFloppy(); };
}

} // namespace norp
