// Bitmap views: a view that shows one picture it owns, read from a file or an open stream by
// a bitmap class (the kit's BMP reader by default, PCX in PcxView, other classes in programs'
// subclasses). The picture scrolls inside the view; the view's palette is realised while the
// view lives, and the view redraws when the screen's colours change.
#pragma once

#include "kit/gfx/bitmap.h"
#include "kit/views/view.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kit {

class PaletteManager;

class BitmapView : public View {
public:
    BitmapView() = default;
    explicit BitmapView(const Rect& bounds);
    ~BitmapView() override;

    // The two loading operations the constructors' callers use: the picture from a DOS file
    // name or from an open stream, with the two bitmap option bytes. The view sizes itself to
    // the picture. The default reads a BMP file.
    virtual void LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1);
    virtual void LoadStream(Stream& stream, std::uint8_t option0, std::uint8_t option1);
    // Takes a picture already read.
    void SetBitmap(std::unique_ptr<Bitmap> bitmap);

    Bitmap* GetBitmap() const { return bitmap_.get(); }
    // The picture's size; 0 x 0 without a good picture.
    Point ImageSize() const;
    // The picture's status (BitmapInvalid when there is none).
    int ImageStatus() const { return bitmap_ ? bitmap_->Status : BitmapInvalid; }
    // The offset the picture is drawn at: the negated scroll position.
    Point Offset() const { return offset_; }
    // Scrolls so that picture point (x, y) is at the top-left, clamped to the picture.
    void ScrollImageTo(int x, int y);

    // Minimum 1 x 1, maximum the picture's size.
    void SizeRange(Point& min, Point& max) override;
    void BoundsChanged(const Rect& bounds) override;
    // Command 0: valid only with a good picture.
    bool Validate(std::uint16_t command, void* info = nullptr) override;
    void Draw(DrawContext& dc) override;

protected:
    // Reads with the bitmap class the factory makes (the view's own budget-free default).
    void LoadFileWith(std::string_view name, const BitmapFactory& make, std::uint8_t option0,
                      std::uint8_t option1);
    void LoadStreamWith(Stream& stream, const BitmapFactory& make, std::uint8_t option0,
                        std::uint8_t option1);

private:
    void Realize();
    void ReleasePalette();

    std::unique_ptr<Bitmap> bitmap_;
    Point offset_;
    PaletteManager* realizedIn_ = nullptr;
};

// The PCX reader's view.
class PcxView : public BitmapView {
public:
    using BitmapView::BitmapView;
    void LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1) override;
    void LoadStream(Stream& stream, std::uint8_t option0, std::uint8_t option1) override;
};

} // namespace kit
