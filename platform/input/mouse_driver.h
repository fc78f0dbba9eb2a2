// The mouse driver (INT 33h functions 0, 1-4, 7, 8, 0Ch, 1Ah, 1Bh) fed by the event pump,
// plus the pointer event queue the windowing kit reads: downs with a double-click flag
// synthesised from time and distance, ups, moves, and auto-repeat while a button is held.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/input/host_event.h"

namespace platform {

class EventPump;

struct MouseReset {
    bool installed = false;
    uint16_t buttons = 0;
};

struct MouseState {
    uint16_t buttons = 0; // bit 0 left, 1 right, 2 middle
    int16_t x = 0, y = 0;
    bool operator==(const MouseState&) const = default;
};

// Condition bits of the event handler (AX).
inline constexpr uint16_t MouseMoved = 0x01;
inline constexpr uint16_t MouseLeftDown = 0x02;
inline constexpr uint16_t MouseLeftUp = 0x04;
inline constexpr uint16_t MouseRightDown = 0x08;
inline constexpr uint16_t MouseRightUp = 0x10;
inline constexpr uint16_t MouseMiddleDown = 0x20;
inline constexpr uint16_t MouseMiddleUp = 0x40;

struct MouseEvent {
    uint16_t condition = 0, buttons = 0; // AX, BX
    int16_t x = 0, y = 0;                // CX, DX
    bool operator==(const MouseEvent&) const = default;
};
using MouseHandler = std::function<void(const MouseEvent&)>;

struct MouseSensitivity {
    uint16_t horizontal = 50, vertical = 50, threshold = 64;
    bool operator==(const MouseSensitivity&) const = default;
};

// One pointer event for the kit. Kinds: 1 down, 2 up, 4 move, 8 auto-repeat, 16 wheel.
struct PointerEvent {
    enum Kind : uint8_t { Down = 1, Up = 2, Move = 4, Repeat = 8, Wheel = 16 };
    uint8_t kind = Move;
    uint16_t buttons = 0; // after the event: 1 left, 2 right, 4 middle
    uint16_t changed = 0; // Down/Up: the button that changed
    int16_t x = 0, y = 0;
    bool doubleClick = false; // Down: second press of the same button, soon and close by
    uint64_t timeMs = 0;      // clock milliseconds when it happened
    int16_t wheel = 0;        // Wheel: notches, positive away from the user
    bool operator==(const PointerEvent&) const = default;
};

struct PointerTiming {
    uint32_t doubleClickMs = 440;   // 8 ticks between the two presses at most
    int doubleClickDistance = 4;    // pixels in x and in y at most
    uint32_t repeatDelayMs = 440;   // first auto-repeat after a press
    uint32_t repeatIntervalMs = 55; // then about one per tick
};

class MouseDriver {
public:
    MouseDriver(EventPump& pump, bool present, PointerTiming timing = {});
    MouseDriver(const MouseDriver&) = delete;
    MouseDriver& operator=(const MouseDriver&) = delete;

    // 0000h: handler removed, ranges to the screen, pointer centred, buttons up.
    MouseReset Reset();
    // 0001h / 0002h: a visibility counter only; it starts at -1 (hidden), Show raises it to at
    // most 0 (shown), Hide lowers it. Nothing is drawn here.
    void ShowCursor();
    void HideCursor();
    int CursorLevel() const { return cursorLevel_; }
    bool CursorShown() const { return cursorLevel_ == 0; }
    // 0003h: pumps, then the state.
    MouseState GetState();
    // The state without pumping.
    MouseState CurrentState() const { return state_; }
    // 0004h: clamped to the ranges; never calls the handler.
    void SetPosition(int16_t x, int16_t y);
    // 0007h / 0008h: swapped when a > b; the position is clamped into them.
    void SetHorizontalRange(int16_t a, int16_t b);
    void SetVerticalRange(int16_t a, int16_t b);
    int16_t MinX() const { return minX_; }
    int16_t MaxX() const { return maxX_; }
    int16_t MinY() const { return minY_; }
    int16_t MaxY() const { return maxY_; }
    // 000Ch: mask 0 (or an empty handler) removes it.
    void SetEventHandler(uint16_t mask, MouseHandler handler);
    // 001Ah / 001Bh: stored and reported.
    void SetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold);
    MouseSensitivity GetSensitivity() const { return sensitivity_; }
    bool Present() const { return present_; }

    // The driver's screen: `width` x `height` coordinates (what Reset sets the ranges to)
    // over a presented picture of pixelWidth x pixelHeight (text mode: 640x200 over 640x400).
    void SetScreen(int width, int height, int pixelWidth, int pixelHeight);

    // The kit's queue: pumps, then the next pointer event (auto-repeat when a button has been
    // held long enough and nothing else is queued), or empty.
    std::optional<PointerEvent> NextPointerEvent();
    // Milliseconds until the next auto-repeat is due (empty when no button is held).
    std::optional<uint64_t> NextRepeatInMs() const;
    void SetPointerTiming(const PointerTiming& timing) { timing_ = timing; }
    const PointerTiming& Timing() const { return timing_; }

    // Headless: queue host events for the next pump, in picture pixels.
    void InjectMove(int x, int y);
    void InjectButton(MouseButton button, bool down);

    // The pump's side: one host event in; the handler is called from here.
    // Returns true when the driver's state changed.
    bool Deliver(const HostEvent& event);
    void DropPointerEvents() { pointerQueue_.clear(); }
    bool InHandler() const { return inHandler_; }
    uint64_t HandlerCalls() const { return handlerCalls_; }
    // Hooked by the SDL input source to warp the host pointer (picture pixels).
    void SetWarpHook(std::function<void(int, int)> warp) { warp_ = std::move(warp); }

private:
    void Clamp();
    void QueuePointer(PointerEvent event);
    int PixelToX(int px) const;
    int PixelToY(int py) const;

    EventPump& pump_;
    bool present_;
    PointerTiming timing_;
    MouseState state_;
    int16_t minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 479;
    int screenWidth_ = 640, screenHeight_ = 480, pixelWidth_ = 640, pixelHeight_ = 480;
    int cursorLevel_ = -1;
    uint16_t mask_ = 0;
    MouseHandler handler_;
    bool inHandler_ = false;
    uint64_t handlerCalls_ = 0;
    MouseSensitivity sensitivity_;
    std::function<void(int, int)> warp_;

    std::deque<PointerEvent> pointerQueue_;
    struct LastPress {
        uint16_t button = 0;
        int16_t x = 0, y = 0;
        uint64_t timeMs = 0;
        bool wasDouble = false;
        bool valid = false;
    } lastPress_;
    uint64_t nextRepeatMs_ = 0;
};

} // namespace platform
