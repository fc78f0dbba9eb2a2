// Buttons and bitmap buttons.
#include "kit/controls/button.h"

#include "kit/core/stream.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/group.h"

namespace kit {

// Push buttons that turn a hot key, a click or the default-button broadcast into one command, and
// a variant whose face is a picture. The input handlers check Greyed() before they meet in
// Press(), which posts the command or broadcasts it to the owner. Draw paints the outline, the
// bevel and the focus frame and leaves the inside to the virtual DrawFace, so a subclass replaces
// the face alone. pressed_ follows the mouse while a click is tracked, and both faces move one
// pixel right and down with it.
Button::Button() {
    Options |= OptionSelectable | OptionFirstClick | OptionPostProcess;
}

Button::Button(const Rect& bounds, std::string title, std::uint16_t command, std::uint8_t flags)
    : View(bounds), Title(std::move(title)), Command(command), Flags(flags) {
    Options |= OptionSelectable | OptionFirstClick | OptionPostProcess;
}

std::string_view Button::ColorTable() const {
    // The array has no terminating zero, so the length has to come from sizeof. The drawing code
    // counts these entries from 1: GetColor(3) is the disabled colour, GetColor(4) the hot
    // letter's.
    static const char table[] = {ControlColor::ButtonNormal, ControlColor::ButtonDefault,
                                 ControlColor::ButtonDisabled, ControlColor::ButtonHot};
    return {table, sizeof table};
}

bool Button::Greyed() const {
    if (Disabled()) return true;
    const Application* app = App();
    // Without an application there is no command set to ask, and the button counts as enabled.
    return app != nullptr && !app->CommandEnabled(Command);
}

// Does not test Greyed() itself: the handlers below do so first, and a new caller must too. A
// broadcast without an owner goes nowhere.
void Button::Press() {
    if (Flags & ButtonBroadcast) {
        if (Owner != nullptr) SendViewMessage(Owner, EvBroadcast, Command, this);
        return;
    }
    PutEvent(Event::MakeCommand(Command, this));
}

void Button::Draw(DrawContext& dc) {
    const bool greyed = Greyed();
    const Rect r = Extent();
    dc.FillRect(r, Background(GetColor(1)));
    // The button Enter presses has a dark outline around its bevel: the focused button, else
    // the default one.
    Rect face = r;
    if (ShowsDefault()) {
        dc.FrameRect(face, Foreground(GetColor(2)));
        face = face.Grown(-1, -1);
    }
    DrawBevelEdge(dc, face, !pressed_);
    face = face.Grown(-1, -1);
    DrawFace(dc, face, greyed);
    if (Focused()) DrawDottedFrame(dc, face.Grown(-2, -2), Foreground(GetColor(1)));
}

bool Button::ShowsDefault() const {
    if (Focused()) return true;
    if (!(Flags & ButtonDefault)) return false;
    // Another button takes the outline away only while it really has the focus. If the owner's
    // current view is something else, such as an input line, the cast gives null and the default
    // button keeps its outline.
    const auto* focused = Owner != nullptr ? dynamic_cast<const Button*>(Owner->Current) : nullptr;
    return focused == nullptr || focused == this || !focused->Focused();
}

void Button::StateChanged(std::uint16_t bit, bool on) {
    View::StateChanged(bit, on);
    // The outline moves between this button and the default one.
    if ((bit & StateFocused) && Owner != nullptr)
        for (View* v : Owner->Children())
            if (auto* b = dynamic_cast<Button*>(v);
                b != nullptr && b != this && (b->Flags & ButtonDefault))
                b->DrawView();
}

void Button::DrawFace(DrawContext& dc, const Rect& face, bool greyed) {
    const Font& font = dc.CurrentFont();
    const int w = HotTextWidth(Title, font);
    const int x = face.Left + (face.Width() - w) / 2 + (pressed_ ? 1 : 0);
    const int y = face.Top + (face.Height() - font.Height()) / 2 + (pressed_ ? 1 : 0);
    const std::uint8_t color = Foreground(GetColor(greyed ? 3 : 1));
    DrawHotText(dc, {x, y}, Title, color, greyed ? color : Foreground(GetColor(4)));
}

void Button::HandleKey(Event& event) {
    if (Greyed()) return;
    const char hot = HotKeyOf(Title);
    const bool hotKey = hot != 0 && event.KeyCode == AltCodeOf(hot);
    // Enter is not handled here; it reaches the default button as a broadcast.
    const bool own = Focused() && (event.KeyCode == KeyCode::Space);
    if (hotKey || own) {
        Press();
        ConsumeEvent(event);
    }
}

void Button::HandleMouseDown(Event& event) {
    if (Greyed()) {
        ConsumeEvent(event);
        return;
    }
    TakeFocus();
    pressed_ = true;
    DrawView();
    // The loop works on a copy, so the caller's event stays intact until it is consumed below.
    Event e = event;
    bool inside = true;
    while (NextMouseEvent(e, EvMouseMove | EvMouseAuto)) {
        const bool now = Contains(e.Where);
        if (now != inside) {
            inside = now;
            pressed_ = now;
            DrawView();
        }
    }
    // The release may lie elsewhere than the last move, so its own position decides; a release at
    // the zero point leaves the last tracked answer standing.
    if (e.What == EvMouseUp && e.Where != Point{}) inside = Contains(e.Where);
    pressed_ = false;
    DrawView();
    ConsumeEvent(event);
    // Comes last, when the button is drawn up again and the click is used up. Letting go outside
    // the button cancels the press.
    if (inside) Press();
}

void Button::HandleBroadcast(Event& event) {
    if (event.Command == 258) {
        DrawView();
        return;
    }
    // A greyed default button leaves the broadcast unconsumed.
    if (event.Command == DefaultButtonBroadcast && (Flags & ButtonDefault) && !Greyed()) {
        Press();
        ConsumeEvent(event);
    }
}

void Button::Load(Stream& stream) {
    View::Load(stream);
    Title = stream.ReadString();
    Command = stream.ReadU16();
    Flags = stream.ReadU8();
}

void Button::Store(Stream& stream) const {
    View::Store(stream);
    stream.WriteString(Title);
    stream.WriteU16(Command);
    stream.WriteU8(Flags);
}

// --- Bitmap button -------------------------------------------------------------------------

BitmapButton::BitmapButton(const Rect& bounds, std::uint16_t bitmapId, std::string hotTitle,
                           std::uint16_t command, std::uint8_t flags)
    : Button(bounds, std::move(hotTitle), command, flags), BitmapId(bitmapId) {}

BitmapButton::~BitmapButton() {
    ReleaseBitmap();
}

// Gives back the one cache reference. Clearing fetched_ as well lets a later draw fetch again
// instead of taking the null pointer for a missing picture.
void BitmapButton::ReleaseBitmap() {
    if (bitmap_ != nullptr)
        if (Application* app = TheApplication()) app->Gfx.TheBitmapCache.Release(bitmap_);
    bitmap_ = nullptr;
    fetched_ = false;
}

void BitmapButton::DrawFace(DrawContext& dc, const Rect& face, bool greyed) {
    Application* app = App();
    if (!fetched_ && app != nullptr) {
        bitmap_ = app->Gfx.TheBitmapCache.Fetch(BitmapId);
        // Set even when the fetch gave null, so a missing picture is looked up once and not at
        // every draw. Without an application it stays false and the next draw tries again.
        fetched_ = true;
    }
    if (bitmap_ == nullptr) {
        Button::DrawFace(dc, face, greyed); // no picture: the title stands in
        return;
    }
    const int x = face.Left + (face.Width() - bitmap_->Width()) / 2 + (pressed_ ? 1 : 0);
    const int y = face.Top + (face.Height() - bitmap_->Height()) / 2 + (pressed_ ? 1 : 0);
    dc.DrawImage({x, y}, *bitmap_, ImageTransparent);
    if (greyed) {
        // Every other pixel in the face colour: the picture shows through, dimmed.
        const std::uint8_t c = Background(GetColor(3));
        // Odd rows start one pixel further right, which makes a checkerboard: row 10 begins at
        // Left, row 11 at Left + 1.
        for (int py = face.Top; py < face.Bottom; ++py)
            for (int px = face.Left + (py & 1); px < face.Right; px += 2)
                dc.PutPixel({px, py}, c);
    }
}

void BitmapButton::Load(Stream& stream) {
    Button::Load(stream);
    BitmapId = stream.ReadU16();
}

void BitmapButton::Store(Stream& stream) const {
    Button::Store(stream);
    stream.WriteU16(BitmapId);
}

} // namespace kit
