// What the viewer windows share: their font, the opening of the viewed file with the failure
// reported, the interior inside the window's scroll bars, the window's standard bars, the
// bars of a view scrolled by characters and lines, and the title shortened as a path.
#pragma once

#include "kit/controls/scroll_bar.h"
#include "kit/core/dos_file_stream.h"
#include "kit/gfx/font.h"
#include "kit/views/window.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norp {

// The kit's fixed-pitch font, "WK System Fixed" 15.
kit::FontRef ViewerFontRef();

// Opens the file read-only (deny write); on failure reports it through the file-error hook
// (operation 3, button OK) and returns false.
bool OpenViewedFile(kit::DosFileStream& file, std::string_view dosPath);

// The window's interior left of and above the bars the flags name, 2 pixels in on the left
// and right and 1 at the top and bottom.
kit::Rect ViewerInterior(const kit::Window& window, std::uint16_t barFlags);

// Bars of a view whose content is counted in characters of charWidth and lines of
// lineHeight pixels (its Limit): each range runs to the content less what the view shows,
// the page is one less than what it shows; the values are kept.
void SetCharacterBars(kit::Scroller& view, int charWidth, int lineHeight);

// The window's title as a path shortened to the width in the window's font.
std::string ShortenedTitle(const kit::Window& window, int width);

} // namespace norp
