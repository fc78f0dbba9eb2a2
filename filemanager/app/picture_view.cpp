// The bundle picture view.
#include "filemanager/app/picture_view.h"

#include "kit/core/type_registry.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/application.h"

namespace norp {

BundlePictureView::BundlePictureView(const kit::Rect& bounds, std::uint16_t bitmapId)
    : kit::View(bounds), BitmapId(bitmapId) {}

BundlePictureView::~BundlePictureView() {
    Release();
}

// The cache is reached through the view's own application, or the global one when the view has
// none. Clearing the pointer makes a second call do nothing, so the reference is given back once.
void BundlePictureView::Release() {
    if (bitmap_ == nullptr) return;
    if (kit::Application* app = App())
        app->Gfx.TheBitmapCache.Release(bitmap_);
    else if (kit::Application* current = kit::TheApplication())
        current->Gfx.TheBitmapCache.Release(bitmap_);
    bitmap_ = nullptr;
}

void BundlePictureView::Draw(kit::DrawContext& dc) {
    if (bitmap_ == nullptr) {
        // Fetched on the first drawing, since the constructor has no application to ask. A failed
        // fetch is tried again at the next drawing; once one succeeds, changing BitmapId no longer
        // changes the picture.
        if (kit::Application* app = App()) bitmap_ = app->Gfx.TheBitmapCache.Fetch(BitmapId);
    }
    // Pixels of a transparent key let the views behind show (the dragged trash can).
    if (bitmap_ != nullptr) dc.DrawImage({0, 0}, *bitmap_, kit::ImageTransparent);
}

void BundlePictureView::Load(kit::Stream& stream) {
    kit::View::Load(stream);
    BitmapId = stream.ReadU16();
}

void BundlePictureView::Store(kit::Stream& stream) const {
    kit::View::Store(stream);
    stream.WriteU16(BitmapId);
}

bool RegisterPictureViewType(kit::TypeRegistry& registry) {
    // An existing registration is left in place, so repeated calls are harmless.
    if (registry.FindById(PictureViewStreamType) != nullptr) return true;
    return registry.RegisterType<BundlePictureView>(PictureViewStreamType);
}

} // namespace norp
