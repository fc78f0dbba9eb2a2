// Moving and resizing a window by its frame with the mouse: the dragged edge follows the
// pointer and the opposite one stays; a moved window keeps its whole title bar on the desktop.
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"
#include "platform/input/script.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kit {
namespace {

std::string P(Point p) {
    return std::to_string(p.X) + " " + std::to_string(p.Y);
}

// Plays "drag FROM TO" (local points of a window at (100, 100)-(400, 300) on the desktop)
// and gives the window's bounds afterwards, in the desktop's coordinates.
Rect DragFrame(Point from, Point to) {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump first(clock, presenter);
    Application probe(first);
    probe.Init();
    const Point origin = probe.GetDesktop()->MakeGlobal({100, 100});
    platform::InputOptions options;
    options.script =
        platform::ParseScript("wait 50\ndrag " + P({origin.X + from.X, origin.Y + from.Y}) + " " +
                                  P({origin.X + to.X, origin.Y + to.Y}) + "\nwait 50\n",
                              "t")
            .script;
    platform::EventPump pump(clock, presenter, options);
    Application app(pump);
    app.Init();
    LiveWindowDrag = true;
    auto* w = static_cast<Window*>(
        app.AddWindowToDesktop(std::make_unique<Window>(Rect{100, 100, 400, 300}, "Drag")));
    try {
        app.Run();
    } catch (const platform::ProgramEnded&) {
    }
    LiveWindowDrag = false;
    return w->Bounds();
}

TEST(WindowDragTest, TheDraggedEdgeFollowsThePointer) {
    struct Case {
        Point from, to;
        Rect bounds;
    };
    const Case cases[] = {
        {{1, 100}, {-49, 130}, {50, 100, 400, 300}},    // left edge: left only
        {{150, 1}, {170, -39}, {100, 60, 400, 300}},    // top edge: top only
        {{298, 100}, {338, 130}, {100, 100, 440, 300}}, // right edge: right only
        {{150, 198}, {170, 228}, {100, 100, 400, 330}}, // bottom edge: bottom only
        {{298, 198}, {318, 218}, {100, 100, 420, 320}}, // the corner: both
        {{1, 100}, {280, 100}, {280, 100, 400, 300}},   // no narrower than the minimum, 120
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(P(c.from) + " -> " + P(c.to));
        EXPECT_EQ(DragFrame(c.from, c.to), c.bounds);
    }
}

TEST(WindowDragTest, MovedWindowKeepsItsWholeTitleBarOnTheDesktop) {
    const Rect moved = DragFrame({150, 10}, {150, 2000});
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump(clock, presenter);
    Application app(pump);
    app.Init();
    const int bottom = app.GetDesktop()->Size.Y;
    EXPECT_EQ(moved.Top, bottom - FrameBorderWidths[DefaultFrameStyle] - TitleBarHeight);
}

} // namespace
} // namespace kit
