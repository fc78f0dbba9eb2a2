// The "JPEG Errors" window and the device bound to it.
#include "filemanager/viewers/jpeg_errors.h"

#include "kit/controls/terminal_window.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"

#include <memory>
#include <string>

namespace norp {

namespace {
// Keeps one shared window for JPEG messages and a flag telling whether the device is open. Opening
// sets the flag even if there is no application or desktop to hold a window, so lines then still
// reach JpegMessageObserver. Lines written while the flag is off are dropped. The pointer does not
// own the window, which is handed over to the application.
kit::TerminalWindow* errorWindow = nullptr;
bool deviceOpen = false;
} // namespace

void OpenJpegErrorWindow() {
    deviceOpen = true;
    // A repeated open reuses the window that is already there.
    if (errorWindow != nullptr) return;
    kit::Application* app = kit::TheApplication();
    if (app == nullptr || app->GetDesktop() == nullptr) return;
    auto window = std::make_unique<kit::TerminalWindow>(
        kit::Rect::FromSize(0, 0, JpegErrorWidth, JpegErrorHeight), std::string(JpegErrorTitle),
        JpegErrorFlags, JpegErrorBuffer);
    window->OpenDevice();
    errorWindow = static_cast<kit::TerminalWindow*>(app->AddWindowToDesktop(std::move(window)));
    // The window shows at once, while the picture is still being decoded.
    if (errorWindow != nullptr) app->FlushDrawing();
}

void CloseJpegErrorWindow() {
    deviceOpen = false;
    if (errorWindow == nullptr) return;
    kit::TerminalWindow* window = errorWindow;
    // Cleared before the window is taken down, so that a line written meanwhile does not reach it.
    errorWindow = nullptr;
    window->CloseDevice();
    kit::Dispose(window);
}

kit::TerminalWindow* JpegErrorWindow() {
    return errorWindow;
}

bool JpegErrorDeviceOpen() {
    return deviceOpen;
}

void WriteJpegErrorLine(std::string_view line) {
    if (!deviceOpen) return;
    if (errorWindow != nullptr) errorWindow->WriteLine(line);
    if (JpegMessageObserver) JpegMessageObserver(line);
}

} // namespace norp
