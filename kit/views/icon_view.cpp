// The tiled icon view.
#include "kit/views/icon_view.h"

#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/draw_context.h"

namespace kit {

// Tiles one cached bitmap over the view. The constructor fetches the bitmap and the destructor
// releases it through the same cache, which must therefore outlive the view. Without pixels,
// Validate refuses command 0 and Draw falls back to the base class.
IconView::IconView(const Rect& bounds, std::uint16_t displayOptions, std::uint16_t bitmapId,
                   BitmapCache& cache)
    : View(bounds), DisplayOptions(displayOptions), BitmapId(bitmapId), cache_(&cache) {
    GrowMode = GrowRight | GrowBottom;
    bitmap_ = cache.Fetch(bitmapId);
}

IconView::~IconView() {
    if (bitmap_ != nullptr) cache_->Release(bitmap_);
}

bool IconView::Validate(std::uint16_t command, void* info) {
    if (command == 0 &&
        (bitmap_ == nullptr || bitmap_->Status != BitmapOk || !bitmap_->HasPixels()))
        return false;
    return View::Validate(command, info);
}

void IconView::Draw(DrawContext& dc) {
    if (bitmap_ == nullptr || !bitmap_->HasPixels()) {
        View::Draw(dc);
        return;
    }
    // Only the tiles that meet the part being redrawn.
    const Rect clip = dc.LocalClip().Intersect(Extent());
    if (clip.Empty()) return;
    const int w = bitmap_->Width(), h = bitmap_->Height();
    // Rounds down to a tile edge: with w = 32 and clip.Left = 70 the first tile starts at 64, so
    // the pattern stays fixed to the view's corner whatever part is redrawn.
    const int firstX = clip.Left / w * w, firstY = clip.Top / h * h;
    for (int y = firstY; y < clip.Bottom; y += h)
        for (int x = firstX; x < clip.Right; x += w)
            dc.DrawImage({x, y}, *bitmap_);
}

} // namespace kit
