// The SDL window on SDL's dummy video driver is placed for the size it has: centred on its
// display at the first picture and again after a mode change makes it another size.
#include "platform/display/sdl_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

TEST(SdlPlacementTest, TheWindowIsCentredForItsSize) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DisplayOptions options;
    options.backend = Backend::Sdl;
    options.title = "placement";
    options.scale = 1;
    std::string error;
    auto window = SdlPresenter::Open(options, error);
    if (!window) GTEST_SKIP() << "SDL's dummy video driver cannot start: " << error;
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    for (auto [width, height] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{640, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        RgbImage picture;
        picture.Resize(width, height);
        window->SetSource([&](RgbImage& out) { out = picture; });
        window->Present();
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(window->Window(), &w, &h);
        SDL_GetWindowPosition(window->Window(), &x, &y);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(x, screen.x + (screen.w - width) / 2);
        EXPECT_EQ(y, screen.y + (screen.h - height) / 2);
    }
}
