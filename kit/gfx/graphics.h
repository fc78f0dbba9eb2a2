// The kit's graphics state, one object the application owns: the screen and its video mode,
// the system colours and picture palettes, the colour scheme, the fonts, the bitmap cache,
// the software mouse cursor and the presentation of finished frames. Nothing of it is global,
// so tests make as many as they like.
#pragma once

#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/colors.h"
#include "kit/gfx/cursor.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/font_registry.h"
#include "kit/gfx/screen.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
class MouseDriver;
class Presenter;
struct RgbImage;
struct FrameRect;
} // namespace platform

namespace kit {

// `LookFlags` bits.
constexpr std::uint8_t LookRaisedMenuSelection = 0x01;
constexpr std::uint8_t LookBevelledTexts = 0x02;

class Graphics {
    // First, so that the members below can be built on it.
    Screen screen_;

public:
    Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    // Kit variables a program sets before the kit starts, and reads later.
    std::uint16_t VideoMode = Mode640x480x16; // the mode in force (entered first)
    std::uint8_t LookFlags = 0;               // see the Look bits
    SystemColorSet StandardColors16 = DefaultStandardColors16(); // taken by EnterGraphicsMode

    // Enters VideoMode with StandardColors16 as the system colours. 0, or VideoModeUnknown
    // (then nothing changed).
    int EnterGraphicsMode();
    // Enters the mode even when it is the one in force (a refresh after VideoMode := 0),
    // then runs ModeChanged (the application's part: set-up, resizing, 991, redraw). On a
    // failure the mode in force stays and VideoMode is put back to it.
    int ChangeVideoMode(std::uint16_t mode);
    std::function<void()> ModeChanged;
    std::uint16_t ModeInForce() const { return screen_.Mode(); }
    // The modes the display offers.
    std::span<const VideoModeInfo> AvailableModes() const { return VideoModeList(); }

    int ScreenPixelWidth() const { return screen_.Width(); }
    int ScreenPixelHeight() const { return screen_.Height(); }
    int MaxColorIndex() const { return screen_.Palettes().MaxColorIndex(); }
    Rect ScreenClip() const { return screen_.Bounds(); }
    Screen& TheScreen() { return screen_; }
    const Screen& TheScreen() const { return screen_; }
    PaletteManager& Palettes() { return screen_.Palettes(); }
    DriverInfo DriverInformation() const { return screen_.Driver(); }

    // The 16 system colours: set the entries that changed and tell the palette clients.
    bool SetSystemColors(const SystemColorSet& colors);
    bool SetSystemColors(std::span<const std::uint8_t, 64> bytes);
    SystemColorSet SystemColors() const { return screen_.Palettes().SystemColors(); }
    std::array<std::uint8_t, 64> SystemColorBytes() const;

    // The application's colour table.
    ColorScheme AppColors;

    // Fonts. FindFontHook is replaceable; the default asks the registry. FindFont never
    // gives nil.
    FontRegistry Fonts;
    std::function<const Font*(std::string_view name, int size)> FindFontHook;
    const Font* FindFont(std::string_view name, int size) const;
    // Starts the registry on the bundle's fonts.
    void InitFontRegistry(const BitmapBundle& bundle);
    const Font* SystemFont = nullptr; // "WK System" 15 in the file manager
    const Font* FixedFont = nullptr;  // "WK System Fixed" 15
    int CharCellWidth() const { return SystemOrFallback().AverageCharWidth(); }
    int CharCellHeight() const { return SystemOrFallback().Height(); }
    int FixedCharWidth() const { return FixedOrFallback().CharWidth('0'); }
    int FixedCharHeight() const { return FixedOrFallback().Height(); }

    BitmapCache TheBitmapCache;

    // The drawing context on the screen (its viewport starts as the whole screen).
    DrawContext& Context() { return context_; }

    // The mouse cursor, drawn in software over each presented frame where the mouse driver
    // says the pointer is and shows it. UseMouseCursor returns the previous cursor.
    void AttachMouse(platform::MouseDriver* mouse) { mouse_ = mouse; }
    const Bitmap* UseMouseCursor(const Bitmap* cursor);
    const Bitmap* MouseCursor() const { return cursor_.Image; }

    // Presentation: the presenter's frame source is this object's frame; Present shows it
    // (callable from inside long operations).
    void AttachPresenter(platform::Presenter* presenter);
    void Present();
    // The picture the screen shows now: the pixels through the palette, with the cursor.
    void RenderFrame(platform::RgbImage& out) const;
    // Drawing on the screen reports the rectangle it drew in (screen pixels), so that a
    // present converts and shows only what was drawn and where the pointer moved. A new mode
    // or palette shows the whole screen again.
    void AddDamage(const Rect& screenRect);
    // The presenter's update source: `frame` (the picture shown last) is brought up to date
    // where the screen changed since the last call, and those rectangles are listed.
    void UpdateFrame(platform::RgbImage& frame, std::vector<platform::FrameRect>& changed);

private:
    const Font& SystemOrFallback() const { return SystemFont ? *SystemFont : FallbackFont(); }
    const Font& FixedOrFallback() const { return FixedFont ? *FixedFont : FallbackFont(); }
    void ScreenSizeChanged();
    // Where the cursor is drawn (an empty rectangle when it is not shown).
    struct CursorPlace {
        const Bitmap* Image = nullptr;
        Rect Where;
        bool operator==(const CursorPlace&) const = default;
    };
    CursorPlace CursorPlacement() const;
    void DrawCursor(platform::RgbImage& out, const Rect& clip) const;

    DrawContext context_;
    std::vector<Rect> damage_;
    bool wholeDamaged_ = true;
    std::array<std::uint32_t, 256> framePalette_{}; // the colours `frame` was converted with
    CursorPlace drawnCursor_;
    CursorShape cursor_;
    platform::MouseDriver* mouse_ = nullptr;
    platform::Presenter* presenter_ = nullptr;
};

} // namespace kit
