// The file list pane of a tree window: the files of one directory node, read step by step
// while the program is idle and sorted by the window's preference, one row per file with its
// kind icon, name and the chosen size, date, time and attribute columns; it reports totals
// to its window and follows the model's broadcasts.
#pragma once

#include "filemanager/fsmodel/file_item_list.h"
#include "filemanager/windows/item_runs.h"
#include "filemanager/windows/window_notices.h"
#include "kit/controls/list_viewer.h"
#include "kit/dos/dos_layer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace kit {
class Bitmap;
}

namespace norp {

class DirectoryNode;
class DosDrive;
struct DisplaySettings;

// Entries a scan reads in one idle pass.
constexpr int ScanBatch = 16;

class FileListPane : public kit::ListViewer {
public:
    FileListPane();
    FileListPane(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar);
    ~FileListPane() override;

    bool ScanComplete = true;
    bool ResetOnCommit = false;
    std::unique_ptr<FileItemList> Items;
    std::int16_t AnchorIndex = 0;
    int NameColumnWidth = 0;
    int SizeColumnWidth = 0;
    std::uint16_t AttrExclusion = 0x16;
    std::int16_t TextIndent = 0;
    std::int16_t IconHeight = 0;
    std::array<kit::Bitmap*, 5> KindIcons{};
    DirectoryNode* Directory = nullptr; // not owned; nil after it was removed
    DisplaySettings* Settings = nullptr;
    bool KeepTags = false;
    bool CtrlWasDown = false;
    kit::SearchRecord SearchRecord;
    std::string RefocusName;
    int hOffset = 0;

    void InitCommon();
    bool GetFocusedItem(FileItem*& item) const;
    FileItem* FocusedItem() const;
    bool IsSelected(std::int32_t index) const override { return IsTagged(index); }
    bool IsTagged(std::int32_t index) const;

    // Starts reading the directory shown (another directory when node is given: reset).
    void StartScan(DirectoryNode* node);
    void CommitScan(bool reset);
    void ResetList() { CommitScan(true); }
    void EndScan(bool reset);
    // Reads what is left of a running scan and commits it.
    void CompleteScan();
    // One entry; true when the directory was read to its end.
    bool ReadNextEntry(bool first);
    // One idle pass: up to ScanBatch entries.
    bool ScanStep();
    bool IdleWork() override { return ScanStep(); }

    // The row texts of an item under the window's display fields.
    void FormatColumns(const FileItem& item, std::string& name, std::string& size,
                       std::string& rest) const;
    void RedrawMarked();
    void ClearRedrawMarks();

    void Draw(kit::DrawContext& dc) override;
    void DrawItem(kit::DrawContext& dc, std::int32_t index, const kit::Rect& r,
                  std::uint16_t color) override;
    void DrawEmpty(kit::DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleBroadcast(kit::Event& event) override;
    void HandleKey(kit::Event& event) override;
    void HandleMouseDown(kit::Event& event) override;
    void HandleCommand(kit::Event& event) override;
    // Focus moves carry the tag with them unless KeepTags is set (FocusTagging).
    void FocusItem(std::int32_t index) override;
    // Space on a row, or a double click on a file without a viewer: runs it (106).
    void ItemChosen(std::int32_t index) override;

    // --- Tagging and the per-file commands -------------------------------------------------
    // Tags or untags an item: marked for the redraw and announced (3104) once per change.
    void SetTag(FileItem& item, bool on);
    // The row becomes the only tagged row and the focused one.
    void SelectOnly(std::int32_t row);
    void RunFileCommand(std::uint16_t command, bool ask);
    void CopyDialog(FileItem& item);
    void DeleteTagged();
    void RenameDialog(FileItem& item);
    void EditAttributes(FileItem& item);
    virtual void BeginDrag(kit::Point where, std::int32_t row);
    void StateChanged(std::uint16_t bit, bool on) override;
    void SetFont(const kit::FontRef& font) override;
    void SizeRange(kit::Point& min, kit::Point& max) override;
    void RangeChanged() override;
    void BoundsChanged(const kit::Rect& bounds) override;

    // The list viewer's form, then u16 AttrExclusion.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    // Reverse (116), clear (117) or tag per wildcard (118).
    void ChangeTags(std::uint16_t command);
    bool DropAt(void* operation);
    // Waits for the pointer to move with the left button held, then drags; false when the
    // button went up first.
    bool DragTest(kit::Event& event, std::int32_t row);
    void ResetRows();
    // Totals, column widths and the row count of the list shown.
    FileTotals MeasureRows(bool reset);
    void Forget(); // the directory is gone: no rows, no directory
    void ReleaseIcons();
    // What a running scan has read: sorted runs, and the totals and column widths so far.
    struct ScanState {
        FileTotals Totals;
        int WidestName = 0, WidestSize = 0, WidestRest = 0;
        const kit::Font* MeasuredIn = nullptr; // the font the first widths were taken in
        bool MixedFonts = false;               // later ones were taken in another
    };
    void Account(const FileItem& item, ScanState& state) const;
    // Column widths and the row count from what was accounted.
    void ShowRows(const ScanState& state, bool reset);
    FileSortKey SortKey() const;
    bool searchOpen_ = false;
    bool settingRows_ = false; // the row count and sizes are being set
    // The drive and path of the directory last read: its node may be gone by the time the
    // tree announces it again.
    const DosDrive* shownDrive_ = nullptr;
    std::string shownPath_;
    bool scanning_ = false; // a scan was started and not committed yet
    bool readDone_ = false; // its directory was read to the end; the runs are being merged
    ItemRuns runs_;
    ScanState scan_;
    std::unique_ptr<FileItemList> order_; // the comparator of the running scan
    std::unordered_set<std::string> taggedNames_; // tags carried over by a rescan
};

} // namespace norp
