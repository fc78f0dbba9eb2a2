// The SDL2 window presenter.
#include "platform/display/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

std::unique_ptr<SdlPresenter> SdlPresenter::Open(const DisplayOptions& options,
                                                 std::string& error) {
    // SDL's state is process-wide: a second window would share and then tear it down.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        error = "SDL video is already in use in this process";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL cannot start: ") + SDL_GetError();
        return nullptr;
    }
    // Without any display SDL falls back to drivers that show nothing; those count only when
    // asked for by name (SDL_VIDEODRIVER, as tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        error = "no display to open a window on";
        return nullptr;
    }
    std::unique_ptr<SdlPresenter> p(new SdlPresenter());
    p->fixedScale_ = options.scale;
    // Hidden until its size is known: it is placed for the size it is shown at.
    p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, 640, 400, SDL_WINDOW_HIDDEN);
    if (p->window_) p->renderer_ = SDL_CreateRenderer(p->window_, -1, 0);
    if (!p->window_ || !p->renderer_) {
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr; // the destructor closes what was opened
    }
    SDL_StopTextInput(); // the input layer starts text input when it reads the user's keys
    p->Resize(640, 400);
    SDL_ShowWindow(p->window_);
    p->frame_.Resize(640, 400);
    p->Redraw();
    return p;
}

SdlPresenter::~SdlPresenter() {
    ShowHostPointer(true);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

uint32_t SdlPresenter::WindowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

int SdlPresenter::FitScale(int width, int height) const {
    if (fixedScale_ > 0) return fixedScale_;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return 1;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const int fitX = (usable.w - left - right) / std::max(width, 1);
    const int fitY = (usable.h - top - bottom) / std::max(height, 1);
    return std::max(1, std::min(fitX, fitY));
}

void SdlPresenter::Resize(int width, int height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    frameWidth_ = width;
    frameHeight_ = height;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    scale_ = FitScale(width, height);
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
    if (oldWidth == width * scale_ && oldHeight == height * scale_) return;
    SDL_SetWindowSize(window_, width * scale_, height * scale_);
    // Placed anew for its new size: a window system without a window manager keeps the
    // corner where it was, and a grown window would hang off the screen.
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

bool SdlPresenter::Present() {
    ++presents_;
    if (update_) return PresentChanges();
    FillFrame(next_);
    if (next_.width <= 0 || next_.height <= 0) return false;
    const bool resized = next_.width != frameWidth_ || next_.height != frameHeight_;
    // An unchanged picture is not uploaded again: an idle program costs no drawing.
    if (!resized && next_.pixels == frame_.pixels) return false;
    if (resized) Resize(next_.width, next_.height);
    std::swap(frame_, next_);
    if (texture_) SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
    Redraw();
    return true;
}

bool SdlPresenter::PresentChanges() {
    changed_.clear();
    update_(frame_, changed_);
    if (frame_.width <= 0 || frame_.height <= 0) return false;
    const bool resized = frame_.width != frameWidth_ || frame_.height != frameHeight_;
    if (resized) {
        Resize(frame_.width, frame_.height);
        changed_.assign(1, FrameRect{0, 0, frame_.width, frame_.height});
    }
    // Nothing drawn since the last present: nothing is converted, compared or shown.
    if (changed_.empty()) return false;
    if (texture_) {
        for (const FrameRect& c : changed_) {
            const int x0 = std::max(c.x, 0), y0 = std::max(c.y, 0);
            const int x1 = std::min(c.x + c.width, frame_.width);
            const int y1 = std::min(c.y + c.height, frame_.height);
            if (x0 >= x1 || y0 >= y1) continue;
            const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
            SDL_UpdateTexture(texture_, &r,
                              &frame_.pixels[static_cast<size_t>(y0) * frame_.width + x0],
                              frame_.width * 4);
        }
    }
    Redraw();
    return true;
}

void SdlPresenter::Redraw() {
    if (suspended_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlPresenter::Suspend() {
    Presenter::Suspend();
    SDL_HideWindow(window_);
    ShowHostPointer(true); // the started program has the terminal and the host's pointer
}

void SdlPresenter::Resume() {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    Presenter::Resume();
    ShowHostPointer(!pointerInside_);
    Redraw();
}

void SdlPresenter::PointerEntered(bool inside) {
    pointerInside_ = inside;
    ShowHostPointer(!inside || suspended_);
}

void SdlPresenter::ShowHostPointer(bool shown) {
    if (hostPointerHidden_ == !shown) return;
    hostPointerHidden_ = !shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPresenter::WindowToFrame(int wx, int wy, int& fx, int& fy) const {
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
    fx = static_cast<int>(std::floor(lx));
    fy = static_cast<int>(std::floor(ly));
}

void SdlPresenter::FrameToWindow(int fx, int fy, int& wx, int& wy) const {
    // The centre of the picture pixel, so the way back lands on the same pixel.
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(fx) + 0.5f,
                              static_cast<float>(fy) + 0.5f, &wx, &wy);
}

bool SdlPresenter::ReadWindow(RgbImage& out) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Without a rectangle SDL reads the viewport: the scaled picture, in output pixels.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const int vw = static_cast<int>(std::lround(viewport.w * sx));
    const int vh = static_cast<int>(std::lround(viewport.h * sy));
    std::vector<uint32_t> buffer(static_cast<size_t>(w) * h);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         buffer.data(), w * 4) == 0;
    SDL_RenderPresent(renderer_);
    if (!ok) return false;
    out.Resize(std::min(vw, w), std::min(vh, h));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.At(x, y) = buffer[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
    return true;
}

} // namespace platform
