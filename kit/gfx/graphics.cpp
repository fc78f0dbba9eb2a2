// The graphics state: modes, colours, fonts, the cursor overlay and presentation.
#include "kit/gfx/graphics.h"

#include "platform/display/presenter.h"
#include "platform/display/surface.h"
#include "platform/input/mouse_driver.h"

namespace kit {

// The cache and the context both keep to screen_, which is declared first in the class and so is
// built before them and destroyed after them.
Graphics::Graphics() : TheBitmapCache(&screen_.Palettes()), context_(screen_) {}

Graphics::~Graphics() {
    if (presenter_ != nullptr) presenter_->SetSource({});
}

// On failure it returns before the system colours or the viewport are touched. ModeChanged isn't
// run here, unlike in ChangeVideoMode.
int Graphics::EnterGraphicsMode() {
    const int result = screen_.SetMode(VideoMode);
    if (result != 0) return result;
    screen_.Palettes().SetSystemColors(StandardColors16);
    ScreenSizeChanged();
    return 0;
}

int Graphics::ChangeVideoMode(std::uint16_t mode) {
    const int result = screen_.SetMode(mode);
    if (result != 0) {
        VideoMode = screen_.Mode();
        return result;
    }
    // VideoMode, the viewport and the mouse ranges are all brought up to date before ModeChanged
    // runs, so the callback already sees the new size.
    VideoMode = mode;
    ScreenSizeChanged();
    if (ModeChanged) ModeChanged();
    return 0;
}

void Graphics::ScreenSizeChanged() {
    wholeDamaged_ = true;
    // Rectangles noted for the old mode may lie outside a smaller new screen, and the whole-screen
    // flag covers them anyway.
    damage_.clear();
    context_.SetViewport(screen_.Bounds());
    if (mouse_ != nullptr) {
        mouse_->SetScreen(screen_.Width(), screen_.Height(), screen_.Width(), screen_.Height());
        // The ranges include both ends: a 640 pixel wide screen gives 0 to 639.
        mouse_->SetHorizontalRange(0, static_cast<std::int16_t>(screen_.Width() - 1));
        mouse_->SetVerticalRange(0, static_cast<std::int16_t>(screen_.Height() - 1));
    }
}

bool Graphics::SetSystemColors(const SystemColorSet& colors) {
    return screen_.Palettes().SetSystemColors(colors);
}

bool Graphics::SetSystemColors(std::span<const std::uint8_t, 64> bytes) {
    return SetSystemColors(UnpackSystemColors(bytes));
}

std::array<std::uint8_t, 64> Graphics::SystemColorBytes() const {
    return PackSystemColors(SystemColors());
}

const Font* Graphics::FindFont(std::string_view name, int size) const {
    // A hook that is set replaces the registry altogether. When it returns nil the fallback font
    // is used and the registry isn't asked.
    const Font* font = FindFontHook ? FindFontHook(name, size) : Fonts.Find(name, size);
    return font != nullptr ? font : &FallbackFont();
}

void Graphics::InitFontRegistry(const BitmapBundle& bundle) {
    Fonts.AddBundleFonts(bundle);
}

const Bitmap* Graphics::UseMouseCursor(const Bitmap* cursor) {
    // No damage is noted here: the next UpdateFrame compares the cursor's placement with
    // drawnCursor_ and redraws both places.
    const Bitmap* previous = cursor_.Image;
    cursor_ = ShapeOf(cursor);
    return previous;
}

void Graphics::AttachPresenter(platform::Presenter* presenter) {
    // The old presenter's callbacks capture this object, so they are removed before another
    // presenter takes over. Passing nil only detaches.
    if (presenter_ != nullptr) {
        presenter_->SetSource({});
        presenter_->SetUpdateSource({});
        presenter_->SetProgramPointer(true);
    }
    presenter_ = presenter;
    wholeDamaged_ = true;
    if (presenter_ != nullptr) {
        presenter_->SetSource([this](platform::RgbImage& out) { RenderFrame(out); });
        presenter_->SetUpdateSource(
            [this](platform::RgbImage& frame, std::vector<platform::FrameRect>& changed) {
                UpdateFrame(frame, changed);
            });
    }
}

void Graphics::Present() {
    if (presenter_ != nullptr) presenter_->Present();
}

Graphics::CursorPlace Graphics::CursorPlacement() const {
    if (cursor_.Image == nullptr || mouse_ == nullptr || !mouse_->CursorShown()) return {};
    const platform::MouseState where = mouse_->CurrentState();
    // With the pointer at (100, 50) and the hot spot at (3, 2) the image starts at (97, 48). Near
    // the left or top edge this can be negative; DrawCursor clips it.
    const int left = where.x - cursor_.HotSpot.X, top = where.y - cursor_.HotSpot.Y;
    return {cursor_.Image,
            Rect::FromSize(left, top, cursor_.Image->Width(), cursor_.Image->Height())};
}

void Graphics::DrawCursor(platform::RgbImage& out, const Rect& clip) const {
    const CursorPlace place = CursorPlacement();
    if (place.Image == nullptr) return;
    const Rect part = place.Where.Intersect(clip).Intersect({0, 0, out.width, out.height});
    if (part.Empty()) return;
    const platform::Palette shown = screen_.ShownPalette();
    const Bitmap& image = *place.Image;
    const BitmapPalette* palette = image.Palette();
    // Until its palette is realised, the image's pixel values are taken directly as screen
    // indices.
    const bool mapped = palette != nullptr && palette->Realized();
    for (int sy = part.Top; sy < part.Bottom; ++sy) {
        const int y = sy - place.Where.Top;
        for (int sx = part.Left; sx < part.Right; ++sx) {
            const int x = sx - place.Where.Left;
            if (!ShapeCovers(cursor_, x, y)) continue;
            const std::uint8_t v = image.Pixel(x, y);
            out.At(sx, sy) = platform::PackRgb(shown[mapped ? palette->Map(v) : v]);
        }
    }
}

void Graphics::RenderFrame(platform::RgbImage& out) const {
    platform::ConvertPixels(screen_.Surface().View(), screen_.ShownPalette(), out);
    DrawCursor(out, {0, 0, out.width, out.height});
}

void Graphics::AddDamage(const Rect& screenRect) {
    Rect r = screenRect.Intersect(screen_.Bounds());
    // While the whole screen is due, single rectangles add nothing and aren't collected.
    if (r.Empty() || wholeDamaged_) return;
    // Overlapping rectangles merge; a long list becomes its bounding box.
    for (auto it = damage_.begin(); it != damage_.end();) {
        // r grows as it absorbs rectangles, but those already passed aren't tested again, so the
        // list may still overlap. Shared pixels are then just converted twice, with the same
        // result.
        if (!it->Intersect(r).Empty()) {
            r = r.Union(*it);
            it = damage_.erase(it);
        } else {
            ++it;
        }
    }
    damage_.push_back(r);
    constexpr std::size_t MaxRects = 16;
    // The 17th rectangle collapses the list into one.
    if (damage_.size() > MaxRects) {
        Rect all = damage_.front();
        for (const Rect& d : damage_)
            all = all.Union(d);
        damage_.assign(1, all);
    }
}

void Graphics::UpdateFrame(platform::RgbImage& frame, std::vector<platform::FrameRect>& changed) {
    const platform::Palette shown = screen_.ShownPalette();
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = platform::PackRgb(shown[i]);
    const CursorPlace cursor = CursorPlacement();
    // The window hides the host's pointer only while this one is drawn.
    if (presenter_ != nullptr && presenter_->ProgramPointer() != (cursor.Image != nullptr))
        presenter_->SetProgramPointer(cursor.Image != nullptr);
    // A colour change alters pixels nobody drew, so no damage reports it; comparing the packed
    // colours with those of the last full conversion catches it.
    if (wholeDamaged_ || frame.width != screen_.Width() || frame.height != screen_.Height() ||
        colours != framePalette_) {
        RenderFrame(frame);
        wholeDamaged_ = false;
        damage_.clear();
        framePalette_ = colours;
        drawnCursor_ = cursor;
        changed.push_back({0, 0, frame.width, frame.height});
        return;
    }
    if (!(cursor == drawnCursor_)) {
        // The pointer moved, changed or was shown or hidden: its old place and its new one.
        if (drawnCursor_.Image != nullptr) AddDamage(drawnCursor_.Where);
        // A 16x16 cursor moving from (100, 50) to (104, 50) adds two overlapping rectangles, which
        // merge into 100 to 120 by 50 to 66.
        if (cursor.Image != nullptr) AddDamage(cursor.Where);
        drawnCursor_ = cursor;
    }
    const platform::PixelView view = screen_.Surface().View();
    for (const Rect& r : damage_) {
        platform::ConvertPixelsRect(view, shown, frame, r.Left, r.Top, r.Width(), r.Height());
        // The conversion has just overwritten any cursor pixels inside r, so the cursor must be
        // drawn after it, clipped to r.
        DrawCursor(frame, r);
        changed.push_back({r.Left, r.Top, r.Width(), r.Height()});
    }
    damage_.clear();
}

} // namespace kit
