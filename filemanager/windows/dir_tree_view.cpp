// The directory tree view: rows from the walk of the expanded nodes, drawing, limits, focus
// announcement, the few keys and broadcasts that keep it in step with the model, and its
// stored form.
#include "filemanager/windows/dir_tree_view.h"

#include "filemanager/app/commands.h"
#include "filemanager/app/display_settings.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/windows/window_helpers.h"
#include "filemanager/windows/window_notices.h"
#include "kit/core/stream.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/group.h"
#include "kit/views/scroll_bar.h"

#include <algorithm>

namespace norp {

// --- The outline ---------------------------------------------------------------------------

int OutlineView::SubdirCount(const DirectoryNode& node) const {
    // Shows a tree of DirectoryNode objects as numbered rows and keeps it in step with the model.
    // Rows are not stored: WalkVisible counts them from the root for drawing, measuring and
    // lookups. A branch is open when its children have been read, so closing frees nodes.
    // announced_ is the directory last told to the owner and must be moved off nodes before they
    // go; announcedPath_ lets TreeChanged find its row again afterwards. Broadcasts bring in
    // changes made elsewhere, and the stored form keeps names and counts while the directories are
    // read anew.
    return node.ChildCount();
}

DirectoryNode* OutlineView::SubdirAt(const DirectoryNode& node, int index) const {
    return node.ChildAt(index);
}

bool OutlineView::BranchHasSubdirs(const DirectoryNode& node) const {
    return node.hasSubdirectories;
}

bool OutlineView::BranchIsOpen(const DirectoryNode& node) const {
    // There is no separate open flag: having children is being open, so a directory whose reading
    // found none counts as closed.
    return node.HasChildren();
}

// Visits the node and then its open subtree, parents before children, with row counting on through
// the whole recursion. True means the walk was stopped and found is set; without stopAtFirst the
// visitor's answer is ignored and the walk runs to the end.
bool OutlineView::Visit(DirectoryNode& node, int level, int& row, ContinuationSet& continuation,
                        bool last, const RowVisitor& visit, bool stopAtFirst,
                        DirectoryNode*& found) const {
    const bool hasSubdirs = BranchHasSubdirs(node);
    const bool open = BranchIsOpen(node);
    int flags = 0;
    if (last) flags |= RowFlag::LastChild;
    if (hasSubdirs && open) flags |= RowFlag::Expanded;
    // Clear only for a closed branch that has subdirectories, so an open branch carries this flag
    // together with Expanded.
    if (!hasSubdirs || open) flags |= RowFlag::NothingToOpen;
    ++row;
    if (visit(node, level, row, continuation, flags) && stopAtFirst) {
        found = &node;
        return true;
    }
    if (!(hasSubdirs && open)) return false;
    // The children's marks: this node's level continues below when it is not the last.
    continuation.resize(std::size_t(level) + 1, false);
    continuation[std::size_t(level)] = !last;
    const int count = SubdirCount(node);
    for (int i = 0; i < count; ++i) {
        DirectoryNode* child = SubdirAt(node, i);
        if (child == nullptr) continue;
        if (Visit(*child, level + 1, row, continuation, i == count - 1, visit, stopAtFirst,
                  found))
            return true;
        // The walk below a child may have lengthened the marks. They are cut back to this level,
        // so that the next child sees only those of its own ancestors.
        continuation.resize(std::size_t(level) + 1);
    }
    return false;
}

// Gives the node at which the visitor stopped the walk, or null when there is no root, nothing
// matched or stopAtFirst is false.
DirectoryNode* OutlineView::WalkVisible(const RowVisitor& visit, bool stopAtFirst) const {
    DirectoryNode* root = TreeRoot();
    if (root == nullptr) return nullptr;
    // Visit counts up before it calls the visitor, so the root becomes row 0.
    int row = -1;
    ContinuationSet continuation;
    DirectoryNode* found = nullptr;
    Visit(*root, 0, row, continuation, true, visit, stopAtFirst, found);
    return found;
}

// Costs a walk from the root down to the row. A negative row, as when nothing has the focus, and a
// row past the end both give null.
DirectoryNode* OutlineView::NodeAtRow(int row) const {
    if (row < 0) return nullptr;
    return WalkVisible([row](DirectoryNode&, int, int r, const ContinuationSet&,
                             int) { return r == row; },
                       true);
}

// Compares addresses and never looks into node, so null or a node of another tree simply gives -1,
// as does one inside a closed branch.
int OutlineView::RowOfNode(const DirectoryNode* node) const {
    int found = -1;
    WalkVisible(
        [&](DirectoryNode& n, int, int r, const ContinuationSet&, int) {
            if (&n != node) return false;
            found = r;
            return true;
        },
        true);
    return found;
}

int OutlineView::VisibleRowCount() const {
    int count = 0;
    // The visitor counts and then answers false, so no row ends the walk.
    WalkVisible([&count](DirectoryNode&, int, int, const ContinuationSet&,
                         int) { return ++count, false; },
                false);
    return count;
}

// Builds two characters for each level above the node and two for the node itself, then drops the
// first, which leaves 2 * level + 1. The root gives just \xC4; a last child at level 1 gives \xFF
// \xC0 \xC4.
std::string BuildLinePrefix(int level, const ContinuationSet& continuation, int flags) {
    // Code page 437 characters: a blank, a vertical line, a branch to the right, a corner, and the
    // horizontal line four times.
    static constexpr char Glyph[8] = {'\xFF', '\xB3', '\xC3', '\xC0',
                                      '\xC4', '\xC4', '\xC4', '\xC4'};
    std::string prefix;
    prefix.reserve(std::size_t(std::max(level, 0)) * 2 + 2);
    for (int i = 0; i < level; ++i) {
        // The mark tells whether the ancestor at this level has siblings further down, whose
        // vertical line must pass this row.
        const bool goesOn = std::size_t(i) < continuation.size() && continuation[std::size_t(i)];
        prefix += goesOn ? Glyph[1] : Glyph[0];
        prefix += Glyph[0];
    }
    prefix += (flags & RowFlag::LastChild) ? Glyph[3] : Glyph[2];
    // The index is 6 or 7 as long as NothingToOpen is 1; a larger flag value would read past the
    // table. Both entries hold the same line, so the flag does not alter the prefix.
    prefix += Glyph[6 + (flags & RowFlag::NothingToOpen)];
    // The root has no line to its left, so the outermost column is removed from every row.
    prefix.erase(0, 1);
    return prefix;
}

// --- The tree view -------------------------------------------------------------------------

namespace {

// Climbs the parent pointers, so each ancestor of node must still exist. A node already taken out
// of its parent's list passes too, if its parent pointer was left in place.
bool InTree(const DirectoryNode* node, const DirectoryNode* root) {
    if (node == nullptr || root == nullptr) return false;
    while (node->parent != nullptr)
        node = node->parent;
    return node == root;
}

} // namespace

DirTreeView::DirTreeView() {
    Options |= kit::OptionSelectable | kit::OptionFirstClick;
    // The horizontal bar counts pixels and is set by UpdateHorizontalBar from hOffset.
    OwnHorizontalBar = true;
}

DirTreeView::DirTreeView(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar)
    : OutlineView() {
    SetBounds(bounds);
    HScrollBar = hBar;
    VScrollBar = vBar;
    Options |= kit::OptionSelectable | kit::OptionFirstClick;
    OwnHorizontalBar = true;
}

DirTreeView::~DirTreeView() {
    ReleaseIcons();
    root_.reset();
}

const kit::Font& DirTreeView::Fixed() const {
    return FixedFontOr(GetFont());
}

void DirTreeView::ReleaseIcons() {
    for (int i = WindowArt::FolderIconCount - 1; i >= 0; --i)
        ReleaseBitmap(icons_[std::size_t(i)]);
}

void DirTreeView::LoadIcons() {
    dropRow = previousDropRow = -1;
    // The old bitmaps go first, so that each fetch is matched by one release when the icons are
    // loaded again.
    ReleaseIcons();
    for (int i = 0; i < WindowArt::FolderIconCount; ++i)
        icons_[std::size_t(i)] = FetchBitmap(std::uint16_t(WindowArt::FirstFolderIcon + i));
    if (icons_[0] != nullptr) {
        // The icon's width and a gap of 2 pixels before the caption: 16 gives 18. GlyphHit counts
        // the gap as part of the icon.
        iconAdvance = std::int16_t(icons_[0]->Width() + 2);
        iconHeight = std::int16_t(icons_[0]->Height());
    }
    const kit::Font& font = GetFont();
    ItemHeight = std::int16_t(font.Height());
    glyphHalfWidth = std::uint8_t(Fixed().CharWidth(0xFF) >> 1);
}

// Records the directory shown and tells the owner; the focus and the drawing are the caller's
// part. The path is copied because it is needed after the node is gone. Null clears both and sends
// nothing.
void DirTreeView::Announce(DirectoryNode* node) {
    announced_ = node;
    announcedPath_ = node != nullptr ? node->GetPath() : std::string();
    if (node != nullptr) TellOwner(*this, Notice::DirSelected, node);
}

void DirTreeView::SetDrive(kit::Drive* drive) {
    // Null or a drive of another kind gives an empty tree.
    auto* dos = dynamic_cast<DosDrive*>(drive);
    std::unique_ptr<DirectoryNode> fresh;
    if (dos != nullptr) {
        const bool all = settings != nullptr && settings->ShowHiddenSystem != 0;
        fresh = dos->NewRootDirectory(all ? MaskAllDirectories : MaskVisibleDirectories);
    }
    // The old tree goes only after the new root was announced, so that nothing shows a
    // node of it once it is freed.
    std::unique_ptr<DirectoryNode> old = std::move(root_);
    root_ = std::move(fresh);
    drive_ = root_ ? dos : nullptr;
    FocusIndex = -1;
    PrevFocus = -1;
    typedLength = 0;
    hOffset = 0;
    announced_ = nullptr;
    RefreshLimits(true);
    // Puts the focus on the new root and toggles its branch, which shows the first level of
    // directories.
    SelectNode(0);
    // With the path empty this view no longer answers the current directory query.
    if (!root_) announcedPath_.clear();
    old.reset();
}

// Takes ownership of a finished tree. Unlike SetDrive it neither selects nor announces a
// directory, so the owner hears of none until something else does so.
void DirTreeView::AdoptRoot(DosDrive* drive, std::unique_ptr<DirectoryNode> root) {
    std::unique_ptr<DirectoryNode> old = std::move(root_);
    root_ = std::move(root);
    drive_ = root_ ? drive : nullptr;
    announced_ = nullptr;
    announcedPath_.clear();
    RefreshLimits(true);
    old.reset();
}

// The row count and limits are left to the callers, which follow with RefreshLimits or, after a
// whole branch, with TreeChanged.
void DirTreeView::SetBranchOpen(DirectoryNode& node, bool open) {
    // Closing frees the nodes below: the directory shown moves up to this one first.
    if (!open && announced_ != nullptr && announced_ != &node &&
        AtOrBelow(announcedPath_, node.GetPath())) {
        const int row = RowOfNode(&node);
        if (row >= 0) {
            // The focus is set directly and announced by hand, before Rescan takes away the node
            // that was shown.
            FocusIndex = row;
            Announce(&node);
        }
    }
    node.Rescan(open, true);
}

// Focuses the row and then toggles its branch: calling it on an open directory closes it.
void DirTreeView::SelectNode(int row) {
    if (row != FocusIndex) MoveFocusTo(row);
    DirectoryNode* node = NodeAtRow(FocusIndex);
    if (node != nullptr && !node->IsBusy() && node->hasSubdirectories) {
        SetBranchOpen(*node, !BranchIsOpen(*node));
        RefreshLimits(false);
    }
}

std::string DirTreeView::LinePrefix(int level, const ContinuationSet& continuation,
                                    int flags) const {
    return BuildLinePrefix(level, continuation, flags);
}

std::string DirTreeView::NodeCaption(const DirectoryNode& node, std::uint8_t& iconIndex) const {
    iconIndex = 0;
    if (node.hasSubdirectories) ++iconIndex;
    if (node.HasChildren()) ++iconIndex;
    if (node.IsRoot() && drive_ != nullptr) return kit::Utf8ToCp437(drive_->Caption());
    return kit::Utf8ToCp437(kit::ApplyNameCase(node.name, NameCaseModeOf(settings)));
}

// Measures every shown row, not just those in view, as the scroll width is that of the widest. A
// prefix of 24, a caption of 60 and an iconAdvance of 18 make 102 pixels.
void DirTreeView::RefreshLimits(bool reset) {
    const kit::Font& fixed = Fixed();
    const kit::Font& font = GetFont();
    int count = 0, widest = 0;
    WalkVisible(
        [&](DirectoryNode& node, int level, int, const ContinuationSet& continuation, int flags) {
            ++count;
            std::uint8_t icon = 0;
            const int width = fixed.TextWidth(LinePrefix(level, continuation, flags)) +
                              font.TextWidth(NodeCaption(node, icon));
            widest = std::max(widest, width);
            return false;
        },
        false);
    // The row height follows the font (resolved only once the view is in the application).
    SetRangeAndItemSize(count, widest + iconAdvance, font.Height(), reset);
    // Closing a branch can leave fewer rows than the focus index; an empty tree gives -1.
    if (FocusIndex >= Range) FocusIndex = Range - 1;
    hOffset = ClampPixelOffset(hOffset, ItemWidth, Size.X);
    UpdateHorizontalBar();
}

void DirTreeView::UpdateHorizontalBar() {
    SetPixelScrollBar(HScrollBar, hOffset, ItemWidth, Size.X);
}

// Gives the row of the path itself or of its deepest ancestor shown, and -1 when neither is there.
// For C:\A\B\C with C:\A\B closed it is the row of C:\A\B.
int DirTreeView::RowOfPath(const std::string& path) const {
    int best = -1;
    std::size_t bestLength = 0;
    WalkVisible(
        [&](DirectoryNode& node, int, int r, const ContinuationSet&, int) {
            const std::string p = node.GetPath();
            if (p == path) {
                best = r;
                return true;
            }
            if (AtOrBelow(path, p) && p.size() >= bestLength) {
                best = r;
                bestLength = p.size();
            }
            return false;
        },
        true);
    return best;
}

void DirTreeView::TreeChanged() {
    RefreshLimits(false);
    if (!root_) return;
    // Rows shift when branches change, so the focus is found again by the path of the directory
    // shown; the old index serves only when no path is known.
    const int row = announcedPath_.empty() ? std::max(FocusIndex, 0) : RowOfPath(announcedPath_);
    DirectoryNode* node = NodeAtRow(row < 0 ? 0 : row);
    FocusIndex = row < 0 ? 0 : row;
    ScrollToFocus();
    UpdateBars();
    UpdateHorizontalBar();
    DrawView();
    // A node read again has a new address under the same path, and a renamed one a new path at the
    // same address; the owner has to hear of both.
    if (node != announced_ || (node != nullptr && node->GetPath() != announcedPath_))
        Announce(node);
}

void DirTreeView::AddNodeLike(const DirectoryNode& made) {
    if (!root_ || made.parent == nullptr) return;
    // By host identity: the directory may be shown here under another letter.
    const DirectoryNode& madeParent = *made.parent;
    DirectoryNode* mine =
        WalkVisible([&madeParent](DirectoryNode& n, int, int, const ContinuationSet&,
                                  int) { return SameHostDirectory(n, madeParent); },
                    true);
    if (mine == nullptr) return;
    mine->hasSubdirectories = true;
    // An open directory shows the new one at once; a closed one reads it when opened.
    if (mine->HasChildren() && mine->FindChild(made.name) == nullptr) {
        // Under another letter the node is read through this tree's own drive.
        if (mine->drive == made.drive)
            mine->InsertChild(made.Clone(mine, true));
        else if (std::unique_ptr<DirectoryNode> child = mine->NewChild(made.name))
            mine->InsertChild(std::move(child));
    }
}

void DirTreeView::DropNodeOfPath(const DirectoryNode& removed) {
    if (!root_ || removed.IsRoot() || removed.parent == nullptr) return;
    // The removed directory is gone from the disk: its parent is found by host identity
    // (it may be shown here under another letter), then the child by name.
    const DirectoryNode& removedParent = *removed.parent;
    DirectoryNode* parent = WalkVisible(
        [&removedParent](DirectoryNode& n, int, int, const ContinuationSet&, int) {
            return n.HasChildren() && SameHostDirectory(n, removedParent);
        },
        true);
    DirectoryNode* mine = parent != nullptr ? parent->FindChild(removed.name) : nullptr;
    if (mine == nullptr) return;
    const std::string path = mine->GetPath();
    if (announced_ != nullptr && AtOrBelow(announcedPath_, path)) {
        const int row = RowOfNode(parent);
        FocusIndex = std::max(row, 0);
        Announce(parent);
    }
    parent->RemoveChild(mine, 0);
    TreeChanged();
}

// --- Drawing -------------------------------------------------------------------------------

std::string_view DirTreeView::ColorTable() const {
    static constexpr char table[] = {48, 49, 50, 51, 52, 53};
    return {table, sizeof table};
}

void DirTreeView::Draw(kit::DrawContext& dc) {
    const kit::Font& font = GetFont();
    const kit::Font& fixed = Fixed();
    const int rowHeight = std::max<int>(ItemHeight, 1);
    // Index 0 is unused so that the numbers match GetColor: 1 is the drop frame, 2 a plain row, 3
    // the focused row, and 4 the focused row while the view lacks the focus.
    const std::uint16_t colors[5] = {0, GetColor(1), GetColor(2), GetColor(3), GetColor(4)};
    const kit::Rect clip = dc.LocalClip();
    int top = 0;
    const std::int32_t firstRow = TopItem;
    // One row more than fits, for the partly visible one at the bottom: 100 pixels with rows of 16
    // give TopItem + 7.
    const std::int32_t lastRow = TopItem + std::max(Size.Y / rowHeight, 0) + 1;
    WalkVisible(
        [&](DirectoryNode& node, int level, int row, const ContinuationSet& continuation,
            int flags) {
            // Rows above the view are still walked, since they carry the numbering, but top does
            // not move for them.
            if (row < firstRow) return false;
            if (row > lastRow) return true;
            const kit::Rect r = kit::Rect::FromSize(0, top, Size.X, rowHeight);
            // Moves on for rows that are then skipped as well; otherwise the rows after them would
            // be drawn too high.
            top += rowHeight;
            bool wanted = true;
            if (DrawMode == kit::ListDrawFocusRows)
                wanted = row == FocusIndex || row == PrevFocus;
            else if (DrawMode == kit::ListDrawCustom)
                wanted = row == dropRow || row == previousDropRow;
            // True ends the walk once a row reaches the bottom of the clip, as no later row could
            // show.
            if (!wanted || r.Intersect(clip).Empty()) return r.Bottom >= clip.Bottom;
            std::uint8_t icon = 0;
            const std::string caption = NodeCaption(node, icon);
            std::uint16_t color = colors[2];
            if (row == FocusIndex) {
                color = Focused() ? colors[3] : colors[4];
                icon = std::uint8_t(icon + 3);
            }
            const std::string prefix = LinePrefix(level, continuation, flags);
            // GlyphHit repeats this formula to test clicks on the icon; the two have to change
            // together.
            const int x = fixed.TextWidth(prefix) - glyphHalfWidth - hOffset;
            const kit::DrawState saved = dc.Save();
            dc.IntersectClip(r);
            dc.FillRect(r, kit::Background(color));
            // The glyphs of the fixed font are taller than a row: their middles meet the row's.
            dc.SetFont(&fixed);
            // With rows of 13 pixels and a fixed font of 15 the text starts 1 pixel above the row,
            // and the clip cuts off what sticks out.
            dc.DrawText({-hOffset, r.Top + (rowHeight - fixed.Height()) / 2}, prefix,
                        kit::Foreground(color));
            dc.SetFont(&font);
            const int captionX = x + iconAdvance;
            dc.DrawText({captionX, r.Top}, caption, kit::Foreground(color));
            if (icons_[icon] != nullptr)
                dc.DrawImage({x, r.Top + (rowHeight - iconHeight) / 2 - 1}, *icons_[icon],
                             kit::ImageTransparent);
            if (row == dropRow)
                dc.FrameRect({x - 4, r.Top, captionX + font.TextWidth(caption) + 3, r.Bottom},
                             kit::Foreground(colors[1]));
            dc.Restore(saved);
            return r.Bottom >= clip.Bottom && DrawMode == kit::ListDrawAll;
        },
        true);
    // Clears the space under the last row, where top has stopped. The partial modes paint single
    // rows and leave it alone.
    if (DrawMode == kit::ListDrawAll && top < Size.Y)
        dc.FillRect({0, top, Size.X, Size.Y}, kit::Background(colors[2]));
}

int DirTreeView::PageSize() const {
    const int rowHeight = std::max(RowHeight(), 1);
    // Rounded up, so a partly visible row counts: 100 pixels with rows of 16 give 7. The result is
    // never below 1.
    return std::max(1, (Size.Y + rowHeight - 1) / rowHeight);
}

// --- Focus, keys and the mouse -------------------------------------------------------------

void DirTreeView::FocusItem(std::int32_t index) {
    // The typed prefix belongs to the name that had the focus, so the search starts afresh on
    // another row.
    typedLength = 0;
    UpdateBars();
    UpdateHorizontalBar();
    // Code that sets FocusIndex directly does not pass here and has to call Announce itself.
    if (index >= 0) Announce(NodeAtRow(index));
}

void DirTreeView::SizeRange(kit::Point& min, kit::Point& max) {
    OutlineView::SizeRange(min, max);
    const kit::Font& font = GetFont();
    // Room for 8 digits across and 4 lines down; the upper limit stays the one of the base class.
    min = {8 * font.CharWidth('0'), 4 * font.Height()};
}

void DirTreeView::StateChanged(std::uint16_t bit, bool on) {
    OutlineView::StateChanged(bit, on);
    if (bit == kit::StateFocused) {
        // The expand and collapse commands belong to the focused tree.
        if (kit::Application* app = kit::TheApplication()) app->SetCommandsEnabled(TreeCommandSet(), on);
        // The focused row has another color while the view lacks the focus, so both gain and loss
        // need a new drawing.
        DrawView();
    }
    // Fonts resolve only inside the application: a view loaded outside it measures again.
    if (bit == kit::StateExposed && on && ItemHeight != GetFont().Height()) {
        glyphHalfWidth = std::uint8_t(Fixed().CharWidth(0xFF) >> 1);
        RefreshLimits(false);
    }
}

bool DirTreeView::Validate(std::uint16_t command, void* info) {
    if (!OutlineView::Validate(command, info)) return false;
    // A stored tree whose drive is gone leaves no root: the window cannot come back.
    return !(loadedTree_ && !root_);
}

void DirTreeView::SetFont(const kit::FontRef& font) {
    OutlineView::SetFont(font);
    SetRangeAndItemSize(Range, ItemWidth, GetFont().Height(), false);
}

void DirTreeView::BoundsChanged(const kit::Rect& bounds) {
    OutlineView::BoundsChanged(bounds);
    // The offset depends on the width of the view, so it is fitted again before the bars are set
    // from it.
    hOffset = ClampPixelOffset(hOffset, ItemWidth, Size.X);
    UpdateBars();
    UpdateHorizontalBar();
}

void DirTreeView::HandleBroadcast(kit::Event& event) {
    switch (event.Command) {
    case kit::CmdScrollBarChanged:
        if (event.Info != nullptr && event.Info == HScrollBar) {
            hOffset = static_cast<kit::ScrollBar*>(event.Info)->Value;
            DrawView();
            return;
        }
        break;
    case kit::CmdDriveChanged:
        SetDrive(static_cast<kit::Drive*>(event.Info));
        return;
    case CmdDriveReread:
    case Broadcast::FormatDone:
        if (event.Info != nullptr && event.Info == drive_) SetDrive(drive_);
        return;
    case Broadcast::CurrentDirQuery: // the commands that run in the focused directory
        // The directory shown, for the commands that run or end in it.
        if (event.Info != nullptr && !announcedPath_.empty()) {
            // A root answers with its backslash: "C:" alone names the drive's current
            // directory.
            *static_cast<std::string*>(event.Info) =
                announcedPath_.size() == 2 ? announcedPath_ + "\\" : announcedPath_;
            ConsumeEvent(event);
        }
        return;
    case CmdNodeRescanned:
        // A whole branch being opened is counted once, at its end.
        if (bulkOpen_) return;
        if (InTree(static_cast<DirectoryNode*>(event.Info), root_.get())) TreeChanged();
        return;
    case CmdDirectoryCreated: {
        auto* child = static_cast<DirectoryNode*>(event.Info);
        if (child == nullptr) return;
        if (!InTree(child, root_.get())) AddNodeLike(*child);
        TreeChanged();
        return;
    }
    case CmdDirectoryRemoved: {
        auto* node = static_cast<DirectoryNode*>(event.Info);
        if (node == nullptr || node->parent == nullptr) return;
        if (InTree(node->parent, root_.get())) {
            // Out of this tree's chain already and freed after the notice: the shown
            // directory moves to its parent when it lay inside it.
            if (announced_ != nullptr && AtOrBelow(announcedPath_, node->GetPath())) {
                announcedPath_ = node->parent->GetPath();
                announced_ = nullptr;
            }
            TreeChanged();
        } else {
            DropNodeOfPath(*node);
        }
        return;
    }
    case Notice::SettingsChanged:
        settings = static_cast<DisplaySettings*>(event.Info);
        if (settings != nullptr && root_) {
            const std::uint16_t mask =
                settings->ShowHiddenSystem != 0 ? MaskAllDirectories : MaskVisibleDirectories;
            if (root_->ApplyMask(mask)) TreeChanged();
        }
        DrawView();
        return;
    case Notice::DividerMoved: {
        const int delta = static_cast<int>(event.InfoInt());
        EnlargeBy(delta, 0);
        if (HScrollBar != nullptr) HScrollBar->EnlargeBy(delta, 0);
        if (VScrollBar != nullptr) VScrollBar->ShiftBy(delta, 0);
        return;
    }
    default:
        if (HandleOperationBroadcast(event)) return;
        break;
    }
    OutlineView::HandleBroadcast(event);
}

// --- Stored form ---------------------------------------------------------------------------

void DirTreeView::Load(kit::Stream& stream) {
    OutlineView::Load(stream);
    LoadIcons();
    // The option bit tells whether a tree follows the base part in the stream; Store sets it by
    // the same rule.
    loadedTree_ = (Options & kit::OptionProgram) != 0;
    if (loadedTree_ && stream.Ok()) ReadTreeRoot(stream);
}

void DirTreeView::Store(kit::Stream& stream) const {
    auto& self = const_cast<DirTreeView&>(*this);
    const std::uint16_t options = Options;
    // The bit is put into Options only while the base class writes them, and the former value is
    // restored afterwards, so the view itself is unchanged.
    self.Options = std::uint16_t(Options & ~kit::OptionProgram);
    if (root_) self.Options |= kit::OptionProgram;
    OutlineView::Store(stream);
    self.Options = options;
    if (root_) WriteTreeBranch(stream, *root_);
}

void DirTreeView::WriteTreeBranch(kit::Stream& stream, const DirectoryNode& node) const {
    // The count is stored in 16 bits. The loop uses the same capped number, so the reader finds
    // exactly as many child records as announced.
    const int count = std::min(node.ChildCount(), 0xFFFF);
    stream.WriteFixedString(node.name, 255);
    stream.WriteU8(std::uint8_t(node.attributeMask & 0xFF));
    stream.WriteU16(std::uint16_t(count));
    // Children follow their parent's record directly, each with its own subtree. ReadTreeBranch
    // depends on this order.
    for (int i = 0; i < count && stream.Ok(); ++i)
        WriteTreeBranch(stream, *node.ChildAt(i));
}

void DirTreeView::ReadTreeRoot(kit::Stream& stream) {
    const std::string name = stream.ReadFixedString(255);
    const std::uint8_t mask = stream.ReadU8();
    const std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    root_.reset();
    drive_ = nullptr;
    // The root record names a drive: a letter and a colon.
    if (name.size() == 2 && name[1] == ':') {
        // When the drive is absent or unknown root_ stays null, and Validate later refuses the
        // view.
        if (auto* dos = dynamic_cast<DosDrive*>(kit::LookupDrive(name)); dos && !dos->absent) {
            root_ = dos->NewRootDirectory(mask == MaskAllDirectories ? MaskAllDirectories
                                                                     : MaskVisibleDirectories);
            if (root_) drive_ = dos;
        }
    }
    int records = 1;
    // Called even without a root, because the records must be read to bring the stream to whatever
    // follows the tree.
    if (count > 0) ReadTreeBranch(stream, root_.get(), count, 1, records);
    const std::int32_t focus = FocusIndex;
    Range = root_ ? VisibleRowCount() : 0;
    // The stored focus may lie past the end when directories have disappeared since: row 14 in a
    // tree that now shows 10 becomes 9.
    FocusIndex = std::min(focus, Range - 1);
    if (root_ && FocusIndex < 0) FocusIndex = 0;
}

void DirTreeView::ReadTreeBranch(kit::Stream& stream, DirectoryNode* node, int count, int depth,
                                 int& records) {
    // The depth comes from the stream and each level is a nested call, so it is bounded before
    // going further.
    if (depth > MaxStoredTreeDepth) {
        stream.Error(kit::StreamDataError, depth);
        return;
    }
    if (node != nullptr) {
        // The children come from the disk; the stored names only choose which of them are opened
        // in turn.
        node->Rescan(true, false);
        node->lastChange = 0;
    }
    for (int i = 0; i < count && stream.Ok(); ++i) {
        // Counts records across the whole tree, not for each branch, so that large counts at many
        // levels cannot add up without limit.
        if (++records > MaxStoredTreeRecords) {
            stream.Error(kit::StreamDataError, records);
            return;
        }
        const std::string name = stream.ReadFixedString(255);
        stream.ReadU8(); // the mask of a branch follows its root's
        const std::uint16_t children = stream.ReadU16();
        if (!stream.Ok()) return;
        // Nothing was open below this directory, so it stays closed and has no further records.
        if (children == 0) continue;
        // A directory that is gone gives null, and so do all below it; their records are read and
        // dropped to keep the place in the stream.
        DirectoryNode* child = node != nullptr && !name.empty() ? node->FindChild(name) : nullptr;
        ReadTreeBranch(stream, child, children, depth + 1, records);
    }
}

} // namespace norp
