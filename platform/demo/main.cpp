// platform-demo: opens the presenter, draws an 8-bit screen and a text screen, follows the
// mouse and the keys (each logged on stdout), and ends on Esc or the window's close button.
#include "platform/bios/rom_fonts.h"
#include "platform/clock/clock.h"
#include "platform/demo/demo_scene.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/program_end.h"

#include <cstdio>

using namespace platform;

namespace {

// Runs the demo's main loop over two screens, an indexed surface and a text screen, with one flag
// choosing which the presenter's frame source converts. Each pass drains the waiting keys, checks
// for a close request, repaints the graphics if the mouse state changed, then waits for input.
// main builds the clock, presenter and pump that the loop depends on, and turns a ProgramEnded
// exception into the exit code.
int Run(Presenter& presenter, EventPump& pump) {
    Surface screen(demo::Width, demo::Height, PixelFormat::Indexed8());
    demo::LoadPalette(screen.Colours());
    TextScreen text;
    const auto textColours = StandardTextColours();
    text.WriteText("platform-demo in text mode\r\nT goes back to graphics, Esc quits.\r\n\r\n");
    text.WriteText("Typed: ");
    bool textMode = false;
    // The lambda captures by reference, so flipping textMode or drawing into either screen shows
    // in the next conversion without setting the source again.
    presenter.SetSource([&](RgbImage& out) {
        if (textMode)
            RenderTextScreen(text, RomFont8x16, textColours, out);
        else
            screen.ConvertTo(out);
    });

    MouseDriver& mouse = pump.Mouse();
    auto enterMode = [&](bool toText) {
        textMode = toText;
        if (textMode)
            mouse.SetScreen(640, 200, 640, 400);
        else
            mouse.SetScreen(demo::Width, demo::Height, demo::Width, demo::Height);
        // Handler and cursor are set up again after the reset on each mode change, so neither
        // relies on what Reset keeps.
        mouse.Reset();
        mouse.SetEventHandler(0x7F, [](const MouseEvent& e) {
            std::printf("mouse %04X %u %d %d\n", e.condition, e.buttons, e.x, e.y);
        });
        mouse.ShowCursor();
    };
    enterMode(false);

    // An impossible position, so the first pass differs from it and draws the scene.
    MouseState drawn{0xFFFF, -1, -1};
    for (;;) {
        while (auto key = pump.Keys().ReadKeyNoWait()) {
            std::printf("key %04X\n", *key);
            if (*key == 0x011B) return 0;
            // The low byte is the character; the whole word is compared for Esc above.
            const char ch = static_cast<char>(*key & 0xFF);
            if (ch == 't' || ch == 'T') {
                enterMode(!textMode);
                // Spoils the remembered state so that graphics mode repaints even if the mouse has
                // not moved.
                drawn.buttons = 0xFFFF;
            } else if (textMode && ch >= 0x20) {
                text.WriteText(std::string_view(&ch, 1));
            }
        }
        if (presenter.CloseRequested()) {
            std::printf("close\n");
            return 0;
        }
        const MouseState now = mouse.CurrentState();
        if (!textMode && !(now == drawn)) {
            demo::DrawScene(screen, now.x, now.y, now.buttons != 0);
            drawn = now;
        }
        pump.WaitForInput(TickInterval);
    }
}

} // namespace

int main() {
    // Line buffering gets each logged line out as it ends, even when stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const ScriptLoad script = ScriptFromEnvironment();
    // A bad script ends the run before any window opens.
    if (!script.error.empty()) {
        std::fprintf(stderr, "platform-demo: %s\n", script.error.c_str());
        return ScriptErrorExitCode;
    }
    std::string why;
    auto presenter = MakePresenter(DisplayOptions::FromEnvironment("platform-demo"), &why);
    if (!why.empty())
        std::fprintf(stderr, "platform-demo: no window (%s), running headless\n", why.c_str());
    // Scripted headless runs use virtual time: exact and instant.
    Clock clock(presenter->IsHeadless() && script.script ? TimeSource::Virtual : TimeSource::Host);
    InputOptions options;
    options.script = script.script;
    // Declared after the clock and presenter, so it is destroyed before them.
    EventPump pump(clock, *presenter, std::move(options));
    try {
        return Run(*presenter, pump);
    } catch (const ProgramEnded& end) {
        std::printf("ended %d\n", end.code);
        return end.code;
    }
}
