// Textured triangles from EMS images, and the rotated and zoomed drawing built on them: exact
// texel placement, the texture's edges, flat and degenerate triangles, transparency and the
// half rule, the turning direction and magnification.
#include "ems_test_support.h"
#include "test_rig.h"

#include "shell/graphics/ems_module.h"
#include "shell/graphics/ems_surfaces.h"
#include "shell/graphics/graphics_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wenlo {
namespace {

using testing::AllocationBytes;
using testing::SetAllocationBytes;

// A w x h texture in an EMS handle, its pixels set by `pixel(u, v)`.
template <class PixelOf>
uint16_t MakeTexture(testing::Rig& rig, EmsModule& ems, int w, int h, PixelOf pixel) {
    const uint32_t size = rig.Core.State().BytesPerPixel;
    const uint16_t handle = ems.EmsAllocate(int32_t(w * h * size));
    auto bytes = AllocationBytes(rig.Machine, handle);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            for (uint32_t i = 0; i < size; ++i)
                bytes[(size_t(v) * w + u) * size + i] = uint8_t(pixel(u, v) >> 8 * i);
    SetAllocationBytes(rig.Machine, handle, bytes);
    ems.Surfaces().RegisterImageSize(handle, uint16_t(w - 1), uint16_t(h - 1));
    return handle;
}

// A texel value unique to (u, v) in the format's stored pixels.
uint32_t Texel(uint32_t size, int u, int v) {
    const uint32_t value = uint32_t(u * 131 + v * 7919 + 1);
    return size == 1 ? value % 251 + 1 : size == 2 ? value % 0x7FFF + 1 : value & 0xFFFFFF;
}

class TriangleTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TriangleTest, UnturnedImageIsRedrawnTexelForTexel) {
    testing::Rig rig(GetParam());
    EmsModule ems(rig.Core);
    const uint32_t size = rig.Core.State().BytesPerPixel;
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{50, 30}}) {
        rig.Core.ClearScreen(0);
        const uint16_t handle =
            MakeTexture(rig, ems, w, h, [&](int u, int v) { return Texel(size, u, v); });
        ems.RotateEmsImage(200, 150, 0, 1.0f, handle);
        const int left = 200 - w / 2, top = 150 - h / 2;
        int wrong = 0;
        for (int y = top - 2; y < top + h + 2; ++y)
            for (int x = left - 2; x < left + w + 2; ++x) {
                const bool inside = x >= left && x < left + w && y >= top && y < top + h;
                // Three-byte formats draw no textured triangles.
                const uint32_t want = inside && size != 3 ? Texel(size, x - left, y - top) : 0;
                wrong += rig.Pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << w << "x" << h << ": texel w and row h lie outside the texture";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TriangleTest, ::testing::Values(8, 15, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

struct Fixture {
    testing::Rig Rig{16};
    EmsModule Ems{Rig.Core};
    uint16_t Handle = MakeTexture(Rig, Ems, 64, 64, [](int u, int v) { return Quadrant(u, v); });

    // Quadrants of the 64 x 64 texture: top-left 1, top-right 2, bottom-left 3, bottom-right 4
    // (red only, so each is a distinct 16-bit colour).
    static uint32_t Quadrant(int u, int v) { return uint32_t(1 + (u >= 32) + 2 * (v >= 32)) << 11; }
    int Changed(int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += Rig.Pixel(x, y) != 0;
        return n;
    }
};

TEST(TriangleEdges, FlatAndDegenerateTrianglesAndTextureBounds) {
    Fixture f;
    EmsSurfaces& s = f.Ems.Surfaces();
    // All three corners on one row: that row alone, both ends included.
    s.DrawTexturedTriangle(10, 50, 40, 50, 25, 50, 0, 0, 30, 0, 15, 0, f.Handle);
    EXPECT_EQ(f.Changed(0, 45, 100, 55), 31);
    EXPECT_EQ(f.Rig.Pixel(10, 50), Fixture::Quadrant(0, 0));
    EXPECT_EQ(f.Rig.Pixel(40, 50), Fixture::Quadrant(30, 0));

    // A texel column of 63 is drawn, 64 is not: the span runs u = 60..67.
    f.Rig.Core.ClearScreen(0);
    s.DrawTexturedTriangle(100, 100, 107, 100, 100, 100, 60, 5, 67, 5, 60, 5, f.Handle);
    EXPECT_EQ(f.Changed(100, 100, 107, 100), 4);
    EXPECT_EQ(f.Rig.Pixel(103, 100), Fixture::Quadrant(63, 5));

    // A flat-topped triangle is drawn by its lower part, from the top row to the bottom one.
    f.Rig.Core.ClearScreen(0);
    s.DrawTexturedTriangle(200, 200, 220, 200, 210, 210, 0, 0, 20, 0, 10, 10, f.Handle);
    EXPECT_GT(f.Changed(200, 200, 220, 200), 0);
    EXPECT_GT(f.Changed(200, 210, 220, 210), 0);
    EXPECT_EQ(f.Changed(200, 211, 220, 215) + f.Changed(200, 195, 220, 199), 0);

    // The clip rectangle cuts it; texels are still stepped over the cut part.
    f.Rig.Core.ClearScreen(0);
    f.Rig.Core.SetClipRect(305, 0, 640, 480);
    s.DrawTexturedTriangle(300, 300, 340, 300, 300, 300, 0, 0, 40, 0, 0, 0, f.Handle);
    EXPECT_EQ(f.Changed(300, 300, 340, 300), 36);
    EXPECT_EQ(f.Rig.Pixel(305, 300), Fixture::Quadrant(5, 0));
    EXPECT_EQ(f.Rig.Pixel(335, 300), Fixture::Quadrant(35, 0));
}

TEST(TriangleEdges, TransparentTexelsAndHalfRule) {
    Fixture f;
    GraphicsCore& core = f.Rig.Core;
    core.ClearScreen(core.UnpackPixel(0x001F)); // blue
    core.SetTransparentColour(core.UnpackPixel(Fixture::Quadrant(0, 0)));
    f.Ems.RotateEmsImage(320, 240, 0, 1.0f, f.Handle);
    EXPECT_EQ(f.Rig.Pixel(300, 220), 0x001Fu) << "top-left quadrant is transparent";
    EXPECT_EQ(f.Rig.Pixel(340, 220), Fixture::Quadrant(40, 0));

    core.SetTransparentColour(-1);
    core.SetAlphaLevel(1);
    f.Ems.RotateEmsImage(100, 100, 0, 1.0f, f.Handle);
    EXPECT_EQ(f.Rig.Pixel(80, 110), MixHalf(PixelFormat::Rgb565, Fixture::Quadrant(0, 50), 0x1F));
    core.SetAlphaLevel(2);
    f.Ems.RotateEmsImage(400, 100, 0, 1.0f, f.Handle);
    EXPECT_EQ(f.Rig.Pixel(380, 110), Fixture::Quadrant(0, 50)) << "other levels draw opaque";
}

TEST(TriangleEdges, RotationTurnsCounterClockwiseAndScales) {
    Fixture f;
    f.Ems.RotateEmsImage(300, 240, 90, 1.0f, f.Handle);
    // Turned a quarter counter-clockwise: the top-right quadrant is now at the top left.
    EXPECT_EQ(f.Rig.Pixel(300 - 16, 240 - 16), Fixture::Quadrant(40, 0));
    EXPECT_EQ(f.Rig.Pixel(300 + 16, 240 - 16), Fixture::Quadrant(40, 40));
    EXPECT_EQ(f.Rig.Pixel(300 - 16, 240 + 16), Fixture::Quadrant(0, 0));
    EXPECT_EQ(f.Rig.Pixel(300 + 16, 240 + 16), Fixture::Quadrant(0, 40));

    f.Rig.Core.ClearScreen(0);
    f.Ems.RotateEmsImage(300, 240, 0, 2.0f, f.Handle);
    EXPECT_EQ(f.Changed(236, 176, 363, 303), 128 * 128);
    // Truncated steps may end a span on texel 63 one pixel past the corner, never further.
    EXPECT_EQ(f.Changed(230, 170, 370, 310), f.Changed(236, 176, 364, 304));
    EXPECT_EQ(f.Rig.Pixel(300 - 60, 240 + 60), Fixture::Quadrant(0, 40));
}

TEST(TriangleEdges, ZoomFillsTheImagesOwnRectangle) {
    Fixture f;
    f.Ems.ZoomRotateEmsImage(100, 100, 0, 0.01f, f.Handle);
    EXPECT_EQ(f.Changed(0, 0, 300, 300), 0) << "a scale of 0.01 or less draws nothing";

    // Twice as large: the rectangle shows the texture's middle half.
    f.Ems.ZoomRotateEmsImage(100, 100, 0, 2.0f, f.Handle);
    EXPECT_EQ(f.Changed(90, 90, 180, 180), 64 * 64);
    EXPECT_EQ(f.Changed(100, 100, 163, 163), 64 * 64);
    EXPECT_EQ(f.Rig.Pixel(100, 100), Fixture::Quadrant(16, 16));
    EXPECT_EQ(f.Rig.Pixel(131, 100), Fixture::Quadrant(31, 16));
    EXPECT_EQ(f.Rig.Pixel(133, 100), Fixture::Quadrant(32, 16));
    EXPECT_EQ(f.Rig.Pixel(160, 160), Fixture::Quadrant(46, 46));
}

TEST(TriangleEdges, SurfaceTargetTakesTexturesFromOtherHandles) {
    Fixture f;
    const uint16_t surface = f.Ems.EmsAllocate(100 * 100 * 2);
    f.Ems.Surfaces().CreateVirtualScreen(surface, 99, 99, 0);
    f.Rig.Core.ClearScreen(0);
    f.Ems.RotateEmsImage(50, 50, 0, 1.0f, f.Handle);
    const auto bytes = AllocationBytes(f.Rig.Machine, surface);
    const auto at = [&](int x, int y) {
        const size_t i = (size_t(y) * 100 + x) * 2;
        return uint32_t(bytes[i] | bytes[i + 1] << 8);
    };
    EXPECT_EQ(at(18, 18), Fixture::Quadrant(0, 0));
    EXPECT_EQ(at(81, 81), Fixture::Quadrant(63, 63));
    EXPECT_EQ(at(82, 81), 0u);
    EXPECT_EQ(f.Changed(0, 0, 639, 479), 0) << "the screen is not drawn";
}

} // namespace
} // namespace wenlo
