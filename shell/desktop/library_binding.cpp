// The desktop's graphics operations on the shell's graphics library.
#include "shell/desktop/library_binding.h"

#include "platform/machine/machine.h"
#include "shell/graphics/bmp_reader.h"

#include <string>

namespace wenlo {

void LibraryBinding::DrawImageFile(std::string_view file, int16_t x, int16_t y) {
    std::string name(file); // the reader completes a name without a "." in place
    wenlo::DrawImageFile(svga_, name, x, y);
}

std::optional<ScreenPoint> LibraryBinding::TakeLeftPress() {
    // The driver's pointer queue keeps every press with its place, so a click whose press and
    // release both come between two passes is not lost, as it would be from the button state.
    platform::MouseDriver& mouse = core_.Machine().Mouse();
    while (std::optional<platform::PointerEvent> event = mouse.NextPointerEvent())
        if (event->kind == platform::PointerEvent::Down && (event->changed & LeftButton))
            return ScreenPoint{event->x, event->y};
    return std::nullopt;
}

void LibraryBinding::ForgetMouseButtons() {
    core_.State().Mouse.Buttons = 0;
    core_.Machine().Mouse().DropPointerEvents();
}

} // namespace wenlo
