// Text of GraphicsCore: selecting one of the three ROM fonts and drawing 8-pixel-wide glyphs
// of code page 437 strings, pixel by pixel under the clip rectangle.
#include "shell/graphics/graphics_core.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>

namespace wenlo {

namespace {

constexpr int32_t GlyphWidth = 8;

// The two pens of a text, and for pens that do not mix, every 4-pixel half of a glyph row
// expanded once per call: the bytes to write and the bytes to keep (a pen of no colour keeps
// what is there). Whole cells then take two block stores per row instead of eight pixels.
struct GlyphPens {
    Pen Fg, Bg;
    uint16_t Size;
    bool Plain;   // neither pen mixes with the pixel under it
    bool AnyKeep; // one pen is of no colour
    uint8_t Value[16][16]{}, Keep[16][16]{};

    GlyphPens(const Pen& fg, const Pen& bg, uint16_t size) : Fg(fg), Bg(bg), Size(size) {
        auto plain = [](const Pen& p) {
            return p.Rule == MixRule::Opaque || p.Rule == MixRule::Skip;
        };
        Plain = plain(fg) && plain(bg);
        AnyKeep = fg.Rule == MixRule::Skip || bg.Rule == MixRule::Skip;
        if (!Plain) return;
        for (unsigned nibble = 0; nibble < 16; ++nibble)
            for (unsigned k = 0; k < 4; ++k) {
                const Pen& pen = (nibble & (8u >> k)) != 0 ? fg : bg;
                for (unsigned i = 0; i < size; ++i) {
                    const bool keep = pen.Rule == MixRule::Skip;
                    Value[nibble][k * size + i] =
                        keep ? 0 : static_cast<uint8_t>(pen.Pixel >> 8 * i);
                    Keep[nibble][k * size + i] = keep ? 0xFF : 0;
                }
            }
    }
};

template <unsigned Size> void StoreHalfRow(uint8_t* at, unsigned nibble, const GlyphPens& pens) {
    constexpr unsigned bytes = 4 * Size;
    if (!pens.AnyKeep) {
        std::memcpy(at, pens.Value[nibble], bytes);
        return;
    }
    uint8_t merged[bytes]; // a local copy, so the loop is free to run on whole words
    std::memcpy(merged, at, bytes);
    for (unsigned i = 0; i < bytes; ++i)
        merged[i] =
            static_cast<uint8_t>((merged[i] & pens.Keep[nibble][i]) | pens.Value[nibble][i]);
    std::memcpy(at, merged, bytes);
}

template <unsigned Size> void StoreGlyphRow(uint8_t* at, uint8_t bits, const GlyphPens& pens) {
    StoreHalfRow<Size>(at, bits >> 4, pens);
    StoreHalfRow<Size>(at + 4 * Size, bits & 15, pens);
}

// Columns first..last - 1 of one glyph row, starting at `address`.
void DrawGlyphRow(GraphicsCore& core, WindowAddress address, uint8_t bits, int32_t first,
                  int32_t last, const GlyphPens& pens) {
    const uint32_t size = pens.Size;
    if (pens.Plain && first == 0 && last == GlyphWidth &&
        address.Offset + GlyphWidth * size <= 65536) {
        uint8_t* at = core.WindowMemory(address.Window) + address.Offset;
        switch (size) {
        case 1:
            return StoreGlyphRow<1>(at, bits, pens);
        case 2:
            return StoreGlyphRow<2>(at, bits, pens);
        case 3:
            return StoreGlyphRow<3>(at, bits, pens);
        default:
            return StoreGlyphRow<4>(at, bits, pens);
        }
    }
    for (int32_t k = first; k < last; ++k) {
        core.WritePixel(address, (bits & (0x80 >> k)) != 0 ? pens.Fg : pens.Bg);
        GraphicsCore::Advance(address, size);
    }
}

} // namespace

void GraphicsCore::SelectFont(int16_t font) {
    static constexpr uint8_t fontPointers[] = {0x03, 0x06, 0x02};
    if (font < 0 || font > 2) return;
    const platform::FontInfo info = machine_.Bios().GetFontInfo(fontPointers[font]);
    state_.Font.Segment = info.address.segment;
    state_.Font.Offset = info.address.offset;
    state_.Font.Glyphs = info.glyphs;
    state_.Font.Width = GlyphWidth;
    state_.Font.Height = info.bytesPerChar;
}

void GraphicsCore::DrawString(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                              ColourValue background) {
    BeginDraw();
    const Pen fg = MakePen(foreground, DrawKind::Pixel), bg = MakePen(background, DrawKind::Pixel);
    const FontDescriptor& font = state_.Font;
    if ((fg.Rule == MixRule::Skip && bg.Rule == MixRule::Skip) || font.Height == 0) return;
    const ClipRectangle& clip = state_.ClipRect;
    // The glyph rows inside the clip rectangle are the same for every cell.
    const int32_t firstRow = std::max<int32_t>(0, clip.Y1 - y);
    const int32_t endRow = std::min<int32_t>(font.Height, clip.Y2 - y);
    if (firstRow >= endRow) return;
    const uint32_t bytesPerLine = state_.BytesPerScanLine();
    const GlyphPens pens(fg, bg, state_.BytesPerPixel);
    int32_t cellX = x;
    for (const char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        if (code == 0 || cellX >= clip.X2) break; // later cells lie further right
        const size_t start = size_t{code} * font.Height;
        const int32_t first = std::max<int32_t>(0, clip.X1 - cellX);
        const int32_t last = std::min<int32_t>(GlyphWidth, clip.X2 - cellX);
        // A table that ends early (a BIOS giving only the lower half) leaves the cell empty.
        if (first < last && start + font.Height <= font.Glyphs.size()) {
            WindowAddress address = AddressOf(cellX + first, int32_t{y} + firstRow);
            for (int32_t row = firstRow; row < endRow; ++row, Advance(address, bytesPerLine))
                DrawGlyphRow(*this, address, font.Glyphs[start + row], first, last, pens);
        }
        cellX += font.Width;
    }
}

} // namespace wenlo
