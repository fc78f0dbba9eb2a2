// The SDL2 window: one streaming texture of the picture's size (re-created when it changes),
// logical size + integer scaling so mouse coordinates arrive in screen pixels. SDL is
// process-wide: only one SdlPresenter may exist at a time.
#pragma once

#include "platform/display/presenter.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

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
    // The host pointer entered or left the window. The program draws its own pointer, so the
    // host's is hidden while it is over the window (and shown again while the window is
    // suspended and when the presenter closes).
    void PointerEntered(bool inside);
    bool HostPointerHidden() const { return hostPointerHidden_; }
    // The picture size the window shows (the logical size mouse events use).
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // Converts window coordinates to picture pixels and back.
    void WindowToFrame(int wx, int wy, int& fx, int& fy) const;
    void FrameToWindow(int fx, int fy, int& wx, int& wy) const;

    SDL_Window* Window() const { return window_; }
    uint32_t WindowId() const;
    // Reads the window's pixels back (for tests): what the renderer last drew, at window size.
    bool ReadWindow(RgbImage& out) const;

private:
    SdlPresenter() = default;
    void Resize(int width, int height);
    // Present with an update source: only the rectangles it lists are uploaded.
    bool PresentChanges();
    int FitScale(int width, int height) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int frameWidth_ = 0, frameHeight_ = 0;
    int scale_ = 1;
    int fixedScale_ = 0;
    bool pointerInside_ = false;
    bool hostPointerHidden_ = false;
    void ShowHostPointer(bool shown);
    RgbImage frame_, next_;
    std::vector<FrameRect> changed_;
};

} // namespace platform
