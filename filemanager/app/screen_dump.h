// The screen dump (command 143 and Ctrl+PrtSc): the screen, or a part of it, captured into an
// 8-bit BMP image with the mode's palette and, when the user agrees, written to a file.
#pragma once

#include "kit/gfx/geometry.h"

#include <string>
#include <string_view>

namespace kit {
class Application;
}

namespace norp {

struct ProgramSeams;

inline constexpr std::string_view ScreenDumpName = "SCRNDUMP.BMP";

// How a capture ended.
enum class CaptureResult { NoMemory, Declined, Written, WriteFailed };

// Captures the rectangle of the screen (an empty one: the whole screen; a given one is clipped
// to the screen) with the mode's colours, asks "Save captured image to %s?" and, on Yes,
// writes the file (through a temporary file renamed into place; a failure leaves any old file
// and is reported).
CaptureResult SaveScreenAsBitmap(kit::Application& app, std::string_view fileName,
                                 kit::Rect rect = {});

// SCRNDUMP.BMP in the program's directory, the whole screen.
void DumpScreen();

// Fills the seam of command 143 and Ctrl+PrtSc.
void InstallScreenDumpSeams(ProgramSeams& seams);

} // namespace norp
