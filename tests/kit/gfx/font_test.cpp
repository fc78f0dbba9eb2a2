// The kit's fonts converted from the packaged fonts, their stored form, measuring, the
// registry's lookup and the shortening of texts and paths.
#include "kit/core/memory_stream.h"
#include "kit/gfx/font.h"
#include "kit/gfx/font_convert.h"
#include "kit/gfx/font_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kit {
namespace {

// Converts the installed X11 fonts and checks the glyphs, then tests storing, measuring,
// shortening and lookup on fonts built in memory. The conversion tests that read real font files
// call FontsInstalled first and skip when a source is absent; the others need nothing from the
// system. SampleFont gives glyphs different widths and bit patterns so that a misplaced byte is
// noticed, while OnePixelFont makes a pixel width equal to a character count. The damage test
// depends on the byte layout that Font::Store produces for SampleFont.
bool FontsInstalled() {
    for (const FontSpec& spec : KitFontSpecs())
        for (const std::string& file : spec.Sources)
            if (!std::filesystem::exists(file)) return false;
    return true;
}

// Returns one entry for each spec, in the specs' order, which the callers index by. A failed
// conversion is reported but still adds its null result, so later positions don't shift. The
// checks are EXPECT ones because gtest's ASSERT macros can't be used in a function that returns a
// value.
std::vector<std::unique_ptr<Font>> ConvertKitFonts() {
    std::vector<std::unique_ptr<Font>> fonts;
    for (const FontSpec& spec : KitFontSpecs()) {
        FontConversion c = ConvertFont(spec);
        EXPECT_TRUE(c.Result) << spec.Name << ": " << c.Error;
        EXPECT_TRUE(c.Missing.empty()) << spec.Name << " lacks glyphs";
        fonts.push_back(std::move(c.Result));
    }
    return fonts;
}

// Counts the set pixels of a glyph by adding up the one bits of its rows; 0 means the glyph is
// blank.
int InkOf(const Font& f, std::uint8_t c) {
    int ink = 0;
    for (int r = 0; r < f.Height(); ++r)
        ink += std::popcount(f.GlyphRow(c, r));
    return ink;
}

TEST(FontConversion, KitFontsHoldEveryCodePage437Glyph) {
    if (!FontsInstalled()) GTEST_SKIP() << "xfonts-base is not installed";
    const auto fonts = ConvertKitFonts();
    ASSERT_EQ(fonts.size(), 4u);
    const struct {
        const char* Name;
        int Size, Height;
    } expect[] = {{"WK System", 12, 12},
                  {"WK System", 15, 15},
                  {"File Manager", 8, 8},
                  {"WK System Fixed", 15, 15}};
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const Font& f = *fonts[i];
        EXPECT_EQ(f.Name(), expect[i].Name);
        EXPECT_EQ(f.Size(), expect[i].Size);
        EXPECT_EQ(f.Height(), expect[i].Height);
        EXPECT_GT(f.AverageCharWidth(), 0);
        // The glyphs the file manager draws: tree lines and the attribute placeholder.
        for (int c : {0x7F, 0xB3, 0xC0, 0xC3, 0xC4, int(0x41), int(0x30), 0x01, 0xDB})
            EXPECT_GT(InkOf(f, static_cast<std::uint8_t>(c)), 0)
                << f.Name() << " " << f.Size() << " glyph " << int(c);
        EXPECT_EQ(InkOf(f, ' '), 0);
        EXPECT_EQ(InkOf(f, 0xFF), 0); // a blank that keeps its width
        for (int c = 0; c < 256; ++c)
            EXPECT_GT(f.CharWidth(static_cast<std::uint8_t>(c)), 0);
    }
    EXPECT_TRUE(fonts[3]->IsFixedPitch());
    // The horizontal line joins up across cells in the fixed font.
    const Font& fixed = *fonts[3];
    bool joined = false;
    for (int r = 0; r < fixed.Height(); ++r) {
        const std::uint32_t row = fixed.GlyphRow(0xC4, r);
        // A full row has as many top bits set as the cell is wide: a width of 8 gives FF000000h.
        // The shift is defined only for a width of at least 1, which the loop above has checked.
        // One such row is enough for neighbouring cells to touch.
        if (row == (0xFFFFFFFFu << (32 - fixed.CharWidth(0xC4)))) joined = true;
    }
    EXPECT_TRUE(joined);
}

TEST(FontConversion, MissingGlyphsComeFromTheNextSource) {
    if (!FontsInstalled()) GTEST_SKIP() << "xfonts-base is not installed";
    // 4x6 lacks the PC's graphic characters 01h, 02h, ...; 5x7 has them.
    FontSpec spec{"Tiny", 6, {"/usr/share/fonts/X11/misc/4x6.pcf.gz"}, 0};
    FontConversion alone = ConvertFont(spec);
    ASSERT_TRUE(alone.Result);
    EXPECT_FALSE(alone.Missing.empty());
    // Sources are used in order, so the added file fills only the gaps that the first one leaves.
    spec.Sources.push_back("/usr/share/fonts/X11/misc/5x7.pcf.gz");
    FontConversion helped = ConvertFont(spec);
    ASSERT_TRUE(helped.Result);
    EXPECT_TRUE(helped.Missing.empty());
    // Exactly the glyphs missing before are reported as borrowed: none is left out, and none that
    // the first source has was replaced.
    EXPECT_EQ(helped.Borrowed, alone.Missing);
    EXPECT_TRUE(helped.Result->IsFixedPitch());
}

TEST(FontConversion, UnreadableSourceIsAnError) {
    FontConversion c = ConvertFont({"X", 8, {"/nonexistent/font.pcf"}, 0});
    EXPECT_FALSE(c.Result);
    EXPECT_FALSE(c.Error.empty());
}

// Widths run from 1 to 16 (byte 0 gets 1, byte 15 gets 16, byte 16 gets 1 again), and the mask
// keeps the upper 16 bits of a row, enough for the widest cell. The unsigned products wrap around,
// which is well defined and gives the same rows on every call.
Font SampleFont() {
    Font f("Sample", 9, 9, 7, 5);
    for (int c = 0; c < 256; ++c) {
        std::uint32_t rows[9];
        for (int r = 0; r < 9; ++r)
            rows[r] = static_cast<std::uint32_t>(c * 2654435761u + r * 40503u) & 0xFFFF0000u;
        f.SetGlyph(static_cast<std::uint8_t>(c), 1 + c % 16, rows);
    }
    return f;
}

TEST(Font, StoredFormRoundTrips) {
    const Font f = SampleFont();
    MemoryStream stream;
    f.Store(stream);
    ASSERT_TRUE(stream.Ok());
    // Reading continues from the current position, which is the end after storing, so the stream
    // must be rewound.
    stream.Seek(0);
    Font back;
    back.Load(stream);
    ASSERT_TRUE(stream.Ok());
    EXPECT_EQ(back.Name(), "Sample");
    EXPECT_EQ(back.Size(), 9);
    EXPECT_EQ(back.Ascent(), 7);
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(back.CharWidth(static_cast<std::uint8_t>(c)),
                  f.CharWidth(static_cast<std::uint8_t>(c)));
        for (int r = 0; r < 9; ++r)
            ASSERT_EQ(back.GlyphRow(static_cast<std::uint8_t>(c), r),
                      f.GlyphRow(static_cast<std::uint8_t>(c), r));
    }
}

TEST(Font, DamagedStoredFormsAreRefused) {
    MemoryStream good;
    SampleFont().Store(good);
    std::vector<std::uint8_t> bytes = good.Bytes();
    // The name takes a length byte and 6 characters, and the size 2 bytes, which puts the height
    // at offset 9, the ascent at 10 and the first glyph's advance at 11. Another sample name would
    // move them all.
    const std::size_t heightAt = 1 + 6 + 2; // name "Sample", size
    struct Case {
        const char* What;
        std::size_t At;
        std::uint8_t Value;
        std::size_t Keep; // bytes kept (0 = all)
    } cases[] = {
        {"height 0", heightAt, 0, 0},
        {"height 65", heightAt, 65, 0},
        {"ascent over height", heightAt + 1, 10, 0},
        {"advance 0", heightAt + 2, 0, 0},
        {"advance 33", heightAt + 2, 33, 0},
        {"cut short", 0, bytes[0], bytes.size() - 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[c.At] = c.Value;
        if (c.Keep != 0) damaged.resize(c.Keep);
        MemoryStream stream(damaged);
        Font f;
        f.Load(stream);
        EXPECT_FALSE(stream.Ok()) << c.What;
    }
}

TEST(Font, MeasuringCountsEveryByte) {
    const Font f = SampleFont();
    EXPECT_EQ(f.TextWidth(""), 0);
    // Control bytes count like letters: the widths are 1, 15 and 14, together 30. The explicit
    // length keeps the leading zero byte from ending the string.
    EXPECT_EQ(f.TextWidth(std::string("\0~\r", 3)),
              f.CharWidth(0) + f.CharWidth('~') + f.CharWidth('\r'));
    EXPECT_EQ(f.ZeroSize(), (Point{f.CharWidth('0'), 9}));
    // Two glyphs take 4 of the 5 pixels; a third would need 6.
    EXPECT_EQ(f.FitCount("\x01\x01\x01", 5), 2u); // glyph 1 is 2 wide
    EXPECT_GE(FallbackFont().Height(), 1);
    EXPECT_EQ(FallbackFont().TextWidth("abc"), 24);
}

// Every glyph one pixel wide: widths are character counts, so the tables read plainly.
const Font& OnePixelFont() {
    static const Font f("One", 1, 1, 1, 1);
    return f;
}

TEST(Font, ShortenPathKeepsDriveAndLastParts) {
    // Leading parts give way to "..." while as many trailing parts as fit are kept.
    // "C:\...\THREE\FILE.TXT" is exactly 21 long, so at 20 THREE goes too and 15 remain. At 10
    // even that is too long and is shortened in its middle: 3 characters, the dots and 4
    // characters. Without a drive the result starts at the backslash, and X is dropped because
    // keeping it would need 14 of the 13.
    const struct {
        const char* Path;
        int Width;
        const char* Expect;
    } cases[] = {
        {"C:\\DOS\\FILE.TXT", 15, "C:\\DOS\\FILE.TXT"},                    // fits
        {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 21, "C:\\...\\THREE\\FILE.TXT"}, // one more part fits
        {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 20, "C:\\...\\FILE.TXT"},
        {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 15, "C:\\...\\FILE.TXT"},
        {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 10, "C:\\....TXT"}, // then from the middle
        {"NODRIVE\\X\\Y\\Z.TXT", 13, "\\...\\Y\\Z.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenPathToWidth(c.Path, c.Width, OnePixelFont()), c.Expect)
            << c.Path << " in " << c.Width;
}

TEST(Font, ShortenInTheMiddle) {
    // The dots take 3 and the rest is split between both ends, with the odd character going to the
    // tail: width 8 leaves 5, so 2 in front and 3 behind. The dots themselves are never cut, so
    // width 1 still gives all three; an empty text stays empty.
    const struct {
        const char* Text;
        int Width;
        const char* Expect;
    } cases[] = {
        {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"}, {"ABCDEFGHIJ", 9, "ABC...HIJ"},
        {"ABCDEFGHIJ", 8, "AB...HIJ"},    {"ABCDEFGHIJ", 3, "..."},
        {"ABCDEFGHIJ", 1, "..."},         {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenTextInMiddle(c.Text, c.Width, OnePixelFont()), c.Expect)
            << c.Text << " in " << c.Width;
}

TEST(FontRegistry, LooksUpByNameAndSizeNeverNil) {
    FontRegistry registry;
    // An empty registry answers with the fallback font itself, so the result can be used without a
    // null check.
    EXPECT_EQ(registry.Find("WK System", 15), &FallbackFont());
    registry.Add(std::make_unique<Font>("WK System", 12, 12, 10, 6));
    registry.Add(std::make_unique<Font>("WK System", 15, 15, 12, 7));
    registry.Add(std::make_unique<Font>("File Manager", 8, 8, 7, 5));
    EXPECT_EQ(registry.Find("wk system", 15)->Size(), 15); // case-blind name
    // 12 is 1 away from 13 and 15 is 2 away, so the smaller font wins.
    EXPECT_EQ(registry.Find("WK System", 13)->Size(), 12); // nearest size, same name
    // With no font of that name, size alone decides: 8 is 1 away from 9, while 12 is 3 away.
    const Font* other = registry.Find("Nothing", 9);
    EXPECT_EQ(other->Name(), "File Manager"); // nearest size of any font
    // Unlike Find, FindExact makes no substitution and returns null when the size differs.
    EXPECT_EQ(registry.FindExact("WK System", 13), nullptr);
}

} // namespace
} // namespace kit
