// Shows the emulated screen: an SDL2 window with integer scaling, or headless (in memory, for
// scripts and tests). What is shown comes from a frame source that converts the visible page
// on demand; screenshots are 24-bit BMPs of the same picture.
#pragma once

#include "platform/display/pixel_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Backend : uint8_t { Headless, Sdl };

// Fills the picture with what the screen shows now (resizing it to the mode's size).
using FrameSource = std::function<void(RgbImage&)>;

// A rectangle of the picture, in picture pixels.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FrameRect&) const = default;
};

// Brings `frame` (the picture shown last, kept by the presenter) up to date where the screen
// changed since the previous call and lists those rectangles (none: nothing changed); when
// the picture's size changed, the whole picture is filled and listed. A source that knows
// what was drawn spares the presenter converting and comparing the whole picture.
using UpdateSource = std::function<void(RgbImage& frame, std::vector<FrameRect>& changed)>;

struct DisplayOptions {
    Backend backend = Backend::Headless;
    std::string title = "platform";
    int scale = 0; // window scale factor; 0 = the largest that fits the usable display

    // PLATFORM_DISPLAY=headless forces headless, else Sdl when a display exists (DISPLAY or
    // WAYLAND_DISPLAY set); PLATFORM_SCALE=N (1..16) fixes the scale. Title as given.
    static DisplayOptions FromEnvironment(std::string title);
};

class Presenter {
public:
    virtual ~Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    virtual Backend Kind() const = 0;
    bool IsHeadless() const { return Kind() == Backend::Headless; }

    void SetSource(FrameSource source) { source_ = std::move(source); }
    // Optional, beside the frame source: presents then show only the rectangles it lists.
    void SetUpdateSource(UpdateSource update) { update_ = std::move(update); }
    // What the screen shows now, converted on demand (black 640x400 without a source).
    RgbImage Snapshot() const;
    // Snapshot as a 24-bit BMP; 0 or the errno (see WriteBmp24).
    int WriteBmp(const std::string& path) const;

    // Converts and shows the current picture (headless: only counted). True when the window
    // shows something new (headless: always true).
    virtual bool Present() = 0;
    uint64_t Presents() const { return presents_; }

    // Around a started program: Suspend hides the window and the input layer stops taking
    // events; Resume shows it again, and the input layer drops what was queued meanwhile.
    virtual void Suspend() { suspended_ = true; }
    virtual void Resume();
    bool Suspended() const { return suspended_; }
    // Counts resumes, so the input layer can tell that it must drop queued input.
    uint64_t ResumeCount() const { return resumes_; }

    // The window's close button (when no close key is mapped); sticky until cleared.
    bool CloseRequested() const { return closeRequested_; }
    void RequestClose() { closeRequested_ = true; }
    void ClearCloseRequest() { closeRequested_ = false; }

    // The scale factor in use (headless: 1).
    virtual int Scale() const { return 1; }

    // Whether the program draws a pointer of its own into the picture now (the default: it
    // does). While it does, a window hides the host's pointer over itself, so that one
    // pointer shows; while it does not, the host's pointer is the only one.
    virtual void SetProgramPointer(bool drawn) { programPointer_ = drawn; }
    bool ProgramPointer() const { return programPointer_; }

protected:
    Presenter() = default;
    void FillFrame(RgbImage& out) const;

    FrameSource source_;
    UpdateSource update_;
    uint64_t presents_ = 0;
    bool suspended_ = false;
    uint64_t resumes_ = 0;
    bool closeRequested_ = false;
    bool programPointer_ = true;
};

// In memory: nothing is shown; Snapshot and WriteBmp read the frame source.
class HeadlessPresenter final : public Presenter {
public:
    HeadlessPresenter() = default;
    Backend Kind() const override { return Backend::Headless; }
    bool Present() override {
        ++presents_;
        return true;
    }
};

// The SDL window when asked for and it starts (at most one per process), else headless.
// `whyHeadless`, when given, receives the reason an SDL request fell back.
std::unique_ptr<Presenter> MakePresenter(const DisplayOptions& options,
                                         std::string* whyHeadless = nullptr);

} // namespace platform
