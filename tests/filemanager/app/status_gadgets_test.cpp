// The clock and free-memory gadgets: the amount and time texts, where the gadgets sit, when
// the clock reads the time, and the texts they put on the screen.
#include "filemanager/app/status_gadgets.h"

#include "kit/controls/validator.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "tests/filemanager/app/desktop_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace norp;

namespace {

TEST(StatusGadgets, AmountsKeepEveryDigitWithSeparators) {
    struct Case {
        std::uint64_t Amount;
        char Separator;
        std::string Text;
    } cases[] = {
        {0, ',', "         0"},
        {999, ',', "       999"},
        {1000, ',', "     1,000"},
        {1234567, ',', " 1,234,567"},
        {1000000, ',', " 1,000,000"},
        {1000000, '.', " 1.000.000"},
        // From nine digits on the text is wider than ten characters; nothing is lost.
        {123456789, ',', "123,456,789"},
        {1234567890, ',', "1,234,567,890"},
        {4294967296ull, ',', "4,294,967,296"},
        {std::numeric_limits<std::uint64_t>::max(), ',', "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmountText(c.Amount, c.Separator), c.Text) << c.Amount;
}

TEST(StatusGadgets, ClockTextsInTwelveHourForm) {
    struct Case {
        int Hour, Minute, Second;
        char Separator;
        std::string Text;
    } cases[] = {
        {0, 5, 9, ':', " 12:05:09am"},    {1, 0, 0, ':', " 01:00:00am"},
        {11, 59, 59, ':', " 11:59:59am"}, {12, 30, 0, ':', " 12:30:00pm"},
        {13, 0, 0, ':', " 01:00:00pm"},   {23, 59, 58, ':', " 11:59:58pm"},
        {9, 15, 0, '.', " 09.15.00am"},
    };
    kit::DateTimeFormat& country = kit::ValidatorCountry();
    const kit::DateTimeFormat saved = country;
    for (const Case& c : cases) {
        country.TimeSeparator = c.Separator;
        const ClockView clock({0, 0, 640, 20}, 8);
        EXPECT_EQ(clock.FormatTime(c.Hour, c.Minute, c.Second), c.Text);
    }
    country = saved;
}

TEST(StatusGadgets, GadgetsSitAtTheRightEndOfTheirBar) {
    struct Case {
        kit::Rect Bounds;
        int Width, BarWidth;
        kit::Rect Fitted;
        std::uint8_t Grow;
    } cases[] = {
        // The menu bar and the status line of a 640-pixel screen.
        {{0, 0, 640, 20}, 104, 640, {536, 0, 640, 20}, 5},
        {{0, 460, 640, 480}, 104, 640, {536, 460, 640, 480}, 15},
        // Beyond the bar's right end: moved left by the excess.
        {{0, 0, 700, 20}, 104, 640, {536, 0, 640, 20}, 5},
        // Narrower than the gadget: widened from the left edge and moved right by it.
        {{10, 0, 50, 20}, 104, 640, {20, 0, 124, 20}, 0},
        {{0, 0, 50, 20}, 104, 640, {0, 0, 104, 20}, 0},
    };
    for (const Case& c : cases) {
        kit::Rect r = c.Bounds;
        EXPECT_EQ(FitGadgetBounds(r, c.Width, c.BarWidth), c.Grow);
        EXPECT_EQ(r, c.Fitted);
    }
    // The clock keeps to the right; on the status line also to the bottom.
    const ClockView top({0, 0, 640, 20}, 8), bottom({0, 460, 640, 480}, 8);
    EXPECT_EQ(top.Bounds(), (kit::Rect{536, 0, 640, 20}));
    EXPECT_EQ(top.GrowMode, 5);
    EXPECT_EQ(bottom.GrowMode, 15);
    // The free-memory gadget widens when the widest amount would not fit.
    const HeapView normal({0, 460, 640, 480}, 8, 640), wide({0, 460, 640, 480}, 8, 640, 150);
    EXPECT_EQ(normal.Bounds(), (kit::Rect{536, 460, 640, 480}));
    EXPECT_EQ(wide.Bounds(), (kit::Rect{640 - 158, 460, 640, 480}));
    EXPECT_EQ(wide.GrowMode, 15);
}

TEST(StatusGadgets, ClockReadsTheTimeOnlyAfterASecondAndOnceATick) {
    std::uint32_t ticks = 0;
    platform::dos::TimeOfDay now{0, 5, 9, 0};
    int reads = 0;
    ClockView clock({0, 0, 640, 20}, 8);
    clock.ReadTicks = [&] { return ticks; };
    clock.ReadTime = [&] {
        ++reads;
        return now;
    };
    ticks = 17;
    clock.Update();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(clock.Text, "");
    ticks = 18;
    clock.Update();
    EXPECT_EQ(clock.Text, " 12:05:09am");
    EXPECT_EQ(clock.LastTicks, 18u);
    // Within the next 18 ticks nothing is read, however often the idle step comes.
    for (ticks = 19; ticks < 36; ++ticks)
        clock.Update();
    EXPECT_EQ(reads, 1);
    // The same second: read again one tick later, until it moves on.
    ticks = 36;
    clock.Update();
    clock.Update(); // the same tick: not read again
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(clock.LastTicks, 19u);
    now.Second = 10;
    ticks = 37;
    clock.Update();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(clock.Text, " 12:05:10am");
    EXPECT_EQ(clock.LastTicks, 37u);
    // The tick count wraps at 32 bits.
    clock.LastTicks = 0xFFFFFFF0u;
    ticks = 2;
    now.Second = 11;
    clock.Update();
    EXPECT_EQ(clock.Text, " 12:05:11am");
}

// The box a gadget shows for a text, drawn apart from the screen.
std::unique_ptr<kit::Bitmap> ExpectedBox(kit::View& gadget, const std::string& text,
                                         const kit::Font& font) {
    auto image = std::make_unique<kit::Bitmap>();
    image->Allocate(gadget.Size.X, gadget.Size.Y);
    kit::DrawContext dc(*image);
    dc.SetFont(&font);
    dc.DrawBevelBox(gadget.Extent(), gadget.GetColor(2), text,
                    kit::BevelFill | kit::BevelRaised | kit::BevelCentreText);
    return image;
}

// The gadget's pixels on the screen equal the box for the text.
::testing::AssertionResult ShowsText(norp::testing::DesktopApp& d, kit::View& gadget,
                                     const std::string& text) {
    d.app.FlushDrawing();
    const auto want = ExpectedBox(gadget, text, d.app.ResolveFont({}));
    const kit::Rect r = gadget.ScreenRect();
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (d.ScreenPixel(r.Left + x, r.Top + y) != want->Pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of " << r.Left << "," << r.Top << " is "
                       << int(d.ScreenPixel(r.Left + x, r.Top + y)) << ", not "
                       << int(want->Pixel(x, y)) << " of \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

TEST(StatusGadgets, TheScreenShowsTheClockAndTheAmount) {
    norp::testing::DesktopApp d;
    auto clockView = std::make_unique<ClockView>(d.app.GetMenuBar()->Bounds(), 8);
    std::uint32_t ticks = 18;
    platform::dos::TimeOfDay now{13, 0, 0, 0};
    clockView->ReadTicks = [&] { return ticks; };
    clockView->ReadTime = [&] { return now; };
    ClockView* clock = d.app.Insert(std::move(clockView));
    d.app.IdleStep(); // idle events reach the gadgets
    ASSERT_TRUE(ShowsText(d, *clock, " 01:00:00pm"));
    // Black text on the menu bar's light grey.
    EXPECT_EQ(kit::Foreground(clock->GetColor(2)), 0);
    EXPECT_EQ(kit::Background(clock->GetColor(2)), 7);

    std::uint64_t free = 1234567;
    auto heapView = std::make_unique<HeapView>(d.app.GetStatusBar()->Bounds(), 8, 640);
    heapView->ReadFree = [&] { return free; };
    heapView->ReadTicks = [&] { return ticks; };
    HeapView* heap = d.app.Insert(std::move(heapView));
    d.app.IdleStep(); // the amount differs from the none shown yet
    ASSERT_TRUE(ShowsText(d, *heap, " 1,234,567"));
    EXPECT_EQ(heap->LastFree, 1234567u);
    free = 999;
    ticks += 18;
    d.app.IdleStep();
    ASSERT_TRUE(ShowsText(d, *heap, "       999"));
    EXPECT_EQ(heap->LastFree, 999u);
}

// After every mode change the clock ends at the menu bar's right end and the amount at the
// status line's, both drawn there.
TEST(StatusGadgets, FollowTheBarsThroughVideoModeChanges) {
    norp::testing::DesktopApp d;
    auto clockView = std::make_unique<ClockView>(d.app.GetMenuBar()->Bounds(), 8);
    clockView->ReadTicks = [] { return 18u; };
    clockView->ReadTime = [] { return platform::dos::TimeOfDay{9, 15, 0, 0}; };
    ClockView* clock = d.app.Insert(std::move(clockView));
    auto heapView = std::make_unique<HeapView>(d.app.GetStatusBar()->Bounds(), 8, 640);
    heapView->ReadFree = [] { return std::uint64_t{1234567}; };
    HeapView* heap = d.app.Insert(std::move(heapView));
    d.app.IdleStep();
    const int clockWidth = clock->Size.X, heapWidth = heap->Size.X;
    for (const std::uint16_t mode : {0x103, 0x12, 0x105, 0x101, 0x103}) {
        ASSERT_EQ(d.app.Gfx.ChangeVideoMode(mode), 0) << mode;
        const kit::Rect menu = d.app.GetMenuBar()->ScreenRect();
        const kit::Rect status = d.app.GetStatusBar()->ScreenRect();
        ASSERT_EQ(status.Right, d.app.Gfx.ScreenPixelWidth());
        EXPECT_EQ(clock->ScreenRect(),
                  kit::Rect(menu.Right - clockWidth, menu.Top, menu.Right, menu.Bottom))
            << "mode " << mode;
        EXPECT_EQ(heap->ScreenRect(),
                  kit::Rect(status.Right - heapWidth, status.Top, status.Right, status.Bottom))
            << "mode " << mode;
        EXPECT_TRUE(ShowsText(d, *clock, " 09:15:00am")) << "mode " << mode;
        EXPECT_TRUE(ShowsText(d, *heap, " 1,234,567")) << "mode " << mode;
    }
}

// The host's memory figures are read once per update, about once a second, whatever the
// number of idle passes and redraws in between; the amount on the screen is the one read.
TEST(StatusGadgets, FreeMemoryIsReadOncePerUpdate) {
    norp::testing::DesktopApp d;
    auto heapView = std::make_unique<HeapView>(d.app.GetStatusBar()->Bounds(), 8, 640);
    int reads = 0;
    std::uint64_t free = 1000;
    std::uint32_t ticks = 100;
    heapView->ReadFree = [&] {
        ++reads;
        return free++;
    };
    heapView->ReadTicks = [&] { return ticks; };
    HeapView* heap = d.app.Insert(std::move(heapView));
    d.app.FlushDrawing();
    for (int pass = 0; pass < 6; ++pass) { // idle passes every third tick: one second
        d.app.IdleStep();
        heap->DrawView(); // redraws for other reasons read nothing
        d.app.FlushDrawing();
        ticks += 3;
    }
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(ShowsText(d, *heap, "     1,000"));
    d.app.IdleStep(); // 18 ticks after the reading
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(ShowsText(d, *heap, "     1,001"));
}

} // namespace
