// Popup menus placed inside the application and run modally.
#include "filemanager/app/popup_menu.h"

#include "kit/menus/menu_view.h"
#include "kit/views/application.h"

#include <algorithm>

namespace norp {

kit::Rect PlacePopup(kit::Point size, kit::Point where, const kit::Rect& app) {
    kit::Rect r = kit::Rect::FromSize(where.X, where.Y, size.X, size.Y);
    if (r.Right > app.Right) r = r.Moved(app.Right - r.Right, 0);
    // Below the point there is no room: the menu opens above it.
    if (r.Bottom > app.Bottom) r = r.Moved(0, -size.Y);
    // Whatever the point, the menu stays inside: first the right and bottom edges, then the
    // left and top ones, so a menu too large for the application keeps its corner visible.
    if (r.Right > app.Right) r = r.Moved(app.Right - r.Right, 0);
    if (r.Bottom > app.Bottom) r = r.Moved(0, app.Bottom - r.Bottom);
    if (r.Left < app.Left) r = r.Moved(app.Left - r.Left, 0);
    if (r.Top < app.Top) r = r.Moved(0, app.Top - r.Top);
    return r;
}

std::uint16_t RunPopupMenu(kit::Application& app, std::unique_ptr<kit::MenuBox> menu,
                           kit::Point where) {
    if (!menu) return 0;
    // In the application first, so the size follows the fonts in use.
    app.InsertBorrowed(menu.get());
    menu->Size = menu->NeededSize();
    const kit::Rect placed = PlacePopup(menu->Size, where, app.Extent());
    menu->Origin = placed.TopLeft();
    const std::uint16_t chosen = app.ExecView(menu.get());
    if (menu->Owner != nullptr) menu->Owner->Remove(menu.get()).release();
    return chosen;
}

} // namespace norp
