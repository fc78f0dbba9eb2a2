// Helpers shared by the viewer windows.
#include "filemanager/viewers/viewer_common.h"

#include "filemanager/app/file_error.h"

#include <algorithm>

namespace norp {

// Supplies the viewer windows with their font, an opened file, an interior rectangle, scroll bar
// ranges and a title. The functions keep no state of their own; they work on the stream, window or
// view passed in.
kit::FontRef ViewerFontRef() {
    return kit::FontRef{"WK System Fixed", 15};
}

bool OpenViewedFile(kit::DosFileStream& file, std::string_view dosPath) {
    if (file.Open(dosPath, kit::StreamOpenRead | 0x20)) return true;
    ReportFileError(static_cast<std::int16_t>(file.ErrorInfo), FileOp::Open, dosPath,
                    FileButtons::Ok);
    return false;
}

kit::Rect ViewerInterior(const kit::Window& window, std::uint16_t barFlags) {
    kit::Rect r = window.InteriorBounds(barFlags);
    r.Left += 2;
    r.Right -= 2;
    r.Top += 1;
    r.Bottom -= 1;
    // A window smaller than its margins gives an empty rectangle at the left or top edge, not one
    // with negative size.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void SetCharacterBars(kit::Scroller& view, int charWidth, int lineHeight) {
    charWidth = std::max(charWidth, 1);
    lineHeight = std::max(lineHeight, 1);
    if (kit::ScrollBar* bar = view.HScrollBar) {
        // With Size.X 641 and charWidth 8, 80 characters are visible; a Limit.X of 255 then gives
        // a range of 0 to 175 and a page of 79.
        const int visible = (view.Size.X - 1) / charWidth;
        bar->SetParams(bar->Value, 0, view.Limit.X - visible, visible - 1, bar->ArrowStep);
    }
    if (kit::ScrollBar* bar = view.VScrollBar) {
        const int visible = (view.Size.Y - 1) / lineHeight;
        bar->SetParams(bar->Value, 0, view.Limit.Y - visible, visible - 1, bar->ArrowStep);
    }
}

std::string ShortenedTitle(const kit::Window& window, int width) {
    if (window.GetTitle().empty() || width <= 0) return {};
    return kit::ShortenPathToWidth(window.GetTitle(), width, window.TitleFont());
}

} // namespace norp
