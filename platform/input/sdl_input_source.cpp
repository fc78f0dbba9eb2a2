// The SDL window's events: keys through the BIOS key table, the pointer in picture pixels,
// the close button, and redraws after exposure.
#include "platform/display/sdl_presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/host_input_source.h"
#include "platform/input/keys.h"

#include <SDL.h>

namespace platform {

namespace {

// SDL's key symbols to the US keyboard's keys.
Key KeyFromSdl(SDL_Keycode sym) {
    // SDL gives printable keys their ASCII value as key symbol. Backspace, Tab, Enter, Esc and
    // Delete (8, 9, 13, 27 and 127) fall outside this range and are found in the switch.
    if (sym >= 32 && sym < 127) {
        if (sym >= 'A' && sym <= 'Z') sym += 'a' - 'A';
        return CharKey(static_cast<char>(sym));
    }
    // Needs F1 to F12 to be consecutive in Key as they are in SDL: F3 is F1 + 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<Key>(static_cast<uint16_t>(Key::F1) + (sym - SDLK_F1));
    // SDL numbers keypad 0 after keypad 9, so it cannot join this range and has its own case
    // below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<Key>(static_cast<uint16_t>(Key::Kp1) + (sym - SDLK_KP_1));
    switch (sym) {
    case SDLK_RETURN:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Esc;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_INSERT:
        return Key::Ins;
    case SDLK_DELETE:
        return Key::Del;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_PAGEUP:
        return Key::PgUp;
    case SDLK_PAGEDOWN:
        return Key::PgDn;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_PRINTSCREEN:
        return Key::PrtSc;
    case SDLK_KP_0:
        return Key::Kp0;
    case SDLK_KP_PERIOD:
        return Key::KpPeriod;
    case SDLK_KP_PLUS:
        return Key::KpPlus;
    case SDLK_KP_MINUS:
        return Key::KpMinus;
    case SDLK_KP_MULTIPLY:
        return Key::KpMultiply;
    case SDLK_KP_DIVIDE:
        return Key::KpDivide;
    case SDLK_KP_ENTER:
        return Key::KpEnter;
    default:
        return Key::None;
    }
}

// The two Shift keys have separate bits; for Ctrl and Alt either side sets the one bit, as the
// KMOD masks cover left and right.
uint8_t ShiftFromSdl(Uint16 mod) {
    uint8_t shift = 0;
    if (mod & KMOD_RSHIFT) shift |= ShiftRight;
    if (mod & KMOD_LSHIFT) shift |= ShiftLeft;
    if (mod & KMOD_CTRL) shift |= ShiftCtrl;
    if (mod & KMOD_ALT) shift |= ShiftAlt;
    if (mod & KMOD_NUM) shift |= ShiftNumLock;
    if (mod & KMOD_CAPS) shift |= ShiftCapsLock;
    return shift;
}

// Returns false for further buttons, such as side buttons, and leaves `button` unset.
bool ButtonFromSdl(Uint8 sdlButton, MouseButton& button) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        button = MouseButton::Left;
        return true;
    case SDL_BUTTON_RIGHT:
        button = MouseButton::Right;
        return true;
    case SDL_BUTTON_MIDDLE:
        button = MouseButton::Middle;
        return true;
    default:
        return false;
    }
}

// Passes SDL's events to the pump. With userInput false, keys and pointer are ignored, but closing
// and redrawing still work, so a window can be shown while something else supplies the input. Pump
// and window are held by reference and must outlive this object.
class SdlInputSource final : public HostInputSource {
public:
    SdlInputSource(EventPump& pump, SdlPresenter& window, bool userInput)
        : pump_(pump), window_(window), userInput_(userInput) {
        // The hook captures `this`, so the destructor has to remove it; a later warp would
        // otherwise call into a destroyed object.
        pump_.Mouse().SetWarpHook([this](int px, int py) { Warp(px, py); });
    }
    ~SdlInputSource() override { pump_.Mouse().SetWarpHook(nullptr); }

    // The window system is read once per call (SDL_PollEvent would read it again for every
    // event taken); what that read queued is then drained without reading again.
    bool Take(std::chrono::milliseconds timeout) override {
        SDL_Event e;
        bool got = false;
        if (timeout.count() > 0) {
            // SDL takes the timeout as an int, so it is capped at 1,000,000 ms; a longer wait can
            // return false before its time is up.
            got = SDL_WaitEventTimeout(
                      &e, static_cast<int>(std::min<int64_t>(timeout.count(), 1'000'000))) != 0;
        } else {
            SDL_PumpEvents();
            got = Queued(e);
        }
        bool any = false;
        while (got) {
            // Translate stands first so that it runs for each event; with `any` first, the events
            // after the first change would be taken from the queue and lost.
            any = Translate(e) || any;
            got = Queued(e);
        }
        return any;
    }

    // Drops what is queued and takes over the current state of the keyboard and pointer instead.
    // The pump call comes first so that events still waiting in the window system are flushed too.
    void Resync() override {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pump_.Keys().SetShiftFlags(ShiftFromSdl(static_cast<Uint16>(SDL_GetModState())));
        if (!userInput_) return;
        int wx = 0, wy = 0;
        const Uint32 buttons = SDL_GetMouseState(&wx, &wy);
        int fx = 0, fy = 0;
        window_.WindowToFrame(wx, wy, fx, fy);
        // The move goes before the button changes so that those happen at the present position.
        pump_.Deliver(HostEvent::MoveTo(fx, fy));
        const uint16_t held = pump_.Mouse().CurrentState().buttons;
        // The order must match both the MouseButton values and the bits of `held`, since i indexes
        // all three.
        const Uint32 masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
        for (int i = 0; i < 3; ++i) {
            const bool down = (buttons & masks[i]) != 0;
            // Only differences are delivered. If left was held and now just right is down, i = 0
            // sends a release, i = 1 a press and i = 2 nothing.
            if (down != ((held >> i) & 1))
                pump_.Deliver(HostEvent::ButtonChange(static_cast<MouseButton>(i), down));
        }
    }

private:
    static bool Queued(SDL_Event& e) {
        // SDL_PeepEvents takes from the queue without pumping; its -1 on an error counts as an
        // empty queue.
        return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }

    // Returns what the pump reports for the event, or false when the event is ignored or leads
    // only to a redraw.
    bool Translate(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            return pump_.Deliver(HostEvent::CloseWindow());
        case SDL_WINDOWEVENT:
            if (e.window.windowID != window_.WindowId()) return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                return pump_.Deliver(HostEvent::CloseWindow());
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_.Redraw();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!userInput_) return false;
            const uint8_t shift = ShiftFromSdl(e.key.keysym.mod); // the state after this key
            // A release carries no key of its own; it matters only for the shift state.
            if (e.type == SDL_KEYUP) return pump_.Deliver(HostEvent::ShiftState(shift));
            const auto code = BiosKeyCode(KeyFromSdl(e.key.keysym.sym), shift);
            // A key without a code, Shift itself for instance, can still have changed the shift
            // state.
            if (!code) return pump_.Deliver(HostEvent::ShiftState(shift));
            return pump_.Deliver(HostEvent::KeyPress(*code, shift));
        }
        case SDL_MOUSEMOTION:
            if (!userInput_) return false;
            return pump_.Deliver(HostEvent::MoveTo(e.motion.x, e.motion.y));
        case SDL_MOUSEWHEEL: {
            if (!userInput_) return false;
            // A flipped wheel reports the opposite sign, so y = -1 becomes +1 and positive stays
            // away from the user. Purely sideways scrolling has y = 0 and is dropped.
            const int notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            return notches != 0 && pump_.Deliver(HostEvent::WheelTurn(notches));
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton button;
            if (!userInput_ || !ButtonFromSdl(e.button.button, button)) return false;
            HostEvent h = HostEvent::ButtonChange(button, e.type == SDL_MOUSEBUTTONDOWN);
            h.hasPosition = true;
            h.x = e.button.x;
            h.y = e.button.y;
            // Delivered before the capture call, which reads the updated buttons: releasing one of
            // two held buttons keeps the capture.
            const bool changed = pump_.Deliver(h);
            // Held buttons capture the pointer, so a drag past the edge reaches the range end.
            SDL_CaptureMouse(pump_.Mouse().CurrentState().buttons ? SDL_TRUE : SDL_FALSE);
            return changed;
        }
        default:
            return false;
        }
    }

    void Warp(int px, int py) {
        // Without input focus the pointer is in use elsewhere on the desktop and must not be
        // pulled into this window.
        if (!userInput_ || !(SDL_GetWindowFlags(window_.Window()) & SDL_WINDOW_INPUT_FOCUS)) return;
        int wx = 0, wy = 0;
        window_.FrameToWindow(px, py, wx, wy);
        SDL_WarpMouseInWindow(window_.Window(), wx, wy);
    }

    EventPump& pump_;
    SdlPresenter& window_;
    bool userInput_;
};

} // namespace

std::unique_ptr<HostInputSource> MakeHostInputSource(EventPump& pump, Presenter& presenter,
                                                     bool userInput) {
    auto* window = dynamic_cast<SdlPresenter*>(&presenter);
    // Any other presenter has no SDL window to read, so the caller must expect null.
    if (!window) return nullptr;
    return std::make_unique<SdlInputSource>(pump, *window, userInput);
}

} // namespace platform
