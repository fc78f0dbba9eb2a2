// The seams of the trash icon and the status gadgets.
#include "filemanager/app/desktop_gadgets.h"

#include "filemanager/app/status_gadgets.h"
#include "filemanager/app/trash_icon.h"
#include "kit/views/application.h"

namespace norp {

// The lambdas capture nothing and look the application up when they are called, so the seams can
// be filled before it exists; a maker called without one returns null. The two seams that take an
// existing view check its type themselves, because they receive it as a plain kit::View.
void InstallDesktopSeams(ProgramSeams& seams) {
    seams.MakeTrashIcon = [](const kit::Rect& extent) -> std::unique_ptr<kit::View> {
        kit::Application* app = kit::TheApplication();
        if (app == nullptr) return nullptr;
        return TrashIcon::Make(extent, DesktopDisplayOptions, DesktopPictureIndex,
                               TrashPictureIndex, app->Gfx.TheBitmapCache);
    };
    seams.MoveTrashIcon = [](kit::View& view, int x, int y) {
        if (auto* trash = dynamic_cast<TrashIcon*>(&view)) trash->MoveTo(x, y);
    };
    // A view of another type yields a default point, so callers get no sign that the view was the
    // wrong one.
    seams.TrashIconPosition = [](kit::View& view) {
        auto* trash = dynamic_cast<TrashIcon*>(&view);
        return trash != nullptr ? trash->Position : kit::Point{};
    };
    seams.MakeClock = [](const kit::Rect& bounds) -> std::unique_ptr<kit::View> {
        kit::Application* app = kit::TheApplication();
        if (app == nullptr) return nullptr;
        return std::make_unique<ClockView>(bounds, app->Gfx.CharCellWidth());
    };
    seams.MakeHeapView = [](const kit::Rect& bounds) -> std::unique_ptr<kit::View> {
        kit::Application* app = kit::TheApplication();
        if (app == nullptr) return nullptr;
        // Without a menu bar the screen's width stands in for the bar's.
        const kit::View* bar = app->GetMenuBar();
        const int barWidth = bar != nullptr ? bar->Size.X : app->ScreenRect().Width();
        // Room for the most memory the host could ever report as available.
        const int widest = app->ResolveFont({}).TextWidth(
            FormatAmountText(platform::dos::TotalMemory(), GadgetThousandsSeparator));
        // The widest text was measured just now, with the font and memory total in force at
        // creation.
        return std::make_unique<HeapView>(bounds, app->Gfx.CharCellWidth(), barWidth, widest);
    };
}

} // namespace norp
