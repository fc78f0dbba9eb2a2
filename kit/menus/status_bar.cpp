// The status line: definitions by help context, key bindings, clicks, hints and drawing.
#include "kit/menus/status_bar.h"

#include "kit/core/stream.h"
#include "kit/core/string_list.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"

#include <algorithm>

namespace kit {

namespace {
constexpr int ItemPad = 8;
// Positions in the table that ColorTable returns, counted from 1, so the order of the two must
// match.
constexpr int ColorNormal = 1, ColorSelected = 2, ColorDisabled = 3, ColorHot = 4;
} // namespace

// A non-zero TextId wins over Text, and the string list is asked again on each call, so a replaced
// list shows up at the next drawing.
std::string StatusItem::DisplayText() const {
    if (TextId != 0) return std::string(TheStringList().Get(TextId));
    return Text;
}

StatusBar::StatusBar() {
    GrowMode = GrowTop | GrowRight | GrowBottom;
    // Without idle events in the mask the idle pass would not reach Update, and the line would
    // keep showing an old context.
    EventMask |= EvIdle;
}

StatusBar::StatusBar(const Rect& bounds, std::vector<StatusDef> defs)
    : View(bounds), Defs(std::move(defs)) {
    GrowMode = GrowTop | GrowRight | GrowBottom;
    EventMask |= EvIdle;
}

// Both ends of a range count, and order in Defs decides overlaps: with 0-0xFFFF first and 100-199
// second, context 150 gets the first. Narrow ranges must therefore stand before a catch-all.
const StatusDef* StatusBar::DefFor(std::uint16_t context) const {
    for (const StatusDef& def : Defs)
        if (context >= def.Min && context <= def.Max) return &def;
    return nullptr;
}

std::string StatusBar::Hint(std::uint16_t) {
    return {};
}

// A status line outside an application treats every command as enabled.
bool StatusBar::CommandEnabled(std::uint16_t command) const {
    const Application* app = App();
    return app == nullptr || app->CommandEnabled(command);
}

void StatusBar::Update() {
    const Application* app = App();
    const std::uint16_t context = app != nullptr ? app->CurrentHelpContext() : 0;
    // contextKnown_ makes the first call draw even for context 0, which equals the initial
    // context_.
    if (contextKnown_ && context == context_) return;
    contextKnown_ = true;
    context_ = context;
    DrawView();
}

// The index counts all items of the definition, including those without text, which take no room
// and give an empty rectangle. With text widths 40 and 30 the first item spans x 4 to 60 and the
// second 60 to 106.
Rect StatusBar::ItemRect(int index) const {
    const StatusDef* def = Current();
    if (def == nullptr) return {};
    const Font& font = GetFont();
    int x = 4, shown = 0;
    for (int i = 0; i < static_cast<int>(def->Items.size()); ++i) {
        const std::string text = def->Items[static_cast<std::size_t>(i)].DisplayText();
        if (text.empty()) continue;
        const int w = HotTextWidth(text, font) + 2 * ItemPad;
        if (i == index) return {x, 1, x + w, Size.Y - 1};
        x += w;
        ++shown;
    }
    return {};
}

int StatusBar::ItemAt(Point local) const {
    const StatusDef* def = Current();
    if (def == nullptr) return -1;
    for (int i = 0; i < static_cast<int>(def->Items.size()); ++i)
        if (ItemRect(i).Contains(local)) return i;
    return -1;
}

void StatusBar::Draw(DrawContext& dc) {
    dc.FillRect(Extent(), Background(GetColor(ColorNormal)));
    DrawBevelEdge(dc, Extent(), true);
    const StatusDef* def = Current();
    // DrawTree sets this font from GetFont, the one ItemRect measures with, so text and rectangles
    // agree.
    const Font& font = dc.CurrentFont();
    const int y = (Size.Y - font.Height()) / 2;
    // The same left margin as in ItemRect; with no item drawn the hint starts from here.
    int end = 4;
    if (def != nullptr) {
        for (int i = 0; i < static_cast<int>(def->Items.size()); ++i) {
            const StatusItem& item = def->Items[static_cast<std::size_t>(i)];
            const std::string text = item.DisplayText();
            if (text.empty()) continue;
            const Rect r = ItemRect(i);
            const bool enabled = CommandEnabled(item.Command);
            const std::uint16_t word = GetColor(i == pressed_ ? ColorSelected : ColorNormal);
            if (i == pressed_) dc.FillRect(r, Background(word));
            // A disabled item uses one colour for its whole text, so its hot letter does not stand
            // out.
            const std::uint8_t fg =
                enabled ? Foreground(word) : Foreground(GetColor(ColorDisabled));
            DrawHotText(dc, {r.Left + ItemPad, y}, text, fg,
                        enabled ? Foreground(GetColor(ColorHot)) : fg);
            end = r.Right;
        }
    }
    if (context_ != 0) {
        const std::string hint = Hint(context_);
        if (!hint.empty()) {
            // The separator stands halfway in the gap: an item ending at 60 puts the line at 64
            // and the hint at 68.
            const int x = end + ItemPad;
            dc.VLine(x - ItemPad / 2, 3, Size.Y - 4, HardwareColor::DarkGray);
            // The "~" marks of a hint highlight their part, as in the kit's other texts.
            DrawHotText(dc, {x, y}, hint, Foreground(GetColor(ColorNormal)),
                        Foreground(GetColor(ColorHot)));
        }
    }
}

void StatusBar::HandleKey(Event& event) {
    const Application* app = App();
    // The context is asked afresh, since focus may have moved after the last idle Update and
    // context_ would still name the old one.
    const StatusDef* def = DefFor(app != nullptr ? app->CurrentHelpContext() : context_);
    if (def == nullptr) return;
    for (const StatusItem& item : def->Items) {
        // Items without text match too. A disabled match does not end the search, so a later item
        // with the same key can still act; if none does, the key stays unconsumed and
        // RouteUnhandled can offer it to the menu bar.
        if (item.KeyCode == event.KeyCode && item.Command != 0 && CommandEnabled(item.Command)) {
            // The command goes round through the fetch again.
            PutEvent(Event::MakeCommand(item.Command));
            ConsumeEvent(event);
            return;
        }
    }
}

void StatusBar::HandleMouseDown(Event& event) {
    const StatusDef* def = Current();
    int index = ItemAt(MakeLocal(event.Where));
    ConsumeEvent(event);
    if (def == nullptr || index < 0) return;
    // The item stays pressed while the pointer is over it; the release over it chooses.
    Event e = event;
    auto press = [this](int i) {
        // Moves that change nothing cause no redrawing.
        if (i == pressed_) return;
        if (pressed_ >= 0) DrawViewRect(ItemRect(pressed_));
        pressed_ = i;
        if (pressed_ >= 0) DrawViewRect(ItemRect(pressed_));
    };
    press(index);
    // Only the item first pressed can light up: sliding onto a neighbour gives -1, and coming back
    // presses it again.
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto))
        press(ItemAt(MakeLocal(e.Where)) == index ? index : -1);
    const bool over = ItemAt(MakeLocal(e.Where)) == index;
    press(-1);
    const StatusItem& item = def->Items[static_cast<std::size_t>(index)];
    // The command is tested only here, so a disabled item shows as pressed but posts nothing.
    if (over && item.Command != 0 && CommandEnabled(item.Command))
        PutEvent(Event::MakeCommand(item.Command));
}

void StatusBar::HandleBroadcast(Event& event) {
    // Update redraws only on a new context, so a change of enabled commands needs its own redraw
    // to switch items between normal and disabled colours.
    if (event.Command == Cmd::CommandsChanged) DrawView();
}

std::string_view StatusBar::ColorTable() const {
    static const char table[] = {0x0E, 0x0F, 0x10, 0x11};
    // The length is passed explicitly because the array has no terminating zero.
    return std::string_view(table, sizeof table);
}

void StatusBar::Load(Stream& stream) {
    View::Load(stream);
    Defs.clear();
    const std::uint16_t count = stream.ReadU16();
    if (!stream.Ok()) return;
    // Checked before anything is read by this count, so a damaged stream cannot make the list grow
    // past the limit.
    if (count > MaxStatusDefs) {
        stream.Error(StreamDataError, count);
        return;
    }
    for (std::uint16_t d = 0; d < count && stream.Ok(); ++d) {
        StatusDef def;
        def.Min = stream.ReadU16();
        def.Max = stream.ReadU16();
        const std::uint16_t items = stream.ReadU16();
        if (!stream.Ok()) break;
        // A reversed range such as 20 to 10 could never match a context and is treated as damaged
        // data.
        if (items > MaxStatusItems || def.Min > def.Max) {
            stream.Error(StreamDataError, items);
            break;
        }
        for (std::uint16_t i = 0; i < items && stream.Ok(); ++i) {
            StatusItem item;
            item.KeyCode = stream.ReadU16();
            item.Command = stream.ReadU16();
            item.TextId = stream.ReadU16();
            item.Text = stream.ReadString();
            def.Items.push_back(std::move(item));
        }
        Defs.push_back(std::move(def));
    }
    // All or nothing: definitions read before an error are dropped, including one cut off in the
    // middle of its items.
    if (!stream.Ok()) Defs.clear();
}

void StatusBar::Store(Stream& stream) const {
    View::Store(stream);
    // The same limits as in Load, so a list it would refuse is not written; they also keep the
    // counts within 16 bits.
    if (Defs.size() > static_cast<std::size_t>(MaxStatusDefs)) {
        stream.Error(StreamPutError, static_cast<int>(Defs.size()));
        return;
    }
    stream.WriteU16(static_cast<std::uint16_t>(Defs.size()));
    for (const StatusDef& def : Defs) {
        if (def.Items.size() > static_cast<std::size_t>(MaxStatusItems)) {
            stream.Error(StreamPutError, static_cast<int>(def.Items.size()));
            return;
        }
        stream.WriteU16(def.Min);
        stream.WriteU16(def.Max);
        stream.WriteU16(static_cast<std::uint16_t>(def.Items.size()));
        for (const StatusItem& item : def.Items) {
            stream.WriteU16(item.KeyCode);
            stream.WriteU16(item.Command);
            stream.WriteU16(item.TextId);
            stream.WriteString(item.Text);
        }
    }
}

} // namespace kit
