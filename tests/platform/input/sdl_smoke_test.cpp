// The SDL window on SDL's dummy video driver: a present reaches the window's pixels at the
// integer scale, and SDL events reach the keyboard and the mouse driver in picture pixels.
#include "platform/display/sdl_presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using namespace std::chrono_literals;

TEST(SdlSmokeTest, PresentsScaledAndTakesEventsInPicturePixels) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DisplayOptions options;
    options.backend = Backend::Sdl;
    options.title = "smoke";
    options.scale = 2;
    std::string error;
    auto window = SdlPresenter::Open(options, error);
    if (!window) GTEST_SKIP() << "SDL's dummy video driver cannot start: " << error;
    std::string second;
    EXPECT_FALSE(SdlPresenter::Open(options, second)); // one SDL window per process
    EXPECT_FALSE(second.empty());

    RgbImage picture;
    picture.Resize(4, 2);
    picture.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                      0x123456, 0x000000, 0x808080, 0xABCDEF};
    window->SetSource([&](RgbImage& out) { out = picture; });
    window->Present();
    EXPECT_EQ(window->FrameWidth(), 4);
    EXPECT_EQ(window->Scale(), 2);
    RgbImage shown;
    ASSERT_TRUE(window->ReadWindow(shown));
    ASSERT_EQ(shown.width, 8);
    ASSERT_EQ(shown.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shown.At(x, y), picture.At(x / 2, y / 2)) << x << "," << y;

    Clock clock(TimeSource::Host);
    EventPump pump(clock, *window);
    EXPECT_TRUE(pump.HasHostSource());
    pump.Mouse().SetScreen(4, 2, 4, 2);
    pump.Mouse().Reset();
    std::vector<MouseEvent> calls;
    pump.Mouse().SetEventHandler(0x7F, [&](const MouseEvent& e) { calls.push_back(e); });

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window->WindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 7; // window pixels: picture pixel (3, 1)
    e.button.y = 3;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = window->WindowId();
    k.key.state = SDL_PRESSED;
    k.key.keysym.sym = SDLK_x;
    k.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&k), 1);
    EXPECT_TRUE(pump.WaitForInput(100ms));
    EXPECT_EQ(calls, (std::vector{MouseEvent{MouseMoved | MouseLeftDown, 1, 3, 1}}));
    EXPECT_EQ(pump.Keys().ReadKeyNoWait(), 0x2D00);
    EXPECT_EQ(pump.Keys().ShiftFlags(), ShiftAlt);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window->WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    // The window system was read a moment ago, so a pump leaves it for the next pass; the
    // wait reads it.
    EXPECT_TRUE(pump.WaitForInput(100ms));
    EXPECT_TRUE(window->CloseRequested());

    // While suspended nothing is taken; the resume drops what came meanwhile.
    window->Suspend();
    SDL_PushEvent(&k);
    pump.Pump();
    window->Resume();
    pump.Pump();
    EXPECT_FALSE(pump.Keys().ReadKeyNoWait());
}
