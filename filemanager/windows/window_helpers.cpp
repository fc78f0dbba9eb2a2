// Helpers shared by the tree window's views.
#include "filemanager/windows/window_helpers.h"

#include "filemanager/app/display_settings.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "kit/views/group.h"
#include "kit/views/scroll_bar.h"

#include <algorithm>

namespace norp {

// Gives the views access to the application's graphics without requiring that an application
// exists: bitmaps are then null and the fallback font is used. A fetched bitmap is handed back
// through ReleaseBitmap, which also clears the caller's pointer, so a second call does nothing.
// The scrolling helpers share one range, from 0 to the content's width beyond the view.
kit::Bitmap* FetchBitmap(std::uint16_t n) {
    kit::Application* app = kit::TheApplication();
    return app != nullptr ? app->Gfx.TheBitmapCache.Fetch(n) : nullptr;
}

void ReleaseBitmap(kit::Bitmap*& bitmap) {
    if (bitmap == nullptr) return;
    if (kit::Application* app = kit::TheApplication()) app->Gfx.TheBitmapCache.Release(bitmap);
    bitmap = nullptr;
}

const kit::Font& FixedFontOr(const kit::Font& fallback) {
    kit::Application* app = kit::TheApplication();
    return app != nullptr && app->Gfx.FixedFont != nullptr ? *app->Gfx.FixedFont : fallback;
}

int ClampPixelOffset(int offset, int contentWidth, int viewWidth) {
    return std::clamp(offset, 0, std::max(contentWidth - viewWidth, 0));
}

void SetPixelScrollBar(kit::ScrollBar* bar, int offset, int contentWidth, int viewWidth) {
    if (bar == nullptr) return;
    // Content 500 wide in a view of 200 gives last = 300, so an offset of 350 becomes 300, and the
    // page step is 100.
    const int last = std::max(contentWidth - viewWidth, 0);
    bar->SetParams(std::clamp(offset, 0, last), 0, last, std::max(viewWidth / 2, 1), 8);
}

void* TellOwner(kit::View& view, std::uint16_t command, void* info) {
    if (view.Owner == nullptr) return nullptr;
    return kit::SendViewMessage(view.Owner, kit::EvBroadcast, command, info);
}

int NameCaseModeOf(const DisplaySettings* settings) {
    if (settings == nullptr || settings->NameCase >= NameCaseTable.size()) return kit::NameCaseMode;
    return NameCaseTable[settings->NameCase];
}

bool AtOrBelow(std::string_view a, std::string_view b) {
    return a == b || (a.size() > b.size() && a.substr(0, b.size()) == b && a[b.size()] == '\\');
}

} // namespace norp
