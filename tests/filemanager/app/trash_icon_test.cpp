// The trash icon: it refuses to exist without its pictures, paints the tiled picture and the
// can, keeps the can inside the desktop and in the corner after a resize, answers the drag
// and drop broadcasts only over the can, ignores clicks beside it and lets the user drag it.
#include "filemanager/app/trash_icon.h"

#include "kit/gfx/bitmap.h"
#include "kit/views/desktop.h"
#include "platform/input/host_event.h"
#include "tests/filemanager/app/desktop_fixture.h"

#include <gtest/gtest.h>

#include <string>

using norp::testing::DesktopApp;

namespace {

using namespace norp;

TrashIcon* InstallTrash(DesktopApp& d) {
    auto icon = TrashIcon::Make(d.Desktop().Extent(), DesktopDisplayOptions, DesktopPictureIndex,
                                TrashPictureIndex, d.app.Gfx.TheBitmapCache);
    TrashIcon* raw = icon.get();
    d.Desktop().SetBackground(std::move(icon));
    return raw;
}

// A file operation as the can sees it: a drag point, a kind and a target.
struct FakeOperation {
    kit::Point DragPoint;
    int Kind = 1;
    void* Target = &Kind;
};

struct FakeDropHandler {
    FakeDropHandler() {
        TheTrashDropHandler().DragPoint = [](void* op) -> std::optional<kit::Point> {
            return static_cast<FakeOperation*>(op)->DragPoint;
        };
        TheTrashDropHandler().MarkDelete = [](void* op) {
            auto* o = static_cast<FakeOperation*>(op);
            o->Kind = 2;
            o->Target = nullptr;
        };
    }
    ~FakeDropHandler() { TheTrashDropHandler() = {}; }
};

TEST(TrashIcon, MissingOrBrokenPicturesGiveNoIcon) {
    struct Case {
        const char* Name;
        bool Picture, Trash, BrokenTrash;
    } cases[] = {
        {"no desktop picture", false, true, false},
        {"no trash can", true, false, false},
        {"a trash can that failed to load", true, true, true},
    };
    for (const Case& c : cases) {
        DesktopApp d(c.Picture, c.Trash);
        if (c.BrokenTrash)
            d.app.Gfx.TheBitmapCache.Bundle()->BitmapAt(TrashPictureIndex)->Status =
                kit::BitmapInvalid;
        EXPECT_EQ(TrashIcon::Make(d.Desktop().Extent(), DesktopDisplayOptions, DesktopPictureIndex,
                                  TrashPictureIndex, d.app.Gfx.TheBitmapCache),
                  nullptr)
            << c.Name;
        // What it fetched went back to the cache.
        EXPECT_EQ(d.app.Gfx.TheBitmapCache.ReferencedCount(), 0u) << c.Name;
    }
}

TEST(TrashIcon, PaintsTheTiledPictureAndTheCanOverIt) {
    DesktopApp d;
    TrashIcon* trash = InstallTrash(d);
    ASSERT_NE(trash, nullptr);
    d.app.FlushDrawing();
    const kit::Bitmap& tile = *trash->Picture();
    const kit::Bitmap& can = *trash->TrashPicture();
    const kit::Point origin = d.Desktop().MakeGlobal({0, 0});
    ASSERT_GT(origin.Y, 0);           // below the menu bar
    auto tileAt = [&](int x, int y) { // screen position
        return tile.Pixel((x - origin.X) % tile.Width(), (y - origin.Y) % tile.Height());
    };
    const kit::Rect canRect = trash->CanScreenRect();
    int canPixels = 0;
    for (int y = canRect.Top; y < canRect.Bottom; ++y)
        for (int x = canRect.Left; x < canRect.Right; ++x) {
            const std::uint8_t v = can.Pixel(x - canRect.Left, y - canRect.Top);
            const bool see = v != TrashTransparentColor;
            canPixels += see;
            ASSERT_EQ(d.ScreenPixel(x, y), see ? v : tileAt(x, y)) << x << "," << y;
        }
    EXPECT_GT(canPixels, can.Width() * can.Height() / 2);
    // Beside the can, across the tiles' joins, the picture repeats exactly.
    for (int y = origin.Y; y < canRect.Top; y += 7)
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(d.ScreenPixel(x, y), tileAt(x, y)) << x << "," << y;
}

TEST(TrashIcon, CanStaysInsideAndReturnsToTheCornerWhenTheDesktopResizes) {
    DesktopApp d;
    TrashIcon* trash = InstallTrash(d);
    const kit::Point size = d.Desktop().Size;
    EXPECT_EQ(trash->Position, (kit::Point{size.X - 48 - 8, size.Y - 64 - 8}));
    trash->MoveTo(100, 50);
    EXPECT_EQ(trash->Position, (kit::Point{100, 50}));
    // A place off the desktop (a damaged configuration) keeps the can inside.
    trash->MoveTo(-300, 5000);
    EXPECT_EQ(trash->Position, (kit::Point{0, size.Y - 64}));
    trash->MoveTo(32767, -32768);
    EXPECT_EQ(trash->Position, (kit::Point{size.X - 48, 0}));
    // Another desktop size (a video-mode change): the background follows, the can goes back
    // to the bottom-right corner.
    trash->MoveTo(100, 50);
    d.Desktop().Relocate(kit::Rect::FromSize(0, 20, 600, 400));
    EXPECT_EQ(trash->Size, (kit::Point{600, 400}));
    EXPECT_EQ(trash->Position, (kit::Point{600 - 48 - 8, 400 - 64 - 8}));
    // A move of the desktop that keeps its size leaves the can where the user put it.
    trash->MoveTo(100, 50);
    d.Desktop().Relocate(kit::Rect::FromSize(0, 40, 600, 400));
    EXPECT_EQ(trash->Position, (kit::Point{100, 50}));
}

TEST(TrashIcon, AnswersDragAndDropOnlyOverTheCan) {
    DesktopApp d;
    TrashIcon* trash = InstallTrash(d);
    const kit::Rect can = trash->CanScreenRect();
    const kit::Point onCan{can.Left + 20, can.Top + 30};
    const kit::Point beside{can.Left - 5, can.Top + 30};
    {
        // Without the file operations the can takes nothing.
        FakeOperation op{onCan};
        EXPECT_EQ(kit::SendViewMessage(&d.Desktop(), kit::EvBroadcast, Broadcast::DragOver, &op),
                  nullptr);
        EXPECT_EQ(op.Kind, 1);
    }
    FakeDropHandler handler;
    for (std::uint16_t command : {Broadcast::DragOver, Broadcast::Drop}) {
        FakeOperation over{onCan}, off{beside};
        EXPECT_EQ(kit::SendViewMessage(&d.Desktop(), kit::EvBroadcast, command, &over), trash)
            << command;
        EXPECT_EQ(over.Kind, 2);
        EXPECT_EQ(over.Target, nullptr);
        EXPECT_EQ(kit::SendViewMessage(&d.Desktop(), kit::EvBroadcast, command, &off), nullptr)
            << command;
        EXPECT_EQ(off.Kind, 1);
        EXPECT_NE(off.Target, nullptr);
    }
    // Other broadcasts with the same info are not answered.
    FakeOperation other{onCan};
    EXPECT_EQ(kit::SendViewMessage(&d.Desktop(), kit::EvBroadcast, 4002, &other), nullptr);
    EXPECT_EQ(other.Kind, 1);

    // The drop goes to the front view under the point: the background (the can) where no
    // window covers it, the window where one does.
    EXPECT_EQ(d.Desktop().DropTargetAt(onCan), trash);
    EXPECT_EQ(d.Desktop().DropTargetAt(beside), trash);
    const kit::Point local = d.Desktop().MakeLocal(onCan);
    auto* window = d.Desktop().InsertBehindWindows(kit::testing::MakeWindow(
        kit::Rect::FromSize(local.X - 10, local.Y - 10, 100, 80), "over the can"));
    EXPECT_EQ(d.Desktop().DropTargetAt(onCan), window);
    // The hidden can takes nothing, even when the window does not answer.
    FakeOperation hidden{onCan};
    EXPECT_EQ(kit::SendViewMessage(&d.Desktop(), kit::EvBroadcast, Broadcast::DragOver, &hidden),
              nullptr);
    EXPECT_EQ(hidden.Kind, 1);
}

TEST(TrashIcon, AClickBesideTheCanIsIgnored) {
    DesktopApp d;
    TrashIcon* trash = InstallTrash(d);
    const kit::Point before = trash->Position;
    kit::Event click;
    click.What = kit::EvMouseDown;
    click.Buttons = kit::ButtonLeft;
    click.Where = {100, 100};
    trash->HandleEvent(click);
    EXPECT_EQ(click.What, kit::EvMouseDown); // not consumed
    EXPECT_EQ(trash->Position, before);
}

// Presses the left button at `from`, moves to `to` in steps, releases there, and runs the
// application's loop over those events.
void DragMouse(DesktopApp& d, kit::Point from, kit::Point to) {
    platform::EventPump& pump = d.headless.pump;
    pump.Inject(platform::HostEvent::MoveTo(from.X, from.Y));
    pump.Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, true));
    for (int step = 1; step <= 4; ++step)
        pump.Inject(platform::HostEvent::MoveTo(from.X + (to.X - from.X) * step / 4,
                                                from.Y + (to.Y - from.Y) * step / 4));
    pump.Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, false));
    for (int i = 0; i < 40; ++i) {
        kit::Event e;
        d.app.GetEvent(e);
        if (e.What != kit::EvNothing) d.app.HandleEvent(e);
    }
}

TEST(TrashIcon, DraggingMovesTheCanAndKeepsItInsideTheDesktop) {
    DesktopApp d;
    TrashIcon* trash = InstallTrash(d);
    const kit::Rect can = trash->CanScreenRect();
    const kit::Point grab{can.Left + 24, can.Top + 40};
    const int childrenBefore = d.Desktop().Count();
    DragMouse(d, grab, {200, 150});
    const kit::Point origin = d.Desktop().MakeGlobal({0, 0});
    EXPECT_EQ(trash->Position,
              (kit::Point{can.Left + 200 - grab.X - origin.X, can.Top + 150 - grab.Y - origin.Y}));
    // The picture that followed the mouse is gone, and with it its reference to the can.
    EXPECT_EQ(d.Desktop().Count(), childrenBefore);
    EXPECT_EQ(trash->DrawParts, DrawTrashCan | DrawDesktopPicture);
    EXPECT_EQ(d.app.Gfx.TheBitmapCache.References(trash->TrashPicture()), 1);
    // Painted at its new place.
    d.app.FlushDrawing();
    const kit::Rect now = trash->CanScreenRect();
    const kit::Bitmap& bitmap = *trash->TrashPicture();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.Pixel(x, y) != TrashTransparentColor) {
                ASSERT_EQ(d.ScreenPixel(now.Left + x, now.Top + y), bitmap.Pixel(x, y));
            }
        }

    // Dragged past the desktop's bottom-left corner it stops at the edges.
    const kit::Rect at = trash->CanScreenRect();
    DragMouse(d, {at.Left + 5, at.Top + 5}, {0, 479});
    EXPECT_EQ(trash->Position, (kit::Point{0, d.Desktop().Size.Y - 64}));
}

} // namespace
