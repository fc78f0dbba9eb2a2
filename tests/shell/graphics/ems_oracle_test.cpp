// Expanded-memory surfaces against flat references: drawing on a virtual screen must leave the
// same bytes in its allocation as a flat framebuffer of the surface's size, and captures into
// and draws from EMS images must match a flat model of the screen and the image, in every pixel
// format, with image widths whose rows and pixels straddle 16 KB pages.
#include "ems_test_support.h"
#include "reference_frame.h"
#include "test_rig.h"

#include "shell/graphics/ems_module.h"
#include "shell/graphics/ems_surfaces.h"
#include "shell/graphics/graphics_core.h"

#include <gtest/gtest.h>

#include <string>

namespace wenlo {
namespace {

using testing::AllocationBytes;
using testing::FillRandom;
using testing::ReferenceFrame;
using testing::SameBytes;
using testing::SetAllocationBytes;

struct Palette {
    int32_t Back, A, B, C, D;
    explicit Palette(PixelFormat f)
        : Back(int32_t(MakeColourValue(f, 10, 20, 30))), A(int32_t(MakeColourValue(f, 250, 40, 9))),
          B(int32_t(MakeColourValue(f, 17, 230, 120))),
          C(int32_t(MakeColourValue(f, 255, 255, 255))),
          D(int32_t(MakeColourValue(f, 90, 0, 200))) {}
};

std::string AllCodes() {
    std::string text;
    for (int c = 1; c < 256; ++c)
        text.push_back(char(c));
    return text;
}

// A scene over a w x h canvas with shapes across every edge, text and translucency.
template <class Canvas, class SelectFont>
void DrawScene(Canvas& c, const Palette& k, SelectFont font, int16_t w, int16_t h) {
    c.SetClipRect(0, 0, w, h);
    c.ClearScreen(k.Back);
    c.FillBox(-20, -10, 100, 50, k.A);
    c.FillBox(int16_t(w + 50), int16_t(h + 30), int16_t(w - 60), int16_t(h - 40), k.B);
    for (int16_t y = 0; y < h; y += 23)
        c.DrawHLine(y, -5, int16_t(w + 5), y % 2 ? k.C : k.D);
    c.DrawBox(5, 60, int16_t(w - 6), int16_t(h - 3), k.C);
    c.DrawLine(0, 0, int16_t(w - 1), int16_t(h - 1), k.C, -1);
    c.DrawLine(int16_t(w - 1), 0, 0, int16_t(h - 1), k.A, int16_t(0xF0F0));
    c.DrawLine(-100, 40, int16_t(w + 100), 50, k.B, -1);
    c.DrawCircle(int16_t(w / 2), int16_t(h / 2), 90, k.C);
    c.FillCircle(int16_t(w - 20), 30, 40, k.A);
    c.FillCircle(10, int16_t(h - 10), 25, k.D);
    c.PutPixel(int16_t(w - 1), int16_t(h - 1), k.A);
    c.PutPixel(w, 0, k.A);
    c.PutPixel(0, h, k.A);
    font(1);
    c.DrawString(-4, 100, "Surface \x01\x02\xDB", k.C, k.Back);
    font(0);
    c.DrawString(3, 150, AllCodes(), k.C, -1);

    c.SetClipRect(int16_t(w - 40), int16_t(h - 30), 30, 20);
    c.ClearScreen(k.B);
    c.DrawLine(0, 0, int16_t(w - 1), int16_t(h - 1), k.A, -1);
    c.DrawCircle(30, 20, 25, k.C);
    c.FillCircle(int16_t(w - 40), int16_t(h - 30), 33, k.D);

    c.SetClipRect(0, 0, w, h);
    for (int16_t level : {1, 128, 255}) {
        c.SetAlphaLevel(level);
        const int16_t o = int16_t(level % 37);
        c.FillBox(int16_t(30 + o), 130, int16_t(250 + o), 200, k.A);
        c.DrawLine(0, int16_t(h - 1), int16_t(w - 1), o, k.D, -1);
        c.FillCircle(150, 120, 50, k.C);
        c.DrawString(40, int16_t(140 + o), "translucent", k.C, k.D);
    }
    c.SetAlphaLevel(0);
}

class SurfaceOracleTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(SurfaceOracleTest, DrawingOnVirtualScreenMatchesFlatReference) {
    const uint8_t bits = GetParam();
    testing::Rig rig(bits);
    GraphicsCore& core = rig.Core;
    EmsModule ems(core);
    constexpr int16_t W = 333, H = 217; // 24-bit rows of 999 bytes: pixels cut by page ends
    const uint32_t size = core.State().BytesPerPixel;
    const uint16_t handle = ems.EmsAllocate(int32_t(W * H * size));
    ASSERT_NE(handle, 0);

    auto memory = AllocationBytes(rig.Machine, handle);
    FillRandom(memory, 99);
    SetAllocationBytes(rig.Machine, handle, memory);
    auto vram = rig.Machine.Vesa().Vram();
    FillRandom(vram, 7);
    const std::vector<uint8_t> screenBefore(vram.begin(), vram.end());

    ems.Surfaces().CreateVirtualScreen(handle, W - 1, H - 1, 3);
    ASSERT_EQ(core.ScreenWidth(), W);
    ASSERT_EQ(core.ScreenHeight(), H);
    ASSERT_EQ(core.BytesPerLine(), int16_t(W * size));

    ReferenceFrame reference(memory, W, H, W * size, uint16_t(core.BitsPerPixel()), 0);
    const Palette palette(core.Format());
    DrawScene(
        core, palette, [&](int font) { core.SelectFont(int16_t(font)); }, W, H);
    DrawScene(
        reference, palette,
        [&](int font) {
            static constexpr uint8_t pointers[] = {0x03, 0x06, 0x02};
            const platform::FontInfo info = rig.Machine.Bios().GetFontInfo(pointers[font]);
            reference.SetFont(info.glyphs, info.bytesPerChar);
        },
        W, H);

    EXPECT_TRUE(SameBytes(AllocationBytes(rig.Machine, handle), reference.Memory()));
    const auto vramAfter = rig.Machine.Vesa().Vram();
    EXPECT_TRUE(SameBytes({vramAfter.begin(), vramAfter.end()}, screenBefore))
        << "drawing on a surface touched the screen";

    // Back on the screen, the mode's geometry and a whole-screen clip return.
    core.SetActivePage(0);
    EXPECT_EQ(core.ScreenWidth(), 640);
    EXPECT_EQ(core.ScreenHeight(), 480);
    EXPECT_EQ(core.State().ClipRect, (ClipRectangle{0, 0, 640, 480}));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SurfaceOracleTest, ::testing::Values(8, 15, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

struct CopyCase {
    const char* Name;
    uint8_t Bits;
    uint16_t GranularityKb;
    uint16_t BytesPerLine; // 0: exactly the row
};

constexpr uint16_t ModeNumber = 0x120;

platform::VbeModeEntry EntryFor(const CopyCase& c) {
    platform::VbeModeEntry entry = c.Bits == 8 ? platform::Mode8(ModeNumber, 640, 480)
                                               : platform::Direct(ModeNumber, 640, 480, c.Bits);
    entry = entry.Granularity(c.GranularityKb);
    if (c.BytesPerLine != 0) entry = entry.Padded(c.BytesPerLine);
    return entry;
}

// The screen's page 0 and an EMS image, both flat, with the copies' rules applied by hand.
struct FlatModel {
    std::vector<uint8_t> Screen;
    uint32_t BytesPerLine, Size;
    PixelFormat Format;

    uint32_t Load(const std::vector<uint8_t>& m, size_t at) const {
        uint32_t p = 0;
        for (uint32_t i = 0; i < Size; ++i)
            p |= uint32_t{m.at(at + i)} << 8 * i;
        return p;
    }
    void Store(std::vector<uint8_t>& m, size_t at, uint32_t p) const {
        for (uint32_t i = 0; i < Size; ++i)
            m.at(at + i) = uint8_t(p >> 8 * i);
    }
    size_t ScreenAt(int64_t x, int64_t y) const {
        return size_t(y) * BytesPerLine + size_t(x) * Size;
    }

    // Screen rectangle at (x, y), w x h, into an image of width iw at (ix, iy); pixels off the
    // 640 x 480 screen leave the image alone.
    void Capture(std::vector<uint8_t>& image, int64_t iw, int64_t ix, int64_t iy, int64_t x,
                 int64_t y, int64_t w, int64_t h, int64_t start = 0) const {
        for (int64_t j = 0; j < h; ++j)
            for (int64_t i = 0; i < w; ++i) {
                const int64_t sx = x + i, sy = y + j;
                if (sx < 0 || sx >= 640 || sy < 0 || sy >= 480) continue;
                const size_t at = size_t(((iy + j) * iw + ix + i + start) * Size);
                Store(image, at, Load(Screen, ScreenAt(sx, sy)));
            }
    }
    // Image rectangle (sx1, sy1)-(sx2, sy2), already inside the image, drawn at (x, y) with the
    // row rule, the clip rectangle and the transparent colour.
    void Draw(const std::vector<uint8_t>& image, int64_t iw, int64_t sx1, int64_t sy1, int64_t sx2,
              int64_t sy2, int64_t x, int64_t y, ClipRectangle clip, int32_t transparent,
              uint8_t level) {
        const MixRule rule = MixRuleFor(DrawKind::Row, Format, level);
        const uint32_t mask = Size >= 3 ? 0xFFFFFF : 0xFFFFFFFF;
        for (int64_t sy = sy1; sy <= sy2; ++sy)
            for (int64_t sx = sx1; sx <= sx2; ++sx) {
                const int64_t dx = x + sx - sx1, dy = y + sy - sy1;
                if (dx < clip.X1 || dx >= clip.X2 || dy < clip.Y1 || dy >= clip.Y2) continue;
                const uint32_t p = Load(image, size_t((sy * iw + sx) * Size));
                if (transparent >= 0 && (p & mask) == (uint32_t(transparent) & mask)) continue;
                const size_t at = ScreenAt(dx, dy);
                Store(Screen, at,
                      rule == MixRule::Weighted ? MixWeighted(Format, p, Load(Screen, at), level)
                                                : p);
            }
    }
};

class CopyOracleTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyOracleTest, CapturesAndDrawsMatchFlatModel) {
    const CopyCase& c = GetParam();
    testing::Rig rig(testing::ConfigWith({EntryFor(c)}), ModeNumber, c.Bits);
    GraphicsCore& core = rig.Core;
    EmsModule ems(core);
    const uint32_t size = core.State().BytesPerPixel;
    const uint32_t bpl = uint16_t(core.BytesPerLine());
    constexpr int16_t W = 301, H = 157;

    auto vram = rig.Machine.Vesa().Vram();
    FillRandom(vram, 5);
    // A patch of the transparent colour, and for 4-byte pixels its twin with another fourth
    // byte, which the row rule takes as transparent too.
    const uint32_t transparent = 0x00A5C3E1u & (size == 4 ? 0xFFFFFF : (1u << 8 * size) - 1) &
                                 (size == 2 ? 0x7FFF : 0xFFFFFFFF);
    for (int y = 30; y < 40; ++y)
        for (int x = 50; x < 70; ++x)
            rig.SetPixel(x, y, x < 60 || size < 4 ? transparent : transparent | 0x5A000000);
    FlatModel model{std::vector<uint8_t>(vram.begin(), vram.begin() + 480 * bpl), bpl, size,
                    core.Format()};

    // Capture 1: corners given right to left and bottom to top, running off the screen's right
    // and bottom edges; the image starts at (x1, y1) and keeps its bytes where the screen ends.
    const uint16_t partial = ems.EmsAllocate(int32_t(W * H * size));
    ASSERT_NE(partial, 0);
    auto partialImage = AllocationBytes(rig.Machine, partial);
    FillRandom(partialImage, 11);
    SetAllocationBytes(rig.Machine, partial, partialImage);
    ems.GetEmsImage(500, 400, 500 - (W - 1), 400 - (H - 1), partial);
    EXPECT_EQ(ems.Surfaces().ImageWidthMinus1(partial), W - 1);
    EXPECT_EQ(ems.Surfaces().ImageHeightMinus1(partial), H - 1);
    model.Capture(partialImage, W, 0, 0, 500, 400, W, H);
    EXPECT_TRUE(SameBytes(AllocationBytes(rig.Machine, partial), partialImage)) << "capture 1";

    // Capture 2: wholly on the screen, over the transparent patch.
    const uint16_t handle = ems.EmsAllocate(int32_t(W * H * size));
    auto image = AllocationBytes(rig.Machine, handle);
    ems.GetEmsImage(37, 11, 37 + W - 1, 11 + H - 1, handle);
    model.Capture(image, W, 0, 0, 37, 11, W, H);
    ASSERT_TRUE(SameBytes(AllocationBytes(rig.Machine, handle), image)) << "capture 2";

    // Draw 1: a part that starts left of the image (column 0 lands at x + 10), drawn across
    // the clip rectangle's edges with the transparent colour on.
    core.SetClipRect(0, 0, 600, 470);
    core.SetTransparentColour(int32_t(core.UnpackPixel(transparent)));
    if (size >= 3) core.State().TransparentColour = int32_t(transparent);
    ems.PutEmsImagePart(-20, 380, handle, -10, 5, W + 50, H - 1);
    model.Draw(image, W, 0, 5, W - 1, H - 1, -10, 380, core.State().ClipRect, int32_t(transparent),
               0);

    // Draw 2: the whole image, translucent, transparency off.
    core.SetTransparentColour(-1);
    core.SetAlphaLevel(128);
    ems.PutEmsImage(400, 100, handle);
    model.Draw(image, W, 0, 0, W - 1, H - 1, 400, 100, core.State().ClipRect, -1, 128);
    core.SetAlphaLevel(0);

    // Draw 3: the image that kept its sentinel bytes, opaque, from the screen's top-left.
    core.SetClipRect(0, 0, 640, 480);
    ems.PutEmsImage(-3, -2, partial);
    model.Draw(partialImage, W, 3, 2, W - 1, H - 1, 0, 0, core.State().ClipRect, -1, 0);

    const auto after = rig.Machine.Vesa().Vram();
    EXPECT_TRUE(SameBytes({after.begin(), after.begin() + 480 * bpl}, model.Screen));
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, CopyOracleTest,
    ::testing::Values(CopyCase{"Indexed8", 8, 64, 0}, CopyCase{"Indexed8Padded4K", 8, 4, 776},
                      CopyCase{"Rgb555", 15, 64, 0}, CopyCase{"Rgb555Banks4K", 15, 4, 0},
                      CopyCase{"Rgb565", 16, 64, 0}, CopyCase{"Rgb565Padded", 16, 64, 2048},
                      CopyCase{"Bgr24", 24, 64, 0}, CopyCase{"Bgr24Padded4K", 24, 4, 2056},
                      CopyCase{"Bgrx32", 32, 64, 0}, CopyCase{"Bgrx32Banks4K", 32, 4, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace wenlo
