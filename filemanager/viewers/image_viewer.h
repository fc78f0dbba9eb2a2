// The image viewer window: one picture file (JPEG, PCX or BMP) in a framed window that is never
// larger than the picture plus its frame and the scroll bars it needs; the bars show only
// while the picture is larger than the interior, and zooming toggles between the largest size
// and the size and scroll position the user had. JpegImageView is the bitmap view that reads
// its picture as JPEG.
#pragma once

#include "kit/core/stream.h"
#include "kit/views/bitmap_view.h"
#include "kit/views/window.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace norp {

constexpr std::uint16_t JpegImageViewType = 154;
constexpr std::uint16_t ImageViewerViewType = 10021;
// Sent by the kit to every view after the video mode changed.
constexpr std::uint16_t CmdRefitImage = 991;
// Window flags: movable, resizable, closable, zoomable, both standard scroll bars and the
// style bits 40h, 80h and 100h.
constexpr std::uint16_t ImageViewerFlags = 0x1FF;
// The option bytes the picture views are made with.
constexpr std::uint16_t ImageViewOptions = 0x45;
constexpr std::uint8_t ImageBitmapOption0 = 0x18;
constexpr std::uint8_t ImageBitmapOption1 = 0x8E;
// Scroll steps of the bars, in pixels.
constexpr int ImageArrowStep = 1;
constexpr int ImageWheelStep = 8;

class JpegImageView : public kit::BitmapView {
public:
    JpegImageView();
    void LoadFile(std::string_view name, std::uint8_t option0, std::uint8_t option1) override;
    void LoadStream(kit::Stream& stream, std::uint8_t option0, std::uint8_t option1) override;
};

// The picture view for a file name by its extension: JPG and JPEG read as JPEG, PCX as PCX,
// everything else as BMP.
std::unique_ptr<kit::BitmapView> MakeImageViewFor(std::string_view fileName);

class ImageViewerWindow : public kit::Window {
public:
    // Opens the file and reads the picture; the window is not yet on the desktop. Without a
    // picture view (the file could not be opened) the window is not valid.
    explicit ImageViewerWindow(std::string_view dosPath);
    ~ImageViewerWindow() override;

    kit::BitmapView* ImageView = nullptr;
    kit::Point SavedOffset;
    std::unique_ptr<kit::Stream> ImageStream;

    void HandleBroadcast(kit::Event& event) override;
    // Shows or hides the scroll bars and fits the picture view.
    void BoundsChanged(const kit::Rect& bounds) override;
    std::string Title(int width) const override;
    // 991 moves the window to its own rectangle again: re-clamped and laid out anew.
    void HandleMessage(kit::Event& event) override;
    // The largest size: the picture with the frame and the bars it then needs.
    void SizeRange(kit::Point& min, kit::Point& max) override;
    bool Validate(std::uint16_t command, void* info = nullptr) override;
    // Between the largest size and the rectangle and scroll position the user had.
    void Zoom() override;

private:
    void SetBarPosition(kit::Point position);
};

} // namespace norp
