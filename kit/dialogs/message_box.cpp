// Message boxes and the input box.
#include "kit/dialogs/message_box.h"

#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/controls/text_layout.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kit {

namespace {

// Holds what InstallMessageBoxes last set; the defaults apply until it is called. A box's icon id
// is IconBase plus its kind, so the four icons must have consecutive ids in the order of the
// kinds.
struct MessageBoxSettings {
    std::uint16_t IconBase = 24;
    std::uint16_t Flags = 0;
};

// The static inside the function is built on first use, so the settings can be reached even while
// other globals are still being initialised.
MessageBoxSettings& Settings() {
    static MessageBoxSettings settings;
    return settings;
}

// The box's icon: a bitmap of the application's cache, held while the view lives.
class IconView : public View {
public:
    IconView(const Rect& bounds, std::uint16_t id) : View(bounds), id_(id) { EventMask = 0; }
    // Gives back the one cache reference taken by Draw. A view that was never drawn, or whose
    // fetch gave nothing, has nothing to release, and nothing is released once the application is
    // gone.
    ~IconView() override {
        if (bitmap_ != nullptr)
            if (Application* app = TheApplication()) app->Gfx.TheBitmapCache.Release(bitmap_);
    }
    void Draw(DrawContext& dc) override {
        Application* app = App();
        // One fetch per view, even when it gives nothing, so a missing bitmap is not looked up
        // again at each redraw. Without an application the flag stays false and a later Draw tries
        // again.
        if (!fetched_ && app != nullptr) {
            bitmap_ = app->Gfx.TheBitmapCache.Fetch(id_);
            fetched_ = true;
        }
        // The background goes first because the transparent pixels of the image leave it showing.
        dc.FillRect(Extent(), Background(GetColor(1)));
        if (bitmap_ != nullptr) dc.DrawImage({0, 0}, *bitmap_, ImageTransparent);
    }

private:
    std::uint16_t id_;
    Bitmap* bitmap_ = nullptr;
    bool fetched_ = false;
};

// A message box answers with the button chosen, Help (9) too: the caller shows the help.
class MessageBoxDialog : public Dialog {
public:
    using Dialog::Dialog;
    void HandleCommand(Event& event) override {
        // Only a modal box ends with Help; otherwise the command takes the normal Dialog path.
        if (Modal() && event.Command == Cmd::Help) {
            ConsumeEvent(event);
            EndModal(Cmd::Help);
            return;
        }
        Dialog::HandleCommand(event);
    }
};

// Ties an option bit to the command its button sends and to the string-list id of its caption.
struct ButtonSpec {
    std::uint16_t Bit;
    std::uint16_t Command;
    std::uint16_t TextId;
};

// Left to right.
constexpr std::array<ButtonSpec, 7> ButtonOrder = {{
    {MessageYes, Cmd::Yes, TextId::Yes},
    {MessageNo, Cmd::No, TextId::No},
    {MessageAll, Cmd::All, TextId::All},
    {MessageOk, Cmd::Ok, TextId::Ok},
    {MessageCancel, Cmd::Cancel, TextId::Cancel},
    {MessageRetry, Cmd::Retry, TextId::Retry},
    {MessageHelp, Cmd::Help, TextId::Help},
}};

// Indexed by the kind bits, so the order must match MessageWarning (0) to MessageConfirmation (3).
// MessageKindMask keeps the index within the four entries.
constexpr std::uint16_t KindTitles[4] = {TextId::Warning, TextId::ErrorTitle, TextId::Information,
                                         TextId::Confirm};

constexpr int Margin = 8;
constexpr int ButtonGap = 8;

// The fallback font lets a box be measured and built without an application.
const Font& BoxFont() {
    if (Application* app = TheApplication()) return app->ResolveFont({});
    return FallbackFont();
}

} // namespace

// Id 0 means "use Text", so string-list entry 0 cannot be named. The result is a copy and does not
// depend on the viewed text staying alive.
std::string MessageRef::Resolve() const {
    if (Id != 0) return std::string(TheStringList().Get(Id));
    return std::string(Text);
}

MessageBoxInRectFunction& MessageBoxInRectHook() {
    static MessageBoxInRectFunction hook = MessageBoxInRect;
    return hook;
}

// The default looks up MessageBoxInRectHook at each call, so replacing that hook also redirects
// plain MessageBox calls. Its rectangle matters for its size, as MessageCentred is added to the
// options.
MessageBoxFunction& MessageBoxHook() {
    static MessageBoxFunction hook = [](MessageRef message, std::span<const FormatParam> params,
                                        std::uint16_t options, std::uint16_t help) {
        return MessageBoxInRectHook()(Rect(0, 0, 400, 160), message, params,
                                      static_cast<std::uint16_t>(options | MessageCentred), help);
    };
    return hook;
}

InputBoxInRectFunction& InputBoxInRectHook() {
    static InputBoxInRectFunction hook = InputBoxInRect;
    return hook;
}

void InstallMessageBoxes(std::uint16_t iconBase, std::uint16_t flags) {
    Settings().IconBase = iconBase;
    Settings().Flags = flags;
}

std::uint16_t MessageIconBase() {
    return Settings().IconBase;
}

std::uint16_t MessageBox(MessageRef message, std::span<const FormatParam> params,
                         std::uint16_t options, std::uint16_t helpCtx) {
    // Calling an empty std::function would throw, so a cleared hook answers as if the box had been
    // cancelled.
    if (!MessageBoxHook()) return Cmd::Cancel;
    return MessageBoxHook()(message, params, options, helpCtx);
}

std::uint16_t MessageBox(MessageRef message, std::initializer_list<FormatParam> params,
                         std::uint16_t options, std::uint16_t helpCtx) {
    // The span views the caller's initializer list, which lives only for the call; a hook must not
    // keep it.
    return MessageBox(message, std::span<const FormatParam>(params.begin(), params.size()), options,
                      helpCtx);
}

// Works from the edges inwards: the button row fixes the bottom, the icon the left, and the text
// gets what remains. The dialog is returned without being run, so it can be changed first.
std::unique_ptr<Dialog> BuildMessageBox(const Rect& bounds, MessageRef message,
                                        std::span<const FormatParam> params, std::uint16_t options,
                                        std::uint16_t helpCtx) {
    const std::uint16_t kind = options & MessageKindMask;
    auto box = std::make_unique<MessageBoxDialog>(
        bounds, std::string(TheStringList().Get(KindTitles[kind])));
    box->HelpCtx = helpCtx;
    if (options & MessageCentred) box->Options |= OptionCentred;
    const Rect inner = box->InteriorBounds(0);
    const Font& font = BoxFont();

    // The buttons, centred in a row at the bottom.
    std::vector<ButtonSpec> buttons;
    // The table sets the order, not the bit values: All (0x2000) stands left of Ok (0x0400).
    for (const ButtonSpec& b : ButtonOrder)
        if (options & b.Bit) buttons.push_back(b);
    const int buttonHeight = font.Height() + 10;
    std::vector<int> widths;
    int rowWidth = 0;
    for (const ButtonSpec& b : buttons) {
        // A caption 60 pixels wide gives a button of 80; one of 40 gets the minimum of 72.
        const int w = std::max(72, HotTextWidth(TheStringList().Get(b.TextId), font) + 20);
        widths.push_back(w);
        rowWidth += w;
    }
    // The check matters because size() - 1 is unsigned and would wrap for an empty row. Two
    // buttons of 72 make 72 + 72 + 8 = 152.
    if (!buttons.empty()) rowWidth += ButtonGap * static_cast<int>(buttons.size() - 1);
    const int buttonTop = inner.Bottom - Margin - buttonHeight;
    // In an interior 400 wide, a row of 152 starts 124 from the left. A row wider than the
    // interior starts at its left edge.
    int x = inner.Left + std::max((inner.Width() - rowWidth) / 2, 0);

    // The icon of the kind at the left, when the bundle has it.
    int textLeft = inner.Left + Margin;
    Application* app = TheApplication();
    const std::uint16_t iconId = static_cast<std::uint16_t>(Settings().IconBase + kind);
    if (app != nullptr) {
        // The bundle is asked only for the picture's size; IconView fetches its own bitmap when
        // drawn. Without a bundle or picture, the text keeps the left margin.
        if (const Bitmap* icon = app->Gfx.TheBitmapCache.Bundle() != nullptr
                                     ? app->Gfx.TheBitmapCache.Bundle()->BitmapAt(iconId)
                                     : nullptr) {
            const int top = inner.Top + Margin;
            box->Insert(std::make_unique<IconView>(
                Rect::FromSize(textLeft, top, icon->Width(), icon->Height()), iconId));
            textLeft += icon->Width() + Margin;
        }
    }

    // The text between the icon and the right edge, above the buttons, whole lines only.
    const Rect textArea(textLeft, inner.Top + Margin, inner.Right - Margin,
                        buttons.empty() ? inner.Bottom - Margin : buttonTop - Margin / 2);
    // Division drops a partial line: an area of 100 with a font height of 16 holds 6 lines. At
    // least one line is kept in a very low box.
    const int lines = std::max(textArea.Height() / font.Height(), 1);
    std::string text = FormatMessage(message.Resolve(), params);
    // Vertically centred when it is shorter than the area.
    const int used =
        static_cast<int>(LayoutMessageText(text, textArea.Width(), font, lines).size()) *
        font.Height();
    const int top = textArea.Top + std::max((textArea.Height() - used) / 2, 0);
    box->Insert(std::make_unique<StaticText>(
        Rect(textArea.Left, top, textArea.Right, top + std::min(used, textArea.Height())),
        std::move(text)));

    Button* first = nullptr;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The leftmost button is the default and, below, the current one: Yes for a Yes, No,
        // Cancel box.
        const std::uint8_t flags = i == 0 ? ButtonDefault : 0;
        auto* b = box->Insert(std::make_unique<Button>(
            Rect::FromSize(x, buttonTop, widths[i], buttonHeight),
            std::string(TheStringList().Get(buttons[i].TextId)), buttons[i].Command, flags));
        if (first == nullptr) first = b;
        x += widths[i] + ButtonGap;
    }
    if (first != nullptr) box->SetCurrent(first);
    return box;
}

// The null record means no data is exchanged; the ending command is the whole answer.
std::uint16_t MessageBoxInRect(const Rect& bounds, MessageRef message,
                               std::span<const FormatParam> params, std::uint16_t options,
                               std::uint16_t helpCtx) {
    return RunModalDialog(BuildMessageBox(bounds, message, params, options, helpCtx), nullptr);
}

// Passes maxLength on as given; InputBoxInRect clamps it before calling. The label keeps a pointer
// to the line, which the box owns, so the line has to exist first.
std::unique_ptr<Dialog> BuildInputBox(std::string_view title, std::string_view label, int maxLength,
                                      const Rect& bounds) {
    auto box = std::make_unique<Dialog>(bounds, std::string(title));
    box->Options |= OptionCentred;
    const Rect inner = box->InteriorBounds(0);
    const Font& font = BoxFont();
    const int lineHeight = font.Height() + 6;
    // A long label gets at most half of the interior, leaving room for the line.
    const int labelWidth = std::min(HotTextWidth(label, font) + 8, inner.Width() / 2);
    const int y = inner.Top + Margin;
    // In data order: the line first.
    auto* line = box->Insert(std::make_unique<InputLine>(
        Rect(inner.Left + Margin + labelWidth, y, inner.Right - Margin, y + lineHeight),
        maxLength));
    box->Insert(std::make_unique<Label>(
        Rect(inner.Left + Margin, y, inner.Left + Margin + labelWidth, y + lineHeight),
        std::string(label), line));
    const int buttonHeight = font.Height() + 10;
    const int buttonTop = inner.Bottom - Margin - buttonHeight;
    const int w = 80;
    const int x = inner.Left + (inner.Width() - 2 * w - ButtonGap) / 2;
    box->Insert(std::make_unique<Button>(Rect::FromSize(x, buttonTop, w, buttonHeight),
                                         std::string(TheStringList().Get(TextId::Ok)), Cmd::Ok,
                                         ButtonDefault));
    box->Insert(
        std::make_unique<Button>(Rect::FromSize(x + w + ButtonGap, buttonTop, w, buttonHeight),
                                 std::string(TheStringList().Get(TextId::Cancel)), Cmd::Cancel));
    box->SetCurrent(line);
    return box;
}

// Changes text only when the result is Ok; any other ending leaves it as it was.
std::uint16_t InputBoxInRect(std::string_view title, std::string_view label, std::string& text,
                             int maxLength, const Rect& bounds) {
    maxLength = std::clamp(maxLength, 1, MaxInputLength);
    // One length byte, then room for maxLength characters. With a maximum of 10, "abc" makes an
    // 11-byte record: 3, the three letters, then zeros.
    std::vector<unsigned char> record(static_cast<std::size_t>(maxLength) + 1, 0);
    // Longer text is cut to maxLength bytes, so the copy stays inside the record.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(maxLength));
    record[0] = static_cast<unsigned char>(length);
    std::memcpy(record.data() + 1, text.data(), length);
    const std::uint16_t result =
        RunModalDialog(BuildInputBox(title, label, maxLength, bounds), record.data());
    // The length byte is limited again on the way out, so the read cannot pass the record's end.
    if (result == Cmd::Ok)
        text.assign(reinterpret_cast<const char*>(record.data() + 1),
                    std::min<std::size_t>(record[0], static_cast<std::size_t>(maxLength)));
    return result;
}

std::uint16_t InputBox(std::string_view title, std::string_view label, std::string& text,
                       int maxLength) {
    // As with MessageBox, an empty hook counts as Cancel, and text stays untouched.
    if (!InputBoxInRectHook()) return Cmd::Cancel;
    return InputBoxInRectHook()(title, label, text, maxLength, Rect(0, 0, 400, 120));
}

} // namespace kit
