// FileOperation: one user-level file operation (copy, move, delete, drag and drop, diskette
// format) from the view that starts it to the file-system model that carries it out: its
// source, tagged-file list and target, and the progress record it hands to the model. While
// it runs, a modeless progress dialog shows what is being done and offers Cancel, and the
// operation gate admits only that dialog's input, window moves, redraws, refresh and the
// screen dump.
#pragma once

#include "filemanager/app/commands.h"
#include "filemanager/fsmodel/progress_record.h"
#include "kit/core/object.h"
#include "kit/core/text.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/geometry.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kit {
class Desktop;
class View;
struct Event;
} // namespace kit

namespace norp {

class DirectoryNode;
class DosDrive;
class FileItem;
class FileItemList;
struct ProgramSeams;

// Operation kinds.
constexpr std::uint8_t OpNone = 0;
constexpr std::uint8_t OpCopyMove = 1;
constexpr std::uint8_t OpDelete = 2;
constexpr std::uint8_t OpFormat = 3;

// Drag states; the drag cursor is CursorDragBase + state of the "Icons" bundle.
constexpr std::uint8_t DragCopy = 1;
constexpr std::uint8_t DragSeveral = 2;
constexpr std::uint8_t DragRefused = 4;
constexpr std::uint16_t CursorDragBase = 51;

// The kit's All command (the All button of message boxes).
constexpr std::uint16_t CmdAll = 15;

// Progress-dialog texts and titles.
namespace ProgressText {
constexpr std::uint16_t Copying = 12000;
constexpr std::uint16_t To = 12001;
constexpr std::uint16_t Reading = 12002;
constexpr std::uint16_t Target = 12003;
constexpr std::uint16_t Deleting = 12004;
constexpr std::uint16_t Moving = 12005;
constexpr std::uint16_t Drive = 12006;
constexpr std::uint16_t FormatingTrack = 12007;
constexpr std::uint16_t VerifyingTrack = 12008;
constexpr std::uint16_t WritingSystem = 12009;
constexpr std::uint16_t MovingDirectory = 12010;
constexpr std::uint16_t CopyingDirectory = 12011;
constexpr std::uint16_t CopyingFiles = 12012;
constexpr std::uint16_t FormattingDrive = 12013;
constexpr std::uint16_t DeletingFiles = 12014;
constexpr std::uint16_t CopyingFile = 12015;
constexpr std::uint16_t DeletingDirectory = 12016;
} // namespace ProgressText

// The confirmation questions and refusals.
namespace OperationMessage {
constexpr std::uint16_t DeleteFile = 11424;
constexpr std::uint16_t DeleteTagged = 11425;
constexpr std::uint16_t CopyFile = 11430;
constexpr std::uint16_t MoveFile = 11431;
constexpr std::uint16_t CopyTagged = 11432;
constexpr std::uint16_t MoveTagged = 11433;
constexpr std::uint16_t CopyTree = 11434;
constexpr std::uint16_t MoveTree = 11435;
constexpr std::uint16_t CopyDirectory = 11436;
constexpr std::uint16_t MoveDirectory = 11437;
constexpr std::uint16_t DeleteDirectory = 11438;
constexpr std::uint16_t DeleteTree = 11439;
constexpr std::uint16_t NoTargetDrive = 11440;
constexpr std::uint16_t FormatQuestion = 11442;
constexpr std::uint16_t FormatBusy = 11443;
constexpr std::uint16_t DeleteRoot = 20015;
} // namespace OperationMessage

// Captions hold at most this many characters ("Deleting:" shows as "Deleting").
constexpr std::size_t CaptionLength = 8;

// The progress dialog's texts are drawn at most this often while the work goes on (by the
// program's clock, which headless moves with the work), and always before a box is shown,
// for every stage of a format, and at the end.
constexpr std::chrono::milliseconds ProgressDrawInterval{50};

// The progress dialog: its close command (the Cancel button clicked or pressed with Enter,
// the close box) and Esc only mark the operation cancelled; the dialog stays until the
// operation returns.
class ProgressDialog : public kit::Dialog {
public:
    ProgressDialog(const kit::Rect& bounds, std::string title);
    bool cancelled = false;
    // The texts it shows (Caption1, Caption2, FromText, ToText): only a change is drawn.
    std::array<std::string, 4> shown;
    bool Validate(std::uint16_t command, void* info = nullptr) override;
    void HandleKey(kit::Event& event) override;
};

// The input of a drag: the mouse events while the button is held, the keyboard shift byte,
// the pointer, the idle step and the drag cursor. The program's reads the application.
class DragInput {
public:
    virtual ~DragInput() = default;
    // The next mouse event into event (kind 0 or 8 for an idle round); false once the button
    // is released (event holds the release then).
    virtual bool Next(kit::Event& event) = 0;
    virtual std::uint8_t ShiftState() = 0;
    virtual kit::Point MousePosition() = 0;
    virtual void Idle() = 0;
    // Shows the cursor of a drag state; nullopt puts back the cursor the drag started with.
    virtual void ShowCursor(std::optional<std::uint8_t> state) = 0;
};

class FileOperation : public kit::Object {
public:
    FileOperation(DirectoryNode* source, FileItemList* list, kit::View* owner);
    ~FileOperation() override;

    std::uint8_t kind = OpNone;
    bool moving = false;
    kit::Point dragPoint;
    DirectoryNode* source = nullptr;
    FileItemList* list = nullptr;
    DirectoryNode* target = nullptr;
    kit::View* owner = nullptr;
    kit::View* dropTarget = nullptr;
    ProgressDialog* dialog = nullptr;
    const char* dialogData[4] = {}; // Caption1, Caption2, FromText, ToText
    std::array<std::uint16_t, 2> captionIds_{}; // the ids the two captions hold (0: another)
    std::string shownFrom, shownTo; // FromText and ToText in code page 437, as drawn
    ProgressRecord progress;

    // --- Progress ------------------------------------------------------------------------
    // Clears the replace answers, blanks the four lines, points the record's callback at
    // this operation, opens the dialog and closes the gate behind it.
    // While the dialog is open every failure report and question of the model first draws
    // it with the current texts. CloseProgress draws the last texts before it closes it.
    void OpenProgress(std::uint16_t title);
    void CloseProgress();
    // The record's callback: takes the phase's texts, draws them when ProgressDrawInterval
    // passed since the last drawing (a format's stages at once), lets the program handle
    // one event through the operation gate, and answers whether the user cancelled.
    bool ProgressCallback(std::uint8_t phase);
    // Takes the two captions of a phase (their text ids), looked up only when they change.
    void SetCaptions(std::uint16_t first, std::uint16_t second);
    // Draws the dialog with the record's texts now (what changed) and updates the screen.
    void ShowProgress();

    // --- The operations ------------------------------------------------------------------
    bool CopyFiles();
    bool CopyDirectory(bool intoNewSubdirectory);
    bool CopyFileAs(FileItem& item, const std::string& path);
    bool DeleteFiles();
    bool DeleteDirectory();
    // Runs a drag the owner started while the mouse button is down, and carries out the
    // drop; the application's mouse, keyboard and cursor unless input is given.
    void DragAndDrop();
    void DragAndDrop(DragInput& input, kit::Desktop& desktop);
    // Formats a diskette (capacity 0-3; options bit 2 verifies) after its confirmation, with
    // the progress dialog and the drive busy; refused (11443) when a view answers the format
    // query for the drive. 4101 to the desktop afterwards.
    void FormatDisk(DosDrive& drive, int capacity, const std::string& label, std::uint16_t options);

    // The drag state over the view that answered the last drag-over (kind and target set
    // by it), for the shift byte: on one drive move (Ctrl copies), across drives copy
    // (Shift moves); a target that does not accept refuses. Sets moving.
    std::uint8_t DragState(std::uint8_t shift, std::uint8_t several);

private:
    void RefreshDialog();
    void DrawProgress();
    // When the texts were last drawn, by the program's clock; none before the first time.
    std::optional<std::chrono::nanoseconds> drawnAt_;
    // The report hook in place before this operation's dialog opened.
    std::function<void()> savedReportHook_;
};

// Whether a view is visible and holds the drag point (the drop-target test).
bool IsDropTarget(const kit::View& view, kit::Point dragPoint);

// How the operations reach the views: a broadcast to the desktop (true when a view consumed
// it), the confirmation boxes (the ending command) and the All command. Tests replace them;
// empty, they use the application.
inline std::function<bool(std::uint16_t command, void* info)> OperationBroadcastHook;
inline std::function<std::uint16_t(std::uint16_t id, std::span<const kit::FormatParam> params,
                                   std::uint16_t options)>
    OperationMessageHook;
inline std::function<void(bool on)> EnableAllCommandHook;

// Fills the trash can's drop handler and the copy engine's ticks and idle processing.
void InstallOperationSeams(ProgramSeams& seams);

} // namespace norp
