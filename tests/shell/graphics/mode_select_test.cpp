// The mode-selection module: every fixed-resolution entry against the default mode table, the
// trap modes (planar 8-bit, 5:5:5 reported as 16, duplicates, 24 next to 32), the fallback to
// mode 13h, the fatal ends in text mode, mode names, text mode and the block wrappers.
#include "test_rig.h"

#include "platform/input/program_end.h"
#include "shell/graphics/image_blocks.h"
#include "shell/graphics/mode_select.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wenlo {
namespace {

using platform::Direct;
using platform::Mode8;

// Members initialise in declaration order, whatever the initialiser list says: Core is built on
// Machine and Modes on Core, so Machine must stay first and Modes last.
struct Shell {
    platform::Machine Machine;
    GraphicsCore Core;
    Svga Modes;
    explicit Shell(platform::MachineConfig config = {})
        : Machine(std::move(config)), Core(Machine), Modes(Core) {}
    // Asks the machine's VESA BIOS instead of the module, so a test sees the mode that was really
    // set and not what the module believes it set.
    uint16_t CurrentMode() { return Machine.Vesa().GetMode().bx; }
};

platform::MachineConfig WithModes(std::vector<platform::VbeModeEntry> modes) {
    return testing::ConfigWith(std::move(modes), 8192);
}

// Runs `call`, which must end the program; returns the exit code.
template <class Call> std::optional<int> EndCode(Call call) {
    // The end of the program arrives as a ProgramEnded exception. It is caught by type, so any
    // other exception still passes through and fails the test under its own name.
    try {
        call();
    } catch (const platform::ProgramEnded& ended) {
        return ended.code;
    }
    // An empty optional never equals an int, so a call that returns normally fails the comparison
    // with FatalExitCode.
    return std::nullopt;
}

using Entry = void (Svga::*)(int16_t);

TEST(ModeSelectTest, TheShellsModeIs111h) {
    Shell shell;
    // Read before any mode set, which proves that the 2 expected below comes from SetMode640x480.
    EXPECT_EQ(shell.Modes.PixelFormatIndex(), 0);
    shell.Modes.SetMode640x480(16);
    EXPECT_EQ(shell.CurrentMode(), 0x111);
    EXPECT_EQ(shell.Modes.PixelFormatIndex(), 2);
    EXPECT_EQ(shell.Core.State().BytesPerPixel, 2);
    EXPECT_EQ(shell.Core.BitsPerPixel(), 16);
    EXPECT_EQ(shell.Core.ScreenWidth(), 640);
    EXPECT_EQ(shell.Core.State().Font.Height, 16);
}

TEST(ModeSelectTest, FixedResolutionEntriesOnTheDefaultTable) {
    struct Case {
        Entry Call;
        int16_t Bits;
        uint16_t Mode;
        uint16_t FontHeight;
    };
    // The 8-bit 320x200 row expects 13h, the standard VGA mode, while the other depths of that
    // size expect VESA numbers. The 320x200 rows take the 8-line font and the larger sizes the
    // 16-line one.
    const Case cases[] = {
        {&Svga::SetMode320x200, 8, 0x13, 8},      {&Svga::SetMode320x200, 15, 0x10D, 8},
        {&Svga::SetMode320x200, 16, 0x10E, 8},    {&Svga::SetMode320x200, 24, 0x10F, 8},
        {&Svga::SetMode320x200, 32, 0x180, 8},    {&Svga::SetMode640x400, 8, 0x100, 16},
        {&Svga::SetMode640x480, 8, 0x101, 16},    {&Svga::SetMode640x480, 15, 0x110, 16},
        {&Svga::SetMode640x480, 24, 0x112, 16},   {&Svga::SetMode640x480, 32, 0x181, 16},
        {&Svga::SetMode800x600, 8, 0x103, 16},    {&Svga::SetMode800x600, 15, 0x113, 16},
        {&Svga::SetMode800x600, 16, 0x114, 16},   {&Svga::SetMode800x600, 24, 0x115, 16},
        {&Svga::SetMode800x600, 32, 0x182, 16},   {&Svga::SetMode1024x768, 8, 0x105, 16},
        {&Svga::SetMode1024x768, 16, 0x117, 16},  {&Svga::SetMode1024x768, 32, 0x183, 16},
        {&Svga::SetMode1280x1024, 8, 0x107, 16},  {&Svga::SetMode1280x1024, 24, 0x11B, 16},
        {&Svga::SetMode1280x1024, 32, 0x184, 16},
    };
    // One shell runs through the whole table, so each mode is also set on top of the one before
    // it, with changes of depth and font height in between.
    Shell shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Mode);
        (shell.Modes.*c.Call)(c.Bits);
        EXPECT_EQ(shell.CurrentMode(), c.Mode);
        EXPECT_EQ(shell.Core.BitsPerPixel(), c.Bits);
        EXPECT_EQ(shell.Core.State().Font.Height, c.FontHeight);
    }
    // Resolutions the default table lacks end the program, whatever the depth.
    const Entry missing[] = {
        &Svga::SetMode320x240,   &Svga::SetMode320x400,   &Svga::SetMode320x480,
        &Svga::SetMode400x300,   &Svga::SetMode512x384,   &Svga::SetMode640x350,
        &Svga::SetMode720x480,   &Svga::SetMode720x576,   &Svga::SetMode1152x864,
        &Svga::SetMode1280x960,  &Svga::SetMode1600x1200, &Svga::SetMode1920x1080,
        &Svga::SetMode1920x1200, &Svga::SetMode1920x1440, &Svga::SetMode2048x1536};
    // A new shell for each entry, because a fatal end leaves the machine in text mode and would
    // colour the next result.
    for (const Entry call : missing) {
        Shell absent;
        EXPECT_EQ(EndCode([&] { (absent.Modes.*call)(16); }), FatalExitCode);
    }
}

TEST(ModeSelectTest, RarerResolutionsAndTheTrapModes) {
    // The traps depend on this order and these numbers. Planar 100h comes before the usable 104h,
    // so a search by size and depth alone would stop too early. 131h is listed before 130h with
    // the same size and depth, and 130h is expected, so the place in the list does not decide.
    Shell shell(WithModes({
        Mode8(0x100, 640, 480).Planar(), Mode8(0x104, 640, 480),
        Direct(0x110, 800, 600, 15).ReportAs(16), Direct(0x120, 800, 600, 16),
        Direct(0x131, 1024, 768, 16).Padded(2048), Direct(0x130, 1024, 768, 16),
        Direct(0x140, 640, 480, 24), Direct(0x141, 640, 480, 32),
        Mode8(0x150, 1152, 864).Padded(2048), Direct(0x151, 720, 576, 16).Granularity(4),
        Direct(0x152, 320, 240, 24), Mode8(0x401, 1920, 1080), // beyond the searched numbers
    }));
    struct Case {
        Entry Call;
        int16_t Bits;
        uint16_t Mode;
    };
    // The 640x480 rows for 24 and 32 bits must each find their own mode, so neither depth may
    // stand in for the other.
    const Case cases[] = {
        {&Svga::SetMode640x480, 8, 0x104},  // the planar 8-bit mode is passed over
        {&Svga::SetMode800x600, 16, 0x120}, // 5:5:5 reported as 16 is not 16-bit
        {&Svga::SetMode1024x768, 16, 0x130}, {&Svga::SetMode640x480, 24, 0x140},
        {&Svga::SetMode640x480, 32, 0x141},  {&Svga::SetMode1152x864, 8, 0x150},
        {&Svga::SetMode720x576, 16, 0x151},  {&Svga::SetMode320x240, 24, 0x152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Mode);
        (shell.Modes.*c.Call)(c.Bits);
        EXPECT_EQ(shell.CurrentMode(), c.Mode);
    }
    // Depends on the last case above being 320x240, which takes the 8-line font; a case added
    // after it can change this value.
    EXPECT_EQ(shell.Core.State().Font.Height, 8);

    struct Missing {
        Entry Call;
        int16_t Bits;
    };
    // Only the first element spells out its type, and the list takes its element type from it. The
    // 5:5:5 mode that reports 16 is not found at 15 either, 32 bits does not settle for the 24-bit
    // mode, 12 matches no entry, and 320x200 is absent from the table.
    for (const Missing m : {Missing{&Svga::SetMode800x600, 15},
                            {&Svga::SetMode320x240, 32},
                            {&Svga::SetMode640x480, 12},
                            {&Svga::SetMode1920x1080, 8},
                            {&Svga::SetMode320x200, 16}}) {
        Shell fresh(WithModes({Direct(0x110, 800, 600, 15).ReportAs(16),
                               Direct(0x152, 320, 240, 24), Mode8(0x401, 1920, 1080)}));
        EXPECT_EQ(EndCode([&] { (fresh.Modes.*m.Call)(m.Bits); }), FatalExitCode);
        // The message is of use only if the screen is back in text mode, so the mode and the
        // transcript are checked together.
        EXPECT_EQ(fresh.CurrentMode(), 0x03);
        EXPECT_NE(fresh.Machine.Text().Transcript().find("VESA: Mode not found"),
                  std::string::npos);
    }
}

TEST(ModeSelectTest, NoVesaBiosEndsAfterAKey) {
    platform::MachineConfig config;
    config.vbePresent = false;
    for (int which = 0; which < 2; ++which) {
        Shell shell(config);
        // The key must be queued before the call: the module waits for one before it ends, and
        // nothing else in the test presses it.
        shell.Machine.Keys().Push(0x1C0D);
        const auto code = EndCode([&] {
            // Both an entry that sets a mode and one that only asks for a name must end the same
            // way.
            if (which == 0)
                shell.Modes.SetMode640x480(16);
            else
                shell.Modes.VesaModeName(0);
        });
        EXPECT_EQ(code, FatalExitCode);
        EXPECT_EQ(shell.Machine.Text().Transcript(), "VESA not supported\r\n");
        EXPECT_EQ(shell.Machine.Keys().Pending(), 0u); // the key was awaited
        // Read from the BIOS video state and not through CurrentMode, which asks the VESA BIOS
        // that this configuration leaves out.
        EXPECT_EQ(shell.Machine.Video().State().mode, 0x03);
    }
}

TEST(ModeSelectTest, ModeNamesCountEveryUsableDepth) {
    Shell shell;
    // The argument is a position in the mode list, not a mode number: 0 gives 100h and 2 gives
    // 102h. The 4-bit mode is named too, though no entry above selects it.
    EXPECT_EQ(shell.Modes.VesaModeName(0), "640x400 8 Bits (100h)");
    EXPECT_EQ(shell.Modes.VesaModeName(2), "800x600 4 Bits (102h)");
    std::vector<std::string> names;
    // The loop has no upper bound and relies on the empty name that marks the end of the list.
    for (int16_t i = 0;; ++i) {
        std::string name = shell.Modes.VesaModeName(i);
        if (name.empty()) break;
        names.push_back(name);
    }
    EXPECT_EQ(names.size(), shell.Machine.Config().modes.size());
    EXPECT_NE(std::find(names.begin(), names.end(), "640x480 16 Bits (111h)"), names.end());
    EXPECT_EQ(names.back(), "1280x1024 32 Bits (184h)");
    // A negative position gives the same empty name as one past the end.
    EXPECT_EQ(shell.Modes.VesaModeName(-1), "");
}

TEST(ModeSelectTest, PixelFormatTextModeAndBlocks) {
    Shell shell;
    shell.Modes.SelectPixelFormat(12);
    EXPECT_EQ(shell.Modes.PixelFormatIndex(), 0);
    // 8 comes last on purpose: the index is 4 by then, so the final 0 must really have been set.
    // Note that 32 bits has index 3 and 24 bits index 4.
    for (auto [bits, index] : {std::pair{15, 1}, {16, 2}, {32, 3}, {24, 4}, {8, 0}}) {
        shell.Modes.SelectPixelFormat(int16_t(bits));
        EXPECT_EQ(shell.Modes.PixelFormatIndex(), index);
    }

    shell.Modes.SetMode640x480(16);
    shell.Core.FillBox(10, 10, 13, 12, shell.Core.MakeColour(255, 0, 0));
    // ImageBufferSize counts bytes and the block holds 16-bit words, hence the half.
    std::vector<int16_t> block(ImageBufferSize(shell.Core, 4, 3) / 2);
    shell.Modes.GetBlock(10, 10, 13, 12, block);
    // The first two words hold the extents less one: columns 10 to 13 give 3, rows 10 to 12 give
    // 2. Pixels follow from word 2, where F800h is full red in 5:6:5.
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(uint16_t(block[2]), 0xF800);
    shell.Modes.PutBlock(100, 100, block);
    // The far corner of the copy: 100 + 3 across and 100 + 2 down.
    EXPECT_EQ(shell.Core.GetPixel(103, 102), shell.Core.MakeColour(255, 0, 0));
    // The length 3 is passed explicitly, since a string built from the bare literal would already
    // end before the zero byte and the test would prove nothing.
    shell.Modes.PrintText(0, 0, std::string("\xDB\0x", 3), 15, 0);
    // DBh is the solid block, so the last pixel of the first 8x16 cell has the text colour, while
    // column 8 would belong to the next character.
    EXPECT_EQ(shell.Core.GetPixel(7, 15), 15);
    EXPECT_EQ(shell.Core.GetPixel(8, 15), 0); // the text ends at the zero byte

    shell.Modes.ReturnToTextMode();
    EXPECT_EQ(shell.CurrentMode(), 0x03);
    shell.Machine.Mouse().InjectMove(300, 100);
    // Pump delivers the injected move; without it the handler count would be 0 even with the
    // handler still installed.
    shell.Machine.Pump();
    EXPECT_EQ(shell.Core.State().Mouse.X, 0); // the event handler is off
    EXPECT_EQ(shell.Machine.Counters().mouseHandlerCalls, 0u);
}

} // namespace
} // namespace wenlo
