// The directory tree of a tree window: an outline of one drive's DirectoryNode tree (the
// rows are the pre-order walk through the expanded nodes, the root row is the drive), its
// glyph prefixes, drawing, row limits, focus announcement and the stored form that brings
// the expanded branches back.
#pragma once

#include "kit/controls/list_viewer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Bitmap;
class Drive;
} // namespace kit

namespace norp {

class DirectoryNode;
class DosDrive;
struct DisplaySettings;

// Per-level continuation marks of a row: entry n is true when the branch at level n goes
// on below the row (a vertical line is drawn in that column). Grows with the depth, so a
// tree of any depth draws correctly.
using ContinuationSet = std::vector<bool>;

// Row flags of the walk.
namespace RowFlag {
constexpr int NothingToOpen = 1; // no subdirectories, or expanded already
constexpr int Expanded = 2;
constexpr int LastChild = 4;
} // namespace RowFlag

// The abstract outline over a tree of directory nodes.
class OutlineView : public kit::ListViewer {
public:
    using RowVisitor = std::function<bool(DirectoryNode& node, int level, int row,
                                          const ContinuationSet& continuation, int flags)>;

    virtual DirectoryNode* TreeRoot() const = 0;
    virtual int SubdirCount(const DirectoryNode& node) const;
    virtual DirectoryNode* SubdirAt(const DirectoryNode& node, int index) const;
    virtual bool BranchHasSubdirs(const DirectoryNode& node) const;
    virtual bool BranchIsOpen(const DirectoryNode& node) const;
    bool IsFocusedRow(int row) const { return row == FocusIndex; }

    // Visits the visible rows in order; with stopAtFirst the first node the visitor
    // answers true for ends the walk and is returned. Nil otherwise.
    DirectoryNode* WalkVisible(const RowVisitor& visit, bool stopAtFirst) const;
    DirectoryNode* NodeAtRow(int row) const;
    // The row of a node of this tree, -1 when it is not visible.
    int RowOfNode(const DirectoryNode* node) const;
    int VisibleRowCount() const;

private:
    bool Visit(DirectoryNode& node, int level, int& row, ContinuationSet& continuation,
               bool last, const RowVisitor& visit, bool stopAtFirst,
               DirectoryNode*& found) const;
};

// The glyph prefix of a row at level with its continuation marks and row flags: 2 * level
// + 1 characters of code page 437 (blanks, vertical lines, a tee or a corner, a line).
std::string BuildLinePrefix(int level, const ContinuationSet& continuation, int flags);

// The deepest stored tree and the most records one may hold; a stored tree beyond them is
// refused as damaged.
constexpr int MaxStoredTreeDepth = 128;
constexpr int MaxStoredTreeRecords = 65535;

class DirTreeView : public OutlineView {
public:
    DirTreeView();
    explicit DirTreeView(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar);
    ~DirTreeView() override;

    std::int16_t typedLength = 0;
    std::int32_t dropRow = -1;
    std::int32_t previousDropRow = -1;
    std::int16_t iconAdvance = 0;
    std::int16_t iconHeight = 0;
    std::uint8_t glyphHalfWidth = 0;
    DisplaySettings* settings = nullptr;
    std::string focusPath;
    int hOffset = 0; // pixels scrolled to the left

    DirectoryNode* TreeRoot() const override { return root_.get(); }
    DosDrive* GetDrive() const { return drive_; }

    // Shows the drive's root (nil: nothing), focused and opened one level.
    void SetDrive(kit::Drive* drive);
    // Takes a root made elsewhere (a copy of another window's tree) for drive.
    void AdoptRoot(DosDrive* drive, std::unique_ptr<DirectoryNode> root);
    // Opens or closes a node: a rescan of its subdirectories (closing drops its children).
    void SetBranchOpen(DirectoryNode& node, bool open);
    // Focuses the row and toggles its node.
    void SelectNode(int row);
    void RefreshLimits(bool reset);
    std::string LinePrefix(int level, const ContinuationSet& continuation, int flags) const;
    // The row's caption (the drive's caption for the root); sets iconIndex.
    std::string NodeCaption(const DirectoryNode& node, std::uint8_t& iconIndex) const;
    // The node whose path is path, or the nearest shown ancestor of it; its row.
    int RowOfPath(const std::string& path) const;
    // After the tree changed: the rows recounted, the focus found again by the path of the
    // node shown, and a new node announced when it differs from the one shown.
    void TreeChanged();

    void LoadIcons();
    void Draw(kit::DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleBroadcast(kit::Event& event) override;
    void HandleKey(kit::Event& event) override;
    void HandleMouseDown(kit::Event& event) override;
    int PageSize() const override;
    void FocusItem(std::int32_t index) override;
    void ItemChosen(std::int32_t index) override;
    void HandleCommand(kit::Event& event) override;

    // --- Keys, mouse, drops and the directory commands -----------------------------------
    // 0 collapse, 1 expand one level, 2 expand the whole branch (focused node), 3 expand
    // everything from the root; only on a node with subdirectories that is not busy.
    void OpenCloseBranch(int mode);
    // Opens the node and every directory below it, one rescan each, the rows recounted once.
    void OpenWholeBranch(DirectoryNode& node);
    // Toggles the focused row's branch (Space, a double click), then the kit's announcement.
    void ToggleFocused();
    // The typed-letter search with one more key (a letter or digit, or Backspace); false
    // when the key is not the search's.
    bool TypedSearch(const kit::Event& event);
    // Whether a screen point lies on the folder icon of row.
    bool GlyphHit(int row, kit::Point local) const;
    // The drag feedback: whether the operation's drag point lies inside the view (its target
    // set to the node under it when that can take a drop).
    bool DropTargetAt(void* operation);
    void ClearDropRow();
    bool HandleOperationBroadcast(kit::Event& event);

    void EditProperties(DirectoryNode& node);
    void CopyDirectory(DirectoryNode& node);
    void CreateDirectory();
    void DeleteDirectory(DirectoryNode& node);
    void RenameDirectory(DirectoryNode& node);
    // Another window renamed a directory below parentPath: this tree reads it again.
    void FollowRename(const std::string& parentPath);
    void SizeRange(kit::Point& min, kit::Point& max) override;
    void StateChanged(std::uint16_t bit, bool on) override;
    bool Validate(std::uint16_t command, void* info = nullptr) override;
    void SetFont(const kit::FontRef& font) override;
    void BoundsChanged(const kit::Rect& bounds) override;

    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    void ReadTreeRoot(kit::Stream& stream);
    void ReadTreeBranch(kit::Stream& stream, DirectoryNode* node, int count, int depth,
                        int& records);
    void WriteTreeBranch(kit::Stream& stream, const DirectoryNode& node) const;
    // Tells the owner which directory is shown now (3105), remembering it.
    void Announce(DirectoryNode* node);
    void UpdateHorizontalBar();
    void ReleaseIcons();
    const kit::Font& Fixed() const;
    // The node being removed (3311) belongs to another tree: this tree's own node of the
    // same path goes as well.
    void DropNodeOfPath(const DirectoryNode& removed);
    // A directory made through another tree: this tree shows it as well.
    void AddNodeLike(const DirectoryNode& made);

    std::unique_ptr<DirectoryNode> root_;
    DosDrive* drive_ = nullptr;
    std::array<kit::Bitmap*, 6> icons_{};
    DirectoryNode* announced_ = nullptr; // the node the owner was last told about
    std::string announcedPath_;
    bool loadedTree_ = false; // the stored form said a tree follows
    bool bulkOpen_ = false;   // rescans of a whole branch: the rows are recounted once
    bool renaming_ = false;   // this view announces its own rename
    void RunPopup(kit::Point where);
    void DragFocused();
};

} // namespace norp
