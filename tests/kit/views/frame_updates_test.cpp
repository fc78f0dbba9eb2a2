// What a present must show: the kit lists the rectangles drawn since the last present and the
// pointer's old and new places, and brings the presenter's picture up to date there only;
// a new palette or mode shows the whole screen.
#include "kit/gfx/bitmap.h"
#include "kit/gfx/draw_context.h"
#include "platform/display/presenter.h"
#include "tests/kit/views/app_fixture.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

class Patch : public View {
public:
    using View::View;
    std::uint8_t Color = 4;
    void Draw(DrawContext& dc) override { dc.FillRect(Extent(), Color); }
};

class FrameUpdates : public ::testing::Test {
protected:
    void SetUp() override {
        app.Init();
        app.FlushDrawing();
        cursor.Allocate(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cursor.Row(y)[x] = 15;
        app.Gfx.UseMouseCursor(&cursor);
        Update(); // the first picture is the whole screen
    }
    std::vector<platform::FrameRect> Update() {
        std::vector<platform::FrameRect> changed;
        app.Gfx.UpdateFrame(frame, changed);
        return changed;
    }
    // The kept picture equals a complete conversion of the screen.
    void ExpectFrameCurrent() {
        platform::RgbImage full;
        app.Gfx.RenderFrame(full);
        ASSERT_EQ(full.width, frame.width);
        ASSERT_EQ(full.height, frame.height);
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x)
                ASSERT_EQ(frame.At(x, y), full.At(x, y)) << x << "," << y;
    }

    testing::Headless headless;
    Application app{headless.pump};
    Bitmap cursor;
    platform::RgbImage frame;
};

TEST_F(FrameUpdates, OnlyWhatWasDrawnAndWhereThePointerWasIsListed) {
    using platform::FrameRect;
    EXPECT_EQ(frame.width, app.Gfx.ScreenPixelWidth());
    // Nothing drawn: nothing to show, nothing converted.
    EXPECT_TRUE(Update().empty());

    Patch* patch = app.GetDesktop()->Insert(std::make_unique<Patch>(Rect{100, 50, 140, 70}));
    app.FlushDrawing();
    const Rect where = patch->ScreenRect();
    EXPECT_EQ(Update(), (std::vector{FrameRect{where.Left, where.Top, 40, 20}}));
    ExpectFrameCurrent();

    // The pointer (shown since the start) moved: its old and its new place.
    ASSERT_TRUE(headless.pump.Mouse().CursorShown());
    const platform::MouseState at = headless.pump.Mouse().CurrentState();
    headless.pump.Inject(platform::HostEvent::MoveTo(300, 200));
    headless.pump.Pump();
    const std::vector<FrameRect> moved = Update();
    EXPECT_EQ(moved, (std::vector{FrameRect{at.x, at.y, 4, 4}, FrameRect{300, 200, 4, 4}}));
    ExpectFrameCurrent();

    // The window hides the host's pointer only while the kit draws one.
    EXPECT_TRUE(headless.presenter.ProgramPointer());
    app.Gfx.UseMouseCursor(nullptr);
    EXPECT_EQ(Update(), (std::vector{FrameRect{300, 200, 4, 4}}));
    EXPECT_FALSE(headless.presenter.ProgramPointer());
    app.Gfx.UseMouseCursor(&cursor);
    Update();
    EXPECT_TRUE(headless.presenter.ProgramPointer());

    // A new palette entry changes every pixel of that colour: the whole picture.
    app.Gfx.SetSystemColors([&] {
        SystemColorSet colors = app.Gfx.SystemColors();
        colors[4] = {1, 2, 3, SystemColorFlags};
        return colors;
    }());
    EXPECT_EQ(Update(), (std::vector{FrameRect{0, 0, frame.width, frame.height}}));
    ExpectFrameCurrent();
}

} // namespace
} // namespace kit
