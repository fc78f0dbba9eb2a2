// The SDL window's events: keys through the BIOS key table and typed text, the pointer in
// picture pixels (converted from window pixels), the close button, and redraws after exposure.
#include "platform/display/sdl_presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/host_input_source.h"
#include "platform/input/keys.h"
#include "platform/input/typed_text.h"

#include <SDL.h>

#include <optional>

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

// A key whose meaning the keyboard layout decides: what it types arrives as text after it.
bool TypesText(SDL_Keycode sym) {
    return (sym & SDLK_SCANCODE_MASK) == 0 && sym >= 32 && sym != SDLK_DELETE;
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

class SdlInputSource final : public HostInputSource {
public:
    SdlInputSource(EventPump& pump, SdlPresenter& window, bool userInput)
        : pump_(pump), window_(window), userInput_(userInput) {
        pump_.Mouse().SetWarpHook([this](int px, int py) { Warp(px, py); });
        // Typed characters come as text, after the host's keyboard layout and input method.
        if (userInput_) SDL_StartTextInput();
    }
    ~SdlInputSource() override {
        pump_.Mouse().SetWarpHook(nullptr);
        if (userInput_) SDL_StopTextInput();
    }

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

    void Resync() override {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        heldKey_.reset();
        window_.PointerEntered(SDL_GetMouseFocus() == window_.Window());
        pump_.Keys().SetShiftFlags(ShiftFromSdl(static_cast<Uint16>(SDL_GetModState())));
        if (!userInput_) return;
        int wx = 0, wy = 0;
        const Uint32 buttons = SDL_GetMouseState(&wx, &wy);
        int fx = 0, fy = 0;
        window_.WindowToFrame(wx, wy, fx, fy);
        pump_.Deliver(HostEvent::MoveTo(fx, fy));
        const uint16_t held = pump_.Mouse().CurrentState().buttons;
        const Uint32 masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
        for (int i = 0; i < 3; ++i) {
            const bool down = (buttons & masks[i]) != 0;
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

    bool Translate(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            return pump_.Deliver(HostEvent::CloseWindow());
        case SDL_WINDOWEVENT:
            if (e.window.windowID != window_.WindowId()) return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                return pump_.Deliver(HostEvent::CloseWindow());
            // The program draws its own pointer: the host's is hidden over the window.
            if (e.window.event == SDL_WINDOWEVENT_ENTER) window_.PointerEntered(true);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) window_.PointerEntered(false);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_.Redraw();
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!userInput_) return false;
            const uint8_t shift = ShiftFromSdl(e.key.keysym.mod); // the state after this key
            if (e.type == SDL_KEYUP) return pump_.Deliver(HostEvent::ShiftState(shift));
            const SDL_Keycode sym = e.key.keysym.sym;
            const Uint16 mod = e.key.keysym.mod;
            // Ctrl and the left Alt make a key a command (Alt+X, Ctrl+Ins); otherwise a key
            // that types leaves its character to the text that follows it. The right Alt may
            // be the layout's AltGr: the text decides (below).
            textAllowed_ = TypesText(sym) && !(mod & (KMOD_CTRL | KMOD_LALT));
            heldKey_.reset();
            if (textAllowed_) {
                heldKey_ = HeldKey{sym, shift};
                return pump_.Deliver(HostEvent::ShiftState(shift));
            }
            const auto code = BiosKeyCode(KeyFromSdl(sym), shift);
            if (!code) return pump_.Deliver(HostEvent::ShiftState(shift));
            return pump_.Deliver(HostEvent::KeyPress(*code, shift));
        }
        case SDL_TEXTINPUT:
            if (!userInput_) return false;
            return TypeText(e.text.text);
        case SDL_MOUSEMOTION: {
            if (!userInput_) return false;
            int fx = 0, fy = 0;
            window_.WindowToFrame(e.motion.x, e.motion.y, fx, fy);
            return pump_.Deliver(HostEvent::MoveTo(fx, fy));
        }
        case SDL_MOUSEWHEEL: {
            if (!userInput_) return false;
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
            window_.WindowToFrame(e.button.x, e.button.y, h.x, h.y);
            const bool changed = pump_.Deliver(h);
            // Held buttons capture the pointer, so a drag past the edge reaches the range end.
            SDL_CaptureMouse(pump_.Mouse().CurrentState().buttons ? SDL_TRUE : SDL_FALSE);
            return changed;
        }
        default:
            return false;
        }
    }

    // Text after a key: each character the code page has becomes a key press. After a right
    // Alt key the text that key types without AltGr is the Alt combination instead (Alt+X
    // on a keyboard whose right Alt is Alt); other text is what AltGr typed.
    bool TypeText(const char* text) {
        if (!textAllowed_) return false; // the key before was a command
        const std::optional<HeldKey> held = heldKey_;
        heldKey_.reset();
        const std::vector<uint16_t> codes = TypedTextCodes(text);
        const uint8_t shift = held ? held->shift : pump_.Keys().ShiftFlags();
        if (held && (shift & ShiftAlt) && codes.size() == 1) {
            const Key key = KeyFromSdl(held->sym);
            const auto plain = BiosKeyCode(key, static_cast<uint8_t>(shift & ~ShiftAlt));
            if (plain && (*plain & 0xFF) == (codes[0] & 0xFF)) {
                const auto alt = BiosKeyCode(key, shift);
                return alt && pump_.Deliver(HostEvent::KeyPress(*alt, shift));
            }
        }
        // Typed text is never a Ctrl or Alt combination (AltGr holds the right Alt).
        const auto typing = static_cast<uint8_t>(shift & ~(ShiftCtrl | ShiftAlt));
        bool any = false;
        for (const uint16_t code : codes)
            any = pump_.Deliver(HostEvent::KeyPress(code, typing)) || any;
        return any;
    }

    void Warp(int px, int py) {
        // Without input focus the pointer is in use elsewhere on the desktop and must not be
        // pulled into this window.
        if (!userInput_ || !(SDL_GetWindowFlags(window_.Window()) & SDL_WINDOW_INPUT_FOCUS)) return;
        int wx = 0, wy = 0;
        window_.FrameToWindow(px, py, wx, wy);
        SDL_WarpMouseInWindow(window_.Window(), wx, wy);
    }

    // A key that types, waiting for its text.
    struct HeldKey {
        SDL_Keycode sym;
        uint8_t shift;
    };

    EventPump& pump_;
    SdlPresenter& window_;
    bool userInput_;
    bool textAllowed_ = true; // false after a command key, until the next key
    std::optional<HeldKey> heldKey_;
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
