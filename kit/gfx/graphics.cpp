// The graphics state: modes, colours, fonts, the cursor overlay and presentation.
#include "kit/gfx/graphics.h"

#include "platform/display/presenter.h"
#include "platform/input/mouse_driver.h"

namespace kit {

// Keeps the viewport, the mouse range and the presented picture in step with one screen. A mode
// change goes to the screen first and reaches ScreenSizeChanged only when it succeeded. An
// attached presenter pulls its frames through a callback into RenderFrame, which converts the
// screen pixels and lays the cursor over the copy, so the screen surface never holds the cursor.
Graphics::Graphics() : TheBitmapCache(&screen_.Palettes()), context_(screen_) {}

Graphics::~Graphics() {
    // The frame source captures this object, so it must be withdrawn first; an attached presenter
    // has to be alive here.
    if (presenter_ != nullptr) presenter_->SetSource({});
}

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
    VideoMode = mode;
    ScreenSizeChanged();
    // Runs last, so the callback already finds the new VideoMode and viewport.
    if (ModeChanged) ModeChanged();
    return 0;
}

void Graphics::ScreenSizeChanged() {
    context_.SetViewport(screen_.Bounds());
    if (mouse_ != nullptr) {
        mouse_->SetScreen(screen_.Width(), screen_.Height(), screen_.Width(), screen_.Height());
        // The ranges include both ends: a width of 640 gives 0 to 639.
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
    // A hook replaces the registry altogether: when it returns null the fallback font is used and
    // Fonts is not asked.
    const Font* font = FindFontHook ? FindFontHook(name, size) : Fonts.Find(name, size);
    return font != nullptr ? font : &FallbackFont();
}

void Graphics::InitFontRegistry(const BitmapBundle& bundle) {
    Fonts.AddBundleFonts(bundle);
}

const Bitmap* Graphics::UseMouseCursor(const Bitmap* cursor) {
    const Bitmap* previous = cursor_.Image;
    cursor_ = ShapeOf(cursor);
    return previous;
}

void Graphics::AttachPresenter(platform::Presenter* presenter) {
    // The old presenter loses its source first, so it cannot go on drawing from this object.
    if (presenter_ != nullptr) presenter_->SetSource({});
    presenter_ = presenter;
    if (presenter_ != nullptr)
        presenter_->SetSource([this](platform::RgbImage& out) { RenderFrame(out); });
}

void Graphics::Present() {
    if (presenter_ != nullptr) presenter_->Present();
}

void Graphics::RenderFrame(platform::RgbImage& out) const {
    const platform::Palette shown = screen_.ShownPalette();
    platform::ConvertPixels(screen_.Surface().View(), shown, out);
    if (cursor_.Image == nullptr || mouse_ == nullptr || !mouse_->CursorShown()) return;
    const platform::MouseState where = mouse_->CurrentState();
    const Bitmap& image = *cursor_.Image;
    const BitmapPalette* palette = image.Palette();
    // Without a realised palette the cursor's pixel values are taken as screen indices directly.
    const bool mapped = palette != nullptr && palette->Realized();
    // The hot spot lies on the pointer: with the pointer at (100, 50) and the hot spot at (3, 2),
    // drawing starts at (97, 48). Near an edge this can be negative, so each pixel is clipped
    // below.
    const int left = where.x - cursor_.HotSpot.X, top = where.y - cursor_.HotSpot.Y;
    for (int y = 0; y < image.Height(); ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= out.height) continue;
        for (int x = 0; x < image.Width(); ++x) {
            const int sx = left + x;
            if (sx < 0 || sx >= out.width || !ShapeCovers(cursor_, x, y)) continue;
            const std::uint8_t v = image.Pixel(x, y);
            out.At(sx, sy) = platform::PackRgb(shown[mapped ? palette->Map(v) : v]);
        }
    }
}

} // namespace kit
