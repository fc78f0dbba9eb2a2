// Every pixel format converts to exact RGB: channel widening, palettes, padded rows, layouts
// whose fields differ from their reported depth, and memory that ends before the rows do.
#include "platform/display/surface.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SurfaceTest, ChannelsWidenByBitReplication) {
    struct Row {
        uint32_t value;
        uint8_t size;
        uint8_t expected;
    };
    const Row rows[] = {
        {0x1F, 5, 0xFF},   {0x10, 5, 0x84}, {0x01, 5, 0x08},       {0x00, 5, 0x00},
        {0x3F, 6, 0xFF},   {0x20, 6, 0x82}, {0x15, 6, 0x55},       {0x01, 1, 0xFF},
        {0x02, 2, 0xAA},   {0x05, 3, 0xB6}, {0xAB, 8, 0xAB},       {0x3FF, 10, 0xFF},
        {0x200, 10, 0x80}, {0x7, 0, 0x00},  {0xFFFFFF3F, 6, 0xFF}, // bits above the field ignored
    };
    for (const Row& r : rows)
        EXPECT_EQ(WidenChannel(r.value, r.size), r.expected) << r.value << "/" << int(r.size);
    EXPECT_EQ(Widen6(0x3F), 0xFF);
    EXPECT_EQ(Widen6(0x2A), 0xAA);
    EXPECT_EQ(Widen6(0x15), 0x55);
}

// One 3x2 picture per format, with rows padded, stored byte by byte as video memory holds it.
struct FormatCase {
    const char* name;
    PixelFormat format;
    std::vector<uint32_t> stored;   // six pixel values, row by row
    std::vector<uint32_t> expected; // XRGB8888
};

TEST(SurfaceTest, EveryFormatPresentsToExactRgb) {
    const FormatCase cases[] = {
        {"15-bit 5:5:5",
         PixelFormat::Rgb555(),
         {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x8000},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x848484, 0x000000}},
        {"16-bit 5:6:5",
         PixelFormat::Rgb565(),
         {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0821},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x848284, 0x080408}},
        {"5:5:5 reported as 16 bits",
         PixelFormat::Direct(16, 2, 5, 10, 5, 5, 5, 0),
         {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0xFFFF},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x848484, 0xFFFFFF}},
        {"24-bit B,G,R",
         PixelFormat::Rgb888(),
         {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x010203},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x010203}},
        {"32-bit B,G,R,x with the x byte set",
         PixelFormat::Xrgb8888(),
         {0xFFFF0000, 0xAB00FF00, 0x000000FF, 0x7F123456, 0x00FFFFFF, 0x01010203},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x010203}},
        {"32-bit with red and blue swapped",
         PixelFormat::Direct(32, 4, 8, 0, 8, 8, 8, 16),
         {0x0000FF, 0x00FF00, 0xFF0000, 0x563412, 0xFFFFFF, 0x030201},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x010203}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t stride = 3 * c.format.bytesPerPixel + 5; // padded rows
        Surface s(3, 2, c.format, stride);
        std::fill(s.Bytes().begin(), s.Bytes().end(), 0xEE); // padding must never show
        for (int i = 0; i < 6; ++i)
            s.SetPixel(i % 3, i / 3, c.stored[i]);
        // Stored little-endian at y * stride + x * bytes.
        const uint32_t p4 = c.stored[4];
        const size_t at = stride + 1 * c.format.bytesPerPixel;
        EXPECT_EQ(s.Bytes()[at], static_cast<uint8_t>(p4));
        EXPECT_EQ(s.Bytes()[at + 1], static_cast<uint8_t>(p4 >> 8));
        RgbImage out;
        s.ConvertTo(out);
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 2);
        EXPECT_EQ(out.pixels, c.expected);
    }
}

TEST(SurfaceTest, IndexedPixelsGoThroughThePalette) {
    Surface s(4, 2, PixelFormat::Indexed8(), 8);
    s.Colours()[0] = {0, 0, 0};
    s.Colours()[7] = {0xAA, 0xAA, 0xAA};
    s.Colours()[200] = {0x12, 0x34, 0x56};
    s.Colours()[255] = {0xFF, 0x00, 0x80};
    s.SetPixel(0, 0, 7);
    s.SetPixel(3, 0, 255);
    s.SetPixel(1, 1, 200);
    s.SetPixel(4, 0, 9); // outside: ignored (would land in the padding)
    EXPECT_EQ(s.Bytes()[4], 0);
    RgbImage out;
    s.ConvertTo(out);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{0xAAAAAA, 0, 0, 0xFF0080, 0, 0x123456, 0, 0}));
}

TEST(SurfaceTest, MemoryEndingEarlyReadsAsZero) {
    // 2x2 16-bit pixels over 6 bytes: the last pixel has no bytes, the one before only one.
    const std::vector<uint8_t> bytes = {0x00, 0xF8, 0xE0, 0x07, 0x1F};
    Palette palette{};
    RgbImage out;
    ConvertPixels({bytes, 2, 2, 4, PixelFormat::Rgb565()}, palette, out);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}));
    // A view that starts past its memory is all black, at its size.
    ConvertPixels({{}, 3, 1, 9, PixelFormat::Rgb888()}, palette, out);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{0, 0, 0}));
}

TEST(SurfaceTest, FillRectClipsToTheSurface) {
    Surface s(4, 3, PixelFormat::Indexed8());
    s.FillRect(-2, 1, 4, 10, 5);
    s.FillRect(3, -1, 100, 2, 6);
    std::vector<uint32_t> got;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            got.push_back(s.GetPixel(x, y));
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 0, 0, 6, 5, 5, 0, 0, 5, 5, 0, 0}));
    EXPECT_EQ(s.GetPixel(-1, 0), 0u);
    EXPECT_EQ(s.GetPixel(0, 3), 0u);
}
