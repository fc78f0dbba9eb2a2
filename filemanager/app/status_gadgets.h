// The two gadgets over the menu bar and the status line: ClockView, the time of day at the
// right end of the menu bar, and HeapView, the memory the host has available at the right
// end of the status line. Both update themselves on idle events and redraw only when their
// text changes.
#pragma once

#include "kit/views/view.h"
#include "platform/dos/host_status.h"

#include <cstdint>
#include <functional>
#include <string>

namespace norp {

// Gadgets are this many average character widths of the system font wide.
constexpr int GadgetCharWidths = 13;
// The room a gadget's box takes beside its text (edges and margins).
constexpr int GadgetTextMargin = 8;
// The country separator between groups of three digits.
constexpr char GadgetThousandsSeparator = ',';

// Makes the rectangle `width` wide at its right end and gives the grow mode that keeps it
// there: when it is at least that wide its left edge := right - width, and a right edge
// beyond barWidth moves it left by the excess (grow mode 5, follow the owner's right edge);
// a narrower one is widened from its left edge and moved right by that edge when it is
// positive (grow mode 0). A rectangle whose top is below 10 pixels also follows the bottom
// edge (+10: a gadget on the status line gets 15).
std::uint8_t FitGadgetBounds(kit::Rect& bounds, int width, int barWidth);

// The amount with the separator between groups of three digits, right-aligned with blanks to
// at least 10 characters: 1234567 gives " 1,234,567", 999 gives "       999". Amounts of
// any size keep every digit.
std::string FormatAmountText(std::uint64_t amount, char separator);

class HeapView : public kit::View {
public:
    // bounds: the status line's rectangle; charWidth: the system font's average width. The
    // view is GadgetCharWidths characters wide, or wider when the widest amount the host
    // can report (textWidth pixels) would not fit.
    HeapView(const kit::Rect& bounds, int charWidth, int barWidth, int textWidth = 0);

    std::uint64_t LastFree = 0;  // the amount shown last
    std::uint32_t LastTicks = 0; // tick count of the last reading
    char ThousandsSeparator = GadgetThousandsSeparator;
    // Where the amount and the tick count come from (the host's available memory and the
    // application's clock; tests replace them).
    std::function<std::uint64_t()> ReadFree = platform::dos::AvailableMemory;
    std::function<std::uint32_t()> ReadTicks;

    virtual std::string FormatAmount(std::uint64_t amount) const;
    void Draw(kit::DrawContext& dc) override;
    void Update() override;
    std::string_view ColorTable() const override;

private:
    std::uint32_t Ticks() const;
    bool read_ = false; // LastFree holds a reading
};

// The clock's format: a blank, hours, minutes and seconds of two digits each, then "am"; the
// two ':' become the country time separator.
constexpr std::string_view ClockFormat = " %02d:%02d:%02dam";

class ClockView : public kit::View {
public:
    // bounds: the menu bar's rectangle; charWidth: the system font's average width.
    ClockView(const kit::Rect& bounds, int charWidth);

    std::uint32_t LastTicks = 0; // tick count of the reading that last changed the text
    int Hour = -1, Minute = -1, Second = -1;
    std::string Text;
    // ClockFormat with the country time separator in place of both ':'.
    std::string Format;
    // Where the time of day and the tick count come from (tests replace them). Without a tick
    // source the application's clock is read.
    std::function<platform::dos::TimeOfDay()> ReadTime = platform::dos::GetTimeOfDay;
    std::function<std::uint32_t()> ReadTicks;

    // 0 -> 12am, 1-11 am, 12 -> 12pm, 13-23 -> 1-11pm.
    virtual std::string FormatTime(int hour, int minute, int second) const;
    void Draw(kit::DrawContext& dc) override;
    void Update() override;
    std::string_view ColorTable() const override;

private:
    std::uint32_t Ticks() const;
};

} // namespace norp
