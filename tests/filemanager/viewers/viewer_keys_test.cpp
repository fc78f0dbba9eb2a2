// The keyboard in the viewer windows, after a click inside: the arrows move a line (or a
// character, or a pixel in a picture), PgUp and PgDn a page, Home and End and their Ctrl forms
// go to the ends, just as the scroll bars would move them.
#include "filemanager/viewers/hex_viewer.h"
#include "filemanager/viewers/image_viewer.h"
#include "filemanager/viewers/open_viewers.h"
#include "filemanager/viewers/text_viewer.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/bmp_file.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/host_event.h"
#include "viewer_fixture.h"

#include <memory>
#include <string>

namespace norp {
namespace {

// Drives the text, hex and picture viewers from the keyboard and checks the scroll position after
// each key. A test writes a file, opens its viewer and clicks inside it, then injects key presses
// through the event pump and lets the application handle them. Expected positions come from the
// scroll bars' own page step and maximum, so they don't depend on the font or window size. The
// presses in a test build on each other: each check starts from the place the last key left.
constexpr std::uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr std::uint16_t PgUp = 0x4900, PgDn = 0x5100, Home = 0x4700, End = 0x4F00;
constexpr std::uint16_t CtrlHome = 0x7700, CtrlEnd = 0x7500;

class ViewerKeys : public testing::ViewerAppFixture {
protected:
    // Handles what has been injected, one event a round. Six rounds are more than the three events
    // of a click need, and a round that yields nothing is skipped.
    void Dispatch() {
        for (int i = 0; i < 6; ++i) {
            kit::Event e;
            app_->GetEvent(e);
            if (e.What != kit::EvNothing) app_->HandleEvent(e);
        }
    }
    // A left click at a view's local point.
    void Click(const kit::View& view, kit::Point local) {
        // Host events carry screen coordinates, so the view's local point is converted first. The
        // pointer moves there before the button goes down, and the release follows so that no drag
        // is left open.
        const kit::Point p = view.MakeGlobal(local);
        pump_->Inject(platform::HostEvent::MoveTo(p.X, p.Y));
        pump_->Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, true));
        pump_->Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, false));
        Dispatch();
    }
    void Press(std::uint16_t key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            pump_->Inject(platform::HostEvent::KeyPress(key));
            // Each press is handled before the next is injected, so a hundred presses never pile
            // up in the queue.
            Dispatch();
        }
    }
    // Whether any pixel of the view's top text row differs from the view's face colour.
    bool TopRowInked(const kit::View& view) {
        app_->FlushDrawing();
        const platform::Surface& s = app_->Gfx.TheScreen().Surface();
        const kit::Rect r = view.ScreenRect();
        const int h = view.GetFont().Height();
        // The face colour is sampled near the bottom right corner, which must therefore be free of
        // text. Pending drawing is flushed beforehand, or the pixels would show the state before
        // the last key.
        const std::uint8_t face = s.GetPixel(r.Right - 2, r.Bottom - 2);
        for (int y = r.Top; y < r.Top + h; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (s.GetPixel(x, y) != face) return true;
        return false;
    }
};

TEST_F(ViewerKeys, TextViewerScrollsByLinesPagesCharactersAndToTheEnds) {
    // Blank lines, "MARK" in line 100 and one long line at the end.
    std::string content;
    for (int i = 0; i < 200; ++i)
        content += (i == 100 ? "MARK" : i == 199 ? std::string(200, 'x') : std::string()) + "\n";
    Write("long.txt", content);
    auto* window = static_cast<TextViewerWindow*>(OpenTextViewer("C:\\LONG.TXT"));
    ASSERT_NE(window, nullptr);
    TextViewer& viewer = *window->Viewer;
    Click(viewer, {20, 20});
    // The page step is read from the bar, and it must exceed one line or a page key could not be
    // told from an arrow.
    const int page = window->VScrollBar->PageStep;
    ASSERT_GT(page, 1);

    EXPECT_FALSE(TopRowInked(viewer));
    Press(Down, 100); // line 100 at the top, drawn there
    EXPECT_EQ(viewer.Delta.Y, 100);
    EXPECT_TRUE(TopRowInked(viewer));
    // One line back from 100 gives 99. With a page step of 20, PgDn would then lead to 119 and
    // PgUp back to 99.
    Press(Up);
    EXPECT_EQ(viewer.Delta.Y, 99);
    Press(PgDn);
    EXPECT_EQ(viewer.Delta.Y, 99 + page);
    Press(PgUp);
    EXPECT_EQ(viewer.Delta.Y, 99);
    Press(CtrlEnd);
    EXPECT_EQ(viewer.Delta.Y, window->VScrollBar->Max);
    // In the text viewer plain Home and End move sideways, and their Ctrl forms move up and down.
    Press(End);
    EXPECT_EQ(viewer.Delta.X, window->HScrollBar->Max);
    // With a maximum of at least 2, one step left from the end is still short of column 0, so the
    // Home check below proves a real move.
    ASSERT_GT(viewer.Delta.X, 1);
    Press(Left);
    EXPECT_EQ(viewer.Delta.X, window->HScrollBar->Max - 1);
    Press(Home);
    EXPECT_EQ(viewer.Delta.X, 0);
    Press(Right);
    EXPECT_EQ(viewer.Delta.X, 1);
    Press(CtrlHome);
    EXPECT_EQ(viewer.Delta.Y, 0);
}

TEST_F(ViewerKeys, HexViewerScrollsByRowsAndPagesAndHomeAndEndGoToTheEnds) {
    Write("data.bin", std::string(4000, 'A'));
    auto* window = static_cast<HexViewerWindow*>(OpenHexViewer("C:\\DATA.BIN"));
    ASSERT_NE(window, nullptr);
    HexViewer& viewer = *window->Viewer;
    Click(viewer, {20, 20});
    const int page = window->VScrollBar->PageStep;
    const int last = window->VScrollBar->Max;
    // PgDn is pressed from row 2 and must not be cut off at the end: 2 + page has to stay below
    // the last position.
    ASSERT_GT(last, page + 2);
    Press(Down, 2);
    EXPECT_EQ(viewer.Delta.Y, 2);
    Press(PgDn);
    EXPECT_EQ(viewer.Delta.Y, 2 + page);
    // Here plain Home and End move vertically, unlike in the text viewer, and the Ctrl forms do
    // the same.
    Press(End);
    EXPECT_EQ(viewer.Delta.Y, last);
    Press(Up);
    EXPECT_EQ(viewer.Delta.Y, last - 1);
    Press(Home);
    EXPECT_EQ(viewer.Delta.Y, 0);
    Press(CtrlEnd);
    EXPECT_EQ(viewer.Delta.Y, last);
    Press(PgUp);
    EXPECT_EQ(viewer.Delta.Y, last - page);
    Press(CtrlHome);
    EXPECT_EQ(viewer.Delta.Y, 0);
}

TEST_F(ViewerKeys, PictureScrollsByPixelsPagesAndToTheEnds) {
    const int width = 1500, height = 1200;
    // Colours and pixels don't matter here, only that the picture is larger than the 640 x 480
    // screen both ways, so that both bars have a range.
    std::vector<kit::ColorEntry> palette(16);
    auto bmp = kit::NewBmpWriter(width, height, palette);
    const std::vector<std::uint8_t> bytes = kit::EncodeBmp(*bmp);
    Write("big.bmp", std::string(bytes.begin(), bytes.end()));
    auto* window = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\BIG.BMP"));
    ASSERT_NE(window, nullptr);
    kit::BitmapView& view = *window->ImageView;
    Click(view, {20, 20});
    const int page = window->VScrollBar->PageStep;
    Press(Down, 3);
    // The offset is where the picture's corner lies relative to the view, so scrolling down by 3
    // pixels makes Y -3.
    EXPECT_EQ(view.Offset(), (kit::Point{0, -3}));
    Press(PgDn);
    EXPECT_EQ(view.Offset(), (kit::Point{0, -3 - page}));
    Press(Right, 2);
    EXPECT_EQ(view.Offset(), (kit::Point{-2, -3 - page}));
    // End changes X alone and Ctrl+End changes Y alone, so each check looks at its own axis.
    Press(End);
    EXPECT_EQ(view.Offset().X, -window->HScrollBar->Max);
    Press(CtrlEnd);
    EXPECT_EQ(view.Offset().Y, -window->VScrollBar->Max);
    // Each key resets one axis, so both are needed to get back to the corner.
    Press(Home);
    Press(CtrlHome);
    EXPECT_EQ(view.Offset(), (kit::Point{0, 0}));
}

} // namespace
} // namespace norp
