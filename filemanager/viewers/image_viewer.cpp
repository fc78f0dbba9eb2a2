// The image viewer window and the JPEG picture view.
#include "filemanager/viewers/image_viewer.h"

#include "filemanager/viewers/jpeg_image.h"
#include "filemanager/viewers/viewer_common.h"
#include "kit/controls/scroll_bar.h"
#include "kit/core/dos_file_stream.h"
#include "kit/core/text.h"
#include "kit/gfx/cp437_text.h"

#include <algorithm>

namespace norp {

// Shows a picture file in a tileable window that scrolls it and is kept no larger than the picture
// needs. The extension picks the view class, which loads from a stream the window keeps open for
// as long as the view lives. Scroll bar broadcasts move the picture, while each change of bounds
// decides again which bars are needed and sets their ranges. The picture's offset is the negative
// of the bar values, so the sign flips wherever one is passed to the other.
JpegImageView::JpegImageView() {
    ViewType = JpegImageViewType;
}

void JpegImageView::LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1) {
    // The base class does the loading; the function passed in only supplies an empty JpegImage for
    // it to fill.
    LoadFileWith(
        name, [] { return std::unique_ptr<kit::Bitmap>(new JpegImage()); }, option0, option1);
}

void JpegImageView::LoadStream(kit::Stream& stream, std::uint8_t option0, std::uint8_t option1) {
    LoadStreamWith(
        stream, [] { return std::unique_ptr<kit::Bitmap>(new JpegImage()); }, option0, option1);
}

namespace {

// The extension of the file name's last part (after its last dot), empty without one.
std::string_view ExtensionOf(std::string_view name) {
    // Cutting at the last separator first keeps a dot in a directory name from counting:
    // "C:\A.B\PIC" has no extension, "C:\A.B\CAT.JPG" has "JPG".
    const std::size_t slash = name.find_last_of("\\/:");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1);
}

bool HasExtension(std::string_view name, std::string_view extension) {
    const std::string_view own = ExtensionOf(name);
    return own.size() == extension.size() && kit::CompareTextNoCase(own, extension) == 0;
}

} // namespace

// Only the name decides, not the file's contents; any other extension, or none, gets the plain
// BitmapView.
std::unique_ptr<kit::BitmapView> MakeImageViewFor(std::string_view fileName) {
    if (HasExtension(fileName, "JPG") || HasExtension(fileName, "JPEG"))
        return std::make_unique<JpegImageView>();
    if (HasExtension(fileName, "PCX")) return std::make_unique<kit::PcxView>();
    return std::make_unique<kit::BitmapView>();
}

ImageViewerWindow::ImageViewerWindow(std::string_view dosPath)
    : kit::Window(kit::Rect{0, 0, 20000, 20000}, kit::Utf8ToCp437(dosPath), 0, ImageViewerFlags) {
    auto file = std::make_unique<kit::DosFileStream>();
    std::unique_ptr<kit::BitmapView> view;
    // If the file does not open, view stays null and so does ImageView, which makes Validate
    // refuse command 0.
    if (OpenViewedFile(*file, dosPath)) {
        view = MakeImageViewFor(dosPath);
        view->Options |= ImageViewOptions;
        view->LoadStream(*file, ImageBitmapOption0, ImageBitmapOption1);
    }
    ViewType = ImageViewerViewType;
    Options |= kit::OptionTileable | kit::OptionCentred;
    ImageStream = std::move(file);
    for (kit::ScrollBar* bar : {HScrollBar, VScrollBar})
        if (bar != nullptr) {
            bar->ChangeSteps(bar->PageStep, ImageArrowStep);
            bar->WheelStep = ImageWheelStep;
        }
    // Ask for an interior of 20000 x 20000: the kit clamps the window to what a window may be.
    const kit::Rect interior = InteriorBounds(0);
    // Size less the interior is what the frame takes up, so adding it to 20000 asks for that much
    // interior. ImageView is still null here, so SizeRange sets no limit from the picture yet.
    Relocate(
        kit::Rect{0, 0, 20000 + Size.X - interior.Width(), 20000 + Size.Y - interior.Height()});
    if (view) {
        // The interior is taken again because Relocate has changed the window's size.
        const kit::Rect r = InteriorBounds(0);
        view->MoveTo(r.Left, r.Top);
        ImageView = Insert(std::move(view));
        SavedOffset = ImageView->Offset();
    }
}

ImageViewerWindow::~ImageViewerWindow() {
    // The picture view goes before the stream it was read from.
    if (ImageView != nullptr) {
        // The removed view is destroyed at the end of this block, while ImageStream, a member,
        // lasts until the destructor's body is done.
        std::unique_ptr<kit::View> view = Remove(ImageView);
        ImageView = nullptr;
    }
}

void ImageViewerWindow::HandleBroadcast(kit::Event& event) {
    kit::Window::HandleBroadcast(event);
    if (event.What != kit::EvBroadcast || event.Command != kit::CmdScrollBarChanged ||
        ImageView == nullptr)
        return;
    kit::ScrollBar* h = HScrollBar;
    kit::ScrollBar* v = VScrollBar;
    // The current scroll position, so that moving one bar leaves the other axis alone: at offset
    // (-30, -50), setting the horizontal bar to 80 scrolls to (80, 50).
    const kit::Point at{-ImageView->Offset().X, -ImageView->Offset().Y};
    if (h != nullptr && event.Info == h) {
        ImageView->ScrollImageTo(h->Value, at.Y);
        ConsumeEvent(event);
    } else if (v != nullptr && event.Info == v) {
        ImageView->ScrollImageTo(at.X, v->Value);
        ConsumeEvent(event);
    }
}

void ImageViewerWindow::BoundsChanged(const kit::Rect& bounds) {
    kit::BitmapView* view = ImageView;
    // Drawing stays locked until the bars and the view agree on the new layout. The early return
    // below needs no unlock, since nothing is locked without a view.
    if (view != nullptr) view->LockDrawing();
    kit::Window::BoundsChanged(bounds);
    if (view == nullptr) return;
    kit::Rect r = InteriorBounds(0);
    const kit::Point image = view->ImageSize();
    // Where the picture's right and bottom edges would fall if it were not scrolled.
    const kit::Point p{r.Left + image.X, r.Top + image.Y};
    std::uint16_t flags = 0;
    kit::ScrollBar* h = HScrollBar;
    kit::ScrollBar* v = VScrollBar;
    // The horizontal bar also comes when the picture would run under the vertical one.
    const int vBarLeft = InteriorBounds(kit::WindowVScrollBar).Right;
    // In a 400 x 300 interior with a 16-pixel vertical bar, a 395 x 350 picture fits in width
    // until that bar takes its share and leaves 384, so both bars are shown.
    if (p.X > r.Right || (p.Y > r.Bottom && p.X > vBarLeft)) {
        // Lowering r.Bottom lets the vertical test below see the height the horizontal bar leaves:
        // a 295-pixel picture fits 300 but not 284.
        r.Bottom = std::min(r.Bottom, InteriorBounds(kit::WindowHScrollBar).Bottom);
        flags |= kit::WindowHScrollBar;
    }
    if (p.Y > r.Bottom) flags |= kit::WindowVScrollBar;
    // A bar shown alone runs into the corner the other one leaves.
    const kit::Rect full = InteriorBounds(0);
    const kit::Rect inner = InteriorBounds(flags);
    if (h != nullptr) {
        h->SetState(kit::StateVisible, (flags & kit::WindowHScrollBar) != 0);
        h->BoundsChanged(kit::Rect{full.Left, inner.Bottom, inner.Right, full.Bottom});
    }
    if (v != nullptr) {
        v->SetState(kit::StateVisible, (flags & kit::WindowVScrollBar) != 0);
        v->BoundsChanged(kit::Rect{inner.Right, full.Top, full.Right, inner.Bottom});
    }
    r = InteriorBounds(flags);
    view->SetBounds(r);
    view->BoundsChanged(r);
    // Each bar's range is the part of the picture that does not fit: 500 pixels in a 384-pixel
    // view give 0 to 116. A page is the visible width or height.
    if (h != nullptr) h->SetParams(h->Value, 0, p.X - r.Right, r.Width(), ImageArrowStep);
    if (v != nullptr) v->SetParams(v->Value, 0, p.Y - r.Bottom, r.Height(), ImageArrowStep);
    view->UnlockDrawing();
}

std::string ImageViewerWindow::Title(int width) const {
    return ShortenedTitle(*this, width);
}

void ImageViewerWindow::HandleMessage(kit::Event& event) {
    kit::Window::HandleMessage(event);
    // Relocating to the same bounds lays the window out again, now with the picture in place.
    if (event.What == kit::EvMessage && event.Command == CmdRefitImage) Relocate(Bounds());
}

void ImageViewerWindow::SizeRange(kit::Point& min, kit::Point& max) {
    kit::Window::SizeRange(min, max);
    if (ImageView == nullptr) return;
    kit::Point viewMin, viewMax;
    ImageView->SizeRange(viewMin, viewMax);
    std::uint16_t flags = 0, before = 0;
    kit::Point overhead;
    // A bar on one side takes room from the other, which may then need its own bar, so the
    // overhead is measured again until nothing changes. Flags are only ever added, so the loop
    // ends by the third pass.
    do {
        before = flags;
        const kit::Rect in = InteriorBounds(flags);
        overhead = {Size.X - in.Width(), Size.Y - in.Height()};
        if (viewMax.X + overhead.X > max.X) flags |= kit::WindowHScrollBar;
        if (viewMax.Y + overhead.Y > max.Y) flags |= kit::WindowVScrollBar;
    } while (flags != before);
    min = {std::max(min.X, viewMin.X + overhead.X), std::max(min.Y, viewMin.Y + overhead.Y)};
    // The picture with its overhead caps the window's size within the kit's maximum, but max never
    // falls below min.
    max = {std::max(std::min(viewMax.X + overhead.X, max.X), min.X),
           std::max(std::min(viewMax.Y + overhead.Y, max.Y), min.Y)};
}

bool ImageViewerWindow::Validate(std::uint16_t command, void* info) {
    if (!kit::Window::Validate(command, info)) return false;
    return command != 0 || ImageView != nullptr;
}

void ImageViewerWindow::SetBarPosition(kit::Point position) {
    if (HScrollBar != nullptr) HScrollBar->SetValue(position.X);
    if (VScrollBar != nullptr) VScrollBar->SetValue(position.Y);
}

void ImageViewerWindow::Zoom() {
    kit::Point min, max;
    SizeRange(min, max);
    // No zoomed flag is kept: a window already at its maximum size is taken as zoomed and goes
    // back to ZoomRect, any other size is saved and enlarged.
    if (Size != max) {
        if (ImageView != nullptr) SavedOffset = ImageView->Offset();
        ZoomRect = Bounds();
        Relocate(kit::Rect::FromSize(0, 0, max.X, max.Y));
    } else if (ImageView != nullptr) {
        // Locked so that the resize, the scroll and the bar changes show as one step.
        ImageView->LockDrawing();
        Relocate(ZoomRect);
        ImageView->ScrollImageTo(-SavedOffset.X, -SavedOffset.Y);
        // The offset is read back after scrolling, so the bars are set to where the picture really
        // is and not to where it was asked to go.
        SavedOffset = ImageView->Offset();
        SetBarPosition({-SavedOffset.X, -SavedOffset.Y});
        ImageView->UnlockDrawing();
    }
}

} // namespace norp
