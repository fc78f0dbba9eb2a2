// The trash icon: the tiled desktop picture, the can on it, its drag and its drops.
#include "filemanager/app/trash_icon.h"

#include "filemanager/app/picture_view.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/draw_context.h"
#include "kit/views/desktop.h"

#include <algorithm>

namespace norp {

TrashDropHandler& TheTrashDropHandler() {
    static TrashDropHandler handler;
    return handler;
}

namespace {
bool Usable(const kit::Bitmap* b) {
    return b != nullptr && b->Status == kit::BitmapOk && b->HasPixels();
}
} // namespace

TrashIcon::TrashIcon(const kit::Rect& bounds, std::uint16_t displayOptions,
                     std::uint16_t pictureIndex, std::uint16_t trashIndex, kit::BitmapCache& cache)
    : kit::IconView(bounds, displayOptions, pictureIndex, cache), trashIndex_(trashIndex) {
    EventMask = kit::EvMouseDown | kit::EvBroadcast;
    trash_ = cache.Fetch(trashIndex);
    // A picture with colours of its own is remapped when another picture takes or gives back
    // screen entries: the can is painted again then.
    if (trash_ != nullptr && trash_->Palette() != nullptr)
        trash_->Palette()->Clients().Add(this, [this] { DrawView(); });
    if (Usable(trash_)) KeepInCorner();
}

std::unique_ptr<TrashIcon> TrashIcon::Make(const kit::Rect& bounds, std::uint16_t displayOptions,
                                           std::uint16_t pictureIndex, std::uint16_t trashIndex,
                                           kit::BitmapCache& cache) {
    std::unique_ptr<TrashIcon> icon(
        new TrashIcon(bounds, displayOptions, pictureIndex, trashIndex, cache));
    if (!icon->Validate(0)) return nullptr;
    return icon;
}

TrashIcon::~TrashIcon() {
    if (trash_ == nullptr) return;
    if (trash_->Palette() != nullptr) trash_->Palette()->Clients().Remove(this);
    Cache().Release(trash_);
}

bool TrashIcon::Validate(std::uint16_t command, void* info) {
    if (command == 0 && !Usable(trash_)) return false;
    return kit::IconView::Validate(command, info);
}

kit::Rect TrashIcon::CanRect() const {
    if (trash_ == nullptr) return {};
    return kit::Rect::FromSize(Position.X, Position.Y, trash_->Width(), trash_->Height());
}

kit::Rect TrashIcon::CanScreenRect() const {
    const kit::Point origin = MakeGlobal({0, 0});
    return CanRect().Moved(origin.X, origin.Y);
}

kit::Point TrashIcon::Clamped(kit::Point p) const {
    if (trash_ == nullptr) return p;
    const int maxX = std::max(0, Size.X - trash_->Width());
    const int maxY = std::max(0, Size.Y - trash_->Height());
    return {std::clamp(p.X, 0, maxX), std::clamp(p.Y, 0, maxY)};
}

void TrashIcon::MoveTo(int x, int y) {
    const kit::Rect old = CanRect();
    Position = Clamped({x, y});
    DrawViewRect(old);
    DrawViewRect(CanRect());
}

void TrashIcon::KeepInCorner() {
    if (trash_ == nullptr) return;
    MoveTo(Size.X - trash_->Width() - TrashCornerMargin,
           Size.Y - trash_->Height() - TrashCornerMargin);
}

void TrashIcon::BoundsChanged(const kit::Rect& bounds) {
    const kit::Point oldSize = Size;
    kit::IconView::BoundsChanged(bounds);
    if (Size != oldSize) KeepInCorner();
}

void TrashIcon::Draw(kit::DrawContext& dc) {
    if (DrawParts & DrawDesktopPicture) kit::IconView::Draw(dc);
    if ((DrawParts & DrawTrashCan) && Usable(trash_))
        dc.DrawImage(Position, *trash_, kit::ImageTransparent);
}

void TrashIcon::HandleBroadcast(kit::Event& event) {
    kit::IconView::HandleBroadcast(event);
    if (event.What != kit::EvBroadcast) return;
    if (event.Command != Broadcast::Drop && event.Command != Broadcast::DragOver) return;
    TrashDropHandler& handler = TheTrashDropHandler();
    if (!handler || event.Info == nullptr || trash_ == nullptr) return;
    const std::optional<kit::Point> point = handler.DragPoint(event.Info);
    if (!point || !CanScreenRect().Contains(*point)) return;
    // A window over the can hides it: the drop belongs to the window then.
    if (auto* desktop = dynamic_cast<kit::Desktop*>(Owner);
        desktop != nullptr && desktop->DropTargetAt(*point) != this)
        return;
    void* operation = event.Info;
    handler.MarkDelete(operation);
    ConsumeEvent(event); // the operation sees the trash icon as the view that answered
}

void TrashIcon::HandleMouseDown(kit::Event& event) {
    kit::IconView::HandleMouseDown(event);
    if (event.What != kit::EvMouseDown || Owner == nullptr || !Usable(trash_)) return;
    if (!CanScreenRect().Contains(event.Where)) return;
    ConsumeEvent(event);

    // A picture of the can follows the mouse in front of the background (behind every
    // window) while the background paints only the desktop picture.
    const kit::Rect start = CanRect();
    auto picture =
        std::make_unique<BundlePictureView>(start.Moved(Origin.X, Origin.Y), trashIndex_);
    BundlePictureView* moving = Owner->InsertBefore(std::move(picture), this);
    DrawParts = DrawDesktopPicture;
    DrawViewRect(start);

    const kit::Point grab = event.Where;
    kit::Event e = event;
    kit::Point place = start.TopLeft();
    auto follow = [&] {
        place = Clamped(start.TopLeft() + (e.Where - grab));
        moving->MoveTo(Origin.X + place.X, Origin.Y + place.Y);
    };
    while (moving->NextMouseEvent(e, kit::EvMouseMove | kit::EvMouseAuto))
        follow();
    if (e.What == kit::EvMouseUp) follow();

    Position = place;
    DrawParts = DrawTrashCan | DrawDesktopPicture;
    kit::Dispose(moving); // the area under it is painted again, with the can at its place
    DrawViewRect(CanRect());
}

} // namespace norp
