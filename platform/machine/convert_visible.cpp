// Conversion of the visible page to the presented picture.
#include "platform/machine/convert_visible.h"

#include "platform/display/surface.h"

namespace platform {

namespace {

// Chooses by the mode's kind: text modes draw glyphs, planar modes just size the picture, and the
// others describe video memory as a PixelView for ConvertPixels. Colours taken from the DAC pass
// through Widen on the way; direct colour uses the mode's masks instead.
Rgb8 Widen(Rgb6 c) {
    return {Widen6(c.r), Widen6(c.g), Widen6(c.b)};
}

} // namespace

void ConvertVisible(const VideoState& state, std::span<const uint8_t> vram, const Dac& dac,
                    const TextScreen& text, std::span<const uint8_t> font8x16, RgbImage& out) {
    switch (state.kind) {
    case ModeKind::Text40:
    case ModeKind::Text80: {
        std::array<Rgb8, 16> colours;
        for (int i = 0; i < 16; ++i)
            colours[i] = Widen(dac.Entry(static_cast<uint8_t>(i)));
        RenderTextScreen(text, font8x16, colours, out);
        return;
    }
    case ModeKind::Planar:
        out.Resize(state.width, state.height);
        return;
    case ModeKind::Packed8:
    case ModeKind::Direct:
        break;
    }
    PixelView view;
    // A subspan starting beyond the end is undefined behaviour, so such a start gives an empty
    // view.
    view.bytes = state.displayStart < vram.size() ? vram.subspan(state.displayStart)
                                                  : std::span<const uint8_t>{};
    view.width = state.width;
    view.height = state.height;
    view.stride = state.bytesPerScanLine;
    // Stays zeroed for direct colour, whose pixels hold their own channels; ConvertPixels takes a
    // palette either way.
    Palette palette{};
    if (state.kind == ModeKind::Packed8) {
        view.format = PixelFormat::Indexed8();
        for (int i = 0; i < 256; ++i)
            palette[i] = Widen(dac.Entry(static_cast<uint8_t>(i)));
    } else {
        const ColourMasks& m = state.masks;
        view.format = PixelFormat::Direct(state.bitsPerPixel, state.bytesPerPixel, m.rSize, m.rPos,
                                          m.gSize, m.gPos, m.bSize, m.bPos);
    }
    ConvertPixels(view, palette, out);
}

} // namespace platform
