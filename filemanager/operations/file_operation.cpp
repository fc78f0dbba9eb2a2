// FileOperation: the object, the progress dialog and its callback.
#include "filemanager/operations/file_operation.h"

#include "filemanager/app/file_error.h"
#include "filemanager/operations/operation_support.h"
#include "kit/controls/button.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_list.h"
#include "kit/core/text.h"
#include "kit/dialogs/message_box.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/operation_gate.h"
#include "platform/input/event_pump.h"

#include <array>
#include <cstdio>
#include <utility>

namespace norp {

namespace {

constexpr std::uint16_t ConfirmYesNo = 0x0303;
constexpr std::uint16_t TextFlagsCentred = 0x2040;
constexpr std::uint16_t TextFlagsParams = 0x0040;

// The longest track line the progress dialog takes.
constexpr std::size_t TrackLineLength = 127;

std::string Caption(std::uint16_t id) {
    std::string text = OperationText(id);
    // Longer texts lose their end, which keeps the caption within the dialog's narrow left column.
    if (text.size() > CaptionLength) text.resize(CaptionLength);
    return text;
}

} // namespace

// --- Shared helpers ------------------------------------------------------------------------

bool SendToDesktop(std::uint16_t command, void* info) {
    // A hook replaces the desktop entirely, and its result is returned as it is.
    if (OperationBroadcastHook) return OperationBroadcastHook(command, info);
    kit::Desktop* desktop = kit::TheDesktop();
    if (desktop == nullptr) return false;
    kit::Event event = kit::Event::MakeBroadcast(command, info);
    desktop->HandleEvent(event);
    // A view that handles the broadcast clears it, so true means that some view took it.
    return event.What == kit::EvNothing;
}

std::uint16_t AskMessage(std::uint16_t id, std::initializer_list<kit::FormatParam> params,
                         std::uint16_t options) {
    // The span points into the caller's initializer list and is valid only during this call; a
    // hook must copy what it wants to keep.
    const std::span<const kit::FormatParam> list(params.begin(), params.size());
    if (OperationMessageHook) return OperationMessageHook(id, list, options);
    return kit::MessageBox(id, list, options);
}

bool Confirmed(std::uint16_t id, std::initializer_list<kit::FormatParam> params) {
    // Any answer other than Yes counts as a refusal.
    return AskMessage(id, params, ConfirmYesNo) == kit::Cmd::Yes;
}

void EnableAllCommand(bool on) {
    if (EnableAllCommandHook) {
        EnableAllCommandHook(on);
        return;
    }
    if (kit::Application* app = kit::TheApplication())
        app->SetCommandsEnabled(kit::CommandSet{CmdAll}, on);
}

std::string OperationText(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}

bool IsDropTarget(const kit::View& view, kit::Point point) {
    return view.Visible() && view.Contains(point);
}

// --- The progress dialog -------------------------------------------------------------------

ProgressDialog::ProgressDialog(const kit::Rect& bounds, std::string title)
    : kit::Dialog(bounds, std::move(title)) {}

// The Cancel button sends Close as well. Closing is refused and only noted, because FileOperation
// still holds a pointer to the dialog; ProgressCallback reports the flag, and CloseProgress
// disposes of the window.
bool ProgressDialog::Validate(std::uint16_t command, void* info) {
    if (command == kit::Cmd::Close) {
        cancelled = true;
        return false;
    }
    return kit::Dialog::Validate(command, info);
}

void ProgressDialog::HandleKey(kit::Event& event) {
    // The dialog is modeless, so the kit's Esc (which ends modal dialogs only) would do
    // nothing: here it is the Cancel it stands for everywhere else.
    if (event.KeyCode == kit::KeyCode::Esc) {
        cancelled = true;
        ConsumeEvent(event);
        return;
    }
    kit::Dialog::HandleKey(event);
}

// --- The operation -------------------------------------------------------------------------

FileOperation::FileOperation(DirectoryNode* src, FileItemList* items, kit::View* view)
    : source(src), list(items), owner(view) {}

FileOperation::~FileOperation() {
    // The progress callback captures this, and the gate may still be entered, so both must be
    // settled before the object goes.
    CloseProgress();
}

void FileOperation::OpenProgress(std::uint16_t title) {
    CloseProgress();
    progress.ReplaceAll = false;
    progress.ReplaceProtectedAll = false;
    progress.CreatedFiles.clear();
    progress.CreatedPaths.clear();
    progress.FromText = progress.ToText = progress.Caption1 = progress.Caption2 = " ";
    captionIds_ = {};
    progress.Callback = [this](std::uint8_t phase, void*) { return ProgressCallback(phase); };
    progress.Owner = this;
    drawnAt_.reset();
    savedReportHook_ = std::exchange(BeforeFileReportHook, [this] { ShowProgress(); });
    kit::OperationGate::Enter();

    kit::Application* app = kit::TheApplication();
    if (app == nullptr) return;
    const int cw = app->Gfx.CharCellWidth(), ch = app->Gfx.CharCellHeight();
    auto cells = [&](int l, int t, int r, int b) {
        return kit::Rect(l * cw, t * ch, r * cw, b * ch);
    };
    auto d = std::make_unique<ProgressDialog>(cells(4, 2, 74, 9), OperationText(title));
    d->Options |= kit::OptionFirstClick;
    kit::Rect box = cells(1, 2, 69, 4);
    box.Top -= 2;
    box.Bottom += 4;
    d->Insert(std::make_unique<kit::BoxFrame>(box, std::string(), 1, 0, 1));
    d->Insert(std::make_unique<kit::FormattedText>(cells(2, 2, 10, 3), "%s", TextFlagsCentred));
    d->Insert(std::make_unique<kit::FormattedText>(cells(2, 3, 10, 4), "%s", TextFlagsCentred));
    d->Insert(std::make_unique<kit::FormattedText>(cells(10, 2, 68, 3), " %s", TextFlagsParams));
    d->Insert(std::make_unique<kit::FormattedText>(cells(10, 3, 68, 4), " %s", TextFlagsCentred));
    kit::Rect cancel = cells(59, 5, 69, 7);
    cancel.Top -= 4;
    cancel.Bottom -= 4;
    d->Insert(std::make_unique<kit::Button>(cancel, "Cancel", kit::Cmd::Close, kit::ButtonDefault));
    RefreshDialog();
    dialog = static_cast<ProgressDialog*>(app->AddWindowToDesktop(std::move(d), dialogData));
}

void FileOperation::CloseProgress() {
    if (progress.Owner != this) return;
    // The last texts are shown however fast the work went since the last drawing.
    if (dialog != nullptr) ShowProgress();
    progress.Owner = nullptr;
    BeforeFileReportHook = std::move(savedReportHook_);
    savedReportHook_ = nullptr;
    if (dialog != nullptr) kit::Dispose(dialog);
    dialog = nullptr;
    kit::OperationGate::Leave();
}

void FileOperation::RefreshDialog() {
    dialogData[0] = progress.Caption1.c_str();
    dialogData[1] = progress.Caption2.c_str();
    shownFrom = kit::Utf8ToCp437(progress.FromText);
    shownTo = kit::Utf8ToCp437(progress.ToText);
    dialogData[2] = shownFrom.c_str();
    dialogData[3] = shownTo.c_str();
}

void FileOperation::DrawProgress() {
    RefreshDialog();
    kit::Application* app = kit::TheApplication();
    if (app != nullptr) drawnAt_ = app->Pump().Time().Elapsed();
    std::array<std::string, 4> texts{progress.Caption1, progress.Caption2, progress.FromText,
                                     progress.ToText};
    if (dialog == nullptr) return;
    if (texts != dialog->shown) {
        dialog->shown = std::move(texts);
        dialog->TransferData(1, dialogData);
    }
    // The work waits for nothing, so nothing else would draw: the new texts (and the dialog
    // itself, the first time), and what the events handled meanwhile changed, are drawn here.
    if (app != nullptr) app->FlushDrawing();
}

void FileOperation::ShowProgress() {
    DrawProgress();
    if (kit::Application* app = kit::TheApplication(); app != nullptr && dialog != nullptr)
        app->Gfx.Present();
}

void FileOperation::SetCaptions(std::uint16_t first, std::uint16_t second) {
    // Every file of a copy asks for the same two pairs: the texts are looked up on a change.
    if (first == captionIds_[0] && second == captionIds_[1]) return;
    captionIds_[0] = first;
    captionIds_[1] = second;
    progress.Caption1 = Caption(first);
    progress.Caption2 = Caption(second);
}

bool FileOperation::ProgressCallback(std::uint8_t phase) {
    switch (phase) {
    case ProgressStart:
        SetCaptions(ProgressText::Reading, ProgressText::Target);
        break;
    case ProgressCopy:
        SetCaptions(moving ? ProgressText::Moving : ProgressText::Copying, ProgressText::To);
        break;
    case ProgressDelete:
        progress.Caption1 = Caption(ProgressText::Deleting);
        captionIds_ = {};
        break;
    case ProgressFormat: {
        switch (progress.FormatStage) {
        case 0:
            progress.FromText = OperationText(ProgressText::Drive) + progress.FromText;
            break;
        case 1:
        case 2:
            // The text comes from the resource file: our formatter takes its conversions
            // against the two numbers passed, never as a printf format.
            progress.ToText = kit::FormatText(OperationText(progress.FormatStage == 1
                                                                ? ProgressText::FormatingTrack
                                                                : ProgressText::VerifyingTrack),
                                              {static_cast<std::int32_t>(progress.Current),
                                               static_cast<std::int32_t>(progress.Total)});
            if (progress.ToText.size() > TrackLineLength) progress.ToText.resize(TrackLineLength);
            break;
        case 3:
            progress.ToText = OperationText(ProgressText::WritingSystem);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // Drawing the dialog (and what lies under it) for every file would cost more than
    // copying a small file: the texts are drawn once the interval passed. A format's
    // stages are few and far between: each is drawn.
    kit::Application* app = kit::TheApplication();
    if (app == nullptr || phase == ProgressFormat || !drawnAt_ ||
        app->Pump().Time().Elapsed() - *drawnAt_ >= ProgressDrawInterval)
        DrawProgress();

    // One waiting event, if any: the operation never waits for input. It goes back to the
    // front of the queue so the program's own fetch sees it first (refresh, screen dump).
    if (app != nullptr) {
        kit::Event event;
        if (app->PollEvent(event)) {
            app->PutEvent(event);
            app->FetchEvent(event);
            if (event.What != kit::EvNothing) kit::DispatchGatedEvent(*app, event, dialog);
        }
    }
    return dialog != nullptr && dialog->cancelled;
}

} // namespace norp
