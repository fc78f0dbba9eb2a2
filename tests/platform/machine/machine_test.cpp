// The assembled machine: far pointers into the ROM, window A, the EMS frame and driver header;
// counters and their reset; mode sets reaching the mouse driver; configuration checks.
#include "platform/machine/machine.h"

#include "platform/input/program_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// Builds complete machines from a small configuration and drives them through their device
// objects: VBE, BIOS, DOS, EMS, keyboard, mouse and ports. Most far-pointer tests take an address
// that one service hands out, then read it back with ReadFar to show that the devices and the
// address space agree. The counter tests make a known number of calls and compare totals before
// and after a reset. State carries over from step to step within a test, so a mode set must come
// before the window, mouse or text check that depends on it.
MachineConfig Small() {
    MachineConfig c;
    c.videoMemoryKb = 2048;
    return c;
}

// The buffer starts as A5h, so a byte that ReadFar skipped shows up when zeros are expected. The
// full count is expected for unmapped addresses too, because those read as zeros instead of
// shortening the read.
std::vector<uint8_t> Far(const Machine& m, FarPtr p, size_t n) {
    std::vector<uint8_t> out(n, 0xA5);
    EXPECT_EQ(m.ReadFar(p, out), n);
    return out;
}

// Far pointers lie in memory with the offset word first, then the segment, low bytes first. Bytes
// 00 01 00 C0 give C000:0100.
FarPtr FarAt(const std::vector<uint8_t>& block, size_t at) {
    return {static_cast<uint16_t>(block[at + 2] | block[at + 3] << 8),
            static_cast<uint16_t>(block[at] | block[at + 1] << 8)};
}

TEST(MachineFar, ControllerPointersLeadIntoTheRom) {
    Machine m(Small());
    std::vector<uint8_t> block(256, 0);
    ASSERT_TRUE(m.Vesa().GetControllerInfo(block).Ok());
    auto oem = Far(m, FarAt(block, 0x06), 64);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(oem.data())), 4u);
    // 32 words hold at most 31 modes and the FFFFh that ends the list; a longer default table
    // needs a larger read here.
    auto list = Far(m, FarAt(block, 0x0E), 2 * 32);
    std::vector<uint16_t> modes;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        uint16_t n = static_cast<uint16_t>(list[i] | list[i + 1] << 8);
        if (n == 0xFFFF) break;
        modes.push_back(n);
    }
    // Stops the test on a mismatch, because front() below needs a list that is not empty.
    ASSERT_EQ(modes.size(), DefaultModeTable().size());
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end()));
    EXPECT_EQ(modes.front(), 0x100);
}

TEST(MachineFar, FontPointersReadTheSameGlyphs) {
    Machine m(Small());
    for (uint8_t bh : {0x02, 0x03, 0x04, 0x06}) {
        FontInfo f = m.Bios().GetFontInfo(bh);
        auto bytes = Far(m, f.address, f.glyphs.size());
        // Far returned exactly glyphs.size() bytes, so the three-iterator std::equal stays inside
        // both ranges.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.glyphs.begin())) << int(bh);
    }
}

TEST(MachineFar, EmsDetectionThroughVector67) {
    Machine m(Small());
    FarPtr vector = m.Dos().GetInterruptVector(0x67);
    EXPECT_NE(vector, FarPtr{});
    // A program finds EMS by taking just the segment of vector 67h and comparing the eight bytes
    // at offset 0Ah with the device name; the vector's own offset plays no part.
    auto name = Far(m, {vector.segment, 0x0A}, 8);
    EXPECT_EQ(std::string(name.begin(), name.end()), "EMMXXXX0");
    // DOS answers calls here without a handler address, so vector 21h stays null even on a machine
    // with EMS.
    EXPECT_EQ(m.Dos().GetInterruptVector(0x21), FarPtr{});

    MachineConfig c = Small();
    c.emsPresent = false;
    Machine none(c);
    EXPECT_EQ(none.Dos().GetInterruptVector(0x67), FarPtr{});
    // With a null vector the same probe looks at 0000:000A. It must find zeros there, so that the
    // name comparison fails cleanly.
    auto zero = Far(none, {0, 0x0A}, 8);
    EXPECT_EQ(zero, std::vector<uint8_t>(8, 0));
    auto driver = Far(none, {EmsDriverVector.segment, 0x0A}, 8);
    EXPECT_EQ(driver, std::vector<uint8_t>(8, 0));
}

TEST(MachineFar, WindowAFrameAndUnmappedMemory) {
    Machine m(Small());
    EXPECT_EQ(Far(m, {0xA000, 0}, 4), std::vector<uint8_t>(4, 0)) << "text mode: A000h empty";
    ASSERT_TRUE(m.Vesa().SetMode(0x101).Ok());
    ASSERT_TRUE(m.Vesa().SetWindow(0, 1).Ok());
    m.Vesa().Vram()[65536 + 10] = 0x42;
    EXPECT_EQ(Far(m, {0xA000, 10}, 1)[0], 0x42);
    // 9FFF0h + 1Ah = A000Ah, the same byte as A000:000A, reached from a segment that starts below
    // the window.
    EXPECT_EQ(Far(m, {0x9FFF, 0x1A}, 1)[0], 0x42) << "segment and offset combine linearly";

    auto h = m.Expanded().Allocate(2).value;
    // The arguments are physical page, logical page, handle. Frame pages are 16 KB apart, so
    // physical page 1 appears at E400h and page 3 at EC00h.
    ASSERT_EQ(m.Expanded().Map(1, 1, h), EmsStatus::Ok);
    m.Expanded().LogicalPage(h, 1)[0] = 0x77;
    EXPECT_EQ(Far(m, {0xE400, 0}, 1)[0], 0x77);
    // A read that runs from the frame's end into unmapped memory: the rest is zeros.
    m.Expanded().PhysicalPage(3)[0x3FFF] = 0x55;
    // EC00:3FFF is linear EFFFFh, the last byte of the frame; the two bytes after it start at
    // F0000h. Page 3 was not mapped to a handle, yet its frame bytes still hold what is written.
    EXPECT_EQ(Far(m, {0xEC00, 0x3FFF}, 3), (std::vector<uint8_t>{0x55, 0, 0}));
    EXPECT_EQ(Far(m, {0x5000, 0}, 3), std::vector<uint8_t>(3, 0));
}

TEST(MachineCounters, CountAndReset) {
    Machine m(Small());
    std::vector<uint8_t> block(256);
    m.Vesa().GetModeInfo(0x111, block);
    m.Vesa().SetMode(0x111);
    m.Vesa().SetWindow(0, 1);
    m.Vesa().SetWindow(1, 1);
    m.Io().In8(0x3DA);
    m.Io().In8(0x61);
    m.Bios().GetFontInfo(6);
    auto h = m.Expanded().Allocate(1).value;
    m.Expanded().Map(0, 0, h);
    // The handle owns one page, so logical page 5 is refused. That counts as a failure and leaves
    // emsMaps at 1.
    m.Expanded().Map(0, 5, h);
    const MachineCounters& c = m.Counters();
    EXPECT_EQ(c.vbeCalls[1], 1u);
    EXPECT_EQ(c.vbeCalls[2], 1u);
    EXPECT_EQ(c.vbeCalls[5], 2u);
    EXPECT_EQ(c.windowSets[0], 1u);
    EXPECT_EQ(c.windowSets[1], 1u);
    EXPECT_EQ(c.retraceReads, 1u);
    EXPECT_EQ(c.strayPorts, 1u);
    EXPECT_EQ(c.fontQueries, 1u);
    EXPECT_EQ(c.emsMaps, 1u);
    EXPECT_EQ(c.emsMapFailures, 1u);
    EXPECT_EQ(c.presents, 0u) << "VBE, EMS and port calls never pump or present";

    m.Keys().Push(0x011B);
    for (int i = 0; i < 20; ++i)
        m.Keys().Push(0x1E61);
    // 21 keys were pushed and 15 fit, which leaves 6 dropped.
    EXPECT_EQ(m.Counters().keysDropped, 6u);
    m.ResetCounters();
    const MachineCounters& r = m.Counters();
    EXPECT_EQ(r.vbeCalls[5], 0u);
    EXPECT_EQ(r.emsMaps, 0u);
    EXPECT_EQ(r.keysDropped, 0u);
    // The reset clears the number but not the queue: the 15 keys are still waiting, so this push
    // is dropped at once.
    m.Keys().Push(0x1E61);
    EXPECT_EQ(m.Counters().keysDropped, 1u);
}

// The headless retrace bit follows the number of reads so far. Had the reset restarted that
// number, the two checked reads would be 0 and 1, both in retrace, and the last check would fail.
TEST(MachineCounters, HeadlessRetracePhaseSurvivesAReset) {
    Machine m(Small());
    m.Io().In8(0x3DA);
    m.ResetCounters();
    // Read 1 of the machine (still retrace), then 2 (not): the phase did not restart.
    EXPECT_TRUE(m.Io().In8(0x3DA) & 0x08);
    EXPECT_FALSE(m.Io().In8(0x3DA) & 0x08);
}

TEST(MachineModes, ModeSetsGiveTheMouseItsScreen) {
    Machine m(Small());
    ASSERT_TRUE(m.Vesa().SetMode(0x111).Ok());
    m.Mouse().Reset();
    EXPECT_EQ(m.Mouse().MaxX(), 639);
    EXPECT_EQ(m.Mouse().MaxY(), 479);
    MouseState centre = m.Mouse().CurrentState();
    EXPECT_EQ(centre.x, 320);
    EXPECT_EQ(centre.y, 240);
    ASSERT_TRUE(m.Bios().SetMode(0x03));
    // The range follows the mode at the time of the reset. Text mode gives the mouse a 640x200
    // space, whatever the height of the text picture in pixels.
    m.Mouse().Reset();
    EXPECT_EQ(m.Mouse().MaxX(), 639);
    EXPECT_EQ(m.Mouse().MaxY(), 199);
}

TEST(MachineModes, TextModeSetClearsTheTextScreen) {
    Machine m(Small());
    m.Bios().WriteText("hello");
    // A cell is the attribute in the high byte (07h) and the character in the low byte (68h, 'h').
    EXPECT_EQ(m.Text().Cell(0, 0), 0x0768);
    ASSERT_TRUE(m.Vesa().SetMode(0x03).Ok());
    EXPECT_EQ(m.Text().Cell(0, 0), BlankCell);
    // The transcript keeps what was written even after the screen cells are blanked.
    EXPECT_EQ(m.Text().Transcript(), "hello");
}

TEST(MachineConfigCheck, RefusesBadTablesAndSizes) {
    MachineConfig dup = Small();
    dup.modes = {Mode8(0x101, 640, 480), Mode8(0x101, 640, 480)};
    EXPECT_THROW(Machine{dup}, std::invalid_argument);
    MachineConfig odd = Small();
    odd.videoMemoryKb = 1000;
    EXPECT_THROW(Machine{odd}, std::invalid_argument);
    MachineConfig none = Small();
    none.videoMemoryKb = 0;
    EXPECT_THROW(Machine{none}, std::invalid_argument);
}

TEST(MachineConfigCheck, AbsentDevices) {
    MachineConfig c = Small();
    c.vbePresent = false;
    c.mousePresent = false;
    c.cpuid = false;
    Machine m(c);
    std::vector<uint8_t> block(256, 0);
    std::memcpy(block.data(), "XXXX", 4);
    // Without VBE, AX comes back as the function number that was passed in, which a caller can
    // tell from the success value 004Fh.
    EXPECT_EQ(m.Vesa().GetControllerInfo(block).ax, 0x4F00);
    EXPECT_EQ(block[0], 'X');
    EXPECT_FALSE(m.Mouse().Reset().installed);
    EXPECT_FALSE(m.Processor().IdFlagToggles());
}

TEST(MachineProgramEnd, EndProgramThrowsTheCode) {
    Machine m(Small());
    m.Bios().WriteText("VESA not supported");
    // EndProgram leaves by exception, so the machine is still alive afterwards and its transcript
    // can be checked.
    try {
        m.Dos().EndProgram(7);
        FAIL() << "EndProgram returned";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(m.Text().Transcript(), "VESA not supported");
}

TEST(MachineKeys, ReadsAWaitingKeyWithoutBlocking) {
    Machine m(Small());
    EXPECT_FALSE(m.Keys().ReadKeyNoWait());
    m.Events().InjectKey(0x011B);
    // The injected key arrives without a separate pump call. Reading also removes it; otherwise
    // WaitKey below would return 011Bh instead of 0.
    EXPECT_EQ(m.Keys().ReadKeyNoWait(), 0x011B);
    EXPECT_EQ(m.Keys().WaitKey(), 0) << "headless without a script: 0 at once";
}

} // namespace
} // namespace platform
