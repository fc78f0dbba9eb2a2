// The mouse driver's state, ranges and event handler, and the kit's pointer event queue.
#include "platform/input/mouse_driver.h"

#include "platform/input/event_pump.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// When the queue is full, QueuePointer drops the oldest event to make room, so a slow reader keeps
// the latest ones.
constexpr size_t PointerQueueLimit = 64;

// Takes an int so that a value beyond 16 bits is limited before it is narrowed. Needs lo <= hi,
// which the range setters ensure by sorting their arguments.
int16_t Clamp16(int v, int16_t lo, int16_t hi) {
    return static_cast<int16_t>(std::clamp(v, static_cast<int>(lo), static_cast<int>(hi)));
}

// Clears the in-handler flag however the handler leaves (it may end the program).
struct HandlerScope {
    bool& flag;
    explicit HandlerScope(bool& f) : flag(f) { flag = true; }
    ~HandlerScope() { flag = false; }
};

} // namespace

MouseDriver::MouseDriver(EventPump& pump, bool present, PointerTiming timing)
    : pump_(pump), present_(present), timing_(timing) {
    // The centre of the default 640x480 screen, which holds until Reset or a new position.
    state_.x = 320;
    state_.y = 240;
}

MouseReset MouseDriver::Reset() {
    if (!present_) return {false, 0};
    mask_ = 0;
    handler_ = nullptr;
    minX_ = 0;
    maxX_ = static_cast<int16_t>(screenWidth_ - 1);
    minY_ = 0;
    maxY_ = static_cast<int16_t>(screenHeight_ - 1);
    state_ = {0, static_cast<int16_t>(screenWidth_ / 2), static_cast<int16_t>(screenHeight_ / 2)};
    cursorLevel_ = -1;
    pointerQueue_.clear();
    // Forgets the last press, so one made before the reset can't pair with one after it as a
    // double click. Sensitivity, screen size and warp hook are kept.
    lastPress_ = {};
    return {true, 3};
}

void MouseDriver::ShowCursor() {
    // Hides add up but shows do not: after two hides from level 0 the level is -2, and two shows
    // are needed to bring the cursor back.
    if (present_ && cursorLevel_ < 0) ++cursorLevel_;
}

void MouseDriver::HideCursor() {
    if (present_) --cursorLevel_;
}

MouseState MouseDriver::GetState() {
    pump_.Pump();
    return state_;
}

void MouseDriver::SetPosition(int16_t x, int16_t y) {
    if (!present_) return;
    state_.x = Clamp16(x, minX_, maxX_);
    state_.y = Clamp16(y, minY_, maxY_);
    // Converts back from driver coordinates to picture pixels: with 640x200 over 640x400, y = 100
    // warps to pixel row 200.
    if (warp_)
        warp_(state_.x * pixelWidth_ / std::max(screenWidth_, 1),
              state_.y * pixelHeight_ / std::max(screenHeight_, 1));
}

void MouseDriver::Clamp() {
    state_.x = Clamp16(state_.x, minX_, maxX_);
    state_.y = Clamp16(state_.y, minY_, maxY_);
}

void MouseDriver::SetHorizontalRange(int16_t a, int16_t b) {
    if (!present_) return;
    minX_ = std::min(a, b);
    maxX_ = std::max(a, b);
    Clamp();
}

void MouseDriver::SetVerticalRange(int16_t a, int16_t b) {
    if (!present_) return;
    minY_ = std::min(a, b);
    maxY_ = std::max(a, b);
    Clamp();
}

void MouseDriver::SetEventHandler(uint16_t mask, MouseHandler handler) {
    if (!present_) return;
    if (mask == 0 || !handler) {
        mask_ = 0;
        handler_ = nullptr;
        return;
    }
    mask_ = mask;
    handler_ = std::move(handler);
}

void MouseDriver::SetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold) {
    if (present_) sensitivity_ = {horizontal, vertical, threshold};
}

// Sizes are held at 1 or more because they are used as divisors. Ranges and position stay as they
// were; call Reset afterwards to fit them to the new screen.
void MouseDriver::SetScreen(int width, int height, int pixelWidth, int pixelHeight) {
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
    pixelWidth_ = std::max(pixelWidth, 1);
    pixelHeight_ = std::max(pixelHeight, 1);
}

// Multiplies in long long before dividing, so a large coordinate can't overflow int. PixelToY does
// the same: row 399 with 200 lines over 400 gives 199.
int MouseDriver::PixelToX(int px) const {
    return static_cast<int>(static_cast<long long>(px) * screenWidth_ / pixelWidth_);
}

int MouseDriver::PixelToY(int py) const {
    return static_cast<int>(static_cast<long long>(py) * screenHeight_ / pixelHeight_);
}

void MouseDriver::InjectMove(int x, int y) {
    pump_.Inject(HostEvent::MoveTo(x, y));
}

void MouseDriver::InjectButton(MouseButton button, bool down) {
    pump_.Inject(HostEvent::ButtonChange(button, down));
}

void MouseDriver::QueuePointer(PointerEvent event) {
    // Moves in a row collapse into the latest one.
    if (event.kind == PointerEvent::Move && !pointerQueue_.empty() &&
        pointerQueue_.back().kind == PointerEvent::Move) {
        // Only the last entry is looked at, so moves never merge across a press or release and the
        // order around clicks is kept.
        pointerQueue_.back() = event;
        return;
    }
    if (pointerQueue_.size() >= PointerQueueLimit) pointerQueue_.pop_front();
    pointerQueue_.push_back(event);
}

// Updates state_ first, then queues the pointer events, and calls the handler last, so a handler
// that reads the driver sees the new state. A wheel turn returns early and never reaches the
// handler.
bool MouseDriver::Deliver(const HostEvent& event) {
    if (present_ && event.kind == HostEvent::Kind::Wheel) {
        // Only for the kit's queue: the INT 33h driver has no wheel.
        if (event.wheel == 0) return false;
        PointerEvent e{PointerEvent::Wheel,        state_.buttons, 0, state_.x, state_.y, false,
                       pump_.Time().Milliseconds()};
        e.wheel = static_cast<int16_t>(std::clamp(event.wheel, -32767, 32767));
        QueuePointer(e);
        return true;
    }
    if (!present_ || (event.kind != HostEvent::Kind::Move && event.kind != HostEvent::Kind::Button))
        return false;
    uint16_t condition = 0;
    if (event.kind == HostEvent::Kind::Move || event.hasPosition) {
        // Clamping before the comparison means that movement beyond the range, which ends on the
        // same edge position, is no change and makes no event.
        const int16_t x = Clamp16(PixelToX(event.x), minX_, maxX_);
        const int16_t y = Clamp16(PixelToY(event.y), minY_, maxY_);
        if (x != state_.x || y != state_.y) {
            state_.x = x;
            state_.y = y;
            condition |= MouseMoved;
        }
    }
    uint16_t changed = 0;
    if (event.kind == HostEvent::Kind::Button) {
        const int index = static_cast<int>(event.button);
        const uint16_t bit = static_cast<uint16_t>(1u << index);
        const bool isDown = (state_.buttons & bit) != 0;
        // A button reported in the state it already has is ignored, so a repeated down can't count
        // as a second click.
        if (event.down != isDown) {
            state_.buttons ^= bit;
            changed = bit;
            // Yields the condition bits in pairs per button: left down is 1 << 1 = 0x02, left up 1
            // << 2 = 0x04, middle up 1 << 6 = 0x40.
            condition |= static_cast<uint16_t>(1u << (1 + 2 * index + (event.down ? 0 : 1)));
        }
    }
    if (condition == 0) return false;

    const uint64_t now = pump_.Time().Milliseconds();
    // The move goes in ahead of the press or release, so the reader sees the pointer arrive before
    // the button changes.
    if (condition & MouseMoved)
        QueuePointer({PointerEvent::Move, state_.buttons, 0, state_.x, state_.y, false, now});
    if (changed) {
        PointerEvent e{event.down ? PointerEvent::Down : PointerEvent::Up,
                       state_.buttons,
                       changed,
                       state_.x,
                       state_.y,
                       false,
                       now};
        if (event.down) {
            const LastPress& last = lastPress_;
            // A press that completed a double click can't start another. With the default timing,
            // presses on one spot at 0, 300, 600 and 900 ms give single, double, single, double.
            // As `last` refers to lastPress_, this must be worked out before the assignment below.
            e.doubleClick = last.valid && !last.wasDouble && last.button == changed &&
                            now - last.timeMs <= timing_.doubleClickMs &&
                            std::abs(state_.x - last.x) <= timing_.doubleClickDistance &&
                            std::abs(state_.y - last.y) <= timing_.doubleClickDistance;
            lastPress_ = {changed, state_.x, state_.y, now, e.doubleClick, true};
            nextRepeatMs_ = now + timing_.repeatDelayMs;
        }
        QueuePointer(e);
    }

    // One call carries all the bits of this event: a left press at a new position passes 0x03,
    // even if the mask asked for just one of them.
    if (handler_ && (condition & mask_)) {
        HandlerScope scope(inHandler_);
        ++handlerCalls_;
        // A copy: the handler may replace itself.
        MouseHandler handler = handler_;
        handler(MouseEvent{condition, state_.buttons, state_.x, state_.y});
    }
    return true;
}

// Queued events go first; a repeat is made up on the spot only when the queue is empty, so repeats
// never pile up in it.
std::optional<PointerEvent> MouseDriver::NextPointerEvent() {
    pump_.Pump();
    if (!pointerQueue_.empty()) {
        PointerEvent e = pointerQueue_.front();
        pointerQueue_.pop_front();
        return e;
    }
    if (!present_ || state_.buttons == 0) return std::nullopt;
    const uint64_t now = pump_.Time().Milliseconds();
    if (now < nextRepeatMs_) return std::nullopt;
    // Counted from now, not from the missed due time, so a late reader gets one repeat instead of
    // a burst. With the defaults, a press at 1000 is due at 1440; if read at 1500, the next is due
    // at 1555.
    nextRepeatMs_ = now + timing_.repeatIntervalMs;
    return PointerEvent{PointerEvent::Repeat, state_.buttons, 0, state_.x, state_.y, false, now};
}

std::optional<uint64_t> MouseDriver::NextRepeatInMs() const {
    if (!present_ || state_.buttons == 0) return std::nullopt;
    const uint64_t now = pump_.Time().Milliseconds();
    // An overdue repeat gives 0; the unsigned subtraction would otherwise wrap to a huge wait.
    return now >= nextRepeatMs_ ? 0 : nextRepeatMs_ - now;
}

} // namespace platform
