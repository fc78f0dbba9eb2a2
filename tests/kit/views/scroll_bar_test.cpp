// Scroll bars on the headless screen: arrow glyphs and a gripped thumb, the proportional
// thumb, paging and arrow auto-repeat under a held button, and the standard bars a window
// makes for its flags 10h and 20h.
#include "kit/views/scroll_bar.h"

#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/colors.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/view_types.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"
#include "platform/input/script.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

// A window with both standard bars on the desktop of a headless application that plays a
// script when Play is called.
class ScrollBarScreen : public ::testing::Test {
protected:
    void Start(const std::string& script = {}, std::uint16_t flags = 0x17F) {
        platform::InputOptions options;
        if (!script.empty()) options.script = platform::ParseScript(script, "test").script;
        pump_ = std::make_unique<platform::EventPump>(clock_, presenter_, options);
        app_ = std::make_unique<Application>(*pump_);
        app_->Init();
        Window_ = static_cast<Window*>(app_->AddWindowToDesktop(
            std::make_unique<Window>(Rect{40, 20, 440, 320}, "Bars", 0, flags)));
        ASSERT_NE(Window_, nullptr);
        app_->FlushDrawing();
    }
    void Play() {
        try {
            app_->Run();
        } catch (const platform::ProgramEnded&) {
        }
        app_->FlushDrawing();
    }
    std::uint8_t Pixel(const View& view, Point local) const {
        const Point p = view.MakeGlobal(local);
        return app_->Gfx.TheScreen().Surface().GetPixel(p.X, p.Y);
    }
    // The pixels of one colour in each row (or column) of r, a part of the view.
    std::vector<int> CountAlong(const View& view, const Rect& r, std::uint8_t color,
                                bool rows) const {
        std::vector<int> counts;
        for (int i = rows ? r.Top : r.Left; i < (rows ? r.Bottom : r.Right); ++i) {
            int n = 0;
            for (int j = rows ? r.Left : r.Top; j < (rows ? r.Right : r.Bottom); ++j)
                n += Pixel(view, rows ? Point{j, i} : Point{i, j}) == color;
            if (n > 0) counts.push_back(n);
        }
        return counts;
    }
    Point Global(const View& view, Point local) const { return view.MakeGlobal(local); }

    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    std::unique_ptr<platform::EventPump> pump_;
    std::unique_ptr<Application> app_;
    Window* Window_ = nullptr;
};

TEST_F(ScrollBarScreen, WindowFlagsMakeTheStandardBarsAlongTheEdges) {
    Start();
    ScrollBar* v = Window_->VScrollBar;
    ScrollBar* h = Window_->HScrollBar;
    ASSERT_TRUE(v && h);
    EXPECT_EQ(v->Owner, Window_);
    EXPECT_TRUE(v->Proportional() && h->Proportional()); // 100h
    const Rect inner = Window_->InteriorBounds(0x30);
    const Rect all = Window_->InteriorBounds(0);
    EXPECT_EQ(v->Bounds(), Rect(inner.Right, all.Top, all.Right, inner.Bottom));
    EXPECT_EQ(h->Bounds(), Rect(all.Left, inner.Bottom, inner.Right, all.Bottom));

    // They keep to the right and bottom edges when the window grows.
    Window_->Relocate(Rect{40, 20, 540, 420});
    const Rect grown = Window_->InteriorBounds(0x30);
    EXPECT_EQ(v->Bounds(), Rect(grown.Right, all.Top, grown.Right + ScrollBarSize, grown.Bottom));
    EXPECT_EQ(h->Bounds().Top, grown.Bottom);
    EXPECT_EQ(h->Bounds().Right, grown.Right);

    // Only the bars the flags ask for; no style 100h, no proportional thumb.
    Window one(Rect{0, 0, 300, 200}, "One", 0, WindowStandard | WindowVScrollBar);
    EXPECT_EQ(one.HScrollBar, nullptr);
    ASSERT_NE(one.VScrollBar, nullptr);
    EXPECT_FALSE(one.VScrollBar->Proportional());
    EXPECT_EQ(one.VScrollBar->Bounds().Bottom, one.InteriorBounds(0).Bottom);
    Window none(Rect{0, 0, 300, 200}, "None");
    EXPECT_EQ(none.HScrollBar, nullptr);
    EXPECT_EQ(none.VScrollBar, nullptr);
}

TEST_F(ScrollBarScreen, StoredWindowKeepsItsBars) {
    TypeRegistry registry;
    ASSERT_TRUE(RegisterViewTypes(registry));
    Window w(Rect{0, 0, 300, 200}, "Stored", 0, 0x17F);
    w.VScrollBar->SetParams(5, 0, 50, 7, 2);
    w.VScrollBar->WheelStep = 8;
    MemoryStream s;
    s.SetTypeRegistry(&registry);
    s.WriteObject(&w);
    s.Seek(0);
    std::unique_ptr<Window> back = s.ReadObjectAs<Window>();
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(back && back->HScrollBar && back->VScrollBar);
    EXPECT_EQ(back->VScrollBar->Bounds(), w.VScrollBar->Bounds());
    EXPECT_EQ(back->VScrollBar->Value, 5);
    EXPECT_EQ(back->VScrollBar->PageStep, 7);
    EXPECT_EQ(back->VScrollBar->WheelStep, 8);
    EXPECT_TRUE(back->HScrollBar->Proportional());
}

TEST_F(ScrollBarScreen, ArrowBoxesShowArrowsAndTheThumbAGrip) {
    Start();
    for (ScrollBar* bar : {Window_->VScrollBar, Window_->HScrollBar}) {
        bar->SetParams(50, 0, 100, 10, 1);
        app_->FlushDrawing();
        const bool vertical = bar->Vertical();
        const std::uint8_t glyph = Foreground(bar->GetColor(2));
        // Each arrow box holds a triangle: its lines of glyph pixels widen towards the far
        // side of an arrow pointing back (up, left) and narrow for one pointing forward.
        const std::vector<int> back =
            CountAlong(*bar, bar->PartRect(ScrollBar::Part::ArrowBack), glyph, vertical);
        const std::vector<int> forward =
            CountAlong(*bar, bar->PartRect(ScrollBar::Part::ArrowForward), glyph, vertical);
        ASSERT_GE(back.size(), 3u) << vertical;
        ASSERT_EQ(forward.size(), back.size());
        for (std::size_t i = 1; i < back.size(); ++i) {
            EXPECT_GT(back[i], back[i - 1]);
            EXPECT_LT(forward[i], forward[i - 1]);
        }
        // The thumb carries no arrow, but grip ridges (dark lines) across its middle.
        const Rect thumb = bar->PartRect(ScrollBar::Part::Thumb);
        ASSERT_FALSE(thumb.Empty());
        EXPECT_TRUE(CountAlong(*bar, thumb, glyph, vertical).empty());
        const Rect middle = thumb.Grown(-3, -3);
        EXPECT_EQ(CountAlong(*bar, middle, HardwareColor::DarkGray, vertical).size(), 3u);
    }
}

TEST_F(ScrollBarScreen, ProportionalThumbShowsThePageShareOfTheRange) {
    Start();
    ScrollBar* bar = Window_->VScrollBar;
    const int trough = bar->Size.Y - 2 * ScrollBarSize;
    struct Case {
        int value, max, page;
        int length;  // thumb length in pixels
        int atStart; // thumb start from the trough's start
    };
    const Case cases[] = {
        {0, 100, 100, trough / 2, 0},                     // half shown
        {100, 100, 100, trough / 2, trough - trough / 2}, // at the end
        {0, 10000, 1, 8, 0},                              // a minimum length
        {0, 1, 1000, trough * 1000 / 1001, 0},            // nearly all shown
    };
    for (const Case& c : cases) {
        bar->SetParams(c.value, 0, c.max, c.page, 1);
        app_->FlushDrawing();
        const Rect thumb = bar->PartRect(ScrollBar::Part::Thumb);
        EXPECT_EQ(thumb.Height(), c.length) << c.max << "/" << c.page;
        EXPECT_EQ(thumb.Top - ScrollBarSize, c.atStart);
        // On the screen: the thumb's light top edge and dark bottom edge where they belong.
        EXPECT_EQ(Pixel(*bar, {4, thumb.Top}), HardwareColor::White);
        EXPECT_EQ(Pixel(*bar, {4, thumb.Bottom - 1}), HardwareColor::DarkGray);
    }
    // Without style 100h the thumb is a square.
    Window_->HScrollBar->BarOptions = 0;
    Window_->HScrollBar->SetParams(0, 0, 100, 100, 1);
    EXPECT_EQ(Window_->HScrollBar->PartRect(ScrollBar::Part::Thumb).Width(), ScrollBarSize);
}

TEST_F(ScrollBarScreen, HoldingInTheTroughPagesUntilTheThumbReachesThePointer) {
    // The pointer 40% down the vertical bar's trough; the button held for three seconds.
    Start();
    ScrollBar* bar = Window_->VScrollBar;
    bar->SetParams(0, 0, 100, 5, 1);
    const int y = ScrollBarSize + (bar->Size.Y - 2 * ScrollBarSize) * 4 / 10;
    const Point p = Global(*bar, {8, y});
    app_.reset();
    pump_.reset();
    Start("move " + std::to_string(p.X) + " " + std::to_string(p.Y) + "\ndown\nwait 3000\nup\n");
    bar = Window_->VScrollBar;
    bar->SetParams(0, 0, 100, 5, 1);
    Play();
    const Rect thumb = bar->PartRect(ScrollBar::Part::Thumb);
    EXPECT_LT(bar->Value, 100);
    EXPECT_TRUE(thumb.Contains({8, y})) << bar->Value;
}

TEST_F(ScrollBarScreen, HeldArrowStopsOnceThePointerLeavesIt) {
    Start();
    const Point arrow =
        Global(*Window_->VScrollBar, {8, Window_->VScrollBar->Size.Y - ScrollBarSize / 2});
    app_.reset();
    pump_.reset();
    // On the down arrow for a second, off the bar for two, back on it for one.
    const std::string at = std::to_string(arrow.X) + " " + std::to_string(arrow.Y);
    Start("move " + at + "\ndown\nwait 1000\nmove " + std::to_string(arrow.X - 100) + " " +
          std::to_string(arrow.Y) + "\nwait 2000\nup\n");
    ScrollBar* bar = Window_->VScrollBar;
    bar->SetParams(0, 0, 1000, 5, 1);
    Play();
    // One step on the press, then one per tick after the repeat delay, for one second only.
    EXPECT_GT(bar->Value, 5);
    EXPECT_LT(bar->Value, 20);
}

} // namespace
} // namespace kit
