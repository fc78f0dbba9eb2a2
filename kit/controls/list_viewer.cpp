// List viewer and list box.
#include "kit/controls/list_viewer.h"

#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/collection.h"
#include "kit/core/stream.h"
#include "kit/core/string_collection.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/group.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Keeps a focused index and a first visible index over a count of items, lays the items out column
// by column, and turns input into changes of those two numbers. The wheel moves only TopItem;
// keys, mouse and bar broadcasts that move the focus go through MoveFocusTo, which scrolls,
// redraws and then runs FocusItem to set the bars and tell the owner. The bars carry the focused
// index, so a broadcast that repeats it changes nothing. The list box adds an owned or borrowed
// collection, which must be in place before the count is set, because setting the count redraws.
ListViewer::ListViewer() {
    Options |= OptionSelectable | OptionFirstClick;
}

ListViewer::ListViewer(const Rect& bounds, int columns, ScrollBar* hBar, ScrollBar* vBar)
    : View(bounds), Columns(static_cast<std::int16_t>(std::max(columns, 1))), HScrollBar(hBar),
      VScrollBar(vBar) {
    Options |= OptionSelectable | OptionFirstClick;
}

int ListViewer::RowHeight() const {
    if (ItemHeight > 0) return ItemHeight;
    return GetFont().Height() + 2;
}

// Counts whole rows only: a height of 110 with rows of 20 gives 5, and the last 10 pixels belong
// to no row. The result is at least 1, so callers can divide by it even when the view is lower
// than one row.
int ListViewer::RowsPerColumn() const {
    return std::max(Size.Y / std::max(RowHeight(), 1), 1);
}

int ListViewer::PageSize() const {
    return RowsPerColumn() * std::max<int>(Columns, 1);
}

// Items run down a column before the next one starts. With a size of 200 x 100, rows of 20, two
// columns and TopItem 10, item 17 has offset 7, so it lies in column 1, row 2, at x 100, y 40.
Rect ListViewer::ItemRect(std::int32_t index) const {
    const std::int32_t offset = index - TopItem;
    if (offset < 0 || offset >= PageSize()) return {};
    const int rows = RowsPerColumn();
    const int columnWidth = Size.X / std::max<int>(Columns, 1);
    const int column = static_cast<int>(offset / rows), row = static_cast<int>(offset % rows);
    const int width = ItemWidth > 0 ? ItemWidth : columnWidth - ColumnGap;
    return Rect::FromSize(column * columnWidth, row * RowHeight(), width, RowHeight());
}

std::int32_t ListViewer::ItemAtPoint(Point local) const {
    const int columnWidth = std::max(Size.X / std::max<int>(Columns, 1), 1);
    // Negative coordinates are caught before the division, which rounds toward zero: -5 / 20 is 0
    // and would pass for the first row or column.
    const int column = local.X < 0 ? -1 : local.X / columnWidth;
    const int row = local.Y < 0 ? -1 : local.Y / std::max(RowHeight(), 1);
    if (column < 0 || row < 0) return -1;
    return TopItem + column * RowsPerColumn() + std::min(row, RowsPerColumn());
}

// Changes TopItem only; redrawing is left to the caller, which compares the old and new top.
void ListViewer::ScrollToFocus() {
    if (FocusIndex < 0) return;
    const int page = PageSize();
    if (FocusIndex < TopItem) {
        TopItem = FocusIndex;
    } else if (FocusIndex >= TopItem + page) {
        // Multi-column lists move by whole columns, single columns by rows.
        const int step = Columns > 1 ? RowsPerColumn() : 1;
        // The number of items past the page end, rounded up to whole steps. With two columns of 5
        // rows, TopItem 0 and focus 12, need is 3 and the step 5, so TopItem becomes 5 and the
        // page shows 5 to 14.
        const std::int32_t need = FocusIndex - (TopItem + page) + 1;
        TopItem += ((need + step - 1) / step) * step;
    }
}

void ListViewer::MoveFocusTo(std::int32_t index) {
    index = std::clamp<std::int32_t>(index, -1, Range - 1);
    // The old top must be taken before ScrollToFocus. Redrawing just two rows is enough only when
    // the page did not move; after a scroll every row shows another item.
    const std::int32_t oldTop = TopItem;
    PrevFocus = FocusIndex;
    FocusIndex = index;
    ScrollToFocus();
    if (DrawMode == ListDrawFocusRows && oldTop == TopItem) {
        if (PrevFocus != FocusIndex) {
            // ItemRect gives an empty rectangle for -1 or an item off the page, so neither index
            // needs a check here.
            DrawViewRect(ItemRect(PrevFocus));
            DrawViewRect(ItemRect(FocusIndex));
        }
    } else {
        DrawView();
    }
    // Runs last, when focus, top and drawing are up to date, because the hook sets the bars and
    // owners may read the viewer in response.
    FocusItem(FocusIndex);
}

void ListViewer::SetRangeAndItemSize(std::int32_t count, int width, int height, bool reset) {
    Range = std::max<std::int32_t>(count, 0);
    ItemWidth = static_cast<std::int16_t>(std::max(width, 0));
    ItemHeight = static_cast<std::int16_t>(std::max(height, 0));
    // A reset writes the fields directly, so FocusItem does not run; a caller that wants an item
    // focused calls MoveFocusTo afterwards.
    if (reset) {
        TopItem = 0;
        FocusIndex = -1;
        PrevFocus = -1;
    }
    UpdateBars();
    DrawView();
}

void ListViewer::SetItemCount(std::int32_t count) {
    Range = std::max<std::int32_t>(count, 0);
    // A count of 0 makes the focus -1 and, below, the top 0. When the count drops to 4 with
    // TopItem 12, the top becomes 3, so the last item is still shown.
    if (FocusIndex >= Range) FocusIndex = Range - 1;
    if (TopItem > std::max<std::int32_t>(Range - 1, 0))
        TopItem = std::max<std::int32_t>(Range - 1, 0);
    UpdateBars();
    DrawView();
    RangeChanged();
}

// The bars follow the focused item, not TopItem, and an absent focus is shown as 0. The vertical
// bar pages by one item less than a page, the horizontal one by a column's worth of rows.
void ListViewer::UpdateBars() {
    const int page = PageSize();
    if (VScrollBar != nullptr)
        VScrollBar->SetParams(std::max(FocusIndex, 0), 0, std::max(Range - 1, 0),
                              std::max(page - 1, 1), 1);
    if (HScrollBar != nullptr && !OwnHorizontalBar)
        HScrollBar->SetParams(std::max(FocusIndex, 0), 0, std::max(Range - 1, 0), RowsPerColumn(),
                              1);
}

// MoveFocusTo relies on this hook to set the bars, so an override that does not call it has to
// update them itself.
void ListViewer::FocusItem(std::int32_t) {
    UpdateBars();
    if (Owner != nullptr) SendViewMessage(Owner, EvBroadcast, CmdListFocusNotice, this);
}

void ListViewer::ItemChosen(std::int32_t) {
    // Ending the modal run replaces the broadcast: the owner gets no CmdListItemChosen in this
    // case.
    if (ChooseEndsModal) {
        EndModal(Cmd::Ok);
        return;
    }
    if (Owner != nullptr) SendViewMessage(Owner, EvBroadcast, CmdListItemChosen, this);
}

void ListViewer::RangeChanged() {}

void ListViewer::DrawEmpty(DrawContext&) {}

std::string_view ListViewer::ColorTable() const {
    // Static because the returned view points into it, and returned with its size because the
    // array has no terminating NUL. Draw addresses the entries from 1 in this order: normal,
    // focused, selected, divider.
    static const char table[] = {ControlColor::ListNormal, ControlColor::ListFocused,
                                 ControlColor::ListSelected, ControlColor::ListDivider};
    return {table, sizeof table};
}

void ListViewer::DrawItem(DrawContext& dc, std::int32_t, const Rect& r, std::uint16_t color) {
    dc.FillRect(r, Background(color));
}

void ListViewer::Draw(DrawContext& dc) {
    const std::uint16_t normal = GetColor(1);
    // Clears everything first, so the space below the last item and the gaps between columns hold
    // no old pixels.
    dc.FillRect(Extent(), Background(normal));
    if (Range <= 0) {
        DrawEmpty(dc);
        return;
    }
    const int page = PageSize();
    for (int i = 0; i < page; ++i) {
        const std::int32_t index = TopItem + i;
        if (index >= Range) break;
        const Rect r = ItemRect(index);
        std::uint16_t color = normal;
        // The focused row has its own colour only while the view has the focus. Otherwise the
        // default IsSelected still matches it and gives it the selected colour, so the position
        // stays visible.
        if (index == FocusIndex && Focused())
            color = GetColor(2);
        else if (IsSelected(index))
            color = GetColor(3);
        DrawItem(dc, index, r, color);
    }
    if (Columns > 1) {
        const int columnWidth = Size.X / Columns;
        // Drawn after the rows so that they cannot cover the lines. Each line takes the last pixel
        // of its column: two columns in a width of 200 put it at x 99.
        for (int c = 1; c < Columns; ++c)
            dc.VLine(c * columnWidth - 1, 0, Size.Y - 1, Foreground(GetColor(4)));
    }
}

void ListViewer::HandleKey(Event& event) {
    const int rows = RowsPerColumn();
    const int page = PageSize();
    std::int32_t target = FocusIndex;
    // Left, Right and the page keys count from item 0 when nothing is focused, while Up and Down
    // then go to item 0 itself.
    const std::int32_t focus = std::max<std::int32_t>(FocusIndex, 0);
    switch (event.KeyCode) {
    case KeyCode::Up:
        target = FocusIndex < 0 ? 0 : FocusIndex - 1;
        break;
    case KeyCode::Down:
        target = FocusIndex < 0 ? 0 : FocusIndex + 1;
        break;
    case KeyCode::Left:
        target = Columns > 1 ? focus - rows : focus - 1;
        break;
    case KeyCode::Right:
        target = Columns > 1 ? focus + rows : focus + 1;
        break;
    case KeyCode::PgUp:
        target = focus - page;
        break;
    case KeyCode::PgDn:
        target = focus + page;
        break;
    case KeyCode::Home:
        target = 0;
        break;
    case KeyCode::End:
        target = Range - 1;
        break;
    case 0x8400:
        target = 0;
        break; // Ctrl+PgUp
    case 0x7600:
        target = Range - 1;
        break; // Ctrl+PgDn
    case 0x7700:
        target = TopItem;
        break; // Ctrl+Home: top of the page
    case 0x7500:
        // LastVisible may lie beyond the last item on a page that is not full.
        target = std::min(LastVisible(), Range - 1);
        break; // Ctrl+End
    case 0x8D00:
        target = FocusIndex < 0 ? 0 : FocusIndex - 1;
        break; // Ctrl+Up
    case 0x9100:
        target = FocusIndex < 0 ? 0 : FocusIndex + 1;
        break; // Ctrl+Down
    case KeyCode::CtrlLeft:
        target = Columns > 1 ? focus - rows : focus - 1;
        break;
    case KeyCode::CtrlRight:
        target = Columns > 1 ? focus + rows : focus + 1;
        break;
    case KeyCode::Space:
        ConsumeEvent(event);
        if (FocusIndex >= 0) ItemChosen(FocusIndex);
        return;
    case KeyCode::Enter:
        // Enter is left unconsumed unless choosing ends the modal run, so other views can still
        // act on it.
        if (ChooseEndsModal) {
            ConsumeEvent(event);
            if (FocusIndex >= 0) ItemChosen(FocusIndex);
        }
        return;
    default:
        return;
    }
    // Movement keys are consumed even by an empty list. The return that follows is needed because
    // the clamp below would otherwise get an upper bound of -1 under a lower bound of 0.
    ConsumeEvent(event);
    if (Range <= 0) return;
    // Overshooting targets stop at the ends: PgUp from item 3 with a page of 10 gives -7, which
    // becomes 0.
    MoveFocusTo(std::clamp<std::int32_t>(target, 0, Range - 1));
}

void ListViewer::HandleMouseDown(Event& event) {
    if (SelectOnMouseDown(event) && event.What == EvNothing) return;
    TakeFocus();
    const bool doubleClick = event.Double;
    ConsumeEvent(event);
    std::int32_t index = ItemAtPoint(MakeLocal(event.Where));
    if (index >= 0 && index < Range) MoveFocusTo(index);
    if (doubleClick) {
        // The double click must be on the focused item; one in the blank area below the items
        // chooses nothing.
        if (FocusIndex >= 0 && index == FocusIndex) ItemChosen(FocusIndex);
        return;
    }
    // Dragging follows the item under the pointer; held past an edge (above or below, and
    // left or right of a multi-column list) it scrolls one row or column a repeat.
    Event e = event;
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto)) {
        const Point p = MakeLocal(e.Where);
        const bool across = Columns > 1 && (p.X < 0 || p.X >= Size.X);
        const int step = across ? RowsPerColumn() : 1;
        std::int32_t i = -1;
        if (p.Y < 0 || (across && p.X < 0)) {
            // Beyond an edge only the timed repeats scroll, so the speed does not depend on how
            // much the pointer moves.
            if (e.What != EvMouseAuto || FocusIndex < 0) continue;
            i = std::max(FocusIndex - step, 0);
        } else if (p.Y >= Size.Y || across) {
            if (e.What != EvMouseAuto) continue;
            i = std::min(FocusIndex + step, Range - 1);
        } else {
            i = ItemAtPoint(p);
        }
        // Staying on the same item is skipped, which spares a redraw and an owner notice for each
        // small movement.
        if (i >= 0 && i < Range && i != FocusIndex) MoveFocusTo(i);
    }
}

void ListViewer::HandleBroadcast(Event& event) {
    if (event.Command != CmdScrollBarChanged || event.Info == nullptr) return;
    // Matching the pointer against the two bars also makes the cast below valid, since other
    // senders may use the same command.
    if (event.Info != VScrollBar && event.Info != HScrollBar) return;
    const auto* bar = static_cast<ScrollBar*>(event.Info);
    // Setting the bars from FocusItem can bring their broadcast back here; the equal value then
    // ends the round trip.
    if (bar->Value != FocusIndex && Range > 0) MoveFocusTo(bar->Value);
}

void ListViewer::HandleWheel(Event& event) {
    ConsumeEvent(event);
    const int step = VScrollBar != nullptr ? VScrollBar->WheelStep : 3;
    const int unit = Columns > 1 ? RowsPerColumn() : 1;
    const std::int64_t page = PageSize();
    // With 23 items, a page of 10 and columns of 5, 13 items precede the last page, rounded up to
    // 15, so the final page starts on a column step. A list shorter than a page gives 0.
    const std::int64_t last = std::max<std::int64_t>(((Range - page + unit - 1) / unit) * unit,
                                                     0); // the top that shows the end
    // The product is computed in 64 bits so that a large wheel count cannot overflow before the
    // clamp. A positive count moves toward the start. The focused item may leave the page; the
    // next MoveFocusTo brings it back.
    const std::int64_t top = std::clamp<std::int64_t>(
        TopItem - static_cast<std::int64_t>(event.Wheel) * (Columns > 1 ? unit : step), 0, last);
    if (top == TopItem) return;
    TopItem = static_cast<std::int32_t>(top);
    DrawView();
}

void ListViewer::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if (bit & StateFocused) {
        // Only this row's colour depends on whether the view has the focus.
        if (FocusIndex >= 0) DrawViewRect(ItemRect(FocusIndex));
        RedrawLinkedLabels(*this);
    }
    // Load fills the fields without touching the bars, so they get their values when the view
    // becomes exposed.
    if ((bit & StateExposed) && on) UpdateBars();
}

// Reads the fields in exactly the order Store writes them; a change to one needs the same change
// in the other.
void ListViewer::Load(Stream& stream) {
    View::Load(stream);
    ReadSiblingLink(stream, HScrollBar);
    ReadSiblingLink(stream, VScrollBar);
    Range = stream.ReadI32();
    FocusIndex = stream.ReadI32();
    TopItem = stream.ReadI32();
    Columns = stream.ReadI16();
    ItemWidth = stream.ReadI16();
    ItemHeight = stream.ReadI16();
    ColumnGap = stream.ReadI16();
    Flags = stream.ReadU16();
    DrawMode = stream.ReadU8();
    if (!stream.Ok()) return;
    // A focus of 0 with a range of 0 passes this test, and the line after the block turns it into
    // -1. Other positions outside the range are reported as a data error.
    if (Range < 0 || Range > MaxListRange || FocusIndex < -1 || FocusIndex >= std::max(Range, 1) ||
        TopItem < 0 || Columns < 1 || Columns > 64 || ItemWidth < 0 || ItemHeight < 0) {
        stream.Error(StreamDataError, 0);
        return;
    }
    if (FocusIndex >= Range) FocusIndex = Range - 1;
    PrevFocus = -1;
}

void ListViewer::Store(Stream& stream) const {
    View::Store(stream);
    WriteSiblingLink(stream, HScrollBar);
    WriteSiblingLink(stream, VScrollBar);
    stream.WriteI32(Range);
    stream.WriteI32(FocusIndex);
    stream.WriteI32(TopItem);
    stream.WriteI16(Columns);
    stream.WriteI16(ItemWidth);
    stream.WriteI16(ItemHeight);
    stream.WriteI16(ColumnGap);
    stream.WriteU16(Flags);
    stream.WriteU8(DrawMode);
}

// --- List box ------------------------------------------------------------------------------

ListBox::ListBox(const Rect& bounds, int columns, ScrollBar* vBar)
    : ListViewer(bounds, columns, nullptr, vBar) {}

// Frees the list only when the box owns it; a borrowed one is left to its caller.
ListBox::~ListBox() {
    Replace(nullptr, false);
}

void ListBox::Replace(Collection* list, bool owned) {
    // Giving the box the list it already holds must not delete it; only the ownership flag then
    // changes.
    if (owned_ && list_ != nullptr && list_ != list) delete list_;
    list_ = list;
    owned_ = owned && list != nullptr;
}

void ListBox::SetList(std::unique_ptr<Collection> list) {
    Collection* raw = list.release();
    Replace(raw, true);
    // The count is taken once here. Items added to or removed from the collection later show up in
    // the range only after SetItemCount.
    SetRangeAndItemSize(raw != nullptr ? raw->Count() : 0, ItemWidth, ItemHeight, true);
    if (Range > 0) MoveFocusTo(0);
}

// The caller has to keep the list alive while it is shown, because every drawn row reads its text
// from it.
void ListBox::SetBorrowedList(Collection* list) {
    Replace(list, false);
    SetRangeAndItemSize(list != nullptr ? list->Count() : 0, ItemWidth, ItemHeight, true);
    if (Range > 0) MoveFocusTo(0);
}

std::string ListBox::ItemText(std::int32_t index) const {
    // Tests the collection's own count rather than Range, so a collection that has shrunk since
    // gives empty texts. An item that is not a TextItem gives an empty text too.
    if (list_ == nullptr || index < 0 || index >= list_->Count()) return {};
    if (const auto* item = dynamic_cast<const TextItem*>(list_->At(static_cast<int>(index))))
        return item->Text;
    return {};
}

void ListBox::DrawItem(DrawContext& dc, std::int32_t index, const Rect& r, std::uint16_t color) {
    // The text keeps a gap from the row's left edge (the list's edge or a column line), as
    // an input line's text does.
    constexpr int TextIndent = 3;
    // Fills the whole row before the indented text, so the focus colour also covers the gap on the
    // left.
    dc.FillRect(r, Background(color));
    dc.DrawTextInRect({r.Left + TextIndent, r.Top, r.Right, r.Bottom}, ShownText(index), 0, color,
                      0);
}

std::size_t ListBox::TransferData(int mode, void* record) {
    // The two fields are packed without padding, 10 bytes with 8-byte pointers, and copied with
    // memcpy because the record need not be aligned.
    constexpr std::size_t size = sizeof(Collection*) + sizeof(std::uint16_t);
    if (record == nullptr || mode == 0) return size;
    auto* bytes = static_cast<unsigned char*>(record);
    if (mode == 1) {
        Collection* list = nullptr;
        std::uint16_t focus = 0;
        std::memcpy(&list, bytes, sizeof list);
        std::memcpy(&focus, bytes + sizeof list, sizeof focus);
        SetBorrowedList(list);
        // SetBorrowedList has already focused item 0, so FocusItem runs again here for the
        // record's item, which is limited to the last one.
        if (Range > 0) MoveFocusTo(std::min<std::int32_t>(focus, Range - 1));
    } else if (mode == 2) {
        Collection* list = list_;
        // No focus is written as 0, the same as the first item.
        const std::uint16_t focus = static_cast<std::uint16_t>(std::max(FocusIndex, 0));
        std::memcpy(bytes, &list, sizeof list);
        std::memcpy(bytes + sizeof list, &focus, sizeof focus);
    }
    return size;
}

} // namespace kit
