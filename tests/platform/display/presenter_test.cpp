// The headless presenter: snapshots and screenshots come from the frame source on demand;
// suspend, resume and close requests; the choice of backend from the environment.
#include "platform/display/presenter.h"

#include "platform/display/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

TEST(PresenterTest, HeadlessSnapshotsConvertTheSourceOnDemand) {
    HeadlessPresenter p;
    EXPECT_TRUE(p.IsHeadless());
    RgbImage blank = p.Snapshot(); // no source: a black text-sized picture
    EXPECT_EQ(blank.width, 640);
    EXPECT_EQ(blank.height, 400);

    Surface screen(4, 2, PixelFormat::Indexed8());
    screen.Colours()[3] = {1, 2, 3};
    p.SetSource([&](RgbImage& out) { screen.ConvertTo(out); });
    screen.SetPixel(1, 1, 3);
    EXPECT_EQ(p.Snapshot().At(1, 1), 0x010203u);
    screen.SetPixel(1, 1, 0); // a later change shows in the next snapshot
    EXPECT_EQ(p.Snapshot().At(1, 1), 0u);
    p.Present();
    p.Present();
    EXPECT_EQ(p.Presents(), 2u);

    const auto file = std::filesystem::temp_directory_path() /
                      ("presenter-test-" + std::to_string(getpid()) + ".bmp");
    ASSERT_EQ(p.WriteBmp(file.string()), 0);
    EXPECT_EQ(std::filesystem::file_size(file), 54u + 2 * 12);
    std::filesystem::remove(file);
}

TEST(PresenterTest, SuspendResumeAndCloseRequests) {
    HeadlessPresenter p;
    p.Suspend();
    EXPECT_TRUE(p.Suspended());
    p.Resume();
    EXPECT_FALSE(p.Suspended());
    EXPECT_EQ(p.ResumeCount(), 1u);
    EXPECT_FALSE(p.CloseRequested());
    p.RequestClose();
    EXPECT_TRUE(p.CloseRequested());
    p.ClearCloseRequest();
    EXPECT_FALSE(p.CloseRequested());
}

TEST(PresenterTest, EnvironmentChoosesTheBackendAndScale) {
    // Each test runs in its own process, so changing the environment here is safe.
    setenv("DISPLAY", ":99", 1);
    setenv("PLATFORM_DISPLAY", "headless", 1);
    setenv("PLATFORM_SCALE", "3", 1);
    DisplayOptions o = DisplayOptions::FromEnvironment("Title");
    EXPECT_EQ(o.backend, Backend::Headless);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.title, "Title");

    unsetenv("PLATFORM_DISPLAY");
    setenv("PLATFORM_SCALE", "0", 1); // out of range: automatic
    o = DisplayOptions::FromEnvironment("T");
    EXPECT_EQ(o.backend, Backend::Sdl);
    EXPECT_EQ(o.scale, 0);

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("PLATFORM_SCALE", "2x", 1);
    o = DisplayOptions::FromEnvironment("T");
    EXPECT_EQ(o.backend, Backend::Headless); // no display at all
    EXPECT_EQ(o.scale, 0);
    // Asking for a window where none can open falls back to headless, with the reason.
    o.backend = Backend::Sdl;
    std::string why;
    auto presenter = MakePresenter(o, &why);
    EXPECT_TRUE(presenter->IsHeadless());
    EXPECT_FALSE(why.empty());
}
