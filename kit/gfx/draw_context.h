// Drawing on the screen (or into an 8-bit image): a viewport (the origin of local coordinates
// and a clip rectangle, both in target pixels), the current font and colour word, and the
// primitives views draw with. Every primitive is clipped to the clip and to the target.
#pragma once

#include "kit/gfx/colors.h"
#include "kit/gfx/font.h"
#include "kit/gfx/geometry.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

class Bitmap;
class Screen;

struct Viewport {
    Point Origin; // target position of local (0, 0)
    Rect Clip;    // in target coordinates
    bool operator==(const Viewport&) const = default;
};

struct DrawState {
    Viewport View;
    const Font* TextFont = nullptr;
    std::uint16_t Color = 0;
};

// An 8x8 fill pattern, one byte per row, bit 7 the leftmost pixel; aligned to the target's
// pixel grid, so neighbouring fills join up.
using FillPatternBits = std::array<std::uint8_t, 8>;
// Pattern 15: the 50% checkerboard (rows 55h and AAh).
constexpr FillPatternBits PatternHalftone = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
constexpr FillPatternBits PatternSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The kit's numbered patterns: 15 is the halftone; 0 is empty; anything else solid.
FillPatternBits PatternById(int id);

// DrawTextInRect options: 8 fills the rectangle with the background first (the documented
// one); 1 centres and 2 right-aligns the text instead of starting at the left edge.
constexpr std::uint16_t TextFillBackground = 0x08;
constexpr std::uint16_t TextCentre = 0x01;
constexpr std::uint16_t TextRight = 0x02;

// DrawBevelBox style bits: 08h fill the face, 10h raised edge, 20h sunken edge, 40h centre the
// text; 100h and 200h bevel the text (a light copy below-right, a dark copy above-left).
// The styles in use are 58h and 358h.
constexpr std::uint16_t BevelFill = 0x08;
constexpr std::uint16_t BevelRaised = 0x10;
constexpr std::uint16_t BevelSunken = 0x20;
constexpr std::uint16_t BevelCentreText = 0x40;
constexpr std::uint16_t BevelTextLight = 0x100;
constexpr std::uint16_t BevelTextShadow = 0x200;

// Image drawing modes: 0 copies, 1 combines with exclusive or, 6 leaves the pixels that hold
// the bitmap's transparent key.
constexpr int ImageCopy = 0;
constexpr int ImageXor = 1;
constexpr int ImageTransparent = 6;

class DrawContext {
public:
    // Draws on the screen; the viewport starts as the whole screen.
    explicit DrawContext(Screen& screen);
    // Draws into an image's pixels (screen indices); the viewport starts as the whole image.
    explicit DrawContext(Bitmap& image);

    // The target's whole rectangle.
    Rect TargetBounds() const;

    const Viewport& GetViewport() const { return view_; }
    void SetViewport(const Viewport& view) { view_ = view; }
    // Origin at bounds' top-left corner; clip = bounds (target coordinates).
    void SetViewport(const Rect& bounds) { view_ = {bounds.TopLeft(), bounds}; }
    // Limits the clip further, by a rectangle in local coordinates.
    void IntersectClip(const Rect& local);
    // The clip in local coordinates, already cut to the target.
    Rect LocalClip() const;
    Point Origin() const { return view_.Origin; }

    DrawState Save() const { return {view_, font_, color_}; }
    void Restore(const DrawState& state);

    void SetFont(const Font* font) { font_ = font; }
    // Never nil: the fallback font when none was set.
    const Font& CurrentFont() const { return font_ != nullptr ? *font_ : FallbackFont(); }
    const Font* FontSet() const { return font_; }
    void SetColor(std::uint16_t word) { color_ = word; }
    std::uint16_t Color() const { return color_; }

    // Primitives, in local coordinates.
    void PutPixel(Point p, std::uint8_t index);
    // The target's pixel (0 outside the target; the clip does not apply to reading).
    std::uint8_t GetPixel(Point p) const;
    void FillRect(const Rect& r, std::uint8_t index);
    // With the current colour word's background.
    void FillRect(const Rect& r) { FillRect(r, Background(color_)); }
    void FillPattern(const Rect& r, const FillPatternBits& pattern, std::uint8_t foreground,
                     std::uint8_t background);
    // The one-pixel outline just inside the rectangle.
    void FrameRect(const Rect& r, std::uint8_t index);
    // From x1 to x2 (both included) on row y; and the same down a column.
    void HLine(int x1, int x2, int y, std::uint8_t index);
    void VLine(int x, int y1, int y2, std::uint8_t index);
    // Both end points included.
    void Line(Point a, Point b, std::uint8_t index);

    // Text in the current font; p is the top-left corner of the line. Every byte is a glyph.
    // Returns the x just after the text. Without a background only the glyphs' pixels are set.
    int DrawText(Point p, std::string_view text, std::uint8_t foreground);
    int DrawText(Point p, std::string_view text, std::uint8_t foreground, std::uint8_t background);
    // The current colour's foreground, transparent.
    int DrawText(Point p, std::string_view text) { return DrawText(p, text, Foreground(color_)); }
    // count bytes from first (cut to the text).
    int DrawTextPart(Point p, std::string_view text, std::size_t first, std::size_t count);

    // Text from text[firstChar] on, left-aligned (see the options) and vertically centred in
    // the rectangle, clipped to it, in the colour word's foreground; option 8 fills the
    // rectangle with its background first.
    void DrawTextInRect(const Rect& r, std::string_view text, std::size_t firstChar,
                        std::uint16_t color, std::uint16_t options);

    // A box with a bevelled edge and an optional text in the colour word (foreground text,
    // background face); see the style bits.
    void DrawBevelBox(const Rect& r, std::uint16_t color, std::string_view text,
                      std::uint16_t style);

    // An image with its top-left corner at p (the whole image, or the source part of it).
    // Its palette's mapping is used when it has been realised; else the pixels are screen
    // indices.
    void DrawImage(Point p, const Bitmap& image, int mode = ImageCopy);
    void DrawImage(Point p, const Bitmap& image, const Rect& source, int mode);

    // Copies the target's pixels of the local rectangle (cut to the clip and the target) into
    // the image at dest. Returns the number of pixels copied.
    std::size_t CopyToImage(const Rect& local, Bitmap& image, Point dest = {}) const;

private:
    struct Target {
        std::uint8_t* Data;
        std::size_t Stride;
        int Width, Height;
    };
    Target GetTarget() const;
    // The clip in target coordinates, cut to the target.
    Rect TargetClip(const Target& t) const;
    void DrawGlyphs(const Target& t, const Rect& clip, int x, int y, std::string_view text,
                    std::uint8_t foreground);

    Screen* screen_ = nullptr;
    Bitmap* image_ = nullptr;
    Viewport view_;
    const Font* font_ = nullptr;
    std::uint16_t color_ = MakeColorWord(HardwareColor::Black, HardwareColor::White);
};

} // namespace kit
