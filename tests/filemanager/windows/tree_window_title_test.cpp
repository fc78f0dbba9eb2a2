// A tree window's title bar in the program's real fonts: a deep path is shortened in the font
// the frame draws it in, so that the drive, the last directory and the mask show whole.
#include "filemanager/windows/tree_window.h"

#include "kit/core/resource_file.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/desktop.h"
#include "tests/filemanager/windows/window_command_support.h"
#include "tests/filemanager/windows/window_test_support.h"
#include "tests/kit/views/app_fixture.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

TEST(TreeWindowTitle, ADeepPathKeepsTheDriveTheLastDirectoryAndTheMask) {
    testing::WindowResources resources;
    ASSERT_TRUE(resources.Ok());
    kit::testing::Headless headless;
    kit::Application app(headless.pump);
    app.Init();
    auto icons = kit::TheResourceFile->ReadResourceAs<kit::BitmapBundle>("Icons");
    ASSERT_TRUE(icons);
    app.Gfx.InitFontRegistry(*icons);
    app.Gfx.TheBitmapCache.SetBundle(std::move(icons));
    app.Gfx.SystemFont = app.Gfx.FindFont("WK System", 15); // the frame draws in it
    std::unique_ptr<TreeWindow> made = testing::LoadedTreeWindow();
    made->SetBounds({0, 0, app.Gfx.ScreenPixelWidth(), 272});
    TreeWindow* w = app.GetDesktop()->Insert(std::move(made));
    // The window's own font is smaller than the frame's.
    ASSERT_LT(w->GetFont().TextWidth("yetanotherlongname"),
              w->WindowFrame->TitleFont().TextWidth("yetanotherlongname"));

    std::string path = "C:";
    for (int i = 0; i < 12; ++i)
        path += "\\directory" + std::to_string(i);
    w->SetTitle(path + "\\yetanotherlongname\\*.*");
    app.FlushDrawing();

    const kit::Frame& frame = *w->WindowFrame;
    const kit::Font& font = frame.TitleFont();
    const kit::Rect room = frame.TitleTextRect();
    const std::string shown = w->Title(room.Width());
    EXPECT_EQ(shown.rfind("C:\\...\\", 0), 0u) << shown;
    EXPECT_NE(shown.find("\\yetanotherlongname\\*.*"), std::string::npos) << shown;
    ASSERT_LE(font.TextWidth(shown), room.Width()) << shown;

    // The bar's pixels between the boxes are that text, centred, in the frame's font.
    const kit::Rect screen = room.Moved(frame.ScreenRect().Left, frame.ScreenRect().Top);
    const platform::Surface& surface = app.Gfx.TheScreen().Surface();
    // The bar's face at its corner; the text's colour is the first other colour on it.
    const auto face = static_cast<std::uint8_t>(surface.GetPixel(screen.Left, screen.Top));
    std::uint8_t textColor = face;
    for (int y = screen.Top; y < screen.Bottom && textColor == face; ++y)
        for (int x = screen.Left; x < screen.Right && textColor == face; ++x)
            textColor = static_cast<std::uint8_t>(surface.GetPixel(x, y));
    kit::Bitmap want;
    want.Allocate(room.Width(), room.Height());
    kit::DrawContext dc(want);
    dc.SetFont(&font);
    dc.FillRect({0, 0, room.Width(), room.Height()}, face);
    dc.DrawText({(room.Width() - font.TextWidth(shown)) / 2, (room.Height() - font.Height()) / 2},
                shown, textColor);
    for (int y = 0; y < room.Height(); ++y)
        for (int x = 0; x < room.Width(); ++x)
            ASSERT_EQ(surface.GetPixel(screen.Left + x, screen.Top + y), want.Pixel(x, y))
                << "title pixel " << x << "," << y << " of \"" << shown << "\"";
}

} // namespace
} // namespace norp
