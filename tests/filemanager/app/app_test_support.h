// Test support for the application layer: the program's texts installed as the string list,
// a scripted message-box builder that records every box and answers from a script, and what
// the screen tests share.
#pragma once

#include "filemanager/app/message_box.h"
#include "kit/core/resource_file.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/geometry.h"
#include "kit/views/application.h"
#include "platform/display/pixel_format.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace norp::testing {

// Installs the kit's and the program's texts for the life of the object.
class ProgramTextsInstalled {
public:
    ProgramTextsInstalled();
    ~ProgramTextsInstalled();
};

struct ShownMessage {
    std::string Text; // formatted with its parameters
    std::uint16_t Id = 0;
    std::uint16_t Options = 0;
    std::uint16_t HelpContext = 0;
    MessageBounds Bounds;
};

// Installs the resource file the build wrote (NORP.WKR) as the kit's resource file, with the
// program's stream types registered, for the life of the object.
class BuiltResourcesInstalled {
public:
    BuiltResourcesInstalled();
    ~BuiltResourcesInstalled();
    bool Ok() const;
};

// Plugs itself in as the kit's message-box builder for the life of the object.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();

    std::vector<ShownMessage> Shown;
    std::deque<std::uint16_t> Replies; // ending commands, in order; OK when used up

    std::vector<std::uint16_t> Ids() const;
};

// Pixels inside the rectangle (screen coordinates) that are not the colour of its first
// pixel: the ink of a text drawn on a plain face.
inline int InkPixels(const platform::RgbImage& image, const kit::Rect& r) {
    const auto at = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x];
    };
    const std::uint32_t face = at(r.Left, r.Top);
    int ink = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (at(x, y) != face) ++ink;
    return ink;
}

// A headless application with the program's fonts and pictures from the installed resource
// file (BuiltResourcesInstalled).
class FontsApp : public kit::Application {
public:
    using kit::Application::Application;
    void LoadFonts() override {
        Gfx.TheBitmapCache.SetBundle(
            kit::TheResourceFile->ReadResourceAs<kit::BitmapBundle>("Icons"));
        if (kit::BitmapBundle* bundle = Gfx.TheBitmapCache.Bundle()) Gfx.InitFontRegistry(*bundle);
        Gfx.SystemFont = Gfx.FindFont("WK System", 15);
        Gfx.FixedFont = Gfx.FindFont("WK System Fixed", 15);
    }
};

} // namespace norp::testing
