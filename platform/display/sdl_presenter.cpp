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
    if (!p->window_) {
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
    frameWidth_ = width;
    frameHeight_ = height;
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
    // An unchanged picture is not shown again: an idle program costs no drawing.
    if (!resized && next_.pixels == frame_.pixels) return false;
    if (resized) Resize(next_.width, next_.height);
    std::swap(frame_, next_);
    Redraw();
    return true;
}

bool SdlPresenter::PresentChanges() {
    changed_.clear();
    update_(frame_, changed_);
    if (frame_.width <= 0 || frame_.height <= 0) return false;
    if (frame_.width != frameWidth_ || frame_.height != frameHeight_) {
        Resize(frame_.width, frame_.height);
        Redraw();
        return true;
    }
    // Nothing drawn since the last present: nothing is converted, compared or shown.
    if (changed_.empty()) return false;
    if (suspended_) return true;
    SDL_Surface* surface = Target();
    if (surface == nullptr) return true;
    std::vector<SDL_Rect> shown;
    shown.reserve(changed_.size());
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const FrameRect& c : changed_) {
        SDL_Rect r{};
        if (ShowRect(surface, c.x, c.y, c.width, c.height, r.x, r.y, r.w, r.h)) shown.push_back(r);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!shown.empty())
        SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
    return true;
}

SDL_Surface* SdlPresenter::Target() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || frameWidth_ <= 0 || frameHeight_ <= 0) return surface;
    // The window may be another size than asked for (a window manager's choice): the largest
    // whole factor that fits it, the picture centred, the rest black.
    shownScale_ = std::max(1, std::min(surface->w / frameWidth_, surface->h / frameHeight_));
    originX_ = std::max(0, (surface->w - frameWidth_ * shownScale_) / 2);
    originY_ = std::max(0, (surface->h - frameHeight_ * shownScale_) / 2);
    return surface;
}

bool SdlPresenter::ShowRect(SDL_Surface* surface, int x, int y, int w, int h, int& wx, int& wy,
                            int& ww, int& wh) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, frame_.width), y1 = std::min(y + h, frame_.height);
    if (x0 >= x1 || y0 >= y1) return false;
    const int k = shownScale_;
    // The window rectangle, clipped to the surface.
    const int left = originX_ + x0 * k, top = originY_ + y0 * k;
    const int right = std::min(originX_ + x1 * k, surface->w);
    const int bottom = std::min(originY_ + y1 * k, surface->h);
    if (left >= right || top >= bottom) return false;
    const SDL_PixelFormat* format = surface->format;
    // The usual window format (XRGB8888) takes the picture's pixels as they are.
    const bool direct = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 &&
                        format->Gmask == 0x00FF00 && format->Bmask == 0x0000FF;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    for (int sy = top; sy < bottom; ++sy) {
        const uint32_t* src =
            &frame_.pixels[static_cast<size_t>((sy - originY_) / k) * frame_.width];
        uint8_t* row = base + static_cast<size_t>(sy) * surface->pitch;
        for (int sx = left; sx < right; ++sx) {
            const uint32_t rgb = src[(sx - originX_) / k];
            if (direct) {
                reinterpret_cast<uint32_t*>(row)[sx] = rgb;
                continue;
            }
            const Uint32 pixel = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16),
                                            static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
            std::memcpy(row + static_cast<size_t>(sx) * format->BytesPerPixel, &pixel,
                        format->BytesPerPixel);
        }
    }
    wx = left;
    wy = top;
    ww = right - left;
    wh = bottom - top;
    return true;
}

void SdlPresenter::Redraw() {
    if (suspended_) return;
    SDL_Surface* surface = Target();
    if (surface == nullptr) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ShowRect(surface, 0, 0, frame_.width, frame_.height, wx, wy, ww, wh);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void SdlPresenter::Suspend() {
    Presenter::Suspend();
    SDL_HideWindow(window_);
    UpdateHostPointer(); // the started program has the terminal and the host's pointer
}

void SdlPresenter::Resume() {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    Presenter::Resume();
    UpdateHostPointer();
    Redraw();
}

void SdlPresenter::PointerEntered(bool inside) {
    pointerInside_ = inside;
    UpdateHostPointer();
}

void SdlPresenter::SetProgramPointer(bool drawn) {
    Presenter::SetProgramPointer(drawn);
    UpdateHostPointer();
}

void SdlPresenter::ShowHostPointer(bool shown) {
    if (hostPointerHidden_ == !shown) return;
    hostPointerHidden_ = !shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPresenter::WindowToFrame(int wx, int wy, int& fx, int& fy) const {
    const int k = std::max(shownScale_, 1);
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    fx = floorDiv(wx - originX_, k);
    fy = floorDiv(wy - originY_, k);
}

void SdlPresenter::FrameToWindow(int fx, int fy, int& wx, int& wy) const {
    // The centre of the picture pixel, so the way back lands on the same pixel.
    const int k = std::max(shownScale_, 1);
    wx = originX_ + fx * k + k / 2;
    wy = originY_ + fy * k + k / 2;
}

bool SdlPresenter::ReadWindow(RgbImage& out) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || frameWidth_ <= 0 || frameHeight_ <= 0) return false;
    const int w = std::min(frameWidth_ * shownScale_, surface->w - originX_);
    const int h = std::min(frameHeight_ * shownScale_, surface->h - originY_);
    if (w <= 0 || h <= 0) return false;
    out.Resize(w, h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* base = static_cast<const uint8_t*>(surface->pixels);
    const SDL_PixelFormat* format = surface->format;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel,
                        base + static_cast<size_t>(originY_ + y) * surface->pitch +
                            static_cast<size_t>(originX_ + x) * format->BytesPerPixel,
                        format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, format, &r, &g, &b);
            out.At(x, y) = PackRgb(r, g, b);
        }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

} // namespace platform
