// Check boxes and radio buttons.
#include "kit/controls/cluster.h"

#include "kit/controls/static_text.h"
#include "kit/core/stream.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Groups of marked items laid out in columns, with check boxes and radio buttons as the two kinds.
// The base class does layout, drawing, focus and input, and calls the virtual Marked, Press and
// MarkText for what differs. Value holds the marks, while Sel is just the item with the focus
// mark, so moving Sel leaves Value alone. Input handlers ask ItemEnabled before they call Press.
// Whenever EnableMask changes through SetEnableMask or Load, FollowEnabledItems brings the
// selectable option into line with it.
Cluster::Cluster() {
    Options |= OptionSelectable | OptionFirstClick | OptionPostProcess;
}

Cluster::Cluster(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), Items(std::move(items)) {
    Options |= OptionSelectable | OptionFirstClick | OptionPostProcess;
    // Items beyond the limit would have no bit in the 32-bit value and mask, so they are dropped.
    if (Items.size() > MaxClusterItems) Items.resize(MaxClusterItems);
}

// The range is checked before the shift, since shifting a 32-bit value by 32 or more, or by a
// negative count, is undefined. It also lets callers pass the -1 of ItemAtPoint, which counts as
// not enabled.
bool Cluster::ItemEnabled(int item) const {
    return item >= 0 && item < static_cast<int>(Items.size()) && item < MaxClusterItems &&
           (EnableMask & (1u << item)) != 0;
}

void Cluster::FollowEnabledItems() {
    bool any = false;
    for (int i = 0; i < static_cast<int>(Items.size()) && !any; ++i)
        any = ItemEnabled(i);
    if (any)
        Options |= OptionSelectable;
    else
        Options &= ~OptionSelectable;
}

void Cluster::SetEnableMask(std::uint32_t mask) {
    EnableMask = mask;
    FollowEnabledItems();
    // Sel moves only when its own item has become disabled, and then to the first enabled one. If
    // none is enabled it stays where it was.
    if (!ItemEnabled(Sel)) {
        for (int i = 0; i < static_cast<int>(Items.size()); ++i)
            if (ItemEnabled(i)) {
                Sel = i;
                break;
            }
    }
    DrawView();
}

int Cluster::RowHeight() const {
    return GetFont().Height() + 1;
}
int Cluster::Rows() const {
    // The inner limit prevents a division by zero, the outer one gives a view lower than one row
    // still one row, as ItemRect divides by the result.
    return std::max(Size.Y / std::max(RowHeight(), 1), 1);
}

// Items fill a column from top to bottom before the next begins. With 5 items and 3 rows there are
// (5 + 2) / 3 = 2 columns; in a view 100 wide, item 4 then lies in column 1, row 1, at x = 50.
Rect Cluster::ItemRect(int item) const {
    const int rows = Rows();
    const int columns = std::max((static_cast<int>(Items.size()) + rows - 1) / rows, 1);
    const int width = Size.X / columns;
    return Rect::FromSize((item / rows) * width, (item % rows) * RowHeight(), width, RowHeight());
}

int Cluster::ItemAtPoint(Point local) const {
    for (int i = 0; i < static_cast<int>(Items.size()); ++i)
        if (ItemRect(i).Contains(local)) return i;
    return -1;
}

std::string_view Cluster::ColorTable() const {
    static const char table[] = {ControlColor::ClusterNormal, ControlColor::ClusterSelected,
                                 ControlColor::ClusterDisabled, ControlColor::ClusterHot};
    return {table, sizeof table};
}

void Cluster::Draw(DrawContext& dc) {
    const std::uint16_t normal = GetColor(1);
    dc.FillRect(Extent(), Background(normal));
    const Font& font = dc.CurrentFont();
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        const Rect r = ItemRect(i);
        const bool enabled = ItemEnabled(i) && !Disabled();
        // A disabled cluster shows all its items in the disabled colour, whatever the mask says.
        const std::uint16_t c =
            !enabled ? GetColor(3) : (Focused() && i == Sel ? GetColor(2) : normal);
        const int y = r.Top + (r.Height() - font.Height()) / 2;
        // DrawText's result is taken as the x where the mark ends, so the title follows it after
        // one space.
        int x = dc.DrawText({r.Left + 2, y}, MarkText(Marked(i)), Foreground(c));
        x += font.CharWidth(' ');
        DrawHotText(dc, {x, y}, Items[static_cast<std::size_t>(i)], Foreground(c),
                    enabled ? Foreground(GetColor(4)) : Foreground(c));
        if (Focused() && i == Sel) DrawDottedFrame(dc, r, Foreground(c));
    }
}

void Cluster::MoveSel(int delta) {
    const int n = static_cast<int>(Items.size());
    if (n == 0) return;
    int i = Sel;
    for (int step = 0; step < n; ++step) {
        // Adding n keeps the remainder from going negative: with 4 items, -1 from item 0 gives (0
        // - 1 + 4) % 4 = 3. At most n steps are made, so a cluster with no enabled item ends the
        // loop unchanged.
        i = (i + delta + n) % n;
        if (ItemEnabled(i)) {
            Sel = i;
            DrawView();
            return;
        }
    }
}

void Cluster::HandleKey(Event& event) {
    // Alt+the hot letter of an item: focus and press it, wherever the focus is.
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        const char hot = HotKeyOf(Items[static_cast<std::size_t>(i)]);
        if (hot != 0 && event.KeyCode == AltCodeOf(hot) && ItemEnabled(i)) {
            TakeFocus();
            Sel = i;
            Press(i);
            DrawView();
            ConsumeEvent(event);
            return;
        }
    }
    // Hot keys above work without the focus; the arrows and Space below need it.
    if (!Focused()) return;
    switch (event.KeyCode) {
    case KeyCode::Up:
    case KeyCode::Left:
        MoveSel(-1);
        break;
    case KeyCode::Down:
    case KeyCode::Right:
        MoveSel(1);
        break;
    case KeyCode::Space:
        if (ItemEnabled(Sel)) {
            Press(Sel);
            DrawView();
        }
        break;
    default:
        return;
    }
    // Arrows and Space are used up even if no enabled item could take them.
    ConsumeEvent(event);
}

void Cluster::HandleMouseDown(Event& event) {
    if (SelectOnMouseDown(event) && event.What == EvNothing) return;
    TakeFocus();
    const int i = ItemAtPoint(MakeLocal(event.Where));
    ConsumeEvent(event);
    // The click is already consumed here, so one on a disabled item or between items has no
    // further effect.
    if (!ItemEnabled(i)) return;
    Sel = i;
    Press(i);
    DrawView();
}

void Cluster::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if (bit & (StateFocused | StateDisabled)) DrawView();
    if (bit & StateFocused) RedrawLinkedLabels(*this);
}

void Cluster::Load(Stream& stream) {
    View::Load(stream);
    const std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    // Checked before any text is read, so a damaged count cannot make the list grow past the
    // limit.
    if (count > MaxClusterItems) {
        stream.Error(StreamDataError, count);
        return;
    }
    Items.clear();
    for (std::uint16_t i = 0; i < count && stream.Ok(); ++i)
        Items.push_back(stream.ReadString());
    Value = stream.ReadU32();
    EnableMask = stream.ReadU32();
    // Sel is not part of the stored form; it starts at the first enabled item, or at 0 if there is
    // none.
    Sel = 0;
    for (int i = 0; i < count; ++i)
        if (ItemEnabled(i)) {
            Sel = i;
            break;
        }
    // Needs the items and the mask just read, so it has to come after both.
    FollowEnabledItems();
}

void Cluster::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteU16(static_cast<std::uint16_t>(Items.size()));
    for (const std::string& item : Items)
        stream.WriteString(item);
    stream.WriteU32(Value);
    stream.WriteU32(EnableMask);
}

// --- Check boxes ---------------------------------------------------------------------------

bool CheckBoxes::Marked(int item) const {
    return item >= 0 && item < MaxClusterItems && (Value & (1u << item)) != 0;
}

void CheckBoxes::Press(int item) {
    // Toggles one bit: with Value 5, pressing item 1 gives 7 and pressing item 0 gives 4.
    if (item >= 0 && item < MaxClusterItems) Value ^= 1u << item;
}

// Mode 1 copies the record into the value, mode 2 the value into the record. Any other mode, or a
// null record, only returns the size.
std::size_t CheckBoxes::TransferData(int mode, void* record) {
    if (record != nullptr && mode == 1) {
        std::memcpy(&Value, record, sizeof Value);
        DrawView();
    } else if (record != nullptr && mode == 2) {
        std::memcpy(record, &Value, sizeof Value);
    }
    return sizeof(std::uint32_t);
}

// --- Radio buttons -------------------------------------------------------------------------

void RadioButtons::Press(int item) {
    // A negative item would turn into a huge unsigned value, so it is ignored.
    if (item >= 0) Value = static_cast<std::uint32_t>(item);
}

std::size_t RadioButtons::TransferData(int mode, void* record) {
    std::uint16_t v = static_cast<std::uint16_t>(Value);
    if (record != nullptr && mode == 1) {
        std::memcpy(&v, record, sizeof v);
        Value = v;
        // The focus mark follows the marked item if that can be chosen. NoItem is out of range for
        // ItemEnabled, so it clears the mark and leaves Sel alone.
        if (ItemEnabled(static_cast<int>(v))) Sel = v;
        DrawView();
    } else if (record != nullptr && mode == 2) {
        std::memcpy(record, &v, sizeof v);
    }
    return sizeof(std::uint16_t);
}

} // namespace kit
