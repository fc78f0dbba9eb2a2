// Sharing the screen's 256 entries: system colours, two pictures' palettes, nearest colours
// when the entries run out, the 16-colour mode, and the clients told of every change.
#include "kit/gfx/colors.h"
#include "kit/gfx/palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace kit {
namespace {

// n distinct colours; from `first` on, so two sets can overlap.
std::vector<ColorEntry> Colors(int first, int n) {
    std::vector<ColorEntry> out;
    for (int i = first; i < first + n; ++i)
        out.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0x90});
    return out;
}

TEST(Palette, TwoPicturesShareTheEntriesAndTheSecondGetsItsOwnWhenTheFirstCloses) {
    PaletteManager screen;
    screen.SetColorCount(256);
    auto first = std::make_unique<BitmapPalette>(Colors(0, 100));
    BitmapPalette second(Colors(50, 200)); // 50 colours in common with the first
    int secondTold = 0;
    second.Clients().Add(&secondTold, [&] { ++secondTold; });

    screen.Realize(*first);
    EXPECT_TRUE(first->Exact());
    EXPECT_EQ(screen.FreeEntries(), 140);
    for (int i = 0; i < 100; ++i) {
        const std::uint8_t e = first->Map(static_cast<std::uint8_t>(i));
        EXPECT_GE(e, 16);
        EXPECT_TRUE(screen.Entry(e).SameRgb(Colors(0, 100)[i]));
        EXPECT_EQ(screen.Entry(e).Flags, 0x90);
    }

    screen.Realize(second);
    EXPECT_EQ(screen.FreeEntries(), 0);
    EXPECT_FALSE(second.Exact()); // 50 shared + 140 new entries; 10 colours are approximated
    for (int i = 0; i < 50; ++i)  // the common colours use the same entries
        EXPECT_EQ(second.Map(static_cast<std::uint8_t>(i)),
                  first->Map(static_cast<std::uint8_t>(i + 50)));
    std::set<int> heldBySecond(second.HeldEntries().begin(), second.HeldEntries().end());
    EXPECT_EQ(heldBySecond.size(), 190u);

    // Closing the first picture frees 50 entries; the second takes the 10 it lacked.
    first.reset();
    EXPECT_TRUE(second.Exact());
    EXPECT_EQ(secondTold, 1);
    EXPECT_EQ(screen.FreeEntries(), 40);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(
            screen.Entry(second.Map(static_cast<std::uint8_t>(i))).SameRgb(Colors(50, 200)[i]));

    screen.Release(second);
    EXPECT_EQ(screen.FreeEntries(), 240);
    EXPECT_EQ(screen.Entry(100).Flags, 0); // marks are gone, the system colours stay
    EXPECT_EQ(screen.Entry(3).Flags, 0xC0);
}

TEST(Palette, SixteenColourModeMapsToTheNearestSystemColour) {
    PaletteManager screen; // 16 colours, as in mode 12h
    const ColorEntry colors[] = {{250, 250, 250, 0x90}, {1, 1, 170, 0x90}, {160, 90, 10, 0x90}};
    BitmapPalette picture(colors);
    int told = 0;
    picture.Clients().Add(&told, [&] { ++told; });
    screen.Realize(picture);
    EXPECT_EQ(picture.Map(0), 15);
    EXPECT_EQ(picture.Map(1), 1);
    EXPECT_EQ(picture.Map(2), 6);
    EXPECT_EQ(screen.FreeEntries(), 240); // no entry is taken

    // Entering a 256-colour mode realises it again into entries of its own.
    screen.SetColorCount(256);
    EXPECT_EQ(told, 1);
    EXPECT_GE(picture.Map(0), 16);
    EXPECT_TRUE(picture.Exact());
    screen.SetColorCount(16);
    EXPECT_EQ(picture.Map(0), 15);
    EXPECT_EQ(screen.FreeEntries(), 240);
}

TEST(Palette, SetSystemColorsChangesOnlyWhatDiffersAndTellsClients) {
    PaletteManager screen;
    int told = 0;
    screen.Clients().Add(&told, [&] { ++told; });
    SystemColorSet colors = screen.SystemColors();
    EXPECT_FALSE(screen.SetSystemColors(colors));
    EXPECT_EQ(told, 0);
    colors[3] = {192, 160, 0, 0xC0};
    colors[5] = {100, 100, 152, 0xC0};
    const std::uint32_t before = screen.Generation();
    EXPECT_TRUE(screen.SetSystemColors(colors));
    EXPECT_EQ(told, 1);
    EXPECT_NE(screen.Generation(), before);
    EXPECT_EQ(screen.Entry(3), (ColorEntry{192, 160, 0, 0xC0}));
    EXPECT_EQ(screen.SystemColors(), colors);
    // A 16-colour picture mapped to the changed colour follows it.
    const ColorEntry gold[] = {{190, 160, 5, 0x90}};
    BitmapPalette picture(gold);
    screen.Realize(picture);
    EXPECT_EQ(picture.Map(0), 3);
    // Unregistered clients hear nothing more.
    screen.Clients().Remove(&told);
    colors[3] = {0, 0, 0, 0xC0};
    screen.SetSystemColors(colors);
    EXPECT_EQ(told, 1);
    EXPECT_NE(picture.Map(0), 3);
}

TEST(Palette, StoredColorsAndCapture) {
    const SystemColorSet standard = DefaultStandardColors16();
    const auto bytes = PackSystemColors(standard);
    EXPECT_EQ(bytes[4 * 15 + 0], 255);
    EXPECT_EQ(bytes[4 * 15 + 3], 0xC0);
    EXPECT_EQ(UnpackSystemColors(bytes), standard);

    PaletteManager screen;
    const std::vector<ColorEntry> sixteen = screen.CaptureEntries();
    ASSERT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen[1].Flags, 0x80); // only the in-use flag is kept
    screen.SetColorCount(256);
    EXPECT_EQ(screen.CaptureEntries().size(), 256u);
}

TEST(Palette, ClientCallbacksMayUnregisterWhileBeingTold) {
    PaletteClients clients;
    int a = 0, b = 0;
    clients.Add(&a, [&] {
        ++a;
        clients.Remove(&b);
    });
    clients.Add(&b, [&] { ++b; });
    clients.Notify();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(clients.Count(), 1u);
}

TEST(ColorScheme, LookupsPastTheEndGiveTheFallback) {
    ColorScheme scheme(std::string("\x1F\x70", 2));
    EXPECT_EQ(scheme.At(1), 0x1F);
    EXPECT_EQ(scheme.WordAt(2), MakeColorWord(0x0, 0x7));
    EXPECT_EQ(scheme.At(3), ColorScheme::FallbackColor);
    EXPECT_EQ(scheme.At(0), ColorScheme::FallbackColor);
    EXPECT_EQ(scheme.At(-5), ColorScheme::FallbackColor);
    EXPECT_FALSE(scheme.Set(std::string(256, 'x')));
    EXPECT_EQ(scheme.Get().size(), 2u);
    EXPECT_TRUE(scheme.Set(std::string(255, 'x')));
}

} // namespace
} // namespace kit
