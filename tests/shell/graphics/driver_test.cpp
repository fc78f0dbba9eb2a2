// The VESA driver: presence, mode sets, the bank cache (by the machine's call counters),
// pages, MMX detection, the random word and the mouse handler.
#include "test_rig.h"

#include <gtest/gtest.h>

namespace wenlo {
namespace {

using testing::ConfigWith;
using testing::Rig;

TEST(VesaDriverTest, PresenceAndVideoMemory) {
    platform::MachineConfig config;
    config.videoMemoryKb = 8192;
    platform::Machine machine(config);
    GraphicsCore core(machine);
    EXPECT_EQ(core.VesaPresent(), -1);
    // Asked twice because a repeated query must give the same answer, here and for the machine
    // without VBE below. Presence is -1 and absence 0.
    EXPECT_EQ(core.VesaPresent(), -1);
    EXPECT_EQ(core.VideoMemoryBytes(), 8192u * 1024);

    platform::MachineConfig none;
    none.vbePresent = false;
    platform::Machine bare(none);
    GraphicsCore absent(bare);
    EXPECT_EQ(absent.VesaPresent(), 0);
    EXPECT_EQ(absent.VesaPresent(), 0);
}

TEST(VesaDriverTest, Mode13hSetsItsFieldsAndSkipsTheBiosWhenAlreadySet) {
    platform::Machine machine{platform::MachineConfig{}};
    GraphicsCore core(machine);
    // The pixel format is chosen before the mode is set; index 0 goes with the 8-bit mode here.
    core.SetPixelFormatIndex(0);
    const uint64_t before = machine.Counters().biosModeSets;
    core.SetVideoMode(0x13);
    EXPECT_EQ(machine.Counters().biosModeSets, before + 1);

    // These three changes disturb what a mode set establishes, so the checks below can tell that
    // the second call restores it even though it skips the BIOS.
    core.SetClipRect(10, 10, 20, 20);
    machine.Mouse().SetHorizontalRange(0, 5);
    core.State().ModeChanged = false;
    core.SetVideoMode(0x13);
    EXPECT_EQ(machine.Counters().biosModeSets, before + 1);
    EXPECT_EQ(core.ScreenWidth(), 320);
    EXPECT_EQ(core.ScreenHeight(), 200);
    EXPECT_EQ(core.BytesPerLine(), 320);
    EXPECT_EQ(core.BitsPerPixel(), 8);
    EXPECT_EQ(core.LastPage(), 0);
    EXPECT_TRUE(core.State().ModeChanged);
    EXPECT_EQ(core.State().ClipRect, (ClipRectangle{0, 0, 320, 200}));
    // The mouse range ends one past the last pixel, at 320 and 200 rather than 319 and 199.
    EXPECT_EQ(machine.Mouse().MaxX(), 320);
    EXPECT_EQ(machine.Mouse().MaxY(), 200);

    // The whole screen lies in window 0 of the linear mode.
    core.PutPixel(319, 199, 77);
    // The last pixel is byte 199 * 320 + 319 = 63999, below the 65536 of one window.
    EXPECT_EQ(machine.Vesa().Vram()[199 * 320 + 319], 77);
    EXPECT_EQ(core.GetPixel(319, 199), 77);
}

TEST(VesaDriverTest, SettingTheCurrentVbeModeKeepsTheScreen) {
    Rig rig(16);
    const auto& counts = rig.Machine.Counters();
    rig.Core.PutPixel(3, 4, rig.Core.UnpackPixel(0x1234));
    // The counters are indexed by VBE function number; 2 is the mode set.
    const uint64_t modeSets = counts.vbeCalls[2];
    rig.Core.SetVideoMode(0x111);
    EXPECT_EQ(counts.vbeCalls[2], modeSets);
    EXPECT_EQ(rig.Pixel(3, 4), 0x1234u);

    // Another mode goes through 12h (VBE and BIOS) and then the mode itself.
    const uint64_t biosSets = counts.biosModeSets;
    rig.Core.SetVideoMode(0x110);
    EXPECT_EQ(counts.vbeCalls[2], modeSets + 2);
    EXPECT_EQ(counts.biosModeSets, biosSets + 1);
    EXPECT_EQ(rig.Machine.Vesa().State().mode, 0x110);
    // The real mode change cleared the memory, unlike the repeated one above, which kept the
    // pixel.
    EXPECT_EQ(rig.Pixel(3, 4), 0u);
}

TEST(VesaDriverTest, BankCacheSelectsEachWindowOncePerFill) {
    for (uint16_t granularity : {64, 4}) {
        SCOPED_TRACE(granularity);
        Rig rig(ConfigWith({platform::Direct(0x111, 640, 480, 16).Granularity(granularity)}), 0x111,
                16);
        const auto& counts = rig.Machine.Counters();
        // Drops the calls made while the rig set its mode. The reference taken above stays usable,
        // as the counters are reset in place.
        rig.Machine.ResetCounters();
        rig.Core.ClearScreen(0x1F);
        // 614400 / 65536 = 9.375, so ten windows are touched, and each one is set for both window
        // 0 and window 1.
        EXPECT_EQ(counts.windowSets[0], 10u); // 614400 bytes in ten 64 KB windows
        EXPECT_EQ(counts.windowSets[1], 10u);
        rig.Core.FillBox(0, 0, 639, 479, 0x7E0);
        // The clear ended in window 9, so the second fill starts with a change back to the first
        // and again needs ten selections.
        EXPECT_EQ(counts.windowSets[0], 20u);

        // Repeated drawing in the window already selected asks the BIOS nothing.
        rig.Core.PutPixel(10, 470, 1);
        rig.Core.DrawHLine(475, 0, 639, 2);
        rig.Core.DrawString(0, 462, "in one window", 3, 4);
        EXPECT_EQ(counts.windowSets[0], 20u);

        // 4 KB granularity: window 3 is bank 48.
        rig.Core.PutPixel(0, 154, 5); // byte 197120, window 3
        // Positions count in granularity units: window 3 is 3 at 64 KB and 48 at 4 KB.
        EXPECT_EQ(rig.Machine.Vesa().State().windowPosition[0], 3 * 64 / granularity);
        EXPECT_EQ(rig.Machine.Vesa().State().windowPosition[1], 3 * 64 / granularity);
    }
}

TEST(VesaDriverTest, FirstDrawingAfterAModeSetSelectsTheWindow) {
    Rig rig(16);
    // Brings the cache to window 0, so that the next pixel needs no selection and the counter can
    // show it.
    rig.Core.PutPixel(0, 0, 1);
    rig.Machine.ResetCounters();
    rig.Core.PutPixel(1, 0, 1);
    EXPECT_EQ(rig.Machine.Counters().windowSets[0], 0u);
    // Even setting the mode already in use must forget the cached window; otherwise the next pixel
    // would be drawn without selecting one.
    rig.Core.SetVideoMode(0x111);
    rig.Core.PutPixel(1, 0, 1);
    EXPECT_EQ(rig.Machine.Counters().windowSets[0], 1u);
}

TEST(VesaDriverTest, OddGranularitiesEndTheModeSet) {
    for (uint16_t granularity : {0, 3, 128}) {
        SCOPED_TRACE(granularity);
        Rig rig(ConfigWith({platform::Direct(0x111, 640, 480, 16).Granularity(granularity)}), 0x111,
                16);
        // Granularities of 0, 3 and 128 are no power of two up to 64, so a search for the matching
        // shift has to stop by itself. The limit of 6 corresponds to 1 KB, as 64 >> 6 = 1.
        EXPECT_LE(rig.Core.State().GranularityShift, 6);
    }
    // A granularity reported as 0 means 64 KB windows, as the adapter treats it.
    Rig zero(ConfigWith({platform::Direct(0x111, 640, 480, 16).Granularity(0)}), 0x111, 16);
    EXPECT_EQ(zero.Core.State().GranularityShift, 0);
    // Byte 300 * 1280 + 200 = 384200 lies in window 5, so a wrong shift would put the pixel
    // elsewhere.
    zero.Core.PutPixel(100, 300, zero.Core.UnpackPixel(0x5555));
    EXPECT_EQ(zero.Pixel(100, 300), 0x5555u);
}

TEST(VesaDriverTest, PagesAreClampedAndShown) {
    Rig rig(16);
    GraphicsCore& core = rig.Core;
    const int16_t last = core.LastPage();
    // Page 2 is shown further down, so at least three pages are needed.
    ASSERT_GT(last, 1);
    core.SetActivePage(-1);
    EXPECT_EQ(core.ActivePage(), 0);
    // The active page is clamped to the nearest valid one, whereas SetVisualPage below ignores a
    // number out of range.
    core.SetActivePage(int16_t(last + 5));
    EXPECT_EQ(core.ActivePage(), last);
    EXPECT_EQ(core.State().ActiveLineOffset, uint32_t(last) * 480);

    // Drawing goes to the active page.
    core.SetActivePage(1);
    core.PutPixel(2, 3, core.UnpackPixel(0x4321));
    const size_t at = (480 + 3) * 1280 + 4;
    EXPECT_EQ(rig.Machine.Vesa().Vram()[at], 0x21);
    EXPECT_EQ(rig.Pixel(2, 3), 0u);

    auto& counts = rig.Machine.Counters();
    rig.Machine.ResetCounters();
    core.SetVisualPage(0); // already shown
    core.SetVisualPage(-1);
    core.SetVisualPage(int16_t(last + 1));
    // Function 7 sets the display start. An ignored request must neither call it nor wait for the
    // retrace.
    EXPECT_EQ(counts.vbeCalls[7], 0u);
    EXPECT_EQ(counts.retraceReads, 0u);
    core.SetVisualPage(2);
    EXPECT_EQ(counts.vbeCalls[7], 1u);
    // The display start is given in lines: 2 * 480 = 960.
    EXPECT_EQ(rig.Machine.Vesa().State().displayStartY, 960);
    EXPECT_EQ(core.State().VisualLineOffset, 960u);
    EXPECT_EQ(core.State().VisualPage, 2);
}

TEST(VesaDriverTest, PagesPastLine65535AreDrawnInPlaceButNeverShown) {
    // 320x1024 bytes a page: page 64 starts at line 65536.
    Rig rig(ConfigWith({platform::Mode8(0x150, 320, 1024)}, 21504), 0x150, 8);
    ASSERT_GE(rig.Core.LastPage(), 64);
    rig.Core.SetActivePage(64);
    rig.Core.PutPixel(7, 2, 99);
    const auto vram = rig.Machine.Vesa().Vram();
    EXPECT_EQ(vram[(65536 + 2) * 320 + 7], 99);
    EXPECT_EQ(vram[2 * 320 + 7], 0); // a 16-bit row sum would have wrapped onto page 0

    // Its start line, 65536, does not fit in 16 bits, so the request is ignored and page 0 stays
    // shown. Page 63 starts at 64512 and is the last one that fits.
    rig.Core.SetVisualPage(64);
    EXPECT_EQ(rig.Core.State().VisualPage, 0);
    rig.Core.SetVisualPage(63);
    EXPECT_EQ(rig.Machine.Vesa().State().displayStartY, 63 * 1024);
}

TEST(VesaDriverTest, TargetDescriptionFollowsTheMode) {
    Rig rig(ConfigWith({platform::Mode8(0x105, 1024, 768).Padded(1100)}), 0x105, 8);
    EXPECT_EQ(rig.Core.ScreenWidth(), 1024);
    EXPECT_EQ(rig.Core.ScreenHeight(), 768);
    EXPECT_EQ(rig.Core.BytesPerLine(), 1100);
    EXPECT_EQ(rig.Core.BitsPerPixel(), 8);
    // Pages are counted by the padded line, not the visible width: 4194304 / (1100 * 768) gives 4
    // whole pages, so the last is 3.
    EXPECT_EQ(rig.Core.LastPage(), 4096 * 1024 / (1100 * 768) - 1);
}

TEST(VesaDriverTest, MmxDetection) {
    struct Case {
        bool Cpuid, Mmx;
        int16_t Expected;
    };
    // The first case has MMX but no CPUID; without the instruction there is no way to ask, so the
    // answer is 0.
    for (const Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, -1}}) {
        platform::MachineConfig config;
        config.cpuid = c.Cpuid;
        config.mmx = c.Mmx;
        platform::Machine machine(config);
        GraphicsCore core(machine);
        EXPECT_EQ(core.MmxPresent(), c.Expected);
        // Detection only reports: the enabled flag stays 0 even where MMX is found.
        EXPECT_EQ(core.State().MmxEnabled, 0);
    }
}

TEST(VesaDriverTest, RandomWordReadsTimerTwoAndRepeatsPerSeed) {
    platform::Machine first{platform::MachineConfig{}}, second{platform::MachineConfig{}};
    GraphicsCore a(first), b(second);
    bool varies = false;
    uint32_t previous = a.RandomWord();
    // The result is dropped, but the call keeps the second machine in step with the first; without
    // it the values compared below would be one draw apart.
    b.RandomWord();
    for (int i = 0; i < 20; ++i) {
        const uint32_t value = a.RandomWord();
        EXPECT_EQ(value, b.RandomWord());
        EXPECT_LE(value, 0xFFFFu);
        varies |= value != previous;
        previous = value;
    }
    EXPECT_TRUE(varies);
    // No read or write went to a port the machine does not know.
    EXPECT_EQ(first.Counters().strayPorts, 0u);
}

TEST(VesaDriverTest, MouseHandlerFollowsTheDriverUpToOnePastTheEdge) {
    platform::Machine machine{platform::MachineConfig{}};
    {
        // The inner block ends the core's life while the machine lives on, which the events after
        // it rely on.
        GraphicsCore core(machine);
        core.SetPixelFormatIndex(2);
        core.SetVideoMode(0x111);
        machine.Mouse().InjectMove(100, 50);
        // Injected events reach the handler when the machine is pumped, so each check follows a
        // Pump.
        machine.Pump();
        EXPECT_EQ(core.State().Mouse.X, 100);
        EXPECT_EQ(core.State().Mouse.Y, 50);
        machine.Mouse().InjectButton(platform::MouseButton::Left, true);
        machine.Pump();
        EXPECT_EQ(core.State().Mouse.Buttons, 1);
        machine.Mouse().InjectMove(5000, 5000);
        machine.Pump();
        // The position stops at 640 and 480, one past the last pixel, in line with the range the
        // mode set gives the mouse.
        EXPECT_EQ(core.State().Mouse.X, 640);
        EXPECT_EQ(core.State().Mouse.Y, 480);
    }
    // The handler went with the library: later events reach nothing.
    machine.Mouse().InjectMove(10, 10);
    machine.Pump();
}

} // namespace
} // namespace wenlo
