// A view that shows one bitmap of the "Icons" bundle at its top-left corner (the splash and
// the about boxes). It stands in for the kit's picture view under the kit's stream-type id
// 217 for as long as the kit does not register one of its own.
#pragma once

#include "kit/views/view.h"

#include <cstdint>

namespace kit {
class Bitmap;
class TypeRegistry;
} // namespace kit

namespace norp {

class BundlePictureView : public kit::View {
public:
    BundlePictureView() = default;
    BundlePictureView(const kit::Rect& bounds, std::uint16_t bitmapId);
    ~BundlePictureView() override;

    std::uint16_t BitmapId = 0;

    void Draw(kit::DrawContext& dc) override;

    // The view's form, then u16 bitmap id.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    void Release();
    kit::Bitmap* bitmap_ = nullptr; // one reference in the application's cache
};

constexpr std::uint16_t PictureViewStreamType = 217;

// Registers the view under 217 unless the kit has a picture view there; true when 217 is
// known afterwards.
bool RegisterPictureViewType(kit::TypeRegistry& registry);

} // namespace norp
