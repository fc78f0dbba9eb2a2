// Mode sets, bank windows and the display start of the emulated adapter: what each mode set
// resets, window bases at several granularities (past the end included), a random write test
// through window A against a flat copy, and the display start with padded scan lines.
#include "platform/vesa/vbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace platform {
namespace {

// Exercises the adapter's changeable state: current mode, bank windows, display start, palette and
// video memory. Tests set a mode first, since the window and display start calls depend on it,
// then compare what the VBE calls report with the card state and the bytes in Vram. Successful
// mode sets reset that state, while refused ones must leave it alone. Behind the visible memory
// lies slack, where window A lands when a position is past the end or runs over it. The random
// test checks the bank arithmetic against a flat array.
struct Adapter {
    explicit Adapter(std::vector<VbeModeEntry> modes, uint32_t kb = 1024)
        : card(modes, kb, counters), vbe(card, counters, true) {}
    MachineCounters counters;
    VideoCard card;
    Vbe vbe;
};

TEST(VbeModeSet, ResetsWindowsDisplayStartDacAndMemory) {
    Adapter a({Direct(0x111, 640, 480, 16), Mode8(0x101, 640, 480)});
    ASSERT_TRUE(a.vbe.SetMode(0x111).Ok());
    // The registers, two palette entries and the whole memory are changed first, so a reset that
    // misses one of them is visible below.
    ASSERT_TRUE(a.vbe.SetWindow(0, 3).Ok());
    ASSERT_TRUE(a.vbe.SetWindow(1, 4).Ok());
    ASSERT_TRUE(a.vbe.SetDisplayStart(0, 480).Ok());
    a.card.Palette().SetEntry(1, {1, 2, 3});
    a.card.Palette().SetEntry(200, {9, 9, 9});
    std::fill(a.vbe.Vram().begin(), a.vbe.Vram().end(), uint8_t{0x5A});

    // Bit 15 keeps the memory, but still resets the registers.
    ASSERT_TRUE(a.vbe.SetMode(0x8101).Ok());
    // GetMode returns the number without bit 15.
    EXPECT_EQ(a.vbe.GetMode().bx, 0x101);
    EXPECT_EQ(a.vbe.GetWindow(0).dx, 0);
    EXPECT_EQ(a.vbe.GetWindow(1).dx, 0);
    EXPECT_EQ(a.vbe.GetDisplayStart().dx, 0);
    EXPECT_EQ(a.vbe.State().displayStart, 0u);
    EXPECT_EQ(a.card.Palette().Entry(1), (Rgb6{0, 0, 0x2A}));
    EXPECT_EQ(a.card.Palette().Entry(200), (Rgb6{}));
    EXPECT_EQ(a.card.Palette().Entry(15), (Rgb6{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(a.card.Palette().Entry(6), (Rgb6{0x2A, 0x15, 0x00}));
    EXPECT_TRUE(
        std::all_of(a.vbe.Vram().begin(), a.vbe.Vram().end(), [](uint8_t b) { return b == 0x5A; }));

    // Without bit 15 the same kind of mode set clears the whole video memory.
    ASSERT_TRUE(a.vbe.SetMode(0x111).Ok());
    EXPECT_TRUE(
        std::all_of(a.vbe.Vram().begin(), a.vbe.Vram().end(), [](uint8_t b) { return b == 0; }));
}

TEST(VbeModeSet, RefusedModesChangeNothing) {
    Adapter a({Direct(0x111, 640, 480, 16), Mode8(0x107, 1280, 1024)}, 1024);
    ASSERT_TRUE(a.vbe.SetMode(0x111).Ok());
    ASSERT_TRUE(a.vbe.SetWindow(0, 2).Ok());
    a.vbe.Vram()[5] = 7;
    // 4111h asks for a linear buffer; 105h and 3FFFh are not in the table; 107h is, but needs
    // 1310720 bytes and the card has 1048576; 04h and 11h are standard numbers this adapter does
    // not offer.
    for (uint16_t bx : {0x4111, 0x0105, 0x0107, 0x0004, 0x0011, 0x3FFF}) {
        EXPECT_EQ(a.vbe.SetMode(bx).ax, VbeFailed) << std::hex << bx;
        EXPECT_EQ(a.vbe.GetMode().bx, 0x111);
        EXPECT_EQ(a.vbe.GetWindow(0).dx, 2);
        EXPECT_EQ(a.vbe.Vram()[5], 7);
    }
}

TEST(VbeModeSet, StandardModesThroughBothServices) {
    Adapter a({Mode8(0x101, 640, 480)});
    struct Row {
        uint16_t mode;
        ModeKind kind;
        uint16_t width, height;
    };
    const Row rows[] = {{0x03, ModeKind::Text80, 640, 400},
                        {0x01, ModeKind::Text40, 640, 400},
                        {0x12, ModeKind::Planar, 640, 480},
                        {0x13, ModeKind::Packed8, 320, 200}};
    for (const Row& r : rows) {
        ASSERT_TRUE(a.card.SetStandardMode(static_cast<uint8_t>(r.mode), false));
        EXPECT_EQ(a.vbe.GetMode().bx, r.mode);
        EXPECT_EQ(a.vbe.State().kind, r.kind);
        EXPECT_EQ(a.vbe.State().width, r.width);
        EXPECT_EQ(a.vbe.State().height, r.height);
        EXPECT_FALSE(a.vbe.State().vbeMode);
        // Going back to a VBE mode in between makes the next call change the mode for real,
        // instead of passing on what SetStandardMode left behind.
        ASSERT_TRUE(a.vbe.SetMode(0x101).Ok());
        ASSERT_TRUE(a.vbe.SetMode(r.mode).Ok()); // 4F02h takes the standard numbers too
        EXPECT_EQ(a.vbe.GetMode().bx, r.mode);
    }
    EXPECT_FALSE(a.card.SetStandardMode(0x04, false));
    // The refused mode 04h leaves 13h, the last row of the table, in place.
    EXPECT_EQ(a.vbe.GetMode().bx, 0x13);
}

TEST(VbeModeSet, Mode13ClearsItsScreenAndShowsVramZeroWhateverTheWindow) {
    Adapter a({Mode8(0x101, 640, 480)});
    ASSERT_TRUE(a.vbe.SetMode(0x101).Ok());
    std::fill(a.vbe.Vram().begin(), a.vbe.Vram().end(), uint8_t{0x11});
    ASSERT_TRUE(a.vbe.SetWindow(0, 5).Ok());
    ASSERT_TRUE(a.card.SetStandardMode(0x13, false));
    // Just the 320 x 200 = 64000 bytes of the screen are cleared; the byte after them keeps its
    // old value.
    EXPECT_EQ(a.vbe.Vram()[63999], 0);
    EXPECT_EQ(a.vbe.Vram()[64000], 0x11);
    EXPECT_EQ(a.vbe.SetWindow(0, 3).ax, VbeInvalidInMode);
    EXPECT_EQ(a.vbe.GetWindow(0).ax, VbeInvalidInMode);
    EXPECT_EQ(a.vbe.SetDisplayStart(0, 1).ax, VbeInvalidInMode);
    // Bank 5 was selected before the switch, yet window A now starts at byte 0 of video memory.
    a.vbe.WindowA()[100] = 0x42;
    EXPECT_EQ(a.vbe.Vram()[100], 0x42);
}

struct WindowRow {
    uint16_t granularityKb;
    uint16_t position;
    uint16_t ax;
    uint64_t base; // what window A shows; 1024 KB = the slack
};

TEST(VbeWindows, BasesAtEachGranularity) {
    // The base is position times granularity, with granularity 0 taken as 64 KB. A base at or past
    // the end is refused: 4 KB x 256 is exactly 1 MB, and 3 KB x 342 is 1050624. 4 KB x 255 is
    // accepted although most of that window lies beyond the end. After a refusal the window shows
    // the slack and not its previous bank.
    const uint64_t end = 1024 * 1024;
    const WindowRow rows[] = {
        {64, 0, VbeSuccess, 0},           {64, 1, VbeSuccess, 65536},
        {64, 15, VbeSuccess, 15 * 65536}, {64, 16, VbeFailed, end},
        {64, 0xFFFF, VbeFailed, end},     {4, 16, VbeSuccess, 65536},
        {4, 255, VbeSuccess, 255 * 4096}, {4, 256, VbeFailed, end},
        {1, 1, VbeSuccess, 1024},         {1, 1023, VbeSuccess, 1023 * 1024},
        {1, 1024, VbeFailed, end},        {0, 3, VbeSuccess, 3 * 65536},
        {3, 5, VbeSuccess, 5 * 3072},     {3, 342, VbeFailed, end},
    };
    for (const WindowRow& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "granularity " << r.granularityKb << " position " << r.position);
        Adapter a({Mode8(0x101, 640, 480).Granularity(r.granularityKb)});
        ASSERT_TRUE(a.vbe.SetMode(0x101).Ok());
        EXPECT_EQ(a.vbe.SetWindow(0, r.position).ax, r.ax);
        EXPECT_EQ(a.vbe.State().windowBase[0], r.base);
        // The requested position is reported back even when the call failed.
        EXPECT_EQ(a.vbe.GetWindow(0).dx, r.position);
        EXPECT_EQ(a.counters.scratchWindows, r.ax == VbeSuccess ? 0u : 1u);
        // A refused position still counts as a window set.
        EXPECT_EQ(a.counters.windowSets[0], 1u);
    }
}

TEST(VbeWindows, WindowBIsStoredButNeverAddressed) {
    Adapter a({Mode8(0x101, 640, 480)});
    ASSERT_TRUE(a.vbe.SetMode(0x101).Ok());
    ASSERT_TRUE(a.vbe.SetWindow(1, 2).Ok());
    EXPECT_EQ(a.vbe.GetWindow(1).dx, 2);
    // Moving window B leaves window A's base where the mode set put it.
    EXPECT_EQ(a.vbe.State().windowBase[0], 0u);
    EXPECT_EQ(a.vbe.SetWindow(2, 0).ax, VbeFailed);
    // The call for window 2 is not added to window B's count.
    EXPECT_EQ(a.counters.windowSets[1], 1u);
}

TEST(VbeWindows, WindowPastTheEndContinuesIntoSlackNotIntoVram) {
    // 640x480x8 in 320 KB at 4 KB granularity: position 79 starts 4 KB before the end.
    Adapter a({Mode8(0x101, 640, 480).Granularity(4)}, 320);
    ASSERT_TRUE(a.vbe.SetMode(0x101).Ok());
    ASSERT_TRUE(a.vbe.SetWindow(0, 79).Ok());
    auto w = a.vbe.WindowA();
    std::fill(w.begin(), w.end(), uint8_t{0xEE});
    auto vram = a.vbe.Vram();
    EXPECT_EQ(vram.size(), 320u * 1024);
    // The window starts at 323584 and memory ends at 327680, so 4096 of the 65536 bytes land in
    // video memory. An exact count also shows that the other 61440 did not wrap round to the
    // start.
    EXPECT_EQ(std::count(vram.begin(), vram.end(), 0xEE), 4096);
    EXPECT_EQ(vram[79 * 4096 - 1], 0);
}

TEST(VbeWindows, RandomWritesThroughWindowAMatchAFlatCopy) {
    for (uint16_t granularity : {64, 4}) {
        SCOPED_TRACE(granularity);
        Adapter a({Direct(0x111, 640, 480, 16).Granularity(granularity)}, 1024);
        ASSERT_TRUE(a.vbe.SetMode(0x111).Ok());
        std::vector<uint8_t> flat(1024 * 1024, 0);
        std::mt19937 random(granularity);
        const uint32_t step = granularity * 1024u;
        // The last bank whose full 64 KB lies inside memory: 15 at 64 KB granularity, 240 at 4 KB.
        // This keeps the flat index in range and the slack out of the test.
        const uint32_t lastBank = (1024 * 1024 - 65536) / step;
        for (int i = 0; i < 2000; ++i) {
            uint16_t bank = static_cast<uint16_t>(random() % (lastBank + 1));
            uint32_t offset = random() % 65536;
            // Cuts the run at the end of the window, so window[offset + k] stays inside it.
            uint32_t length = std::min<uint32_t>(1 + random() % 300, 65536 - offset);
            ASSERT_TRUE(a.vbe.SetWindow(0, bank).Ok());
            auto window = a.vbe.WindowA(); // taken again after every 4F05h
            for (uint32_t k = 0; k < length; ++k) {
                auto value = static_cast<uint8_t>(random());
                window[offset + k] = value;
                // At 4 KB granularity neighbouring banks overlap, so one byte can be written
                // through several of them. The flat copy matches only if they all resolve to the
                // same address.
                flat[size_t{bank} * step + offset + k] = value;
            }
            // Reads through the window see what the flat copy holds.
            uint32_t probe = random() % 65536;
            ASSERT_EQ(window[probe], flat[size_t{bank} * step + probe]);
        }
        // Bytes that were not written compare equal as well, because the mode set cleared the
        // memory.
        EXPECT_TRUE(std::equal(flat.begin(), flat.end(), a.vbe.Vram().begin()));
    }
}

TEST(VbeDisplayStart, ArithmeticWithPaddingAndDepth) {
    struct Row {
        VbeModeEntry mode;
        uint16_t cx, dx;
        uint16_t ax;
        uint64_t offset;
    };
    const Row rows[] = {
        {Direct(0x111, 640, 480, 16), 0, 480, VbeSuccess, 480u * 1280},
        {Direct(0x111, 640, 480, 16).Padded(2048), 0, 480, VbeSuccess, 480u * 2048},
        {Direct(0x111, 640, 480, 16).Padded(2048), 3, 1, VbeSuccess, 2048 + 6},
        {Direct(0x112, 640, 480, 24), 1, 2, VbeSuccess, 2 * 1920 + 3},
        {Direct(0x180, 320, 200, 32), 2, 1, VbeSuccess, 1280 + 8},
        {Mode8(0x101, 640, 480).Granularity(4), 5, 10, VbeSuccess, 6405},
        {Mode8(0x101, 640, 480), 0, 1638, VbeSuccess, 1638u * 640}, // last line in 1 MB
        {Mode8(0x101, 640, 480), 0, 1639, VbeFailed, 0},
        {Direct(0x111, 640, 480, 16).Padded(2048), 0, 512, VbeFailed, 0},
    };
    for (const Row& r : rows) {
        Adapter a({r.mode}, 1024);
        ASSERT_TRUE(a.vbe.SetMode(r.mode.number).Ok());
        EXPECT_EQ(a.vbe.SetDisplayStart(r.cx, r.dx).ax, r.ax) << r.dx;
        EXPECT_EQ(a.vbe.State().displayStart, r.offset) << r.dx;
        auto got = a.vbe.GetDisplayStart();
        // A refused start leaves the zeros from the mode set, yet the call is still counted below.
        EXPECT_EQ(got.cx, r.ax == VbeSuccess ? r.cx : 0);
        EXPECT_EQ(got.dx, r.ax == VbeSuccess ? r.dx : 0);
        EXPECT_EQ(a.counters.displayStartSets, 1u);
    }
}

TEST(VbeScanLine, ReportsGeometryAndRefusesToSet) {
    Adapter a({Direct(0x111, 640, 480, 16).Padded(2048), Mode8(0x101, 640, 480)}, 1024);
    ASSERT_TRUE(a.vbe.SetMode(0x111).Ok());
    VbeScanLineResult r = a.vbe.GetScanLineLength();
    EXPECT_EQ(r.ax, VbeSuccess);
    EXPECT_EQ(r.bx, 2048);
    // The pixel count includes the padding: 2048 bytes at 2 per pixel is 1024, not 640. The line
    // count is what the memory holds, 1 MB / 2048 = 512, not the visible 480.
    EXPECT_EQ(r.cx, 1024);
    EXPECT_EQ(r.dx, 512);
    EXPECT_EQ(a.vbe.SetScanLineLength(800).ax, VbeNotSupported);
    ASSERT_TRUE(a.vbe.SetMode(0x03).Ok());
    EXPECT_EQ(a.vbe.GetScanLineLength().ax, VbeInvalidInMode);
}

} // namespace
} // namespace platform
