// Opening a viewer on a file: the window is made on the file's DOS path, sized and centred,
// checked and inserted into the desktop. These are what the launcher and the file list call
// (view as text, as hex, as picture). Each returns the window on the desktop, or nil when
// it could not be made (the reason has been shown).
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {
class View;
}

namespace norp {

struct ProgramSeams;

// The text and hex viewers open with room for 71 characters and 15 lines of the fixed font.
constexpr int ViewerColumns = 71;
constexpr int ViewerRows = 15;

kit::View* OpenTextViewer(std::string_view dosPath);
// knownSize: the size the file list shows (negative: the file's size now).
kit::View* OpenHexViewer(std::string_view dosPath, std::int64_t knownSize = -1);
kit::View* OpenImageViewer(std::string_view dosPath);

// Fills the program's viewer seams with the three above.
void InstallViewerSeams(ProgramSeams& seams);

} // namespace norp
