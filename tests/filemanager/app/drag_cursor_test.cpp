// The drag cursors of the resource file the build writes: the cursor each drag state shows
// (the bundle's cursor CursorDragBase + state) pictures that state: a page for one file or
// a stack of pages for several, a plus for a copy, a red ring for a refused drop.
#include "filemanager/operations/file_operation.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/cursor.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

// The pixels of the cursor in a rectangle that are drawn (in the colour, when one is given).
int Drawn(const kit::Bitmap& b, kit::Rect r, int color = -1) {
    int n = 0;
    for (int y = r.Top; y < std::min(r.Bottom, b.Height()); ++y)
        for (int x = r.Left; x < std::min(r.Right, b.Width()); ++x) {
            const std::uint8_t p = b.Pixel(x, y);
            if (p == b.TransparentKey) continue;
            n += color < 0 || p == color;
        }
    return n;
}

TEST(DragCursors, EachStateShowsWhatTheDropWouldDo) {
    auto resources = testing::OpenBuiltResources();
    ASSERT_GT(resources->Count(), 0) << "NORP.WKR missing or empty";
    std::unique_ptr<kit::BitmapBundle> icons =
        resources->ReadResourceAs<kit::BitmapBundle>("Icons");
    ASSERT_TRUE(icons);
    // Below the arrow's tail: the plus of a copy. Right of the tail, from the arrow's
    // elbow down: the pages; the second page of a stack rises above the first one's top.
    const kit::Rect plus{0, 13, 6, 18};
    const kit::Rect pages{9, 10, 16, 16};
    const kit::Rect stackTop{11, 8, 16, 10};
    constexpr int Black = 0, Red = 4;
    struct Case {
        const char* Name;
        std::uint8_t State;
        bool Copy, Several, Refused;
    };
    const Case cases[] = {
        {"move one", 0, false, false, false},
        {"copy one", DragCopy, true, false, false},
        {"move several", DragSeveral, false, true, false},
        {"copy several", DragCopy | DragSeveral, true, true, false},
        {"refused", DragRefused, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const kit::Bitmap* cursor = icons->BitmapAt(CursorDragBase + c.State);
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(dynamic_cast<const kit::CursorBitmap*>(cursor), nullptr);
        EXPECT_EQ(Drawn(*cursor, plus) > 0, c.Copy);
        EXPECT_EQ(Drawn(*cursor, pages, Black) > 0, !c.Refused);
        EXPECT_EQ(Drawn(*cursor, stackTop, Black) > 0, c.Several);
        EXPECT_EQ(Drawn(*cursor, {0, 0, 16, 18}, Red) > 0, c.Refused);
    }
}

} // namespace
} // namespace norp
