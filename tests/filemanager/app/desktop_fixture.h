// A headless application for the desktop's background and gadgets: a plain menu bar and
// status line (so the desktop does not start at the screen's corner), and the "Icons"
// bitmaps the background uses, drawn by the resource builder's own code.
#pragma once

#include "filemanager/resources/desktop_art.h"
#include "kit/gfx/bitmap_bundle.h"
#include "tests/kit/views/app_fixture.h"

#include <memory>

namespace norp::testing {

class BarsApp : public kit::Application {
public:
    using kit::Application::Application;
    std::unique_ptr<kit::View> CreateMenuBar(const kit::Rect& r) override {
        return std::make_unique<kit::View>(r);
    }
    std::unique_ptr<kit::View> CreateStatusBar(const kit::Rect& r) override {
        return std::make_unique<kit::View>(r);
    }
};

struct DesktopApp {
    kit::testing::Headless headless;
    BarsApp app{headless.pump};

    // withPicture / withTrash: put bitmaps 21 and 20 into the bundle.
    explicit DesktopApp(bool withPicture = true, bool withTrash = true) {
        app.Init();
        auto bundle = std::make_unique<kit::BitmapBundle>();
        if (withPicture) bundle->Put(DesktopPictureIndex, MakeDesktopTileBitmap());
        if (withTrash) bundle->Put(TrashPictureIndex, MakeTrashCanBitmap());
        app.Gfx.TheBitmapCache.SetBundle(std::move(bundle));
    }
    kit::Desktop& Desktop() { return *app.GetDesktop(); }
    std::uint8_t ScreenPixel(int x, int y) { return app.Gfx.TheScreen().Surface().GetPixel(x, y); }
};

} // namespace norp::testing
