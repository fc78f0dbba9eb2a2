// The input line and its history button.
#include "kit/controls/input_line.h"

#include "kit/controls/list_viewer.h"
#include "kit/controls/static_text.h"
#include "kit/core/history.h"
#include "kit/core/stream.h"
#include "kit/core/string_collection.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"
#include "kit/views/window.h"

#include <algorithm>
#include <cstring>

namespace kit {

// A one-line text field and the button that offers its earlier entries. Keys and clicks go to
// editor_, which holds the text, cursor and selection; first_ is the index of the first character
// shown, and Draw adjusts it to the cursor before painting. validator_ owns the validator while
// the editor keeps a plain pointer to it, so both are set together in SetValidator. TransferData
// moves the text to and from a dialog record; Load and Store carry the settings without the text.
// HistoryButton shows the entries in a modal popup and hands the chosen one to SetText of its
// linked line.
InputLine::InputLine() {
    Options |= OptionSelectable | OptionFirstClick;
}

// The length is clamped while still signed; a negative one cast directly to size_t would become
// enormous.
InputLine::InputLine(const Rect& bounds, int maxLength, std::unique_ptr<Validator> validator,
                     std::uint8_t historyId)
    : View(bounds), HistoryId(historyId),
      editor_(static_cast<std::size_t>(std::clamp(maxLength, 0, MaxInputLength))) {
    Options |= OptionSelectable | OptionFirstClick;
    SetValidator(std::move(validator));
}

void InputLine::SetValidator(std::unique_ptr<Validator> validator) {
    validator_ = std::move(validator);
    // Must follow the assignment above, which destroys the old validator and leaves the editor's
    // pointer to it dangling until this line.
    editor_.Filter = validator_.get();
}

void InputLine::SetText(std::string_view text) {
    editor_.SetText(text);
    first_ = 0;
    DrawView();
}

void InputLine::RecordHistory() {
    // History id 0 means the line keeps no history, and empty texts are not recorded.
    if (HistoryId != 0 && !Text().empty()) TheHistory().Add(HistoryId, Text());
}

std::size_t InputLine::TransferData(int mode, void* record) {
    // A validator with this option may use its own record form, for instance a binary value. If it
    // returns 0 it declines, and the plain text form below is used. Mode 0 passes no record, as
    // only the size is wanted.
    if (validator_ && (validator_->Options & ValidatorTransfer)) {
        std::string text = Text();
        const std::size_t size =
            validator_->TransferValue(text, mode == 0 ? nullptr : record, mode == 0 ? 0 : mode);
        if (size != 0) {
            if (mode == 1) SetText(text);
            return size;
        }
    }
    // The text form is a length byte followed by room for the longest text, so the size depends on
    // the maximum length and not on the current text.
    const std::size_t size = editor_.MaxLength() + 1;
    if (record == nullptr || mode == 0) return size;
    auto* bytes = static_cast<unsigned char*>(record);
    if (mode == 1) {
        // The length byte comes from the record and is capped, so no more than the record's text
        // area is read.
        const std::size_t length = std::min<std::size_t>(bytes[0], editor_.MaxLength());
        std::string text(reinterpret_cast<const char*>(bytes + 1), length);
        if (validator_) validator_->AdjustTransferText(text, TransferSet);
        SetText(text);
    } else if (mode == 2) {
        std::string text = Text();
        if (validator_) validator_->AdjustTransferText(text, TransferGet);
        const std::size_t length = std::min(text.size(), editor_.MaxLength());
        // Clearing the whole field first leaves no old bytes behind a shorter text. With a maximum
        // of 12, "abc" is stored as 3, the three letters and nine zeros, 13 bytes in all.
        std::memset(bytes, 0, size);
        bytes[0] = static_cast<unsigned char>(length);
        std::memcpy(bytes + 1, text.data(), length);
    }
    return size;
}

bool InputLine::Validate(std::uint16_t command, void*) {
    if (!validator_) return true;
    // Command 0 asks whether the validator itself is usable, not whether the text is valid. Apart
    // from that only Ok and Yes check the text, so a dialog can be cancelled with a bad entry in
    // it.
    if (command == 0) return validator_->Usable();
    if (command != Cmd::Ok && command != Cmd::Yes) return true;
    if (Disabled()) return true;
    if (validator_->Check(Text())) return true;
    // A rejected text gets the focus and is selected whole, ready to be typed over.
    TakeFocus();
    editor_.SelectAll();
    DrawView();
    return false;
}

std::string_view InputLine::ColorTable() const {
    static const char table[] = {ControlColor::InputNormal, ControlColor::InputSelection,
                                 ControlColor::InputArrows};
    return {table, sizeof table};
}

void InputLine::ScrollToCursor(const Font& font) {
    const std::string& text = Text();
    const std::size_t cursor = editor_.Cursor();
    if (cursor < first_) first_ = cursor;
    const int width = std::max(TextAreaWidth(), 1);
    // Scrolls right one character at a time until the text before the cursor fits, with one pixel
    // kept for the caret. With a width of 50, characters 8 wide and the cursor at 10, first_ goes
    // from 0 to 4: six characters take 48, and seven would take 56.
    while (first_ < cursor &&
           font.TextWidth(std::string_view(text).substr(first_, cursor - first_)) > width - 1)
        ++first_;
    if (first_ > text.size()) first_ = text.size();
}

void InputLine::Draw(DrawContext& dc) {
    const Font& font = dc.CurrentFont();
    ScrollToCursor(font);
    const std::uint16_t normal = GetColor(1), sel = GetColor(2);
    const Rect r = Extent();
    dc.FillRect(r, Background(normal));
    DrawBevelEdge(dc, r, false);
    const std::string& text = Text();
    const int y = (Size.Y - font.Height()) / 2;
    int x = 3;
    const int right = Size.X - 3;
    // Drawn character by character, because the selection and the caret can begin at any of them;
    // x ends up just after the last one drawn, and the code below relies on that.
    for (std::size_t i = first_; i < text.size() && x < right; ++i) {
        const std::string_view ch(&text[i], 1);
        const int w = font.CharWidth(static_cast<std::uint8_t>(text[i]));
        const bool selected = Focused() && i >= editor_.SelStart() && i < editor_.SelEnd();
        if (selected) {
            dc.FillRect(Rect::FromSize(x, 2, w, Size.Y - 4), Background(sel));
            dc.DrawText({x, y}, ch, Foreground(sel));
        } else {
            dc.DrawText({x, y}, ch, Foreground(normal));
        }
        if (Focused() && i == editor_.Cursor()) dc.VLine(x, 2, Size.Y - 3, Foreground(normal));
        x += w;
    }
    // The loop draws the caret in front of a character, so a cursor behind the last one needs its
    // own line.
    if (Focused() && editor_.Cursor() >= text.size() && x < right)
        dc.VLine(x, 2, Size.Y - 3, Foreground(normal));
    // Small arrows where the text goes on beyond the view, so that they cannot be taken for
    // the caret.
    const std::uint8_t arrows = Foreground(GetColor(3));
    const int cy = Size.Y / 2;
    // Three vertical lines, each two pixels longer than the one before, make an arrow head with
    // its tip at the edge. The right one appears when drawing ran out of room with more than one
    // character left from first_ on.
    for (int i = 0; i < 3; ++i) {
        if (first_ > 0) dc.VLine(1 + i, cy - i, cy + i, arrows);
        if (x >= right && first_ + 1 < text.size())
            dc.VLine(Size.X - 2 - i, cy - i, cy + i, arrows);
    }
}

void InputLine::HandleKey(Event& event) {
    if (!Focused()) return;
    switch (event.KeyCode) {
    case KeyCode::Enter:
    case KeyCode::Esc:
    case KeyCode::Tab:
    case KeyCode::ShiftTab:
        return;
    default:
        break;
    }
    // Alt and Ctrl combinations with a character are not typing (a hot key of the dialog).
    if ((event.Shift & 0x0C) && (event.KeyCode & 0xFF) != 0 && event.KeyCode != 0x0E7F) return;
    // A key the editor does not use stays unconsumed for other views.
    if (editor_.HandleKey(event.KeyCode, event.Shift)) {
        DrawView();
        ConsumeEvent(event);
    }
}

void InputLine::HandleMouseDown(Event& event) {
    if (SelectOnMouseDown(event) && event.What == EvNothing) return;
    TakeFocus();
    if (event.Double) {
        editor_.SelectAll();
    } else {
        const Font& font = GetFont();
        const Point local = MakeLocal(event.Where);
        std::size_t pos = first_;
        int x = 3;
        const std::string& text = Text();
        while (pos < text.size()) {
            const int w = font.CharWidth(static_cast<std::uint8_t>(text[pos]));
            // The cursor goes to the nearer side of the clicked character. With the first one 8
            // wide, a click at x = 6 lies before its middle at 3 + 4 = 7 and puts the cursor in
            // front of it; a click at 8 puts it behind.
            if (x + w / 2 > local.X) break;
            x += w;
            ++pos;
        }
        editor_.Select(pos, pos);
    }
    DrawView();
    ConsumeEvent(event);
}

void InputLine::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    if (bit & StateFocused) {
        // Gaining the focus selects the whole text, so typing replaces it.
        if (on) editor_.SelectAll();
        DrawView();
        RedrawLinkedLabels(*this);
    }
}

void InputLine::Load(Stream& stream) {
    View::Load(stream);
    const std::uint16_t maxLength = stream.ReadU16();
    HistoryId = stream.ReadU8();
    if (!stream.Ok()) return;
    // Checked before the editor is built, so a damaged length never sets its size.
    if (maxLength > MaxInputLength) {
        stream.Error(StreamDataError, maxLength);
        return;
    }
    // The new editor replaces the old one together with its filter pointer, so SetValidator has to
    // come after this line.
    editor_ = LineEditor(maxLength);
    std::unique_ptr<Validator> v = stream.ReadObjectAs<Validator>();
    if (!stream.Ok()) return;
    SetValidator(std::move(v));
}

void InputLine::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteU16(static_cast<std::uint16_t>(editor_.MaxLength()));
    stream.WriteU8(HistoryId);
    stream.WriteObject(validator_.get());
}

// --- History button ------------------------------------------------------------------------

HistoryButton::HistoryButton(const Rect& bounds, InputLine* link, std::uint8_t historyId)
    : View(bounds), Link(link), HistoryId(historyId) {
    Options |= OptionPostProcess;
}

void HistoryButton::Draw(DrawContext& dc) {
    const std::uint16_t c = GetColor(1);
    dc.FillRect(Extent(), Background(c));
    DrawBevelEdge(dc, Extent(), true);
    // A small arrow pointing down.
    const int cx = Size.X / 2, cy = Size.Y / 2 - 2;
    // Each row is one pixel shorter at both ends, from cx - 3 to cx + 3 at the top down to cx
    // alone.
    for (int i = 0; i < 4; ++i)
        dc.HLine(cx - 3 + i, cx + 3 - i, cy + i, Foreground(c));
}

bool HistoryButton::Choose() {
    Application* app = App();
    if (Link == nullptr || app == nullptr || Owner == nullptr) return false;
    HistoryBlock& history = TheHistory();
    const int count = history.Count(HistoryId);
    // With no entries no window opens, and the focus stays where it is.
    if (count == 0) return false;
    auto list = std::make_unique<StringCollection>(count, 4);
    for (int i = 0; i < count; ++i)
        list->InsertText(history.Text(HistoryId, i));
    // The list opens under the line, in screen coordinates.
    const Rect line = Link->ScreenRect();
    // At most eight rows are shown at once. The height adds both borders and the title bar to
    // them: three rows of a font 14 high take 3 * 16 = 48 before that.
    const int rows = std::min(count, 8);
    const int rowHeight = Link->GetFont().Height() + 2;
    Rect r = Rect::FromSize(line.Left, line.Bottom, line.Width() + Size.X,
                            rows * rowHeight + 2 * FrameBorderWidths[DefaultFrameStyle] +
                                TitleBarHeight);
    r = KeepPopupOnScreen(r, app->Extent(), line.Top);
    auto window = std::make_unique<PopupWindow>(r, std::string());
    const Rect inner = window->InteriorBounds(0);
    // The window owns the list box; box is a plain pointer, valid until the window is reset below.
    auto* box = window->Insert(std::make_unique<ListBox>(inner, 1, nullptr));
    box->SetList(std::move(list));
    box->ChooseEndsModal = true;
    box->TakeFocus();
    box->MoveFocusTo(0);
    const std::uint16_t end = app->ExecView(window.get());
    // The index and the text must be read while the window still exists, as the box goes away with
    // it.
    const int chosen = box->FocusIndex;
    bool picked = false;
    if (end == Cmd::Ok && chosen >= 0) {
        Link->SetText(box->ItemText(chosen));
        picked = true;
    }
    window.reset();
    // The focus returns to the line whether or not an entry was picked.
    Link->TakeFocus();
    return picked;
}

void HistoryButton::HandleMouseDown(Event& event) {
    ConsumeEvent(event);
    Choose();
}

void HistoryButton::HandleKey(Event& event) {
    // The button reacts to Down on behalf of its line: the test is for the line's focus, not its
    // own.
    if (Link == nullptr || !Link->Focused() || event.KeyCode != KeyCode::Down) return;
    ConsumeEvent(event);
    Choose();
}

void HistoryButton::Load(Stream& stream) {
    View::Load(stream);
    // The linked line is stored as a reference to a sibling view, so the button does not own it.
    // Store writes the link and the id in the same order.
    ReadSiblingLink(stream, Link);
    HistoryId = stream.ReadU8();
}

void HistoryButton::Store(Stream& stream) const {
    View::Store(stream);
    WriteSiblingLink(stream, Link);
    stream.WriteU8(HistoryId);
}

} // namespace kit
