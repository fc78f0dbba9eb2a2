// The divider, the totals views and the free-space view of a tree window.
#include "filemanager/windows/pane_views.h"

#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/file_item.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/windows/window_helpers.h"
#include "kit/core/stream.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/dos/drive.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/group.h"

#include <algorithm>

namespace norp {

// --- Divider -------------------------------------------------------------------------------

PaneDivider::PaneDivider(const kit::Rect& bounds, kit::View* left, kit::View* right)
    : kit::View(bounds), leftPane(left), rightPane(right) {
    cursor = FetchBitmap(WindowArt::DividerCursor);
}

// Gives back the bitmap fetched by the constructor or by Load.
PaneDivider::~PaneDivider() {
    ReleaseBitmap(cursor);
}

std::string_view PaneDivider::ColorTable() const {
    static constexpr char table[] = {12};
    return {table, sizeof table};
}

void PaneDivider::Draw(kit::DrawContext& dc) {
    const std::uint8_t color = kit::Background(GetColor(1));
    dc.FillRect(Extent(), color);
    dc.VLine(0, 0, Size.Y - 1, kit::Foreground(GetColor(1)));
    dc.VLine(Size.X - 1, 0, Size.Y - 1, kit::Foreground(GetColor(1)));
}

// Each side's slack is the pane's current width less its minimum: a left pane 200 wide with a
// minimum of 80 gives 120. A missing pane gives 0, so the divider cannot move towards that side.
void PaneDivider::Slack(int& left, int& right) const {
    left = right = 0;
    kit::Point min, max;
    if (leftPane != nullptr) {
        leftPane->SizeRange(min, max);
        // A pane already narrower than its minimum counts as 0, not as a negative slack. That
        // keeps the lower bound of the clamp in HandleMouseDown from passing the upper one, which
        // std::clamp does not allow.
        left = std::max(leftPane->Size.X - min.X, 0);
    }
    if (rightPane != nullptr) {
        rightPane->SizeRange(min, max);
        right = std::max(rightPane->Size.X - min.X, 0);
    }
}

void PaneDivider::HandleMouseDown(kit::Event& event) {
    if (SelectOnMouseDown(event)) return;
    // Where inside the divider it was gripped; the drag keeps this spot under the pointer.
    const int pressX = MakeLocal(event.Where).X;
    int leftSlack = 0, rightSlack = 0;
    // Measured once, before anything moves, so both limits count from startX and not from the
    // divider's latest position.
    Slack(leftSlack, rightSlack);
    // The pointer is held within the slack: the panes never go below their minimum.
    const int startX = Origin.X;
    const kit::Bitmap* previous = nullptr;
    kit::Application* app = kit::TheApplication();
    if (app != nullptr && cursor != nullptr) previous = app->Gfx.UseMouseCursor(cursor);
    kit::Event e = event;
    do {
        // MakeLocal counts from the divider's present position, so the distance already moved is
        // added back before clamping. With slacks of 50 and 30, a divider moved by 10 and a
        // pointer 25 further right, the target is 35, held at 30, and the step sent is 20.
        const int wanted = MakeLocal(e.Where).X - pressX;
        const int moved = Origin.X - startX;
        const int target = std::clamp(moved + wanted, -leftSlack, rightSlack);
        const int delta = target - moved;
        if (delta != 0) {
            // The loop does not shift the divider itself. HandleBroadcast does that when the
            // notice reaches it, and the next pass reads the result from Origin.X.
            kit::Event notice = kit::Event::MakeBroadcast(Notice::DividerMoved);
            notice.SetInfoInt(delta);
            TellOwner(*this, Notice::DividerMoved, notice.Info);
        }
    } while (NextMouseEvent(e, kit::EvMouseMove));
    // Same condition as when the cursor was set, so the previous one is put back only if it was
    // replaced.
    if (app != nullptr && cursor != nullptr) app->Gfx.UseMouseCursor(previous);
    ConsumeEvent(event);
}

void PaneDivider::HandleBroadcast(kit::Event& event) {
    if (event.Command == Notice::DividerMoved) {
        // The notice carries a step and not a position, so a receiver has to apply each one
        // exactly once to stay in line with the panes.
        ShiftBy(static_cast<int>(event.InfoInt()), 0);
        return;
    }
    kit::View::HandleBroadcast(event);
}

void PaneDivider::Load(kit::Stream& stream) {
    kit::View::Load(stream);
    // Left link, then right: the order Store writes them in.
    ReadSiblingLink(stream, leftPane);
    ReadSiblingLink(stream, rightPane);
    // The cursor is not in the stream, and the default constructor leaves it null.
    cursor = FetchBitmap(WindowArt::DividerCursor);
}

void PaneDivider::Store(kit::Stream& stream) const {
    kit::View::Store(stream);
    WriteSiblingLink(stream, leftPane);
    WriteSiblingLink(stream, rightPane);
}

// --- Totals --------------------------------------------------------------------------------

std::string TotalsText(std::uint64_t bytes, std::uint64_t files, bool tagged) {
    // There is no singular form: one file of 10 bytes reads " 10 bytes in 1 files".
    return " " + FormatThousands(bytes) + " bytes in " + FormatThousands(files) +
           (tagged ? " tagged files" : " files");
}

std::string FileTotalsView::Text() const {
    return TotalsText(bytes, files, false);
}

std::string TaggedTotalsView::Text() const {
    return TotalsText(bytes, files, true);
}

std::string_view FileTotalsView::ColorTable() const {
    static constexpr char table[] = {25, 25};
    return {table, sizeof table};
}

void FileTotalsView::Draw(kit::DrawContext& dc) {
    const std::uint16_t color = GetColor(GetState(kit::StateActive) ? 2 : 1);
    dc.DrawTextInRect(Extent(), shown ? Text() : std::string(), 0, color,
                      kit::TextFillBackground);
}

void FileTotalsView::StateChanged(std::uint16_t bit, bool on) {
    kit::View::StateChanged(bit, on);
    // Draw picks its color by the active state, so a change of that bit needs a redraw.
    if (bit == kit::StateActive) DrawView();
}

// Moves the left edge and leaves the right one in place: a step of +10 makes the view 10 narrower.
void FileTotalsView::FollowDivider(int delta) {
    kit::Rect b = Bounds();
    b.Left += delta;
    BoundsChanged(b);
}

void FileTotalsView::HandleBroadcast(kit::Event& event) {
    // The event is not consumed, because the tagged totals are taken from the same notice.
    if (event.Command == Notice::Totals && event.Info != nullptr) {
        const auto* totals = static_cast<const FileTotals*>(event.Info);
        files = totals->Files;
        bytes = totals->Bytes;
        shown = true;
        DrawView();
    } else if (event.Command == Notice::DividerMoved) {
        FollowDivider(static_cast<int>(event.InfoInt()));
    }
}

// Does not call the base handler, which would put the totals of all listed files into the same two
// fields.
void TaggedTotalsView::HandleBroadcast(kit::Event& event) {
    if (event.Command == Notice::Totals && event.Info != nullptr) {
        const auto* totals = static_cast<const FileTotals*>(event.Info);
        files = totals->TaggedFiles;
        bytes = totals->TaggedBytes;
        shown = true;
        DrawView();
    } else if (event.Command == Notice::TagChanged && event.Info != nullptr) {
        const auto* item = static_cast<const FileItem*>(event.Info);
        // The flag already holds the new state when the notice arrives, and the counts are
        // adjusted by this one item until the next Totals notice replaces them. Sending it twice
        // for one change would count the file twice.
        if (item->tagged) {
            ++files;
            bytes += item->size;
        } else {
            // Both counts are unsigned, so they stop at 0 instead of wrapping to a huge number:
            // 100 bytes less an item of 150 gives 0.
            files = files > 0 ? files - 1 : 0;
            bytes = bytes >= item->size ? bytes - item->size : 0;
        }
        shown = true;
        DrawView();
        ConsumeEvent(event);
    } else if (event.Command == Notice::DividerMoved) {
        FollowDivider(static_cast<int>(event.InfoInt()));
    }
}

// --- Free space ----------------------------------------------------------------------------

std::string FreeSpaceText(std::int64_t kb) {
    // A negative amount stands for unknown free space.
    if (kb < 0) return {};
    std::string text;
    // The decimal is cut, not rounded: 1536 gives 1 and 512 * 10 / 1024 = 5, so "1.5Mb free",
    // while 2047 still reads "1.9Mb free".
    if (kb >= 1024)
        text = FormatThousands(std::uint64_t(kb / 1024)) + "." +
               std::to_string(((kb % 1024) * 10) / 1024) + "Mb free";
    else
        text = FormatThousands(std::uint64_t(kb)) + "kb free";
    if (text.size() > 31) text.resize(31);
    return text;
}

std::string_view FreeSpaceView::ColorTable() const {
    static constexpr char table[] = {25, 25};
    return {table, sizeof table};
}

// Asks the drive and keeps the finished text, so that repainting does not query the drive again.
void FreeSpaceView::Update() {
    text = drive != nullptr ? FreeSpaceText(drive->FreeKilobytes()) : std::string();
    DrawView();
}

void FreeSpaceView::Draw(kit::DrawContext& dc) {
    dc.DrawTextInRect(Extent(), text, 0, GetColor(1), kit::TextFillBackground);
}

void FreeSpaceView::HandleBroadcast(kit::Event& event) {
    switch (event.Command) {
    case kit::CmdDriveChanged:
        drive = static_cast<kit::Drive*>(event.Info);
        Update();
        return;
    case Notice::DirSelected:
        // A selected directory supplies the drive only while none is known; after that
        // CmdDriveChanged decides.
        if (drive == nullptr && event.Info != nullptr) {
            drive = static_cast<DirectoryNode*>(event.Info)->drive;
            Update();
        }
        return;
    case CmdDriveReread:
    case CmdDirectoryCreated:
    case CmdDirectoryRemoved:
    case CmdDriveFree:
    case Broadcast::DragEnd:
    case Broadcast::FormatDone:
        Update();
        return;
    case CmdPathChanged: {
        const auto* path = static_cast<const std::string*>(event.Info);
        // Without a path any drive may be meant, so the space is read again. Otherwise the path
        // has to begin with the drive's text, case included: with "C:", a change in "C:\DOS"
        // counts and one in "D:\DOS" does not.
        if (drive != nullptr && (path == nullptr || path->compare(0, drive->text.size(),
                                                                  drive->text) == 0))
            Update();
        return;
    }
    default:
        kit::View::HandleBroadcast(event);
    }
}

} // namespace norp
