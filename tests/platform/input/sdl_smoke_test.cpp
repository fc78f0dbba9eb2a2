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

namespace {

struct SdlWindowFixture : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        DisplayOptions options;
        options.backend = Backend::Sdl;
        options.scale = 1;
        std::string error;
        window = SdlPresenter::Open(options, error);
        if (!window) GTEST_SKIP() << "SDL's dummy video driver cannot start: " << error;
        pump = std::make_unique<EventPump>(clock, *window);
    }
    void TearDown() override {
        pump.reset();
        window.reset();
    }
    void Push(SDL_Event e) {
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = window->WindowId();
        if (e.type == SDL_KEYDOWN) e.key.windowID = window->WindowId();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushKey(SDL_Keycode sym, Uint16 mod) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.state = SDL_PRESSED;
        k.key.keysym.sym = sym;
        k.key.keysym.mod = mod;
        Push(k);
    }
    void PushText(const char* utf8) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = window->WindowId();
        SDL_strlcpy(t.text.text, utf8, sizeof t.text.text);
        Push(t);
    }
    std::vector<uint16_t> Keys() {
        pump->WaitForInput(10ms);
        std::vector<uint16_t> keys;
        while (auto k = pump->Keys().ReadKeyNoWait())
            keys.push_back(*k);
        return keys;
    }

    Clock clock{TimeSource::Host};
    std::unique_ptr<SdlPresenter> window;
    std::unique_ptr<EventPump> pump;
};

TEST_F(SdlWindowFixture, TheHostPointerIsHiddenOnlyWhileOverTheWindow) {
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_Event enter{};
    enter.type = SDL_WINDOWEVENT;
    enter.window.event = SDL_WINDOWEVENT_ENTER;
    Push(enter);
    pump->WaitForInput(10ms);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // While the program draws no pointer of its own, the host's is the one that shows.
    window->SetProgramPointer(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    window->SetProgramPointer(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // A started program has the terminal: the pointer shows while the window is away.
    window->Suspend();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    window->Resume();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event leave = enter;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Push(leave);
    pump->WaitForInput(10ms);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// What a key and the text the host's layout made of it give the program.
TEST_F(SdlWindowFixture, TypedTextReachesTheProgramInCodePage437) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text; // nullptr: the host sent no text
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"a plain letter", SDLK_a, 0, "a", {0x1E61}},
        {"a shifted letter", SDLK_a, KMOD_LSHIFT, "A", {0x1E41}},
        {"a German layout's umlaut key", SDLK_QUOTE, 0, "\xC3\xA4", {0x0084}},
        {"sharp s", SDLK_MINUS, 0, "\xC3\x9F", {0x00E1}},
        {"a pound sign", SDLK_3, KMOD_LSHIFT, "\xC2\xA3", {0x009C}},
        {"a character the code page lacks", SDLK_e, KMOD_RALT, "\xE2\x82\xAC", {}},
        {"AltGr typing a character", SDLK_q, KMOD_RALT, "@", {0x0340}},
        {"a right Alt that is Alt", SDLK_x, KMOD_RALT, "x", {0x2D00}},
        {"left Alt with a letter", SDLK_x, KMOD_LALT, "x", {0x2D00}},
        {"Ctrl with a letter", SDLK_c, KMOD_LCTRL, nullptr, {0x2E03}},
        {"a key that types nothing", SDLK_LEFT, 0, nullptr, {0x4B00}},
        {"Enter", SDLK_RETURN, 0, nullptr, {0x1C0D}},
        {"a space", SDLK_SPACE, 0, " ", {0x3920}},
    };
    for (const Case& c : cases) {
        PushKey(c.sym, c.mod);
        if (c.text) PushText(c.text);
        EXPECT_EQ(Keys(), c.keys) << c.what;
    }
    // Text of several characters (an input method) keeps every character the code page has.
    PushKey(SDLK_g, 0);
    PushText("Gr\xC3\xB6\xC3\x9F\x65 \xE2\x82\xAC!");
    EXPECT_EQ(Keys(),
              (std::vector<uint16_t>{0x2247, 0x1372, 0x0094, 0x00E1, 0x1265, 0x3920, 0x0221}));
}

// With an update source the window takes only the rectangles it lists: the full picture is
// never converted, and a present with nothing listed shows nothing new.
TEST_F(SdlWindowFixture, PresentsUploadOnlyTheChangedRectangles) {
    int fullRenders = 0;
    window->SetSource([&](RgbImage& out) {
        ++fullRenders;
        out.Resize(8, 4);
    });
    std::vector<FrameRect> next;
    uint32_t colour = 0x112233;
    window->SetUpdateSource([&](RgbImage& frame, std::vector<FrameRect>& changed) {
        if (frame.width != 8 || frame.height != 4) {
            frame.Resize(8, 4);
            changed.push_back({0, 0, 8, 4});
            return;
        }
        for (const FrameRect& r : next)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    frame.At(x, y) = colour;
        changed = next;
    });
    EXPECT_TRUE(window->Present());  // the first picture: all of it
    EXPECT_FALSE(window->Present()); // nothing changed
    next = {{2, 1, 3, 2}};
    EXPECT_TRUE(window->Present());
    EXPECT_EQ(fullRenders, 0);
    RgbImage shown;
    ASSERT_TRUE(window->ReadWindow(shown));
    ASSERT_EQ(shown.width, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(shown.At(x, y), inside ? colour : 0u) << x << "," << y;
        }
}

} // namespace
