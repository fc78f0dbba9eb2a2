// IconView: a view that shows bitmap n of the bitmap cache tiled over its whole extent, from
// its top-left corner (a desktop background picture). It holds one reference to the bitmap
// for its life.
#pragma once

#include "kit/views/view.h"

#include <cstdint>

namespace kit {

class Bitmap;
class BitmapCache;

class IconView : public View {
public:
    // Fetches bitmap `bitmapId` from the cache; without it the view draws nothing and fails
    // Validate(0). The view follows its owner's right and bottom edges.
    IconView(const Rect& bounds, std::uint16_t displayOptions, std::uint16_t bitmapId,
             BitmapCache& cache);
    ~IconView() override;

    std::uint16_t DisplayOptions = 0;
    std::uint16_t BitmapId = 0;
    const Bitmap* Picture() const { return bitmap_; }
    BitmapCache& Cache() const { return *cache_; }

    void Draw(DrawContext& dc) override;
    // False when the bitmap is missing or failed to load.
    bool Validate(std::uint16_t command, void* info = nullptr) override;

private:
    BitmapCache* cache_;
    Bitmap* bitmap_ = nullptr;
};

} // namespace kit
