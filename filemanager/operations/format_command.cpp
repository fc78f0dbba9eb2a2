// The format command: "FormatDlg" over the first diskette drive, the question, a modeless
// progress window with Cancel while the formatter runs, the report of a failure, and 4101
// to the desktop so that every view of the drive reads it again.
#include "filemanager/operations/format_command.h"

#include "filemanager/app/application.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/operations/format_dialog.h"
#include "kit/controls/button.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/core/text.h"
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

constexpr std::uint16_t FormatQuestionText = 11442;
constexpr std::uint16_t FormatBusyText = 11443;
constexpr std::uint16_t FormattingTitle = 12013;
constexpr std::uint16_t DriveText = 12006;
constexpr std::uint16_t FormatingTrackText = 12007;
constexpr std::uint16_t VerifyingTrackText = 12008;
constexpr std::uint16_t WritingSystemText = 12009;
constexpr std::uint16_t FormattingOperation = 30;

std::string Text(std::uint16_t id) { return std::string(kit::TheStringList().Get(id)); }

// The progress dialog: refuses to close, and remembers that it was asked to.
class FormatProgressDialog : public kit::Dialog {
public:
    using kit::Dialog::Dialog;
    bool cancelled = false;
    // Closing (the Cancel button, the close box) only marks the format cancelled: the
    // window stays until the formatter returns.
    bool Validate(std::uint16_t command, void* info = nullptr) override {
        if (command == kit::Cmd::Close) {
            cancelled = true;
            return false;
        }
        return kit::Dialog::Validate(command, info);
    }
};

// The progress window's texts by stage, one pending event handled at each call.
class WindowProgress : public FormatProgress {
public:
    WindowProgress() {
        kit::Application* app = kit::TheApplication();
        if (app == nullptr) return;
        const int w = 560, h = 110;
        auto d = std::make_unique<FormatProgressDialog>(kit::Rect::FromSize(0, 0, w, h),
                                                       Text(FormattingTitle));
        d->Options |= kit::OptionCentred;
        d->Flags = kit::WindowMove | kit::WindowClose;
        const kit::Rect in = d->InteriorBounds(0);
        auto line = [&](int y) {
            return d->Insert(std::make_unique<kit::StaticText>(
                kit::Rect::FromSize(in.Left + 12, in.Top + y, w - 40, 18), " "));
        };
        from_ = line(8);
        to_ = line(30);
        d->Insert(std::make_unique<kit::Button>(
            kit::Rect::FromSize(in.Left + w - 120, in.Top + 52, 90, 28), "Cancel",
            kit::Cmd::Close, kit::ButtonDefault));
        dialog_ = static_cast<FormatProgressDialog*>(app->AddWindowToDesktop(std::move(d)));
    }
    ~WindowProgress() override {
        if (dialog_ != nullptr) kit::Dispose(dialog_);
    }

    bool Report(int stage, const std::string& driveName, int current, int total) override {
        if (dialog_ == nullptr) return false;
        switch (stage) {
        case 0: from_->SetText(Text(DriveText) + driveName); break;
        case 1:
        case 2: {
            // A resource text: its conversions are taken against the two numbers passed.
            std::string line = kit::FormatText(
                Text(stage == 1 ? FormatingTrackText : VerifyingTrackText), {current, total});
            if (line.size() > 95) line.resize(95);
            to_->SetText(line);
            break;
        }
        case 3: to_->SetText(Text(WritingSystemText)); break;
        default: break;
        }
        if (kit::Application* app = kit::TheApplication()) {
            kit::Event event;
            app->FetchEvent(event);
            // While the diskette is formatted only the progress window takes input: its
            // Cancel button, its close box and moving it. Everything else waits its turn
            // or is dropped, so nothing can close a window or end the program meanwhile.
            const bool own = (event.What & kit::EvMouse) ? dialog_->Contains(event.Where)
                             : event.What == kit::EvCommand
                                 ? event.Command == kit::Cmd::Close
                                 : event.What == kit::EvBroadcast;
            if (own) app->HandleEvent(event);
        }
        return dialog_->cancelled;
    }

private:
    FormatProgressDialog* dialog_ = nullptr;
    kit::StaticText* from_ = nullptr;
    kit::StaticText* to_ = nullptr;
};

kit::View* Desktop() {
    kit::Application* app = kit::TheApplication();
    return app != nullptr ? app->GetDesktop() : nullptr;
}

} // namespace

platform::bios::DisketteBios& ProgramDisketteBios() {
    static platform::bios::DisketteBios bios(platform::dos::Services());
    return bios;
}

std::uint16_t FormatDisk(kit::Drive& drive, int capacity, const std::string& label,
                         std::uint32_t options) {
    const std::string name = drive.text;
    if (!IsFloppyDeviceType(drive.deviceType) || !(drive.flags & kit::DriveRemovable))
        return 0; // only diskette drives are formatted
    if (kit::View* desktop = Desktop();
        desktop != nullptr &&
        kit::SendViewMessage(desktop, kit::EvBroadcast, CmdFormatQuery, &drive) != nullptr) {
        ShowMessage(MessageText::ById(FormatBusyText), {kit::FormatParam(std::string_view(name))},
                    MessageOption::Error | MessageOption::Ok);
        return 0;
    }
    if (ShowMessage(MessageText::ById(FormatQuestionText),
                    {kit::FormatParam(std::string_view(name))},
                    MessageOption::Warning | MessageOption::Yes | MessageOption::No) !=
        EndCommand::Yes)
        return 0;
    std::uint16_t result = 0;
    {
        WindowProgress progress;
        result = FormatDiskette(ProgramDisketteBios(), drive.Letter() - 'A', capacity + 1,
                                (options & 4) != 0, 2, label, progress);
    }
    if (result != 0) ReportFileError(std::int16_t(result), FormattingOperation, name, 0x0401);
    // The record is stale: label and sizes are read again at once.
    drive.flags |= kit::DriveStale;
    kit::DriveRecordForLetter(drive.Letter());
    if (kit::View* desktop = Desktop())
        kit::SendViewMessage(desktop, kit::EvBroadcast, CmdFormatDone, &drive);
    return result;
}

void FormatFloppy() {
    kit::Drive* drive = nullptr;
    for (kit::Drive* d : kit::TheDriveList())
        if (!d->absent && IsFloppyDeviceType(d->deviceType) && (d->flags & kit::DriveRemovable)) {
            drive = d;
            break;
        }
    if (drive == nullptr) return;
    FormatDialogData data;
    data.Drive = drive;
    const std::string label = drive->label.substr(0, 11);
    data.Label[0] = std::uint8_t(label.size());
    std::memcpy(data.Label + 1, label.data(), label.size());
    if (kit::RunModalDialog("FormatDlg", &data) != kit::Cmd::Ok || data.Drive == nullptr) return;
    FormatDisk(*data.Drive, data.Capacity & 0xFF,
               std::string(reinterpret_cast<const char*>(data.Label + 1),
                           std::min<std::size_t>(data.Label[0], 11)),
               data.Options & 0xFFFF);
}

void InstallFormatSeams(ProgramSeams& seams) {
    RegisterFormatDialogTypes(kit::TheTypeRegistry());
    seams.FormatFloppy = [] { FormatFloppy(); };
}

} // namespace norp
