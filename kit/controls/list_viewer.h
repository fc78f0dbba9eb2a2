// The list viewer: rows of items in one or more columns with a focused item, keyboard and
// mouse navigation, partial redraws and the focus-changed (803) and item-chosen (804) hooks;
// and the list box, a list viewer over a collection of texts.
#pragma once

#include "kit/views/view.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {

class Collection;
class ScrollBar;

// Broadcasts of a list viewer's default hooks (info: the viewer).
constexpr std::uint16_t CmdListFocusNotice = 280;
constexpr std::uint16_t CmdListItemChosen = 281;

// Partial-draw modes: 0 whole view, 2 only the rows whose focus changed, 3 for the subclass.
constexpr std::uint8_t ListDrawAll = 0;
constexpr std::uint8_t ListDrawFocusRows = 2;
constexpr std::uint8_t ListDrawCustom = 3;

// Entries of window colour set 1, which has 77 (4Dh): an entry past it would give the
// scheme's fallback colour.
namespace ControlColor {
constexpr char ListNormal = 0x4C;
constexpr char ListFocused = 0x4D;
constexpr char ListSelected = 0x3B;
constexpr char ListDivider = 0x3C;
} // namespace ControlColor

// The most items a list viewer's stored form may claim.
constexpr std::int32_t MaxListRange = 0x7FFFFFF;

class ListViewer : public View {
public:
    ListViewer();
    ListViewer(const Rect& bounds, int columns, ScrollBar* hBar, ScrollBar* vBar);

    // Indices are 32-bit; -1 is "no item".
    std::int32_t FocusIndex = -1;
    std::int32_t PrevFocus = -1;
    std::int32_t Range = 0;
    std::int32_t TopItem = 0;
    std::int16_t Columns = 1;
    std::int16_t ItemWidth = 0;  // 0: the column's width
    std::int16_t ItemHeight = 0; // 0: the font's line height + 2
    std::int16_t ColumnGap = 0;
    std::uint16_t Flags = 0;
    std::uint8_t DrawMode = ListDrawAll;
    ScrollBar* HScrollBar = nullptr;
    ScrollBar* VScrollBar = nullptr;
    // Choosing an item (Space, Enter in a popup list, a double click) ends the modal run
    // the viewer takes part in with OK (history and drop-down lists).
    bool ChooseEndsModal = false;
    // Set by a list whose horizontal bar scrolls its wide rows by pixels: the bars that
    // follow the focus leave that bar alone.
    bool OwnHorizontalBar = false;

    // Clamps to -1..Range-1, keeps the row visible, redraws (only the two rows in mode 2)
    // and always runs FocusItem, even when the index did not change.
    void MoveFocusTo(std::int32_t index);
    // Sets the count and the item size; reset puts the offsets to 0 and the focus to -1.
    void SetRangeAndItemSize(std::int32_t count, int width, int height, bool reset);
    // The count; the focus is clamped into it (without running FocusItem), then 805.
    void SetItemCount(std::int32_t count);
    // The item under a local point; may lie outside 0..Range-1.
    std::int32_t ItemAtPoint(Point local) const;
    int RowHeight() const;
    int RowsPerColumn() const;
    // Items on one page (rows per column times columns); virtual for subclasses that lay
    // out differently.
    virtual int PageSize() const;
    // The last item visible on the page (may lie past Range).
    std::int32_t LastVisible() const { return TopItem + PageSize() - 1; }
    // The rectangle of an item on the page (empty when it is not on it).
    Rect ItemRect(std::int32_t index) const;

    // Hooks.
    virtual void DrawItem(DrawContext& dc, std::int32_t index, const Rect& r, std::uint16_t color);
    virtual bool IsSelected(std::int32_t index) const { return index == FocusIndex; }
    virtual void FocusItem(std::int32_t index);  // 803: bars, then broadcast 280
    virtual void ItemChosen(std::int32_t index); // 804: broadcast 281
    virtual void RangeChanged();                 // 805
    virtual void DrawEmpty(DrawContext& dc);     // 800: after the area was cleared, no rows

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    void HandleBroadcast(Event& event) override;
    // Scrolls the rows (whole columns in a multi-column list) by the vertical bar's wheel
    // step per notch (3 without a bar); the focus stays where it is.
    void HandleWheel(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

    // The view's form, the sibling links to the bars, then i32 range, focus and top item,
    // i16 columns, item width, item height, column gap, u16 flags, u8 draw mode.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    void UpdateBars();
    // Keeps the focused item on the page.
    void ScrollToFocus();
};

// A list viewer over a collection; the items' texts come from ItemText.
class ListBox : public ListViewer {
public:
    ListBox() = default;
    ListBox(const Rect& bounds, int columns, ScrollBar* vBar);
    ~ListBox() override;

    Collection* List() const { return list_; }
    // Shows a list the box owns; the previous owned list is freed.
    void SetList(std::unique_ptr<Collection> list);
    // Shows a list the caller keeps; the previous owned list is freed.
    void SetBorrowedList(Collection* list);

    // The text of item i (a text item's text); empty past the end.
    virtual std::string ItemText(std::int32_t index) const;
    // The text drawn for item i: its text, unless a list shows texts in another form.
    virtual std::string ShownText(std::int32_t index) const { return ItemText(index); }

    void DrawItem(DrawContext& dc, std::int32_t index, const Rect& r, std::uint16_t color) override;

    // Data: the list pointer (sizeof(void*)) and u16 focused item. Mode 1 shows the
    // record's list without owning it; mode 2 gives back the list shown and the focus.
    std::size_t TransferData(int mode, void* record) override;

private:
    void Replace(Collection* list, bool owned);
    Collection* list_ = nullptr;
    bool owned_ = false;
};

} // namespace kit
