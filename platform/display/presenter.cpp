// The presenter's common part, the choice of backend and the headless presenter.
#include "platform/display/presenter.h"

#include "platform/display/bmp_writer.h"

#ifdef PLATFORM_WITH_SDL
#include "platform/display/sdl_presenter.h"
#endif

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Chooses how the screen is shown and supplies the picture for it. FromEnvironment turns variables
// into options, and MakePresenter tries the window they ask for, falling back to headless, so
// callers get a presenter either way. Snapshot and WriteBmp pull a fresh picture through FillFrame
// instead of reusing the last one presented.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to nothing counts as unset.
    return v && *v ? v : nullptr;
}

} // namespace

DisplayOptions DisplayOptions::FromEnvironment(std::string title) {
    DisplayOptions o;
    o.title = std::move(title);
    const char* display = Env("PLATFORM_DISPLAY");
    const bool forcedHeadless = display && std::strcmp(display, "headless") == 0;
    // Asking for "sdl" by name tries the window even with neither display variable set.
    const bool hostDisplay =
        Env("DISPLAY") || Env("WAYLAND_DISPLAY") || (display && std::strcmp(display, "sdl") == 0);
    o.backend = !forcedHeadless && hostDisplay ? Backend::Sdl : Backend::Headless;
    if (const char* scale = Env("PLATFORM_SCALE")) {
        int value = 0;
        const char* end = scale + std::strlen(scale);
        auto [ptr, ec] = std::from_chars(scale, end, value);
        // The whole text must be a number: "2x" stops early and "17" is out of range, so both
        // leave scale at 0, the automatic fit.
        if (ec == std::errc() && ptr == end && value >= 1 && value <= 16) o.scale = value;
    }
    return o;
}

void Presenter::FillFrame(RgbImage& out) const {
    if (source_) {
        source_(out);
        return;
    }
    // Resize zeroes the pixels, which makes the picture black.
    out.Resize(640, 400);
}

RgbImage Presenter::Snapshot() const {
    RgbImage image;
    FillFrame(image);
    return image;
}

int Presenter::WriteBmp(const std::string& path) const {
    return WriteBmp24(Snapshot(), path);
}

void Presenter::Resume() {
    suspended_ = false;
    // A growing count lets a reader detect a resume by comparing with the value it last saw.
    ++resumes_;
}

std::unique_ptr<Presenter> MakePresenter(const DisplayOptions& options, std::string* whyHeadless) {
#ifdef PLATFORM_WITH_SDL
    if (options.backend == Backend::Sdl) {
        std::string error;
        // A null result leaves the reason in error and falls through to the headless return.
        if (auto sdl = SdlPresenter::Open(options, error)) return sdl;
        if (whyHeadless) *whyHeadless = error;
    }
#else
    if (options.backend == Backend::Sdl && whyHeadless)
        *whyHeadless = "built without the SDL window";
#endif
    return std::make_unique<HeadlessPresenter>();
}

} // namespace platform
