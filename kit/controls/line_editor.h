// The editing state of an input line: its text with a maximum length, the cursor, the
// selection, insert or overwrite mode, and the editing keys. The view draws it and scrolls it;
// the editor knows nothing about pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

class Validator;

class LineEditor {
public:
    LineEditor() = default;
    explicit LineEditor(std::size_t maxLength) : maxLength_(maxLength) {}

    std::size_t MaxLength() const { return maxLength_; }
    const std::string& Text() const { return text_; }
    // Replaces the text (cut to the maximum length), selects all of it and puts the cursor
    // at its end.
    void SetText(std::string_view text);

    std::size_t Cursor() const { return cursor_; }
    std::size_t SelStart() const { return selStart_; }
    std::size_t SelEnd() const { return selEnd_; }
    bool HasSelection() const { return selEnd_ > selStart_; }
    void SelectAll();
    void Select(std::size_t from, std::size_t to);
    bool InsertMode = true;

    // The validator consulted on every change (nil: none); a change it refuses is undone.
    Validator* Filter = nullptr;

    // Applies an editing key (BIOS code; shift byte 01h/02h extends the selection with the
    // movement keys). True when the key is one the line acts on (it is consumed then), even
    // when it changed nothing. Enter, Esc and Tab are never taken.
    bool HandleKey(std::uint16_t keyCode, std::uint8_t shift);
    // Types one character: replaces the selection, inserts or overwrites at the cursor.
    // False (nothing changed) when the line is full or the validator refuses.
    bool TypeChar(char c);
    // Removes the selection (nothing when there is none).
    void DeleteSelection();

private:
    void MoveTo(std::size_t pos, bool extend);
    std::size_t WordLeft(std::size_t pos) const;
    std::size_t WordRight(std::size_t pos) const;
    // Commits a new text when the validator lets it stand.
    bool Commit(std::string text, std::size_t cursor, bool fill);

    std::size_t maxLength_ = 255;
    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t selStart_ = 0;
    std::size_t selEnd_ = 0;
    std::size_t anchor_ = 0;
};

} // namespace kit
