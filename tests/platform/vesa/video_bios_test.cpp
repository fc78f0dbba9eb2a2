// INT 10h: mode set through the BIOS, the ROM font pointers of 1130h and teletype output.
#include "platform/bios/rom_fonts.h"
#include "platform/vesa/vbe.h"
#include "platform/vesa/video_bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Builds a small PC out of a video card, its ROM, the BIOS, the VESA layer and a text screen, and
// checks the INT 10h services on it. BIOS and VESA layer share one card and one set of counters,
// so a mode set through the BIOS is read back through the VESA layer. A listener on the card
// carries mode changes to the text screen. Tests that need the machine build their own, so
// counters and cells start fresh.
struct Pc {
    Pc()
        : card(DefaultModeTable(), 2048, counters),
          rom(DefaultModeTable(), {RomFont8x8, RomFont8x14, RomFont8x16}),
          bios(card, rom, text, counters), vbe(card, counters, true) {
        // The lambda keeps this object's address, so a Pc must stay where it was built: a copy's
        // card could still report to the first one's text screen.
        card.SetModeSetListener(
            [this](const VideoState& s, bool keep) { VideoBios::ApplyModeToText(s, keep, text); });
    }
    // Members are built in this order, whatever the initialiser list says: the counters, text
    // screen and card must come before the parts that are handed them.
    MachineCounters counters;
    TextScreen text;
    VideoCard card;
    VideoRom rom;
    VideoBios bios;
    Vbe vbe;
};

TEST(VideoBiosFonts, TablesAndPointers) {
    Pc pc;
    struct Row {
        uint8_t bh;
        uint16_t offset, bytesPerChar;
        size_t size;
    };
    // Each size is 256 characters times the bytes per character: 256 * 14 = 3584.
    for (Row r : {Row{0x02, VideoRom::Font8x14Offset, 14, 3584},
                  Row{0x03, VideoRom::Font8x8Offset, 8, 2048},
                  Row{0x06, VideoRom::Font8x16Offset, 16, 4096}}) {
        FontInfo f = pc.bios.GetFontInfo(r.bh);
        EXPECT_EQ(f.address, (FarPtr{0xC000, r.offset}));
        EXPECT_EQ(f.bytesPerChar, r.bytesPerChar);
        EXPECT_EQ(f.rowsMinus1, 24);
        ASSERT_EQ(f.glyphs.size(), r.size);
        auto glyph = [&](int c) { return f.glyphs.subspan(c * r.bytesPerChar, r.bytesPerChar); };
        EXPECT_TRUE(std::all_of(glyph(0xDB).begin(), glyph(0xDB).end(),
                                [](uint8_t b) { return b == 0xFF; }))
            << "full block in BH " << int(r.bh);
        EXPECT_TRUE(
            std::all_of(glyph(0x20).begin(), glyph(0x20).end(), [](uint8_t b) { return b == 0; }))
            << "space in BH " << int(r.bh);
        // The table the BIOS points to is the ROM's, byte for byte.
        auto inRom = pc.rom.At(r.offset, r.size);
        EXPECT_TRUE(std::equal(inRom.begin(), inRom.end(), f.glyphs.begin()));
    }
    FontInfo low = pc.bios.GetFontInfo(0x03), high = pc.bios.GetFontInfo(0x04);
    // BH 04h points at the upper half of the 8x8 table: 128 characters of 8 bytes lie before it,
    // hence 1024.
    EXPECT_EQ(high.address.offset, low.address.offset + 1024);
    ASSERT_EQ(high.glyphs.size(), 1024u);
    EXPECT_TRUE(std::equal(high.glyphs.begin(), high.glyphs.end(), low.glyphs.begin() + 1024));
    for (uint8_t bh : {0x00, 0x01, 0x05, 0x07, 0xFF}) {
        FontInfo f = pc.bios.GetFontInfo(bh);
        EXPECT_TRUE(f.glyphs.empty());
        EXPECT_EQ(f.address, FarPtr{});
    }
    // Three queries in the first loop, two for the 8x8 halves and five unknown BH values: refused
    // queries count too.
    EXPECT_EQ(pc.counters.fontQueries, 10u);
}

TEST(VideoBiosMode, SetModeRecordsAndClears) {
    Pc pc;
    EXPECT_TRUE(pc.bios.SetMode(0x13));
    EXPECT_EQ(pc.vbe.GetMode().bx, 0x13);
    pc.vbe.Vram()[10] = 9;
    EXPECT_TRUE(pc.bios.SetMode(0x93)); // bit 7 keeps memory
    EXPECT_EQ(pc.vbe.GetMode().bx, 0x13);
    EXPECT_EQ(pc.vbe.Vram()[10], 9);
    EXPECT_TRUE(pc.bios.SetMode(0x12));
    EXPECT_EQ(pc.vbe.GetMode().bx, 0x12);
    EXPECT_FALSE(pc.bios.SetMode(0x07));
    EXPECT_FALSE(pc.bios.SetMode(0x6A));
    EXPECT_EQ(pc.vbe.GetMode().bx, 0x12);
    // The two refused modes are counted along with the three accepted ones.
    EXPECT_EQ(pc.counters.biosModeSets, 5u);
}

TEST(VideoBiosText, TeletypeInTextModesTranscriptAlways) {
    Pc pc;
    std::string mirrored;
    pc.bios.SetTextMirror([&](std::string_view t) { mirrored += t; });
    ASSERT_TRUE(pc.bios.SetMode(0x03));
    pc.bios.WriteText("AB\r\nC");
    EXPECT_EQ(pc.text.Cell(0, 0), 0x0741);
    EXPECT_EQ(pc.text.Cell(0, 1), 0x0743);

    ASSERT_TRUE(pc.vbe.SetMode(0x111).Ok());
    pc.text.SetCell(5, 5, 0x1234);
    pc.bios.WriteText("VESA: Mode not found");
    EXPECT_EQ(pc.text.Cell(5, 5), 0x1234) << "graphics modes draw no text";
    // After "AB\r\nC" the next character would go to column 1 of row 1, so this cell would hold
    // the V if graphics modes drew text.
    EXPECT_EQ(pc.text.Cell(1, 1), BlankCell);
    EXPECT_EQ(pc.text.Transcript(), "AB\r\nCVESA: Mode not found");
    EXPECT_EQ(mirrored, "AB\r\nCVESA: Mode not found");

    // Back to text: cells cleared, 40 columns take their geometry.
    ASSERT_TRUE(pc.bios.SetMode(0x00));
    EXPECT_EQ(pc.text.Columns(), 40);
    ASSERT_TRUE(pc.bios.SetMode(0x03));
    EXPECT_EQ(pc.text.Columns(), 80);
    EXPECT_EQ(pc.text.Cell(0, 0), BlankCell);
}

TEST(VideoBiosText, KeepBitKeepsTextCells) {
    Pc pc;
    pc.bios.WriteText("X");
    ASSERT_TRUE(pc.bios.SetMode(0x83));
    // Attribute 07h in the high byte, 'X' (58h) in the low one.
    EXPECT_EQ(pc.text.Cell(0, 0), 0x0758);
    ASSERT_TRUE(pc.bios.SetMode(0x03));
    EXPECT_EQ(pc.text.Cell(0, 0), BlankCell);
}

TEST(Cp437, ConvertsHighBytesToUtf8) {
    EXPECT_EQ(Cp437ToUtf8("A\x82\xC9\xCD\xDB\xE1\xFF"), "A\u00E9\u2554\u2550\u2588\u00DF\u00A0");
}

} // namespace
} // namespace platform
