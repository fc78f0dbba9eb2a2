// The SDL2 window: the picture scaled by a whole factor into the window's own surface, centred
// in it; a present hands the window system only the rectangles that changed. Pointer
// positions are converted from window to picture pixels by the input layer (WindowToFrame).
// SDL is process-wide: only one SdlPresenter may exist at a time.
#pragma once

#include "platform/display/presenter.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;

namespace platform {

class SdlPresenter final : public Presenter {
public:
    // Starts SDL video and opens the window (640x400 until the first present); nullptr with
    // `error` set when SDL cannot start or another SdlPresenter exists.
    static std::unique_ptr<SdlPresenter> Open(const DisplayOptions& options, std::string& error);
    ~SdlPresenter() override;

    Backend Kind() const override { return Backend::Sdl; }
    bool Present() override;
    void Suspend() override;
    void Resume() override;
    int Scale() const override { return scale_; }

    // Shows the last picture again (after the window was exposed).
    void Redraw();
    // The host pointer entered or left the window. While the program draws its own pointer
    // (SetProgramPointer), the host's is hidden over the window; it shows again when it leaves,
    // while the window is suspended and when the presenter closes.
    void PointerEntered(bool inside);
    void SetProgramPointer(bool drawn) override;
    bool HostPointerHidden() const { return hostPointerHidden_; }
    // The picture size the window shows.
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // Converts window coordinates to picture pixels and back.
    void WindowToFrame(int wx, int wy, int& fx, int& fy) const;
    void FrameToWindow(int fx, int fy, int& wx, int& wy) const;

    SDL_Window* Window() const { return window_; }
    uint32_t WindowId() const;
    // Reads the window's pixels back (for tests): the scaled picture as the window shows it.
    bool ReadWindow(RgbImage& out) const;

private:
    SdlPresenter() = default;
    void Resize(int width, int height);
    // Present with an update source: only the rectangles it lists are shown anew.
    bool PresentChanges();
    int FitScale(int width, int height) const;
    // The window's surface with the factor and the corner the picture is shown at there;
    // nullptr when the window has none.
    SDL_Surface* Target();
    // Copies the rectangle of frame_ (picture pixels, clipped) scaled into the surface; the
    // window rectangle it covers, or an empty one.
    bool ShowRect(SDL_Surface* surface, int x, int y, int w, int h, int& wx, int& wy, int& ww,
                  int& wh);

    SDL_Window* window_ = nullptr;
    int frameWidth_ = 0, frameHeight_ = 0;
    int scale_ = 1;                 // the factor the window was sized for
    int shownScale_ = 1;            // the factor the picture is drawn at in the surface
    int originX_ = 0, originY_ = 0; // where the picture starts in the surface
    int fixedScale_ = 0;
    bool pointerInside_ = false;
    bool hostPointerHidden_ = false;
    void ShowHostPointer(bool shown);
    void UpdateHostPointer() {
        ShowHostPointer(!(pointerInside_ && programPointer_ && !suspended_));
    }
    RgbImage frame_, next_;
    std::vector<FrameRect> changed_;
};

} // namespace platform
