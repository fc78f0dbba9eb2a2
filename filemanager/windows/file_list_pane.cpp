// The file list pane: the idle scan of its directory, the commit that sorts and measures the
// rows, the row texts and drawing, and the broadcasts it follows.
#include "filemanager/windows/file_list_pane.h"

#include "filemanager/app/display_settings.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/windows/window_helpers.h"
#include "filemanager/windows/window_notices.h"
#include "kit/core/stream.h"
#include "kit/core/string_list.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/cp437_text.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/group.h"
#include "kit/views/scroll_bar.h"

#include <algorithm>

namespace norp {

namespace {

// The search attributes: every file kind but directories, less the excluded bits.
constexpr std::uint16_t ListedAttributes = 0x37;
// The FindFirst mask becomes 0x37 less 0x10, which is 0x27: read-only, hidden, system and archive
// files pass, directories do not.
constexpr std::uint16_t ShowAllExclusion = 0x10;
// With these bits taken out, 0x37 becomes 0x21, so hidden and system entries are no longer asked
// for.
constexpr std::uint16_t HideExclusion = 0x16;

} // namespace

// Items stays null and no icons are fetched until Load runs InitCommon, which is why many methods
// test Items first.
FileListPane::FileListPane() {
    Options |= kit::OptionSelectable | kit::OptionFirstClick;
    OwnHorizontalBar = true;
}

FileListPane::FileListPane(const kit::Rect& bounds, kit::ScrollBar* hBar, kit::ScrollBar* vBar) {
    SetBounds(bounds);
    HScrollBar = hBar;
    VScrollBar = vBar;
    Options |= kit::OptionSelectable | kit::OptionFirstClick;
    OwnHorizontalBar = true;
    InitCommon();
}

FileListPane::~FileListPane() {
    // A running scan is dropped: nothing is told to an owner that is going as well.
    if (searchOpen_) kit::EndFind(SearchRecord);
    runs_.Clear();
    Items.reset();
    ReleaseIcons();
}

void FileListPane::ReleaseIcons() {
    for (int i = WindowArt::KindIconCount - 1; i >= 0; --i)
        ReleaseBitmap(KindIcons[std::size_t(i)]);
}

// Runs from the sized constructor and again from Load, so it has to work on a fresh pane and on
// one already set up.
void FileListPane::InitCommon() {
    Items = std::make_unique<FileItemList>(30, 10, SortByName, false);
    ScanComplete = true;
    // Icons from an earlier call are given back before new ones are fetched, so fetches and
    // releases stay paired.
    ReleaseIcons();
    for (int i = 0; i < WindowArt::KindIconCount; ++i)
        KindIcons[std::size_t(i)] = FetchBitmap(std::uint16_t(WindowArt::FirstKindIcon + i));
    if (KindIcons[0] != nullptr) {
        // DrawItem puts the icon 2 pixels in, so the 4 extra pixels leave 2 on each side: a 16
        // pixel icon gives an indent of 20.
        TextIndent = std::int16_t(KindIcons[0]->Width() + 4);
        IconHeight = std::int16_t(KindIcons[0]->Height());
    }
    FocusIndex = -1;
    ResetRows();
}

// Leaves the pane with no rows. A row is as high as the taller of font and icon, and the width
// guard keeps a zero character width from dividing.
void FileListPane::ResetRows() {
    const kit::Font& font = GetFont();
    SetRangeAndItemSize(0, Size.X / std::max(font.AverageCharWidth(), 1),
                        std::max<int>(font.Height(), IconHeight), true);
}

// Null when no row has the focus (FocusIndex is -1). The item belongs to Items, so the pointer
// must not be kept across a commit, which replaces the list.
FileItem* FileListPane::FocusedItem() const {
    if (!Items || FocusIndex < 0 || FocusIndex >= Items->Count()) return nullptr;
    return Items->ItemAt(FocusIndex);
}

// Refuses while a scan runs, although the rows of the previous list stay in Items until the
// commit.
bool FileListPane::GetFocusedItem(FileItem*& item) const {
    item = nullptr;
    if (!ScanComplete) return false;
    item = FocusedItem();
    return item != nullptr;
}

// Items and Range are replaced at different steps of a commit, so the index is checked against
// both.
bool FileListPane::IsTagged(std::int32_t index) const {
    if (!Items || index < 0 || index >= Range || index >= Items->Count()) return false;
    return Items->ItemAt(index)->tagged;
}

// --- Scanning ------------------------------------------------------------------------------

void FileListPane::StartScan(DirectoryNode* node) {
    if (!ScanComplete) CommitScan(ResetOnCommit);
    ResetOnCommit = false;
    taggedNames_.clear();
    // The directory shown, announced again (new settings, a tree read anew): its list is
    // read again like a rescan, keeping the tags and the focused file. Only the drive and
    // the path kept from the last time are compared, since the node shown before may be gone.
    if (node != nullptr &&
        (Directory == nullptr || node->drive != shownDrive_ || node->GetPath() != shownPath_)) {
        Directory = node;
        ResetOnCommit = true;
    } else {
        if (node != nullptr) Directory = node;
        const FileItem* focused = FocusedItem();
        RefocusName = focused != nullptr ? focused->name : std::string();
        // Tags are carried over by name (case counts) in one hash lookup per entry.
        if (Items)
            for (int i = 0; i < Items->Count(); ++i)
                if (Items->ItemAt(i)->tagged) taggedNames_.insert(Items->ItemAt(i)->name);
    }
    if (Directory == nullptr) return;
    shownDrive_ = Directory->drive;
    shownPath_ = Directory->GetPath();
    ScanComplete = false;
    scanning_ = true;
    readDone_ = false;
    runs_.Clear();
    scan_ = {};
    order_ = std::make_unique<FileItemList>(1, 0, SortKey(),
                                            Settings != nullptr && Settings->SortDescending != 0);
    if (order_->sortKey == SortUnsorted)
        runs_.SetOrder({});
    else
        runs_.SetOrder([list = order_.get()](const FileItem& a, const FileItem& b) {
            return list->Compare(&a, &b) < 0;
        });
    if (ReadNextEntry(true)) EndScan(ResetOnCommit);
}

bool FileListPane::ReadNextEntry(bool first) {
    bool found;
    if (first) {
        const std::string mask = Settings != nullptr ? Settings->FileMask : std::string("*.*");
        if (searchOpen_) kit::EndFind(SearchRecord);
        found = Directory != nullptr &&
                Directory->FindFirst(mask, std::uint16_t(ListedAttributes & ~AttrExclusion),
                                     SearchRecord);
        searchOpen_ = true;
    } else {
        found = searchOpen_ && kit::FindNextEntry(SearchRecord);
    }
    if (!found) {
        searchOpen_ = false;
        // The end of the directory, a directory gone meanwhile (the tree follows that), or a
        // read that failed (a damaged or missing diskette, a failing disk): that one is
        // reported once, and the list shows what came before it.
        namespace Code = platform::dos::ErrCode;
        const kit::DosError error = kit::LastDosError();
        if (error != 0 && error != Code::FileNotFound && error != Code::PathNotFound &&
            error != Code::NoMoreFiles && Directory != nullptr)
            ReportFileError(static_cast<std::int16_t>(error), FileOp::Read, Directory->GetPath(),
                            FileButtons::Ok);
        return true;
    }
    if (SearchRecord.attr & (FileAttr::Directory | FileAttr::Volume)) return false;
    auto item = std::make_unique<FileItem>(SearchRecord.name, Directory, SearchRecord.attr,
                                           SearchRecord.size, SearchRecord.time);
    if (!ResetOnCommit && !taggedNames_.empty()) item->tagged = taggedNames_.contains(item->name);
    Account(*item, scan_);
    runs_.Add(std::move(item));
    return false;
}

// Returns true while work is left. With 40 files, StartScan reads 1, two passes read 16 each, and
// the third reads 7 and then meets the end; the merging passes and the commit follow.
bool FileListPane::ScanStep() {
    if (ScanComplete) return false;
    // Once the directory is read, the runs are merged one pair a pass before the commit.
    if (readDone_) {
        // MergeOnce gives true when nothing is left to merge; until then each pass ends here and
        // asks for another.
        if (!runs_.MergeOnce()) return true;
        ScanComplete = true;
        EndScan(ResetOnCommit);
        return false;
    }
    for (int i = 0; i < ScanBatch; ++i) {
        if (ReadNextEntry(false)) {
            readDone_ = true;
            return true;
        }
    }
    runs_.EndBatch();
    return true;
}

// A stored key above MaxSortKey is cut down to it, so the cast cannot give a key beyond the last
// one. Without settings the order is by name.
FileSortKey FileListPane::SortKey() const {
    return Settings != nullptr ? FileSortKey(std::min<std::uint16_t>(Settings->SortKey, MaxSortKey))
                               : SortByName;
}

void FileListPane::Account(const FileItem& item, ScanState& state) const {
    ++state.Totals.Files;
    state.Totals.Bytes += item.size;
    if (item.tagged) {
        ++state.Totals.TaggedFiles;
        state.Totals.TaggedBytes += item.size;
    }
    const kit::Font& font = GetFont();
    if (state.MeasuredIn == nullptr)
        state.MeasuredIn = &font;
    else if (state.MeasuredIn != &font)
        state.MixedFonts = true;
    std::string name, size, rest;
    FormatColumns(item, name, size, rest);
    state.WidestName = std::max(state.WidestName, font.TextWidth(name));
    state.WidestSize = std::max(state.WidestSize, font.TextWidth(size));
    state.WidestRest = std::max(state.WidestRest, font.TextWidth(rest));
}

// Blocks until the directory is read to its end, for callers that need the whole list now. If
// reading was already done, only the remaining merge and the commit are left.
void FileListPane::CompleteScan() {
    if (ScanComplete) return;
    while (!readDone_ && !ReadNextEntry(false)) {
    }
    ScanComplete = true;
    EndScan(ResetOnCommit);
}

void FileListPane::EndScan(bool reset) {
    CommitScan(reset);
    if (RefocusName.empty()) return;
    // Moving the focus normally carries the tag with it; KeepTags holds that off so that tags
    // restored by a rescan survive.
    KeepTags = true;
    MoveFocusTo(FindItemIndex(RefocusName, *Items));
    KeepTags = false;
    // Cleared so that a later scan does not jump back to this name.
    RefocusName.clear();
}

void FileListPane::CommitScan(bool reset) {
    if (searchOpen_) {
        kit::EndFind(SearchRecord);
        searchOpen_ = false;
    }
    ScanComplete = true;
    if (!scanning_) {
        ResetOnCommit = false;
        return;
    }
    scanning_ = false;
    readDone_ = false;
    // The runs are merged into one; the list takes them in that order without sorting again.
    std::vector<std::unique_ptr<FileItem>> sorted = runs_.Take();
    // Reading order descending: each entry goes in front of those read before it.
    if (order_ && order_->sortKey == SortUnsorted && order_->descending)
        std::reverse(sorted.begin(), sorted.end());
    // The list object itself stays: a file operation started from this pane holds it while
    // the refresh it lets through reads the directory again.
    if (!Items) Items = std::make_unique<FileItemList>(30, 10, SortByName, false);
    FileItemList& list = *Items;
    list.FreeAll();
    list.overflowed = false;
    list.SetOrder(order_ ? FileSortKey(order_->sortKey) : SortByName, order_ && order_->descending);
    list.SetLimit(static_cast<int>(std::min<std::size_t>(sorted.size(), MaxFileItems)));
    for (auto& item : sorted) {
        std::unique_ptr<kit::Object> object = std::move(item);
        if (!list.AtInsert(list.Count(), object)) {
            list.overflowed = true;
            break;
        }
    }
    sorted.clear();
    taggedNames_.clear();

    if (reset) {
        FocusIndex = -1;
        TopItem = 0;
        hOffset = 0;
        if (Items->overflowed)
            ShowMessage(MessageText::ById(WindowText::TooManyFiles), {},
                        MessageOption::Error | MessageOption::Ok);
    }
    ScanState done = scan_;
    // Only what fits is shown and counted; and widths taken before the pane was in the
    // application (a new or restored window starts its first scan before it is inserted)
    // were taken in another font.
    if (Items->overflowed || done.MixedFonts ||
        (done.MeasuredIn != nullptr && done.MeasuredIn != &GetFont())) {
        done = {};
        for (int i = 0; i < Items->Count(); ++i)
            Account(*Items->ItemAt(i), done);
    }
    ShowRows(done, reset);
    FileTotals totals = done.Totals;
    TellOwner(*this, Notice::Totals, &totals);
    scan_ = {};
    ResetOnCommit = false;
}

void FileListPane::ShowRows(const ScanState& state, bool reset) {
    NameColumnWidth = state.WidestName + TextIndent;
    SizeColumnWidth = state.WidestSize;
    settingRows_ = true;
    SetRangeAndItemSize(Items ? Items->Count() : 0,
                        NameColumnWidth + state.WidestSize + state.WidestRest + 4,
                        std::max<int>(GetFont().Height(), IconHeight), reset);
    settingRows_ = false;
    hOffset = ClampPixelOffset(hOffset, ItemWidth, Size.X);
    SetPixelScrollBar(HScrollBar, hOffset, ItemWidth, Size.X);
}

// Measures the present list afresh without a scan. The totals are returned only; the owner is not
// told.
FileTotals FileListPane::MeasureRows(bool reset) {
    ScanState state;
    for (int i = 0; Items && i < Items->Count(); ++i)
        Account(*Items->ItemAt(i), state);
    ShowRows(state, reset);
    return state.Totals;
}

// --- Row texts and drawing -----------------------------------------------------------------

void FileListPane::FormatColumns(const FileItem& item, std::string& name, std::string& size,
                                 std::string& rest) const {
    const std::uint32_t fields = Settings != nullptr ? Settings->DisplayFields : AllDisplayFields;
    // The fonts draw code page 437: the host's name is converted for the row only.
    name = kit::Utf8ToCp437(kit::ApplyNameCase(item.name, NameCaseModeOf(Settings)));
    size.clear();
    if (fields & 1) size = "  " + FormatThousands(item.size) + " ";
    rest.clear();
    const std::uint32_t mode = (fields & 6) >> 1;
    if (mode != 0) {
        rest = "   ";
        if (mode & 1) rest += FileDateText(item.time);
        if (mode == 3) rest += ' ';
        if (mode & 2) rest += FileTimeText(item.time);
    }
    if (fields & 8) rest += "   " + AttributeLetters(item.attributes);
}

// The length is given explicitly because the array has no closing zero. DrawItem asks for colors 2
// to 4 without the focus and 5 to 7 with it, so those entries must remain.
std::string_view FileListPane::ColorTable() const {
    static constexpr char table[] = {48, 49, 53, 51, 49, 52, 50};
    return {table, sizeof table};
}

void FileListPane::Draw(kit::DrawContext& dc) {
    const int rowHeight = std::max(RowHeight(), 1);
    if (Range <= 0 || !Items || Items->Count() == 0) {
        dc.FillRect(Extent(), kit::Background(GetColor(Focused() ? 5 : 2)));
        DrawEmpty(dc);
        return;
    }
    const int page = PageSize();
    int bottom = 0;
    for (int i = 0; i < page; ++i) {
        const std::int32_t index = TopItem + i;
        if (index >= Range || index >= Items->Count()) break;
        const kit::Rect r = kit::Rect::FromSize(0, i * rowHeight, Size.X, rowHeight);
        bottom = r.Bottom;
        DrawItem(dc, index, r, 0);
    }
    // The space below the last row is painted only in a full draw: three rows of 16 in a height of
    // 100 leave 48 to 100. A partial draw leaves it alone.
    if (DrawMode == kit::ListDrawAll && bottom < Size.Y)
        dc.FillRect({0, bottom, Size.X, Size.Y}, kit::Background(GetColor(Focused() ? 5 : 2)));
}

void FileListPane::DrawItem(kit::DrawContext& dc, std::int32_t index, const kit::Rect& row,
                            std::uint16_t) {
    const FileItem* item = Items ? Items->ItemAt(index) : nullptr;
    if (item == nullptr) return;
    // In a partial draw, rows without a change mark keep what is on the screen.
    if (DrawMode == kit::ListDrawCustom && !item->changed) return;
    const kit::Rect r{row.Left, row.Top, row.Right - 1, row.Bottom - 1};
    const int base = Focused() ? 5 : 2;
    const bool focusedRow = index == FocusIndex;
    std::uint16_t color = GetColor(base);
    const kit::DrawState saved = dc.Save();
    // Scrolled text can start left of the row or run past it; the clip holds it inside until
    // Restore.
    dc.IntersectClip(row);
    dc.FillRect(row, kit::Background(color));
    // A tagged row gets a halftone over the plain fill and a text color of its own, with another
    // one if it also has the focus. An untagged focused row differs only by its frame.
    if (item->tagged) {
        const std::uint8_t fg = Focused() ? 5 : 15, bg = Focused() ? 12 : 7;
        dc.FillPattern(r, kit::PatternHalftone, fg, bg);
        color = GetColor(base + (focusedRow ? 2 : 1));
    }
    const int left = r.Left - hOffset;
    // A kind without an icon of its own takes the last one, which keeps the array index in range.
    const int kind = std::min<int>(item->kind, WindowArt::KindIconCount - 1);
    if (kit::Bitmap* icon = KindIcons[std::size_t(kind)])
        dc.DrawImage({left + 2, r.Top + (RowHeight() - IconHeight) / 2}, *icon,
                     kit::ImageTransparent);
    std::string name, size, rest;
    FormatColumns(*item, name, size, rest);
    dc.DrawText({left + TextIndent, r.Top}, name, kit::Foreground(color));
    const int sizeWidth = GetFont().TextWidth(size);
    // The size is right-aligned: with columns of 100 and 50, a text 30 wide starts at 120. The
    // remaining columns then begin at 150 in every row.
    dc.DrawText({left + NameColumnWidth + SizeColumnWidth - sizeWidth, r.Top}, size + rest,
                kit::Foreground(color));
    if (focusedRow) dc.FrameRect(r, kit::Foreground(GetColor(2)));
    dc.Restore(saved);
}

void FileListPane::DrawEmpty(kit::DrawContext& dc) {
    dc.DrawText({2, 0}, kit::TheStringList().Get(WindowText::NoFiles),
                kit::Foreground(GetColor(Focused() ? 5 : 2)));
}

// Paints just the rows whose changed flag is set, then clears the flags so that the next partial
// draw does not repeat them.
void FileListPane::RedrawMarked() {
    DrawMode = kit::ListDrawCustom;
    DrawView();
    DrawMode = kit::ListDrawAll;
    ClearRedrawMarks();
}

void FileListPane::ClearRedrawMarks() {
    if (!Items) return;
    for (int i = 0; i < Items->Count(); ++i)
        Items->ItemAt(i)->changed = false;
}

// --- Events --------------------------------------------------------------------------------

void FileListPane::Forget() {
    if (searchOpen_) {
        kit::EndFind(SearchRecord);
        searchOpen_ = false;
    }
    runs_.Clear();
    scan_ = {};
    scanning_ = false;
    ScanComplete = true;
    ResetOnCommit = false;
    if (Items) Items->FreeAll();
    Directory = nullptr;
    shownDrive_ = nullptr;
    shownPath_.clear();
    settingRows_ = true;
    SetRangeAndItemSize(0, ItemWidth, ItemHeight, true);
    settingRows_ = false;
    FileTotals none;
    TellOwner(*this, Notice::Totals, &none);
}

void FileListPane::HandleBroadcast(kit::Event& event) {
    switch (event.Command) {
    case Notice::DirSelected:
        if (event.Info != nullptr) StartScan(static_cast<DirectoryNode*>(event.Info));
        return;
    case Notice::Rescan:
        if (Directory != nullptr) StartScan(nullptr);
        return;
    case CmdPathChanged: {
        if (Directory == nullptr) return;
        const auto* path = static_cast<const std::string*>(event.Info);
        // By host identity: another letter or a link to this directory counts too.
        if (NoticeConcerns(path, *Directory)) {
            StartScan(nullptr);
            RedrawMarked();
        }
        return;
    }
    case Notice::SettingsChanged: {
        CompleteScan();
        Settings = static_cast<DisplaySettings*>(event.Info);
        if (Settings == nullptr) return;
        if (const FileItem* focused = FocusedItem()) RefocusName = focused->name;
        if (Items)
            Items->SetOrder(FileSortKey(std::min<std::uint16_t>(Settings->SortKey, MaxSortKey)),
                            Settings->SortDescending != 0);
        AttrExclusion = (Settings->ShowHiddenSystem & 1) != 0 ? ShowAllExclusion : HideExclusion;
        return;
    }
    case CmdDirectoryRemoved: {
        // The pane never keeps a directory that is going: the node itself or one below it.
        const auto* node = static_cast<const DirectoryNode*>(event.Info);
        if (node != nullptr && Directory != nullptr && node->drive == Directory->drive &&
            AtOrBelow(Directory->GetPath(), node->GetPath()))
            Forget();
        return;
    }
    case Broadcast::FormatQuery:
        if (Directory != nullptr && event.Info == Directory->drive && !ScanComplete)
            CommitScan(true);
        return;
    case kit::CmdListFocusNotice:
        if (event.Info == this) {
            CompleteScan();
            ConsumeEvent(event);
        }
        return;
    case Broadcast::FocusedListQuery: // the focused file, for the Run dialog and the viewers
        ConsumeEvent(event);
        event.Info = FocusedItem();
        return;
    case Broadcast::Drop: // a drop, and a drag over the pane: into the directory shown
    case Broadcast::DragOver:
        if (event.Info != nullptr && DropAt(event.Info)) {
            ConsumeEvent(event);
            event.Info = Owner;
        }
        return;
    case Notice::DividerMoved: {
        const int delta = static_cast<int>(event.InfoInt());
        kit::Rect b = Bounds();
        b.Left += delta;
        BoundsChanged(b);
        if (HScrollBar != nullptr) {
            kit::Rect h = HScrollBar->Bounds();
            h.Left += delta;
            HScrollBar->BoundsChanged(h);
        }
        return;
    }
    case kit::CmdScrollBarChanged:
        if (event.Info != nullptr && event.Info == HScrollBar) {
            hOffset = static_cast<kit::ScrollBar*>(event.Info)->Value;
            DrawView();
            return;
        }
        // The bar follows the rows: what it reports while the rows are set, and the row 0
        // it shows when no row has the focus, are no moves of the user's. Taken as moves
        // they would put the focus, and with it a tag, on a row the user never chose.
        if (event.Info != nullptr && event.Info == VScrollBar &&
            (settingRows_ || (FocusIndex < 0 && VScrollBar->Value == 0)))
            return;
        break;
    default:
        break;
    }
    kit::ListViewer::HandleBroadcast(event);
}

void FileListPane::StateChanged(std::uint16_t bit, bool on) {
    kit::ListViewer::StateChanged(bit, on);
    // Gaining or losing the focus changes the colors of the whole pane, so it is drawn again.
    if (bit == kit::StateFocused) DrawView();
    // Fonts resolve only inside the application: rows measured outside it are measured again.
    if (bit == kit::StateExposed && on &&
        ItemHeight != std::max<int>(GetFont().Height(), IconHeight) && ScanComplete)
        MeasureRows(false);
}

void FileListPane::SetFont(const kit::FontRef& font) {
    kit::ListViewer::SetFont(font);
    // TextIndent stays 0 until InitCommon has found the icons, so a font set before that does not
    // touch the rows.
    if (TextIndent != 0) ResetRows();
}

void FileListPane::SizeRange(kit::Point& min, kit::Point& max) {
    kit::ListViewer::SizeRange(min, max);
    const kit::Font& font = GetFont();
    // At least 12 digits wide and 4 text lines high: a font of 8 by 16 gives 96 by 64 pixels.
    min = {12 * font.CharWidth('0'), 4 * font.Height()};
    if (Owner != nullptr) max = Owner->Size;
}

void FileListPane::RangeChanged() {
    // The anchor follows the focus; a focus of -1 becomes row 0, so the anchor is not negative.
    AnchorIndex = std::int16_t(std::max(FocusIndex, 0));
}

void FileListPane::BoundsChanged(const kit::Rect& bounds) {
    kit::ListViewer::BoundsChanged(bounds);
    UpdateBars(); // the page follows the height
    // How far the rows can scroll depends on the pane's width, so the offset is fitted again after
    // each resize and then shown in the bar.
    hOffset = ClampPixelOffset(hOffset, ItemWidth, Size.X);
    SetPixelScrollBar(HScrollBar, hOffset, ItemWidth, Size.X);
}

void FileListPane::Load(kit::Stream& stream) {
    kit::ListViewer::Load(stream);
    // Any stored value other than ShowAllExclusion is read as HideExclusion, so an unexpected
    // number cannot become a search mask.
    AttrExclusion = stream.ReadU16() == ShowAllExclusion ? ShowAllExclusion : HideExclusion;
    // Runs after the base class has loaded, because the row setup uses the pane's size.
    InitCommon();
}

void FileListPane::Store(kit::Stream& stream) const {
    kit::ListViewer::Store(stream);
    // Must stay in step with Load: the base class first, then this word. Directory and rows are
    // not written here; a new scan has to fill them.
    stream.WriteU16(AttrExclusion);
}

} // namespace norp
