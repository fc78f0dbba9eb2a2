// Every primitive and text drawn through the banked adapter and through a flat reference
// framebuffer must leave the same bytes in all of video memory, in every pixel format, window
// granularity and scan-line length, on the first and the last image page.
#include "reference_frame.h"
#include "test_rig.h"

#include "shell/graphics/graphics_core.h"
#include "shell/graphics/platform_access.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace wenlo {
namespace {

using testing::FormatIndexFor;
using testing::ReferenceFrame;

// One video mode to test. Name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct OracleCase {
    const char* Name;
    uint8_t Bits; // stored depth of the mode
    uint16_t GranularityKb;
    uint16_t BytesPerLine;     // 0: exactly the row
    bool ReportedAs16 = false; // a 5:5:5 mode that reports 16 bits
};

constexpr uint16_t Width = 640, Height = 480, ModeNumber = 0x120;

platform::VbeModeEntry EntryFor(const OracleCase& c) {
    platform::VbeModeEntry entry = c.Bits == 8
                                       ? platform::Mode8(ModeNumber, Width, Height)
                                       : platform::Direct(ModeNumber, Width, Height, c.Bits);
    // Only the reported depth changes here; the pixels keep the layout chosen from Bits above.
    if (c.ReportedAs16) entry = entry.ReportAs(16);
    entry = entry.Granularity(c.GranularityKb);
    if (c.BytesPerLine != 0) entry = entry.Padded(c.BytesPerLine);
    return entry;
}

// Colours of the scene, made for the format.
struct Palette {
    // The values are signed because the drawing calls also accept -1 in place of a colour, as
    // several calls in the scene do.
    int32_t Back, A, B, C, D;
    explicit Palette(PixelFormat f)
        : Back(int32_t(MakeColourValue(f, 10, 20, 30))), A(int32_t(MakeColourValue(f, 250, 40, 9))),
          B(int32_t(MakeColourValue(f, 17, 230, 120))),
          C(int32_t(MakeColourValue(f, 255, 255, 255))),
          D(int32_t(MakeColourValue(f, 90, 0, 200))) {}
};

std::string AllCodes() {
    std::string text;
    // The counter is an int, as an 8-bit one would wrap before reaching 256 and never end the
    // loop. Code 0 is left out, so no text in the scene contains a zero byte.
    for (int c = 1; c < 256; ++c)
        text.push_back(char(c));
    return text;
}

// One scene for both canvases; `font` selects a ROM font on the canvas.
template <class Canvas, class SelectFont>
void DrawScene(Canvas& c, const Palette& k, SelectFont font) {
    // Clip rectangle and translucency live in the canvas and the scene runs once per page, so it
    // begins with the full screen and ends with level 0.
    c.SetClipRect(0, 0, Width, Height);
    c.ClearScreen(k.Back);
    c.FillBox(-20, -10, 100, 50, k.A);
    // Corners in reverse order and partly off the screen.
    c.FillBox(700, 520, 600, 400, k.B);
    for (int16_t y = 0; y < Height; y += 37)
        c.DrawHLine(y, -5, 700, y % 2 ? k.C : k.D);
    c.DrawHLine(34, 639, 0, k.A);
    c.DrawBox(5, 60, 634, 470, k.C);
    // Three degenerate boxes: a single point, a single column, and a single row with its ends
    // swapped.
    c.DrawBox(300, 300, 300, 300, k.A);
    c.DrawBox(310, 300, 310, 320, k.B);
    c.DrawBox(340, 300, 320, 300, k.D);
    // The last argument is a 16-bit dash pattern; -1 has all bits set and gives a solid line.
    c.DrawLine(0, 0, 639, 479, k.C, -1);
    c.DrawLine(639, 0, 0, 479, k.A, int16_t(0xF0F0));
    c.DrawLine(-100, 240, 740, 250, k.B, -1);
    c.DrawLine(320, -50, 330, 600, k.D, int16_t(0x8000));
    c.DrawLine(100, 100, 140, 140, k.C, int16_t(0xAAAA));
    c.DrawCircle(320, 240, 200, k.C);
    c.DrawCircle(0, 0, 50, k.A);
    c.DrawCircle(639, 479, 30, k.B);
    c.FillCircle(500, 100, 60, k.A);
    c.FillCircle(20, 470, 40, k.D);
    c.FillCircle(320, 240, 1, k.C);
    c.FillCircle(200, 300, 7, k.B);
    for (int16_t x : {0, 85, 639, 640, -1})
        c.PutPixel(x, 34, k.C);
    c.PutPixel(639, 479, k.A);
    c.PutPixel(5, 480, k.A);

    font(1);
    // Starting at -4 cuts the first character at the left edge, and the string mixes in control
    // codes and a line feed.
    c.DrawString(-4, 100, "Hello, world \x01\x02\xDB\n", k.C, k.Back);
    c.DrawString(600, 470, "clipped text", k.A, -1);
    // 255 characters of 8 pixels need 2040 columns, so the text runs far past the right edge.
    c.DrawString(80, 30, AllCodes(), k.B, k.D);
    font(0);
    c.DrawString(3, 200, AllCodes(), k.C, -1);
    font(2);
    c.DrawString(-100, 470, AllCodes(), -1, k.A);

    // Inside a clip rectangle, with shapes across every edge.
    c.SetClipRect(540, 360, 100, 120);
    c.ClearScreen(k.B);
    c.FillBox(0, 0, 639, 479, -1);
    // The rectangle was passed with its corners reversed and spans 100 to 540 by 120 to 360. The
    // coordinates below lie on its edges or one pixel to either side, where an error of one would
    // show.
    c.DrawLine(0, 130, 639, 350, k.A, -1);
    c.DrawLine(99, 119, 541, 361, k.C, -1);
    c.DrawCircle(100, 120, 50, k.C);
    c.FillCircle(540, 360, 45, k.D);
    c.DrawBox(99, 119, 540, 360, k.A);
    c.DrawBox(100, 120, 539, 359, k.C);
    c.DrawHLine(119, 0, 639, k.D);
    c.DrawHLine(359, 0, 639, k.D);
    c.PutPixel(540, 200, k.A);
    c.PutPixel(100, 200, k.A);
    font(1);
    c.DrawString(90, 115, "edge", k.C, k.A);
    c.DrawString(500, 352, "edge", k.A, k.C);

    // Translucent drawing at the levels whose rules differ.
    c.SetClipRect(0, 0, Width, Height);
    for (int16_t level : {1, 128, 255}) {
        c.SetAlphaLevel(level);
        // Shifts the shapes by 1, 31 and 61 pixels for the three levels, so each level blends over
        // a different background.
        const int16_t o = int16_t(level % 97);
        c.FillBox(30 + o, 330, 250 + o, 420, k.A);
        c.DrawBox(20, 320 + o, 300, 440, k.C);
        c.DrawLine(0, 479, 639, o, k.D, -1);
        c.DrawCircle(400, 300, 90 + o, k.B);
        c.FillCircle(450, 350, 50, k.C);
        // The pixel across the window boundary again, now with a read of the old colour before the
        // write.
        c.PutPixel(85, 34, k.D);
        c.DrawString(40, 340 + o, "translucent", k.C, k.D);
        c.ClearScreen(-1);
    }
    // The next page's scene starts with opaque drawing, so the level must not be left on.
    c.SetAlphaLevel(0);
}

void Sentinel(std::span<uint8_t> memory) {
    // A fixed seed repeats the same noise in each run. On noise a stray write nearly always
    // changes a byte, which a uniform fill could hide.
    std::mt19937 random(1234);
    for (uint8_t& byte : memory)
        byte = uint8_t(random());
}

::testing::AssertionResult SameBytes(std::span<const uint8_t> actual,
                                     const std::vector<uint8_t>& expected, uint32_t bytesPerLine) {
    // Checked first because the loop indexes both buffers by the length of one.
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i] && differ++ == 0) first = i;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differ << " bytes differ; first at " << first << " (line " << first / bytesPerLine
           << ", byte " << first % bytesPerLine << "): " << int(actual[first]) << " instead of "
           << int(expected[first]);
}

class OracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(OracleTest, BankedDrawingMatchesFlatReference) {
    const OracleCase& c = GetParam();
    platform::Machine machine(testing::ConfigWith({EntryFor(c)}));
    GraphicsCore core(machine);
    ASSERT_EQ(core.VesaPresent(), -1);
    // The format comes from the stored depth, which differs from the reported one in the 5:5:5
    // case.
    core.SetPixelFormatIndex(FormatIndexFor(c.Bits));
    core.SetVideoMode(ModeNumber);
    ASSERT_EQ(core.ScreenWidth(), Width);
    const uint32_t bytesPerLine = uint16_t(core.BytesPerLine());
    // With a single page the loop below would draw page 0 twice and test no page offset.
    ASSERT_GE(core.LastPage(), 1);

    auto vram = machine.Vesa().Vram();
    // Filled after the mode set and before the copy below, so both sides start from the same
    // bytes.
    Sentinel(vram);
    const PixelFormat format = core.Format();
    ReferenceFrame reference(std::vector<uint8_t>(vram.begin(), vram.end()), Width, Height,
                             bytesPerLine, uint16_t(core.BitsPerPixel()), 0);
    for (size_t i = 0; i < 65536; ++i) {
        // Depends on the order of the two index bytes: 0102h gives 1806 + 13 = 1819, stored as 27,
        // and 0201h gives 33. A canvas that swapped them would be caught.
        const auto entry = uint8_t(i * 7 + (i >> 8) * 13);
        core.State().TranslucencyTable[i] = entry;
        reference.TranslucencyTable()[i] = entry;
    }
    const Palette palette(format);

    for (int16_t page : {int16_t(0), core.LastPage()}) {
        core.SetActivePage(page);
        reference.SetLineOffset(uint32_t(page) * Height);
        DrawScene(core, palette, [&](int font) { core.SelectFont(int16_t(font)); });
        DrawScene(reference, palette, [&](int font) {
            // Maps the scene's font numbers 0, 1 and 2 to the BIOS font pointer codes, so the
            // reference draws with the same ROM glyphs.
            static constexpr uint8_t pointers[] = {0x03, 0x06, 0x02};
            const platform::FontInfo info = machine.Bios().GetFontInfo(pointers[font]);
            reference.SetFont(info.glyphs, info.bytesPerChar);
        });
        // Compares all of memory, so the second round also shows that drawing on the last page
        // left page 0 alone.
        ASSERT_TRUE(SameBytes(machine.Vesa().Vram(), reference.Memory(), bytesPerLine))
            << "page " << page;
    }
}

// Most lengths are chosen not to fit the window evenly: 4096 bytes hold five lines of 776 and 216
// bytes of a sixth, so windows end inside a line.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, OracleTest,
    ::testing::Values(
        OracleCase{"Indexed8", 8, 64, 0}, OracleCase{"Indexed8Banks4K", 8, 4, 0},
        OracleCase{"Indexed8Padded", 8, 64, 1024}, OracleCase{"Indexed8Padded4K", 8, 4, 776},
        OracleCase{"Rgb555", 15, 64, 0}, OracleCase{"Rgb555Banks4K", 15, 4, 0},
        OracleCase{"Rgb555Padded", 15, 64, 1416}, OracleCase{"Rgb555Padded4K", 15, 4, 2048},
        OracleCase{"Rgb565", 16, 64, 0}, OracleCase{"Rgb565Banks4K", 16, 4, 0},
        OracleCase{"Rgb565Padded", 16, 64, 2048}, OracleCase{"Rgb565Padded4K", 16, 4, 1416},
        OracleCase{"Bgr24", 24, 64, 0}, OracleCase{"Bgr24Banks4K", 24, 4, 0},
        OracleCase{"Bgr24Padded", 24, 64, 2056}, OracleCase{"Bgr24Padded4K", 24, 4, 2048},
        OracleCase{"Bgrx32", 32, 64, 0}, OracleCase{"Bgrx32Banks4K", 32, 4, 0},
        OracleCase{"Bgrx32Padded", 32, 64, 2696}, OracleCase{"Bgrx32Padded4K", 32, 4, 4096},
        OracleCase{"Rgb555ReportedAs16", 15, 64, 0, true}, OracleCase{"Granularity0", 16, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace wenlo
