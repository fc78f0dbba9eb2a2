// Drag and drop of files and directories: the drag loop with its cursors, the decision what a
// drop would do, carrying out the drop, and the trash can's part.
#include "filemanager/app/program_seams.h"
#include "filemanager/app/trash_icon.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/operations/copy_streams.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/operation_support.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/input/event_pump.h"
#include "platform/input/mouse_driver.h"

#include <vector>

namespace norp {

namespace {

// Masks for the BIOS shift byte: bit 2 is Ctrl, bits 0 and 1 are the right and left Shift keys.
constexpr std::uint8_t CtrlDown = 0x04;
constexpr std::uint8_t EitherShiftDown = 0x03;

// Sends a drag broadcast to one view; the view that consumed it, or nil.
kit::View* Offer(kit::View& view, std::uint16_t command, void* info) {
    // A view takes the broadcast by turning the event into EvNothing. What it leaves in Info must
    // then be a kit::View, which counts as the one that answered; a null Info means the view
    // asked.
    kit::Event event = kit::Event::MakeBroadcast(command, info);
    view.HandleEvent(event);
    if (event.What != kit::EvNothing) return nullptr;
    return event.Info != nullptr ? static_cast<kit::View*>(event.Info) : &view;
}

// The drag input of the running program: the application's events, the BIOS shift byte,
// the mouse driver and the "Icons" cursors.
class ProgramDragInput : public DragInput {
public:
    explicit ProgramDragInput(kit::Application& app) : app_(app), saved_(app.Gfx.MouseCursor()) {}
    // The cursor goes back first. The held events are then returned last one first, because
    // PutEvent puts each at the front of the queue: A and B held go in as B, then A, and come out
    // as A, B. The object outlives the whole drag and drop call, so they are seen only after a
    // dropped copy or delete has finished.
    ~ProgramDragInput() override {
        Release();
        // Commands and keys that came during the drag are handled after it.
        for (auto it = held_.rbegin(); it != held_.rend(); ++it)
            app_.PutEvent(*it);
    }
    // The release ends the drag and stays in event, so the caller can still use its position.
    // Commands and keys are kept for later, and they and other non-mouse events are blanked, which
    // the drag loop treats as an idle round.
    bool Next(kit::Event& event) override {
        app_.GetEvent(event);
        if (event.What == kit::EvMouseUp) return false;
        if (event.What & (kit::EvCommand | kit::EvKeyDown)) {
            held_.push_back(event);
            event = {};
        } else if (!(event.What & kit::EvMouse)) {
            event = {};
        }
        return true;
    }
    std::uint8_t ShiftState() override { return app_.Pump().Keys().ShiftFlags(); }
    kit::Point MousePosition() override {
        const platform::MouseState s = app_.Pump().Mouse().CurrentState();
        return {s.x, s.y};
    }
    void Idle() override { app_.IdleStep(); }
    void ShowCursor(std::optional<std::uint8_t> state) override {
        const kit::Bitmap* previous = cursor_;
        cursor_ = nullptr;
        if (state) {
            // The state is added to the base number: copying several files is 1 + 2, cursor 54,
            // and a refusal is 4, cursor 55.
            cursor_ = app_.Gfx.TheBitmapCache.Fetch(CursorDragBase + *state);
            if (cursor_ != nullptr) app_.Gfx.UseMouseCursor(cursor_);
        } else {
            app_.Gfx.UseMouseCursor(saved_);
        }
        if (previous != nullptr) app_.Gfx.TheBitmapCache.Release(previous);
    }

private:
    void Release() {
        if (cursor_ != nullptr) {
            app_.Gfx.UseMouseCursor(saved_);
            app_.Gfx.TheBitmapCache.Release(cursor_);
            cursor_ = nullptr;
        }
    }
    kit::Application& app_;
    const kit::Bitmap* saved_;
    const kit::Bitmap* cursor_ = nullptr;
    std::vector<kit::Event> held_;
};

} // namespace

// Zero is an accepted state, the move of a single item, so callers compare with DragRefused and
// never test for zero. Copying several files gives 2 | 1 = 3. OpNone, which stands when no view
// answered, falls to the default and refuses.
std::uint8_t FileOperation::DragState(std::uint8_t shift, std::uint8_t several) {
    switch (kind) {
    case OpCopyMove: {
        if (target == nullptr || source == nullptr) return DragRefused;
        const bool copy = source->drive == target->drive ? (shift & CtrlDown) != 0
                                                         : (shift & EitherShiftDown) == 0;
        // Set before the target is asked, since AcceptsDirectory takes it as an argument, and left
        // standing afterwards for the operation that follows the drop.
        moving = !copy;
        const bool accepted = list != nullptr ? target->AcceptsFiles(*source)
                                              : target->AcceptsDirectory(*source, moving);
        if (!accepted) return DragRefused;
        return static_cast<std::uint8_t>(several | (copy ? DragCopy : 0));
    }
    case OpDelete:
        moving = true;
        return several;
    default:
        return DragRefused;
    }
}

void FileOperation::DragAndDrop() {
    kit::Application* app = kit::TheApplication();
    kit::Desktop* desktop = kit::TheDesktop();
    if (app == nullptr || desktop == nullptr) return;
    ProgramDragInput input(*app);
    DragAndDrop(input, *desktop);
}

void FileOperation::DragAndDrop(DragInput& input, kit::Desktop& desktop) {
    // Worked out once, as it does not depend on where the pointer is; a directory drag has no list
    // and counts as single.
    const std::uint8_t several =
        list != nullptr && HasSeveralTagged(*list) ? DragSeveral : std::uint8_t(0);
    // Empty at first, so the first pass shows a cursor whatever state it finds.
    std::optional<std::uint8_t> lastState;
    std::uint8_t state = DragRefused;
    target = nullptr;
    kind = OpNone;
    kit::View* answer = nullptr;
    kit::Point point = input.MousePosition();
    // The keys count from the moment the drag starts, and on every pass after.
    std::uint8_t shift = input.ShiftState();

    // The body runs once more for the release itself, so state, point and shift end up describing
    // the place and keys of the drop, not those of the last movement.
    for (bool held = true; held;) {
        kit::View* previous = answer;
        kit::Event event;
        held = input.Next(event);
        shift = input.ShiftState();
        // For an idle round or an auto-repeat the position is read from the mouse instead of the
        // event; a blanked event carries no useful one.
        if (event.What == kit::EvNothing || event.What == kit::EvMouseAuto) {
            input.Idle();
            point = input.MousePosition();
        } else {
            point = event.Where;
        }
        // The view asked is the one the drop would go to: the front window (or the
        // background) under the point; a window behind it is never asked.
        target = nullptr;
        // Target and kind are cleared before every offer, so an answer given by a view the pointer
        // has left cannot be taken for the present one.
        kind = OpNone;
        dragPoint = point;
        kit::View* under = desktop.DropTargetAt(point);
        answer = under != nullptr && IsDropTarget(*under, point)
                     ? Offer(*under, Broadcast::DragOver, this)
                     : nullptr;
        // The view that answered on the pass before learns which view answers now; this may be the
        // same view again.
        if (answer != nullptr && previous != nullptr)
            Offer(*previous, Broadcast::DragMoved, answer);
        state = DragState(shift, several);
        // The cursor is switched only when the state changes, not on every mouse event.
        if (state != lastState) {
            input.ShowCursor(state);
            lastState = state;
        }
    }
    // The starting cursor is back before the drop is carried out, which may take long and open
    // dialogs.
    input.ShowCursor(std::nullopt);

    dropTarget = nullptr;
    // The drop is a second question. Target and kind are cleared again and must be filled by the
    // view that takes Drop; what it said to DragOver no longer counts.
    if (state != DragRefused) {
        kit::View* under = desktop.DropTargetAt(point);
        target = nullptr;
        kind = OpNone;
        dragPoint = point;
        if (under != nullptr && IsDropTarget(*under, point))
            dropTarget = Offer(*under, Broadcast::Drop, this);
        // The drop goes ahead only when its own answer still allows it.
        if (dropTarget != nullptr && DragState(shift, several) != DragRefused) {
            // The second DragState call has just set moving anew from the drop's own target. A
            // null list means the source directory itself was dragged, otherwise its tagged files.
            if (kind == OpCopyMove) {
                if (list == nullptr)
                    CopyDirectory(true);
                else
                    CopyFiles();
            } else if (kind == OpDelete) {
                if (list == nullptr)
                    DeleteDirectory();
                else
                    DeleteFiles();
            }
        }
    }
    // Sent after a refused or unanswered drop as well, so views can rely on it to end what they
    // began during the drag.
    SendToDesktop(Broadcast::DragEnd, this);
}

void InstallOperationSeams(ProgramSeams&) {
    TrashDropHandler& trash = TheTrashDropHandler();
    trash.DragPoint = [](void* info) -> std::optional<kit::Point> {
        // The broadcast carries a bare pointer, which must point to a kit::Object; the
        // dynamic_cast then gives nil for an object that is not a FileOperation, and there is no
        // drag point.
        auto* object = static_cast<kit::Object*>(info);
        auto* op = dynamic_cast<FileOperation*>(object);
        if (op == nullptr) return std::nullopt;
        return op->dragPoint;
    };
    trash.MarkDelete = [](void* info) {
        auto* op = dynamic_cast<FileOperation*>(static_cast<kit::Object*>(info));
        if (op == nullptr) return;
        // A delete needs no target directory: DragState accepts OpDelete without looking at one.
        op->target = nullptr;
        op->kind = OpDelete;
    };
    // Without an application the count stays 0, so the block copy sees no tick pass, keeps its
    // full block size and runs no idle work.
    CopyTickCount = [] {
        kit::Application* app = kit::TheApplication();
        return app != nullptr ? app->Pump().Time().TickCount() : 0u;
    };
    CopyIdleProc = [] {
        if (kit::Application* app = kit::TheApplication()) app->IdleProc();
    };
}

} // namespace norp
