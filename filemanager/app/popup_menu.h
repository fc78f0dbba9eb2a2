// Popup menus of the tree view and the file list ("DirListMenu", "FileListMenu"): placed at a
// point, kept wholly inside the application, run modally, and freed afterwards.
#pragma once

#include "kit/gfx/geometry.h"

#include <cstdint>
#include <memory>

namespace kit {
class Application;
class MenuBox;
} // namespace kit

namespace norp {

// Where a menu of the given size opens for a click at `where` (application coordinates):
// at the point; moved left when it would pass the right edge; opened above the point when it
// would pass the bottom edge; and in every case pushed back inside the application on all
// four sides (a menu larger than the application keeps its top-left corner inside).
kit::Rect PlacePopup(kit::Point size, kit::Point where, const kit::Rect& app);

// Shows the menu at the point, runs it modally in the application and frees it; the command
// chosen, or 0 when the menu was left without a choice (or there is no menu).
std::uint16_t RunPopupMenu(kit::Application& app, std::unique_ptr<kit::MenuBox> menu,
                           kit::Point where);

} // namespace norp
