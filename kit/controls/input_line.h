// The input line: one line of editable text of at most n characters, with selection, an
// optional validator (keystroke filter, end check and data transfer) and a history id; and
// the history button beside it that offers the line's earlier entries.
#pragma once

#include "kit/controls/line_editor.h"
#include "kit/controls/validator.h"
#include "kit/views/view.h"

#include <memory>
#include <string>

namespace kit {

namespace ControlColor {
constexpr char InputNormal = 0x45;
constexpr char InputSelection = 0x46;
constexpr char InputArrows = 0x47;
} // namespace ControlColor

// The longest line a stored form and a string[n] field can hold.
constexpr int MaxInputLength = 255;

class InputLine : public View {
public:
    InputLine();
    InputLine(const Rect& bounds, int maxLength, std::unique_ptr<Validator> validator = nullptr,
              std::uint8_t historyId = 0);

    int MaxLength() const { return static_cast<int>(editor_.MaxLength()); }
    std::uint8_t HistoryId = 0;

    const std::string& Text() const { return editor_.Text(); }
    // Replaces the text (selected, cursor at its end) and redraws.
    void SetText(std::string_view text);
    LineEditor& Editor() { return editor_; }
    Validator* GetValidator() const { return validator_.get(); }
    void SetValidator(std::unique_ptr<Validator> validator);

    // Adds the text to the history under HistoryId (nothing without an id or for an empty
    // text); the dialog calls it when it ends with OK.
    void RecordHistory();

    // The data: string[n] (a length byte and n bytes), or the validator's own form when it
    // does the transfer (a date line's u16).
    std::size_t TransferData(int mode, void* record) override;
    // OK and Yes ask the validator's end check; a refused text is selected and focused.
    bool Validate(std::uint16_t command, void* info = nullptr) override;

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;
    void StateChanged(std::uint16_t bit, bool on) override;

    // The view's form, then u16 maximum length, u8 history id and the validator object
    // (nil when none).
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    // Keeps the cursor inside the visible part of the text.
    void ScrollToCursor(const Font& font);
    int TextAreaWidth() const { return Size.X - 6; }

    LineEditor editor_{80};
    std::unique_ptr<Validator> validator_;
    std::size_t first_ = 0; // the first character shown
};

// The button at the right of a line with a history: a click, or Down in the line, offers the
// entries under the line's history id; choosing one puts it into the line.
class HistoryButton : public View {
public:
    HistoryButton() { Options |= OptionPostProcess; }
    HistoryButton(const Rect& bounds, InputLine* link, std::uint8_t historyId);

    InputLine* Link = nullptr;
    std::uint8_t HistoryId = 0;

    // Runs the list of entries modally under the line; true when one was chosen.
    bool Choose();

    void Draw(DrawContext& dc) override;
    void HandleMouseDown(Event& event) override;
    // Down while the linked line has the focus.
    void HandleKey(Event& event) override;

    // The view's form, then the sibling link to the line and u8 history id.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

} // namespace kit
