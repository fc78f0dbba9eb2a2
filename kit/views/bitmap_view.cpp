// Bitmap views.
#include "kit/views/bitmap_view.h"

#include "kit/gfx/bmp_file.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/pcx_file.h"
#include "kit/views/application.h"

#include <algorithm>

namespace kit {

// Shows one picture the view owns. The load calls pass a factory for the bitmap class to shared
// loaders, whose result goes to SetBitmap, which drops the old palette, resets scrolling and sizes
// the view to the picture. Drawing realises the palette on demand and registers a redraw callback;
// ReleasePalette undoes both before the bitmap goes. ImageSize gives 0 x 0 without a usable
// picture, and scrolling, size limits and drawing build on that.
BitmapView::BitmapView(const Rect& bounds) : View(bounds) {}

BitmapView::~BitmapView() {
    // The body runs before bitmap_ is destroyed, so the palette can still be reached.
    ReleasePalette();
}

void BitmapView::LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1) {
    LoadFileWith(
        name, [] { return std::unique_ptr<Bitmap>(new BmpBitmap()); }, option0, option1);
}

void BitmapView::LoadStream(Stream& stream, std::uint8_t option0, std::uint8_t option1) {
    LoadStreamWith(
        stream, [] { return std::unique_ptr<Bitmap>(new BmpBitmap()); }, option0, option1);
}

void BitmapView::LoadFileWith(std::string_view name, const BitmapFactory& make,
                              std::uint8_t option0, std::uint8_t option1) {
    SetBitmap(OpenBitmapFile(name, make, option0, option1));
}

void BitmapView::LoadStreamWith(Stream& stream, const BitmapFactory& make, std::uint8_t option0,
                                std::uint8_t option1) {
    SetBitmap(OpenBitmapStream(stream, make, option0, option1));
}

void BitmapView::SetBitmap(std::unique_ptr<Bitmap> bitmap) {
    // Must come before the bitmap is replaced, because the old palette is found through bitmap_.
    ReleasePalette();
    bitmap_ = std::move(bitmap);
    offset_ = {};
    const Point size = ImageSize();
    SetBounds(Rect::FromSize(Origin.X, Origin.Y, size.X, size.Y));
}

Point BitmapView::ImageSize() const {
    if (!bitmap_ || bitmap_->Status != BitmapOk || !bitmap_->HasPixels()) return {0, 0};
    return {bitmap_->Width(), bitmap_->Height()};
}

void BitmapView::ScrollImageTo(int x, int y) {
    const Point size = ImageSize();
    // A 300-wide picture in a 200-wide view scrolls from 0 to 100. In a wider view the limit is 0,
    // which keeps clamp's bounds in order.
    x = std::clamp(x, 0, std::max(size.X - Size.X, 0));
    y = std::clamp(y, 0, std::max(size.Y - Size.Y, 0));
    const Point offset{-x, -y};
    if (offset == offset_) return;
    offset_ = offset;
    DrawView();
}

void BitmapView::SizeRange(Point& min, Point& max) {
    min = {1, 1};
    max = ImageSize();
    // Without a usable picture the size is 0 x 0, which would put the maximum below the minimum.
    max = {std::max(max.X, 1), std::max(max.Y, 1)};
}

void BitmapView::BoundsChanged(const Rect& bounds) {
    View::BoundsChanged(bounds);
    // Keep the scroll position inside the picture at the new size.
    ScrollImageTo(-offset_.X, -offset_.Y);
}

bool BitmapView::Validate(std::uint16_t command, void* info) {
    if (command == 0) return bitmap_ && bitmap_->Status == BitmapOk && bitmap_->HasPixels();
    return View::Validate(command, info);
}

void BitmapView::Realize() {
    // A non-null realizedIn_ marks the work as done, so repeated draws don't realise the palette
    // twice.
    if (!bitmap_ || bitmap_->Palette() == nullptr || realizedIn_ != nullptr) return;
    Application* app = App();
    // realizedIn_ is still null here, so a later Draw tries again.
    if (app == nullptr) return;
    realizedIn_ = &app->Gfx.Palettes();
    realizedIn_->Realize(*bitmap_->Palette());
    // The callback holds a raw this, so it must be removed before the view dies.
    bitmap_->Palette()->Clients().Add(this, [this] { DrawView(); });
}

void BitmapView::ReleasePalette() {
    if (realizedIn_ == nullptr || !bitmap_ || bitmap_->Palette() == nullptr) return;
    bitmap_->Palette()->Clients().Remove(this);
    realizedIn_->Release(*bitmap_->Palette());
    realizedIn_ = nullptr;
}

void BitmapView::Draw(DrawContext& dc) {
    if (ImageSize().X == 0) {
        dc.FillRect(Extent(), Background(GetColor(1)));
        return;
    }
    Realize();
    const Point size = ImageSize();
    // Whatever the picture does not cover (a view larger than the picture).
    if (offset_.X + size.X < Size.X || offset_.Y + size.Y < Size.Y)
        dc.FillRect(Extent(), Background(GetColor(1)));
    dc.DrawImage(offset_, *bitmap_);
}

void PcxView::LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1) {
    LoadFileWith(
        name, [] { return std::unique_ptr<Bitmap>(new PcxBitmap()); }, option0, option1);
}

void PcxView::LoadStream(Stream& stream, std::uint8_t option0, std::uint8_t option1) {
    LoadStreamWith(
        stream, [] { return std::unique_ptr<Bitmap>(new PcxBitmap()); }, option0, option1);
}

} // namespace kit
