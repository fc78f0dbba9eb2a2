// TrashIcon: the desktop's background. It tiles the desktop picture over the whole desktop
// and paints the trash can at a place the user can change by dragging it; files and
// directories dragged onto the can are deleted. The can goes back to the bottom-right corner
// whenever the desktop changes size.
#pragma once

#include "filemanager/app/commands.h"
#include "kit/views/icon_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Bitmap;
class BitmapCache;
} // namespace kit

namespace norp {

// What the can needs from the file operations, filled by them; while it is empty the can
// takes no drops.
struct TrashDropHandler {
    // The drag point, in screen coordinates, of the file operation a 4000 or 4001 broadcast
    // carries as its info (nullopt when the info is not such an operation).
    std::function<std::optional<kit::Point>(void* operation)> DragPoint;
    // Makes the operation a delete: its target := none, its kind := 2 (delete). The drag then
    // shows the move cursor over the can, and the drop runs the delete of the dragged files
    // or directory with its confirmation.
    std::function<void(void* operation)> MarkDelete;
    explicit operator bool() const { return DragPoint && MarkDelete; }
};
TrashDropHandler& TheTrashDropHandler();

// The bundle bitmaps: the picture tiled over the desktop and the trash can; and the icon
// view's display options for the picture (tiled over the whole view).
constexpr std::uint16_t DesktopPictureIndex = 21;
constexpr std::uint16_t TrashPictureIndex = 20;
constexpr std::uint16_t DesktopDisplayOptions = 15;

// `DrawParts` bits.
constexpr std::uint8_t DrawTrashCan = 1;
constexpr std::uint8_t DrawDesktopPicture = 2;

// The can's distance from the desktop's right and bottom edges in the corner.
constexpr int TrashCornerMargin = 8;

class TrashIcon : public kit::IconView {
public:
    // Gives nil when either bitmap is missing or failed to load.
    static std::unique_ptr<TrashIcon> Make(const kit::Rect& bounds, std::uint16_t displayOptions,
                                           std::uint16_t pictureIndex, std::uint16_t trashIndex,
                                           kit::BitmapCache& cache);
    ~TrashIcon() override;

    kit::Point Position; // the can's top-left corner in the view's coordinates
    std::uint8_t DrawParts = DrawTrashCan | DrawDesktopPicture;
    const kit::Bitmap* TrashPicture() const { return trash_; }
    std::uint16_t TrashIndex() const { return trashIndex_; }

    // Puts the can at (x, y), kept inside the view, and repaints both places. This moves the
    // can, not the view (the view always covers the desktop).
    void MoveTo(int x, int y);
    // The can's rectangle in the view's and in screen coordinates.
    kit::Rect CanRect() const;
    kit::Rect CanScreenRect() const;

    void Draw(kit::DrawContext& dc) override;
    void HandleBroadcast(kit::Event& event) override;
    // Lets the user drag the can with the mouse.
    void HandleMouseDown(kit::Event& event) override;
    // After the view takes its new bounds, a new size puts the can back in the corner.
    void BoundsChanged(const kit::Rect& bounds) override;
    void KeepInCorner();
    bool Validate(std::uint16_t command, void* info = nullptr) override;

private:
    TrashIcon(const kit::Rect& bounds, std::uint16_t displayOptions, std::uint16_t pictureIndex,
              std::uint16_t trashIndex, kit::BitmapCache& cache);
    kit::Point Clamped(kit::Point p) const;

    std::uint16_t trashIndex_;
    kit::Bitmap* trash_ = nullptr;
};

} // namespace norp
