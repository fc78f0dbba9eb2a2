// The "JPEG Errors" window: a terminal window on the desktop that receives the decoder's
// messages, one line each, while a file is being decoded. It opens at the start of every
// decode and closes at its end.
#pragma once

#include <functional>
#include <string_view>

namespace kit {
class TerminalWindow;
}

namespace norp {

constexpr std::string_view JpegErrorTitle = "JPEG Errors";
// Where the window opens and how large it is, its flags (movable, resizable, zoomable and the
// style bits 40h and 80h; no close box) and its text buffer.
constexpr int JpegErrorWidth = 512;
constexpr int JpegErrorHeight = 100;
constexpr std::uint16_t JpegErrorFlags = 0xCB;
constexpr std::size_t JpegErrorBuffer = 2048;

// Opens the window on the desktop (nothing without an application) and the device that
// writes into it; closes and disposes both. Opening twice keeps the one window.
void OpenJpegErrorWindow();
void CloseJpegErrorWindow();
// The open window, nil when closed or when there is no desktop.
kit::TerminalWindow* JpegErrorWindow();
// Whether the device is open for writing (between open and close).
bool JpegErrorDeviceOpen();
// One line to the window while the device is open; nothing otherwise.
void WriteJpegErrorLine(std::string_view line);

// Sees every line written while the device is open, also where no window could be made
// (tests and tools read the decoder's messages through it).
inline std::function<void(std::string_view line)> JpegMessageObserver;

} // namespace norp
