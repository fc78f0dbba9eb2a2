// The input line's editing keys, selection and the validator's keystroke filter.
#include "kit/controls/line_editor.h"

#include "kit/controls/validator.h"

#include <algorithm>

namespace kit {

namespace {
// Turns key codes into cursor moves, selections and edits of one line of text. Typed characters
// and deletions build a changed copy and hand it to Commit, which checks the length and Filter
// before storing it, so a refusal leaves text, cursor and selection as they were. Movement keys go
// through MoveTo and SetText stores directly; neither asks Filter. The selection runs from
// selStart_ up to but not including selEnd_, and anchor_ is the end that stays put while a shifted
// movement takes cursor_ along.
constexpr std::uint16_t KeyLeft = 0x4B00, KeyRight = 0x4D00, KeyHome = 0x4700, KeyEnd = 0x4F00;
constexpr std::uint16_t KeyBackspace = 0x0E08, KeyCtrlBackspace = 0x0E7F;
constexpr std::uint16_t KeyDel = 0x5300, KeyIns = 0x5200;
constexpr std::uint16_t KeyCtrlLeft = 0x7300, KeyCtrlRight = 0x7400;
constexpr std::uint8_t ShiftBits = 0x03;

bool IsWordChar(char c) {
    return c != ' ' && c != '\\' && c != '/' && c != '.' && c != ':';
}
} // namespace

void LineEditor::SetText(std::string_view text) {
    text_.assign(text.substr(0, maxLength_));
    cursor_ = text_.size();
    SelectAll();
}

void LineEditor::SelectAll() {
    selStart_ = 0;
    selEnd_ = text_.size();
    anchor_ = 0;
    cursor_ = text_.size();
}

void LineEditor::Select(std::size_t from, std::size_t to) {
    from = std::min(from, text_.size());
    to = std::min(to, text_.size());
    selStart_ = std::min(from, to);
    selEnd_ = std::max(from, to);
    anchor_ = from;
    cursor_ = to;
}

void LineEditor::MoveTo(std::size_t pos, bool extend) {
    pos = std::min(pos, text_.size());
    if (!extend) {
        cursor_ = pos;
        selStart_ = selEnd_ = pos;
        anchor_ = pos;
        return;
    }
    // A new selection starts at the old cursor; an existing one keeps its anchor, so it can shrink
    // and grow again on the other side. From cursor 2, Shift+Right selects 2 to 3, and two
    // Shift+Lefts then give 1 to 2.
    if (!HasSelection()) anchor_ = cursor_;
    cursor_ = pos;
    selStart_ = std::min(anchor_, pos);
    selEnd_ = std::max(anchor_, pos);
}

// Skips separators first, then the word before them, so the result is the start of a word. In
// "C:\DOS\RUN" position 10 gives 7, and 7 gives 3.
std::size_t LineEditor::WordLeft(std::size_t pos) const {
    while (pos > 0 && !IsWordChar(text_[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(text_[pos - 1]))
        --pos;
    return pos;
}

std::size_t LineEditor::WordRight(std::size_t pos) const {
    while (pos < text_.size() && IsWordChar(text_[pos]))
        ++pos;
    while (pos < text_.size() && !IsWordChar(text_[pos]))
        ++pos;
    return pos;
}

bool LineEditor::Commit(std::string text, std::size_t cursor, bool fill) {
    if (text.size() > maxLength_) return false;
    if (Filter != nullptr) {
        std::string checked = text;
        bool atEnd = cursor >= text.size();
        // With ValidatorOnAppend set, edits inside the text bypass the filter and are judged on
        // length alone. The filter works on a copy and may lengthen it, hence the second length
        // check and the cursor moved to the new end.
        if ((Filter->Options & ValidatorOnAppend) == 0 || atEnd) {
            if (!Filter->AcceptsInput(checked, fill && atEnd)) return false;
            if (checked.size() > maxLength_) checked.resize(maxLength_);
            if (atEnd) cursor = checked.size();
            text = std::move(checked);
        }
    }
    text_ = std::move(text);
    cursor_ = std::min(cursor, text_.size());
    selStart_ = selEnd_ = anchor_ = cursor_;
    return true;
}

void LineEditor::DeleteSelection() {
    if (!HasSelection()) return;
    std::string t = text_;
    t.erase(selStart_, selEnd_ - selStart_);
    Commit(std::move(t), selStart_, false);
}

// Removal and insertion reach Commit as one change, so a refused character does not cost the user
// the selection. Overwriting removes a character first, which lets a full line still take typing
// inside the text; at its end the character is inserted, and a full line refuses it.
bool LineEditor::TypeChar(char c) {
    std::string t = text_;
    std::size_t pos = cursor_;
    if (HasSelection()) {
        t.erase(selStart_, selEnd_ - selStart_);
        pos = selStart_;
    } else if (!InsertMode && pos < t.size()) {
        t.erase(pos, 1);
    }
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(pos), c);
    return Commit(std::move(t), pos + 1, true);
}

bool LineEditor::HandleKey(std::uint16_t keyCode, std::uint8_t shift) {
    const bool extend = (shift & ShiftBits) != 0;
    switch (keyCode) {
    case KeyLeft:
        MoveTo(cursor_ > 0 ? cursor_ - 1 : 0, extend);
        return true;
    case KeyRight:
        // One past the end is allowed here because MoveTo limits the position to the text's
        // length.
        MoveTo(cursor_ + 1, extend);
        return true;
    case KeyHome:
        MoveTo(0, extend);
        return true;
    case KeyEnd:
        MoveTo(text_.size(), extend);
        return true;
    case KeyCtrlLeft:
        MoveTo(WordLeft(cursor_), extend);
        return true;
    case KeyCtrlRight:
        MoveTo(WordRight(cursor_), extend);
        return true;
    case KeyIns:
        InsertMode = !InsertMode;
        return true;
    case KeyBackspace:
        if (HasSelection()) {
            DeleteSelection();
        } else if (cursor_ > 0) {
            std::string t = text_;
            t.erase(cursor_ - 1, 1);
            Commit(std::move(t), cursor_ - 1, false);
        }
        return true;
    case KeyDel:
        if (HasSelection()) {
            DeleteSelection();
        } else if (cursor_ < text_.size()) {
            std::string t = text_;
            t.erase(cursor_, 1);
            Commit(std::move(t), cursor_, false);
        }
        return true;
    case KeyCtrlBackspace: {
        if (HasSelection()) {
            DeleteSelection();
            return true;
        }
        std::size_t from = WordLeft(cursor_);
        std::string t = text_;
        t.erase(from, cursor_ - from);
        Commit(std::move(t), from, false);
        return true;
    }
    default:
        break;
    }
    const unsigned char ch = static_cast<unsigned char>(keyCode & 0xFF);
    // Printable characters: everything from the blank up except the editing controls; a
    // code with a zero character byte is a function key.
    if (ch >= 0x20 && ch != 0x7F) {
        TypeChar(static_cast<char>(ch));
        return true;
    }
    return false;
}

} // namespace kit
