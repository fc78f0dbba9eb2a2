// VBE controller and mode information blocks: golden bytes for both controller forms and for
// every trap entry of the mode table, and the cases that must leave the caller's block alone.
#include "platform/vesa/vbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace platform {
namespace {

// Compares the information blocks that the VBE service writes with expected bytes, offset by
// offset. An Adapter joins a video card, a ROM image and the VBE service over one mode table.
// Tests prefill a block, call the service, build a sparse Golden map with Put16, and let
// ExpectGolden treat unlisted offsets as zero. Blocks that are too short, unknown modes and an
// absent VBE must leave the prefill as it was. The last tests give CheckModeTable a good table and
// tables with one defect apiece.
struct Adapter {
    explicit Adapter(std::vector<VbeModeEntry> modes, uint32_t kb = 16384, bool present = true)
        : card(modes, kb, counters), rom(modes, {}), vbe(card, counters, present) {}
    // Declaration order is construction order: the card is handed the counters, and the VBE
    // service is handed both, so it comes last.
    MachineCounters counters;
    VideoCard card;
    // Built from the same mode list but not passed to the VBE service. The two meet in the
    // VideoRom offset constants, which the blocks report and the ROM test reads at.
    VideoRom rom;
    Vbe vbe;
};

// Low byte first: 80h 02h gives 640.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

// Expected bytes: every offset not listed must be zero.
using Golden = std::map<size_t, uint8_t>;

// Low byte first, as the block stores it: 640 at 12h puts 80h at 12h and 02h at 13h.
void Put16(Golden& g, size_t at, uint16_t v) {
    g[at] = v & 0xFF;
    g[at + 1] = v >> 8;
}

// The block should be prefilled with a non-zero value. Otherwise a field the service forgot to
// clear looks the same as one it set to zero. The length must not exceed the block size.
void ExpectGolden(const std::vector<uint8_t>& block, const Golden& golden, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        auto it = golden.find(i);
        uint8_t want = it == golden.end() ? 0 : it->second;
        EXPECT_EQ(block[i], want) << "offset " << std::hex << i;
    }
}

// The fields both controller forms share. Far pointers are an offset word followed by segment
// C000h. Total memory is in 64 KB units, so 16384 KB is passed as 256 and 4096 KB as 64. The
// capabilities at 0Ah stay unlisted and so must be zero.
Golden ControllerBase(uint16_t totalMemory) {
    Golden g;
    for (int i = 0; i < 4; ++i)
        g[i] = "VESA"[i];
    Put16(g, 0x04, 0x0200);
    Put16(g, 0x06, VideoRom::OemStringOffset);
    Put16(g, 0x08, 0xC000);
    Put16(g, 0x0E, VideoRom::ModeListOffset);
    Put16(g, 0x10, 0xC000);
    Put16(g, 0x12, totalMemory);
    return g;
}

TEST(VbeControllerInfo, ShortFormWhenNotPresetToVbe2) {
    Adapter a(DefaultModeTable());
    std::vector<uint8_t> block(512, 0xA5);
    std::memcpy(block.data(), "XXXX", 4); // what the graphics core presets
    EXPECT_EQ(a.vbe.GetControllerInfo(block).ax, VbeSuccess);
    ExpectGolden(block, ControllerBase(256), 256);
    // The caller's buffer is larger than the short form, but without the VBE2 preset the service
    // must not use the extra room.
    for (size_t i = 256; i < 512; ++i)
        ASSERT_EQ(block[i], 0xA5) << "written past 256 at " << i;
}

TEST(VbeControllerInfo, LongFormWhenPresetToVbe2And512Long) {
    Adapter a(DefaultModeTable(), 4096);
    std::vector<uint8_t> block(512, 0xA5);
    std::memcpy(block.data(), "VBE2", 4);
    EXPECT_EQ(a.vbe.GetControllerInfo(block).ax, VbeSuccess);
    Golden g = ControllerBase(64);
    // The long form adds a revision word and three more far pointers from 14h to 21h; the rest up
    // to 512 must be zero.
    Put16(g, 0x14, VideoRom::OemSoftwareRevision);
    Put16(g, 0x16, VideoRom::VendorNameOffset);
    Put16(g, 0x18, 0xC000);
    Put16(g, 0x1A, VideoRom::ProductNameOffset);
    Put16(g, 0x1C, 0xC000);
    Put16(g, 0x1E, VideoRom::ProductRevisionOffset);
    Put16(g, 0x20, 0xC000);
    ExpectGolden(block, g, 512);

    // The preset alone is not enough. With 256 bytes the service falls back to the short form,
    // leaving even the revision at 14h zero.
    std::vector<uint8_t> short256(256, 0xA5);
    std::memcpy(short256.data(), "VBE2", 4);
    EXPECT_EQ(a.vbe.GetControllerInfo(short256).ax, VbeSuccess);
    ExpectGolden(short256, ControllerBase(64), 256);
}

TEST(VbeControllerInfo, ModeListAndOemStringInRom) {
    // The table is deliberately out of order: 130h, 101h, 111h must come out as 101h, 111h, 130h
    // and then FFFFh, which is 8 bytes.
    std::vector<VbeModeEntry> modes = {Mode8(0x130, 8, 8), Mode8(0x101, 640, 480),
                                       Direct(0x111, 640, 480, 16)};
    Adapter a(modes);
    auto list = a.rom.At(VideoRom::ModeListOffset, 8);
    EXPECT_EQ(std::vector<uint8_t>(list.begin(), list.end()),
              (std::vector<uint8_t>{0x01, 0x01, 0x11, 0x01, 0x30, 0x01, 0xFF, 0xFF}));
    auto oem = a.rom.At(VideoRom::OemStringOffset, 64);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(oem.data())), 0u);
}

TEST(VbeControllerInfo, FailuresWriteNothing) {
    Adapter a(DefaultModeTable());
    // One byte less than the short form needs, so the call must fail before it writes anything.
    std::vector<uint8_t> small(255, 0xA5);
    EXPECT_EQ(a.vbe.GetControllerInfo(small).ax, VbeFailed);
    EXPECT_EQ(small, std::vector<uint8_t>(255, 0xA5));

    Adapter absent(DefaultModeTable(), 16384, false);
    std::vector<uint8_t> block(256, 0xA5);
    // An absent VBE hands AX back unchanged, so the low byte is still the function number and not
    // the 4Fh that marks a supported call.
    EXPECT_EQ(absent.vbe.GetControllerInfo(block).ax, 0x4F00);
    EXPECT_EQ(absent.vbe.GetModeInfo(0x101, block).ax, 0x4F01);
    EXPECT_EQ(absent.vbe.SetMode(0x101).ax, 0x4F02);
    EXPECT_EQ(absent.vbe.GetMode().ax, 0x4F03);
    EXPECT_EQ(absent.vbe.SetWindow(0, 1).ax, 0x4F05);
    EXPECT_EQ(absent.vbe.GetScanLineLength().ax, 0x4F06);
    EXPECT_EQ(absent.vbe.SetDisplayStart(0, 0).ax, 0x4F07);
    EXPECT_EQ(block, std::vector<uint8_t>(256, 0xA5));
    // The refused mode set above must not reach the card either, which stays in text mode.
    EXPECT_EQ(absent.card.State().mode, 0x03);
    EXPECT_EQ(absent.counters.vbeCalls[0], 1u); // counted although absent
    EXPECT_EQ(absent.counters.vbeCalls[5], 1u);
}

// One row per trap entry: the entry, the VRAM size, and the fields that differ from zero.
struct ModeCase {
    const char* name;
    VbeModeEntry entry;
    uint32_t videoKb;
    uint16_t attributes, granularity, bpsl;
    // The pages field is the number of whole pages less one: 16 MB holds 54 pages of 640 x 480
    // bytes, so 53 is reported.
    uint8_t planes, pages;
};

TEST(VbeModeInfo, GoldenBlocksOfTrapEntries) {
    // Page size is the scan line, padding included, times the height: 2048 x 864 fits 9 times in
    // 16 MB, giving 8. The planar row counts 80 x 480 = 38400 bytes, or 436 pages, and hits the
    // cap of 255. Zero pages is ambiguous: 640x480 does not fit in 256 KB and 512x512 fits exactly
    // once. Attribute bit 0 tells them apart, 1Ah against 1Bh. Odd granularities are reported as
    // they stand in the table.
    const ModeCase cases[] = {
        {"8-bit", Mode8(0x101, 640, 480), 16384, 0x1B, 64, 640, 1, 53},
        {"padded 8-bit", Mode8(0x120, 1152, 864).Padded(2048), 16384, 0x1B, 64, 2048, 1, 8},
        {"padded 16-bit", Direct(0x121, 640, 480, 16).Padded(2048), 16384, 0x1B, 64, 2048, 1, 16},
        {"4 KB granularity", Direct(0x122, 640, 480, 16).Granularity(4), 16384, 0x1B, 4, 1280, 1,
         26},
        {"granularity 0", Mode8(0x123, 640, 480).Granularity(0), 16384, 0x1B, 0, 640, 1, 53},
        {"granularity 3", Mode8(0x124, 640, 480).Granularity(3), 16384, 0x1B, 3, 640, 1, 53},
        {"planar 8-bit", Mode8(0x125, 640, 480).Planar(), 16384, 0x1B, 64, 80, 4, 255},
        {"15 reported as 16", Direct(0x126, 640, 480, 15).ReportAs(16), 16384, 0x1B, 64, 1280, 1,
         26},
        {"24-bit straddle", Direct(0x127, 640, 480, 24), 16384, 0x1B, 64, 1920, 1, 17},
        {"32-bit", Direct(0x128, 640, 480, 32), 16384, 0x1B, 64, 2560, 1, 12},
        {"page does not fit", Mode8(0x129, 640, 480), 256, 0x1A, 64, 640, 1, 0},
        {"exactly one page", Mode8(0x12A, 512, 512), 256, 0x1B, 64, 512, 1, 0},
        {"pages capped at 255", Mode8(0x12B, 4, 2), 64, 0x1B, 64, 4, 1, 255},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a({c.entry}, c.videoKb);
        std::vector<uint8_t> block(256, 0xA5);
        ASSERT_EQ(a.vbe.GetModeInfo(c.entry.number, block).ax, VbeSuccess);
        Golden g;
        Put16(g, 0x00, c.attributes);
        // 07h marks a window as present, readable and writable. Both windows report this and the
        // same segment A000h.
        g[0x02] = g[0x03] = 0x07;
        Put16(g, 0x04, c.granularity);
        // The window size stays 64 KB whatever the granularity is. The window function pointer at
        // 0Ch is not listed and must be zero, so callers have to switch banks through 4F05h.
        Put16(g, 0x06, 64);
        Put16(g, 0x08, 0xA000);
        Put16(g, 0x0A, 0xA000);
        Put16(g, 0x10, c.bpsl);
        Put16(g, 0x12, c.entry.width);
        Put16(g, 0x14, c.entry.height);
        g[0x16] = 8;
        g[0x17] = 16;
        g[0x18] = c.planes;
        g[0x19] = c.entry.bitsPerPixel;
        g[0x1A] = 1;
        g[0x1B] = c.entry.memoryModel;
        g[0x1D] = c.pages;
        g[0x1E] = 1;
        const ColourMasks& m = c.entry.masks;
        // The block stores size before position for red, green, blue and the reserved bits,
        // filling 1Fh to 26h.
        uint8_t masks[8] = {m.rSize, m.rPos, m.gSize, m.gPos, m.bSize, m.bPos, m.xSize, m.xPos};
        for (int i = 0; i < 8; ++i)
            g[0x1F + i] = masks[i];
        // Drop explicit zeros so the golden map lists only what is set.
        for (auto it = g.begin(); it != g.end();)
            it = it->second == 0 ? g.erase(it) : ++it;
        ExpectGolden(block, g, 256);
    }
}

TEST(VbeModeInfo, ReportedMasksOfTheDefaultDepths) {
    Adapter a(DefaultModeTable());
    struct Row {
        uint16_t mode;
        uint8_t bpp, r, rp, g, gp, b, bp, x, xp;
    };
    // Pairs are size and position. In 16 bits red is 5 bits at 11, green 6 at 5 and blue 5 at 0;
    // in 15 bits the spare top bit is reported as a reserved field. Palette modes report zeros.
    const Row rows[] = {{0x110, 15, 5, 10, 5, 5, 5, 0, 1, 15},
                        {0x111, 16, 5, 11, 6, 5, 5, 0, 0, 0},
                        {0x112, 24, 8, 16, 8, 8, 8, 0, 0, 0},
                        {0x181, 32, 8, 16, 8, 8, 8, 0, 8, 24},
                        {0x101, 8, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        std::vector<uint8_t> block(256, 0);
        ASSERT_EQ(a.vbe.GetModeInfo(r.mode, block).ax, VbeSuccess);
        EXPECT_EQ(Get16(block, 0x12), 640);
        EXPECT_EQ(block[0x19], r.bpp);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 0x1F, block.begin() + 0x27),
                  (std::vector<uint8_t>{r.r, r.rp, r.g, r.gp, r.b, r.bp, r.x, r.xp}))
            << std::hex << r.mode;
    }
}

TEST(VbeModeInfo, UnknownModesLeaveThePrefilledBlock) {
    Adapter a(DefaultModeTable());
    // The standard modes 03h, 12h and 13h have no information block. 4101h fails too: the linear
    // buffer bit is not stripped to find mode 101h.
    for (uint16_t mode : {0x03, 0x12, 0x13, 0xFF, 0x104, 0x400, 0x4101}) {
        std::vector<uint8_t> block(256, 0xA5);
        EXPECT_EQ(a.vbe.GetModeInfo(mode, block).ax, VbeFailed) << std::hex << mode;
        EXPECT_EQ(block, std::vector<uint8_t>(256, 0xA5)) << std::hex << mode;
    }
    std::vector<uint8_t> small(200, 0xA5);
    EXPECT_EQ(a.vbe.GetModeInfo(0x101, small).ax, VbeFailed);
    EXPECT_EQ(small, std::vector<uint8_t>(200, 0xA5));
    // Seven modes and the short block; failed calls count as well.
    EXPECT_EQ(a.counters.vbeCalls[1], 8u);
}

TEST(VbeModeTable, DefaultTableHasTheShellsModesAndNo320x200x8) {
    std::vector<VbeModeEntry> t = DefaultModeTable();
    EXPECT_EQ(CheckModeTable(t), "");
    // Points into t, so t must stay unchanged and in scope while it is used.
    const VbeModeEntry* m111 = nullptr;
    for (const VbeModeEntry& e : t) {
        if (e.number == 0x111) m111 = &e;
        EXPECT_FALSE(e.width == 320 && e.height == 200 && e.bitsPerPixel == 8);
    }
    // Must end the test on failure, because the lines below dereference the pointer.
    ASSERT_NE(m111, nullptr);
    EXPECT_EQ(m111->width, 640);
    EXPECT_EQ(m111->height, 480);
    EXPECT_EQ(m111->bitsPerPixel, 16);
    EXPECT_EQ(m111->masks, DefaultMasks(16));
}

TEST(VbeModeTable, RefusesBadTables) {
    struct Row {
        const char* name;
        std::vector<VbeModeEntry> modes;
    };
    VbeModeEntry odd = Mode8(0x101, 640, 480);
    odd.bitsPerPixel = 12;
    VbeModeEntry packed16 = Direct(0x101, 640, 480, 16);
    packed16.memoryModel = MemoryModelPacked;
    // Red is 5 bits wide, so moving it to bit 12 makes it cover bits 12 to 16, one past a 16-bit
    // pixel.
    VbeModeEntry wideMask = Direct(0x101, 640, 480, 16);
    wideMask.masks.rPos = 12;
    // Everything but the named defect is otherwise valid. For example, a 640-pixel line at 16 bits
    // needs 1280 bytes, so padding it to 1200 is too short.
    const Row rows[] = {
        {"duplicate", {Mode8(0x101, 640, 480), Mode8(0x101, 800, 600)}},
        {"zero width", {Mode8(0x101, 0, 480)}},
        {"zero height", {Mode8(0x101, 640, 0)}},
        {"short scan line", {Direct(0x101, 640, 480, 16).Padded(1200)}},
        {"number below 100h", {Mode8(0x13, 320, 200)}},
        {"number above 3FFFh", {Mode8(0x4101, 320, 200)}},
        {"unknown depth", {odd}},
        {"depth against model", {packed16}},
        {"mask outside pixel", {wideMask}},
    };
    for (const Row& r : rows)
        EXPECT_NE(CheckModeTable(r.modes), "") << r.name;
    EXPECT_EQ(CheckModeTable({Mode8(0x101, 640, 480), Mode8(0x120, 640, 480)}), "")
        << "two entries of one geometry are allowed";
}

} // namespace
} // namespace platform
