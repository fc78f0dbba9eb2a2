// Small helpers the tree window's views share: bitmaps from the application's cache, the
// fixed font, a pixel-offset horizontal scroll bar, and the broadcast to a view's owner.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {
class Bitmap;
class Font;
class ScrollBar;
class View;
} // namespace kit

namespace norp {

struct DisplaySettings;

// Bundle bitmap n with one more reference (nil without an application or such a bitmap).
kit::Bitmap* FetchBitmap(std::uint16_t n);
void ReleaseBitmap(kit::Bitmap*& bitmap);
// The kit's fixed font, or the view's own font when the application has none.
const kit::Font& FixedFontOr(const kit::Font& fallback);
// A horizontal bar that scrolls by pixels: the value is the offset, the range ends where the
// content's right edge meets the view's.
void SetPixelScrollBar(kit::ScrollBar* bar, int offset, int contentWidth, int viewWidth);
// The offset clamped into the content's range.
int ClampPixelOffset(int offset, int contentWidth, int viewWidth);
// The kit's name-case mode a window's settings ask for; the program's mode without settings.
int NameCaseModeOf(const DisplaySettings* settings);
// Broadcast to the view's owner; the answer (nil when nobody consumed it).
void* TellOwner(kit::View& view, std::uint16_t command, void* info);
// The DOS path a lies at or below the directory b (the same path, or inside it).
bool AtOrBelow(std::string_view a, std::string_view b);

} // namespace norp
