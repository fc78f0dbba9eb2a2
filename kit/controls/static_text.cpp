// Static text, label, formatted text and box frame.
#include "kit/controls/static_text.h"

#include "kit/controls/text_layout.h"
#include "kit/core/stream.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"

#include <cctype>
#include <cstring>

namespace kit {

// --- Static text ---------------------------------------------------------------------------

StaticText::StaticText(const Rect& bounds, std::string text)
    : View(bounds), text_(std::move(text)) {}

void StaticText::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    DrawView();
}

std::string_view StaticText::ColorTable() const {
    static const char table[] = {ControlColor::StaticText};
    return {table, sizeof table};
}

void StaticText::Draw(DrawContext& dc) {
    const std::uint16_t color = GetColor(1);
    // The whole view is cleared first, so a shorter text leaves nothing of the longer one behind.
    dc.FillRect(Extent(), Background(color));
    const Font& font = dc.CurrentFont();
    const int lineHeight = font.Height();
    // Only whole lines count: a height of 40 with 16-unit lines gives 2. The guard avoids dividing
    // by a zero font height, and the minimum of 1 below still lays out a line in a view lower than
    // the font.
    const int maxLines = lineHeight > 0 ? Size.Y / lineHeight : 0;
    std::vector<MessageLine> lines =
        LayoutMessageText(DisplayText(), Size.X, font, std::max(maxLines, 1));
    int y = 0;
    for (const MessageLine& line : lines) {
        dc.DrawText({MessageLineOffset(line, Size.X, font), y}, line.Text, Foreground(color));
        y += lineHeight;
    }
}

void StaticText::Load(Stream& stream) {
    View::Load(stream);
    text_ = stream.ReadString();
}

void StaticText::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteString(text_);
}

// --- Label ---------------------------------------------------------------------------------

Label::Label(const Rect& bounds, std::string text, View* link)
    : StaticText(bounds, std::move(text)), Link(link) {
    Options |= OptionPostProcess;
}

std::string_view Label::ColorTable() const {
    // The order is the index used in Draw: 1 normal, 2 while the linked control has the focus, 3
    // the hot letter.
    static const char table[] = {ControlColor::LabelNormal, ControlColor::LabelSelected,
                                 ControlColor::LabelHot};
    return {table, sizeof table};
}

void Label::Draw(DrawContext& dc) {
    // The label keeps no focus state of its own but asks the link at each draw, so a focus change
    // shows only after a redraw such as RedrawLinkedLabels makes.
    const bool selected = Link != nullptr && Link->Focused();
    const std::uint16_t color = GetColor(selected ? 2 : 1);
    dc.FillRect(Extent(), Background(color));
    std::string_view text = text_;
    if (!text.empty() && text.front() == '\x04') text.remove_prefix(1); // a marker, not a glyph
    const int y = (Size.Y - dc.CurrentFont().Height()) / 2;
    DrawHotText(dc, {2, y}, text, Foreground(color), Foreground(GetColor(3)));
}

void Label::FocusLink(Event& event) {
    if (Link != nullptr && !Link->Disabled()) Link->TakeFocus();
    // Consumed even when there is no link or it is disabled, so the click or hot key goes no
    // further.
    ConsumeEvent(event);
}

void Label::HandleKey(Event& event) {
    const char hot = HotKeyOf(text_);
    if (hot == 0) return;
    if (event.KeyCode == AltCodeOf(hot)) FocusLink(event);
}

void Label::HandleMouseDown(Event& event) {
    FocusLink(event);
}

void RedrawLinkedLabels(const View& control) {
    if (control.Owner == nullptr) return;
    // The loop runs through all siblings, since several labels may name the same control.
    for (View* v : control.Owner->Children())
        if (auto* label = dynamic_cast<Label*>(v); label != nullptr && label->Link == &control)
            label->DrawView();
}

void Label::Load(Stream& stream) {
    StaticText::Load(stream);
    ReadSiblingLink(stream, Link);
}

void Label::Store(Stream& stream) const {
    StaticText::Store(stream);
    WriteSiblingLink(stream, Link);
}

// --- Formatted text ------------------------------------------------------------------------

std::vector<bool> FormatFieldKinds(std::string_view format) {
    // For "%-5s: %03d%%" the scan skips '-' and 5 and records s as true, skips 0 and 3 and records
    // d as false, then passes over "%%", giving {true, false}. A '%' with no letter before the end
    // stops the scan.
    std::vector<bool> kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < format.size() && (format[j] == '-' || format[j] == '0'))
            ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        if (j >= format.size()) break;
        const char c = format[j];
        if (c == 's')
            kinds.push_back(true);
        else if (c == 'd' || c == 'u' || c == 'x')
            kinds.push_back(false);
        // Moving to the letter keeps the second '%' of "%%" from being read as the start of a new
        // field.
        i = j; // "%%" and unknown fields take no parameter
    }
    return kinds;
}

FormattedText::FormattedText(const Rect& bounds, std::string format, std::uint16_t flags)
    : StaticText(bounds, {}), Flags(flags) {
    // Flags is already set here, which SetParams needs to decide on centring.
    SetFormat(std::move(format));
}

void FormattedText::SetFormat(std::string format) {
    format_ = std::move(format);
    // text_ mirrors the format, so Text() returns the format while DisplayText() returns the
    // formatted result.
    text_ = format_;
    SetParams(std::span<const FormatParam>{});
}

void FormattedText::SetParams(std::span<const FormatParam> params) {
    std::string shown = FormatText(format_, params);
    // The centring mark is added after formatting, and only if the text does not already begin
    // with one.
    if ((Flags & FormattedTextCentred) && (shown.empty() || shown.front() != '\x03'))
        shown.insert(shown.begin(), '\x03');
    if (shown == shown_) return;
    shown_ = std::move(shown);
    DrawView();
}

// The record is packed in field order: with 8-byte pointers "%s %d" takes 12 bytes. A mode other
// than 1, or a null record, only returns the size.
std::size_t FormattedText::TransferData(int mode, void* record) {
    const std::vector<bool> kinds = FormatFieldKinds(format_);
    std::size_t size = 0;
    for (bool isText : kinds)
        size += isText ? sizeof(const char*) : sizeof(std::uint32_t);
    if (mode != 1 || record == nullptr) return size;
    // The texts are copied before formatting, so the shown text never points into the record.
    std::vector<std::string> texts;
    texts.reserve(kinds.size());
    std::vector<std::uint32_t> numbers(kinds.size(), 0);
    const auto* bytes = static_cast<const unsigned char*>(record);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i]) {
            const char* p = nullptr;
            // memcpy because packed fields may be unaligned: in "%d %s" the pointer sits at offset
            // 4.
            std::memcpy(&p, bytes + offset, sizeof p);
            texts.emplace_back(p != nullptr ? p : "");
            offset += sizeof p;
        } else {
            // An empty placeholder keeps texts[i] in step with kinds[i].
            texts.emplace_back();
            std::memcpy(&numbers[i], bytes + offset, sizeof(std::uint32_t));
            offset += sizeof(std::uint32_t);
        }
    }
    std::vector<FormatParam> params;
    params.reserve(kinds.size());
    // A separate pass, because the parameters hold views into texts, which must not grow or move
    // any more.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i])
            params.emplace_back(std::string_view(texts[i]));
        else
            params.emplace_back(numbers[i]);
    }
    SetParams(params);
    return size;
}

void FormattedText::Load(Stream& stream) {
    StaticText::Load(stream);
    // Must be read before SetParams, which looks at the centring flag. The base load has put the
    // stored format into text_.
    Flags = stream.ReadU16();
    format_ = text_;
    shown_.clear();
    SetParams(std::span<const FormatParam>{});
}

void FormattedText::Store(Stream& stream) const {
    // Skips StaticText::Store and writes format_ in the text's place, which is where
    // StaticText::Load reads it back.
    View::Store(stream);
    stream.WriteString(format_);
    stream.WriteU16(Flags);
}

// --- Box frame -----------------------------------------------------------------------------

BoxFrame::BoxFrame(const Rect& bounds, std::string title, std::uint8_t style0, std::uint8_t style1,
                   std::uint8_t style2)
    : View(bounds), Title(std::move(title)), Style{style0, style1, style2} {}

void BoxFrame::Draw(DrawContext& dc) {
    const Rect r = Extent();
    const bool sunken = Style[0] == 1;
    // Without the filled style the inside is not painted at all; the fill stays one unit in, clear
    // of the outer edge.
    if (Style[1] == 1) dc.FillRect(r.Grown(-1, -1), Background(GetColor(1)));
    DrawBevelEdge(dc, r, !sunken);
    // The inner edge has the opposite bevel, so the default style {1, 0, 1} is sunken outside and
    // raised inside, which reads as a groove.
    if (Style[2] == 1) DrawBevelEdge(dc, r.Grown(-1, -1), sunken);
    if (!Title.empty()) {
        const std::uint16_t color = GetColor(1);
        // Drawn last and with a background, so the title interrupts the top edge behind it.
        dc.DrawText({6, 0}, Title, Foreground(color), Background(color));
    }
}

void BoxFrame::Load(Stream& stream) {
    View::Load(stream);
    Title = stream.ReadString();
    // The bytes are kept as read; Draw tests each for exactly 1, so any other value means raised,
    // unfilled or no inner edge.
    for (std::uint8_t& b : Style)
        b = stream.ReadU8();
}

void BoxFrame::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteString(Title);
    for (std::uint8_t b : Style)
        stream.WriteU8(b);
}

} // namespace kit
