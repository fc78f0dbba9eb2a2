// Texts in dialogs: static text (wrapped, 03h centres a line), the label that names a control
// and focuses it on its hot key, the formatted text whose parameters come with the dialog's
// data, and the bevelled box frame drawn around a group of controls.
#pragma once

#include "kit/core/text.h"
#include "kit/views/view.h"

#include <span>
#include <string>
#include <vector>

namespace kit {

// Colour entries of the controls in a dialog's colour table (window colour set 1).
namespace ControlColor {
constexpr char StaticText = 0x3D;
constexpr char LabelNormal = 0x3E;
constexpr char LabelSelected = 0x3F;
constexpr char LabelHot = 0x40;
} // namespace ControlColor

class StaticText : public View {
public:
    StaticText() = default;
    StaticText(const Rect& bounds, std::string text);

    const std::string& Text() const { return text_; }
    // A changed text redraws the whole view (the old text is cleared).
    void SetText(std::string text);
    // The text as drawn: laid out in the view's width.
    virtual std::string DisplayText() const { return text_; }

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;

    // The view's form, then the text.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    std::string text_;
};

class Label : public StaticText {
public:
    Label() { Options |= OptionPostProcess; }
    Label(const Rect& bounds, std::string text, View* link);

    View* Link = nullptr;

    void Draw(DrawContext& dc) override;
    std::string_view ColorTable() const override;
    // Alt+its letter (or the letter alone while the focus is not in a text line) focuses
    // the linked control.
    void HandleKey(Event& event) override;
    void HandleMouseDown(Event& event) override;

    // The static text's form, then the sibling link to the control.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    void FocusLink(Event& event);
};

// Redraws the labels among the control's siblings that name it (they show whether it has
// the focus); controls call it when they gain or lose the focus.
void RedrawLinkedLabels(const View& control);

// Text flags of a formatted text (the kit's meanings): 0040h the parameters are read from
// the record, 2000h the text is centred.
constexpr std::uint16_t FormattedTextParams = 0x0040;
constexpr std::uint16_t FormattedTextCentred = 0x2000;

// A static text whose text is a format: its data are the parameters the format's fields
// take, in order: a `const char*` (NUL-terminated text, nil gives "") for each %s, a 32-bit
// number for each %d, %u and %x. A mode-1 transfer formats them into the shown text.
class FormattedText : public StaticText {
public:
    FormattedText() = default;
    FormattedText(const Rect& bounds, std::string format, std::uint16_t flags = 0);

    std::uint16_t Flags = 0;
    const std::string& Format() const { return format_; }
    void SetFormat(std::string format);
    // Formats the text from parameters given directly.
    void SetParams(std::span<const FormatParam> params);

    std::string DisplayText() const override { return shown_; }
    std::size_t TransferData(int mode, void* record) override;

    // The static text's form (the format), then u16 flags.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::string format_;
    std::string shown_;
};

// The kinds of field a format takes, in order: true for a text (%s), false for a number.
std::vector<bool> FormatFieldKinds(std::string_view format);

// A bevelled box around a group of controls, with an optional title.
class BoxFrame : public View {
public:
    BoxFrame() = default;
    BoxFrame(const Rect& bounds, std::string title = {}, std::uint8_t style0 = 1,
             std::uint8_t style1 = 0, std::uint8_t style2 = 1);

    std::string Title;
    // Style bytes: [0] 1 = sunken edge (else raised), [1] 1 = filled face, [2] 1 = a second,
    // inner edge.
    std::uint8_t Style[3] = {1, 0, 1};

    void Draw(DrawContext& dc) override;

    // The view's form, then the title and the three style bytes.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;
};

} // namespace kit
