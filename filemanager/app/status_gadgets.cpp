// The clock and the free-memory display.
#include "filemanager/app/status_gadgets.h"

#include "kit/controls/validator.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"
#include "platform/input/event_pump.h"

#include <algorithm>

namespace norp {

namespace {

// Both gadgets: entries 1 and 2 take the menu bar's text colours; the box has a raised edge
// and a centred text, bevelled when the look asks for it.
constexpr char GadgetColors[] = {0x0A, 0x0A};
constexpr std::uint16_t GadgetTextStyle = kit::BevelFill | kit::BevelRaised | kit::BevelCentreText;

// A view outside an application has no look flags to consult and gets the plain style.
std::uint16_t GadgetStyle(const kit::View& view) {
    const kit::Application* app = view.App();
    if (app != nullptr && (app->Gfx.LookFlags & kit::LookBevelledTexts))
        return GadgetTextStyle | kit::BevelTextLight | kit::BevelTextShadow;
    return GadgetTextStyle;
}

void DrawGadget(kit::View& view, kit::DrawContext& dc, const std::string& text) {
    dc.DrawBevelBox(view.Extent(), view.GetColor(2), text, GadgetStyle(view));
}

} // namespace

std::uint8_t FitGadgetBounds(kit::Rect& r, int width, int barWidth) {
    std::uint8_t grow = 0;
    // With width 104 and barWidth 640, a rectangle from 0 to 700 first becomes 596 to 700, then
    // moves left by 60 to 536 to 640. The width test uses the rectangle as passed in, before
    // either edge changes.
    if (r.Width() >= width) {
        r.Left = r.Right - width;
        if (r.Right > barWidth) {
            const int excess = r.Right - barWidth;
            r = r.Moved(-excess, 0);
        }
        grow = kit::GrowLeft | kit::GrowRight;
    } else {
        r.Right = r.Left + width;
        if (r.Left > 0) r = r.Moved(r.Left, 0);
    }
    // Added to the horizontal mode chosen above, so 5 becomes 15 and 0 becomes 10. A top of
    // exactly 10 does not count.
    if (r.Top > 10) grow = static_cast<std::uint8_t>(grow + 10);
    return grow;
}

std::string FormatAmountText(std::uint64_t amount, char separator) {
    std::string digits = std::to_string(amount);
    std::string text;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in wherever a multiple of three digits remains. For 1234567 that is
        // before index 1 (six left) and index 4 (three left); index 0 is excluded so that 123456
        // does not start with one.
        if (i > 0 && (n - i) % 3 == 0) text += separator;
        text += digits[i];
    }
    constexpr std::size_t Field = 10;
    if (text.size() < Field) text.insert(0, Field - text.size(), ' ');
    return text;
}

// --- HeapView ---------------------------------------------------------------------------------

HeapView::HeapView(const kit::Rect& bounds, int charWidth, int barWidth, int textWidth) {
    kit::Rect r = bounds;
    // With charWidth 8 and textWidth 110 the choice is between 104 and 118, so the text's need
    // wins.
    const int width = std::max(charWidth * GadgetCharWidths, textWidth + GadgetTextMargin);
    const std::uint8_t grow = FitGadgetBounds(r, width, barWidth);
    SetBounds(r);
    EventMask = kit::EvIdle;
    GrowMode = grow;
}

std::string_view HeapView::ColorTable() const {
    // The length is given explicitly because the array has no terminating NUL; its static storage
    // keeps the returned view valid.
    return {GadgetColors, sizeof GadgetColors};
}

std::string HeapView::FormatAmount(std::uint64_t amount) const {
    return FormatAmountText(amount, ThousandsSeparator);
}

std::uint32_t HeapView::Ticks() const {
    if (ReadTicks) return ReadTicks();
    if (const kit::Application* app = App()) return app->Pump().Time().TickCount();
    return 0;
}

void HeapView::Draw(kit::DrawContext& dc) {
    // The amount the last update read; the host is asked only before the first reading.
    if (!read_) {
        LastFree = ReadFree ? ReadFree() : 0;
        LastTicks = Ticks();
        read_ = true;
    }
    DrawGadget(*this, dc, FormatAmount(LastFree));
}

void HeapView::Update() {
    // The host's figures are read once per update, at most once a second (18 ticks) like the
    // clock's: the amount moves all the time, and each change is a redraw.
    const std::uint32_t ticks = Ticks();
    if (read_ && ticks - LastTicks < 18) return;
    LastTicks = ticks;
    const std::uint64_t now = ReadFree ? ReadFree() : 0;
    const bool changed = !read_ || now != LastFree;
    LastFree = now;
    read_ = true;
    if (changed) DrawView();
}

// --- ClockView --------------------------------------------------------------------------------

ClockView::ClockView(const kit::Rect& bounds, int charWidth) {
    kit::Rect r = bounds;
    r.Left = r.Right - charWidth * GadgetCharWidths;
    SetBounds(r);
    EventMask = kit::EvIdle;
    GrowMode = r.Top < 10 ? kit::GrowLeft | kit::GrowRight : kit::GrowAll;
    // The separator is fixed at construction; a later change of country does not reach an existing
    // clock.
    Format = ClockFormat;
    for (char& c : Format)
        if (c == ':') c = kit::ValidatorCountry().TimeSeparator;
}

std::string_view ClockView::ColorTable() const {
    return {GadgetColors, sizeof GadgetColors};
}

std::uint32_t ClockView::Ticks() const {
    if (ReadTicks) return ReadTicks();
    if (const kit::Application* app = App()) return app->Pump().Time().TickCount();
    // With LastTicks still 0, this keeps Update from ever passing its 18-tick test.
    return 0;
}

std::string ClockView::FormatTime(int hour, int minute, int second) const {
    // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 01.
    int shown = hour % 12;
    if (shown == 0) shown = 12;
    const int values[3] = {shown, minute, second};
    // The format's three "%02d" take the values in turn; its "am" becomes "pm" after noon.
    std::string text;
    int next = 0;
    for (std::size_t i = 0; i < Format.size(); ++i) {
        if (Format.compare(i, 4, "%02d") == 0 && next < 3) {
            const int v = values[next++];
            const unsigned two = static_cast<unsigned>(v < 0 ? 0 : v) % 100;
            text += static_cast<char>('0' + two / 10);
            text += static_cast<char>('0' + two % 10);
            // Together with the loop's own increment this skips the four characters of the
            // placeholder.
            i += 3;
        } else if (Format.compare(i, 2, "am") == 0) {
            text += hour >= 12 ? "pm" : "am";
            ++i;
        } else {
            text += Format[i];
        }
    }
    return text;
}

void ClockView::Draw(kit::DrawContext& dc) {
    DrawGadget(*this, dc, Text);
}

void ClockView::Update() {
    // About a second (18 ticks) after the text last changed, then once a tick until the
    // second moves on.
    const std::uint32_t now = Ticks();
    // The unsigned difference stays right when the tick count wraps past its maximum.
    if (now - LastTicks < 18) return;
    const platform::dos::TimeOfDay time = ReadTime ? ReadTime() : platform::dos::TimeOfDay{};
    Hour = time.Hour;
    Minute = time.Minute;
    // Moving on by one tick limits the polling: with LastTicks 100, a reading at tick 118 sets
    // 101, so the next waits for tick 119. When the second has changed, LastTicks becomes now and
    // the full wait starts again. Second starts at -1, so the first valid reading always produces
    // a text.
    ++LastTicks;
    if (time.Second == Second) return;
    LastTicks = now;
    Second = time.Second;
    Text = FormatTime(Hour, Minute, Second);
    DrawView();
}

} // namespace norp
