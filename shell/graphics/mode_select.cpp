// The mode-selection module: VBE mode search by resolution, depth and colour masks, the mode
// names, text mode, the text and block wrappers and the fatal ends of the shell's modules.
#include "shell/graphics/mode_select.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/platform_access.h"

#include <array>
#include <cstdio>

namespace wenlo {

namespace {

// Finds a VBE mode by querying a range of mode numbers and comparing size, depth and colour masks,
// then sets it through the graphics core. Setting a mode first checks for VESA, then selects the
// pixel format, sets the mode and finally picks a font. The format index is remembered because the
// picture error needs it to choose a visible text colour. Fatal ends restore text mode and hand
// DOS the exit code.
constexpr uint16_t FirstMode = 0x100, LastMode = 0x400;
constexpr uint16_t Mode13h = 0x13;
constexpr uint8_t PackedPixelModel = 4;

// Fields of the mode information block the search reads.
constexpr size_t MemoryModelField = 0x1B, RedMaskField = 0x1F, GreenMaskField = 0x21,
                 BlueMaskField = 0x23;

// Links a depth to the index SetPixelFormatIndex takes. The indexes do not follow the depths: 32
// bits is 3 and 24 bits is 4.
struct DepthEntry {
    int16_t Bits, Index;
    uint8_t Red, Green, Blue; // expected mask sizes; 0 for the palette depth
};
constexpr DepthEntry Depths[] = {
    {8, 0, 0, 0, 0}, {15, 1, 5, 5, 5}, {16, 2, 5, 6, 5}, {32, 3, 8, 8, 8}, {24, 4, 8, 8, 8},
};

// Gives null for a depth outside the table, 4 bits included, so callers must test the result.
const DepthEntry* DepthFor(int16_t bits) {
    for (const DepthEntry& entry : Depths)
        if (entry.Bits == bits) return &entry;
    return nullptr;
}

// One mode's information; a mode the BIOS rejects reads as all zero.
struct ModeBlock {
    std::array<uint8_t, 256> Bytes{};
    uint16_t Word(size_t at) const { return static_cast<uint16_t>(Bytes[at] | Bytes[at + 1] << 8); }
    uint16_t Width() const { return Word(0x12); }
    uint16_t Height() const { return Word(0x14); }
    uint8_t Bits() const { return Bytes[0x19]; }
};

ModeBlock QueryMode(GraphicsCore& core, uint16_t mode) {
    ModeBlock block;
    // The call's result is not examined; a rejected mode is recognised by the zeros the block
    // starts with.
    core.Machine().Vesa().GetModeInfo(mode, block.Bytes);
    return block;
}

} // namespace

void Svga::RequireVesa() {
    if (core_.VesaPresent() == 0) EndInTextMode("VESA not supported", true);
}

void Svga::SetVesaMode(int16_t width, int16_t height, int16_t bitsPerPixel) {
    RequireVesa();
    const DepthEntry* depth = DepthFor(bitsPerPixel);
    // Comes before the search, and changes nothing when the depth is unknown.
    SelectPixelFormat(bitsPerPixel);
    int32_t found = -1;
    if (depth != nullptr) {
        // The lowest matching mode number wins, as the loop stops at the first hit.
        for (uint32_t mode = FirstMode; mode <= LastMode && found < 0; ++mode) {
            const ModeBlock block = QueryMode(core_, static_cast<uint16_t>(mode));
            if (block.Width() == 0) continue;
            if (block.Width() != uint16_t(width) || block.Height() != uint16_t(height) ||
                block.Bits() != bitsPerPixel)
                continue;
            // Palette modes are judged by memory model instead of masks. For the others the mask
            // sizes separate layouts: 5-5-5 does not pass as 16-bit, which needs 5-6-5. Mask
            // positions are not compared.
            const bool matches = depth->Bits == 8
                                     ? block.Bytes[MemoryModelField] >= PackedPixelModel
                                     : block.Bytes[RedMaskField] == depth->Red &&
                                           block.Bytes[GreenMaskField] == depth->Green &&
                                           block.Bytes[BlueMaskField] == depth->Blue;
            if (matches) found = static_cast<int32_t>(mode);
        }
    }
    // 320 x 200 in 8 bits has a fallback, the standard mode 13h, so it needs no VBE match. An
    // unknown depth also arrives here, with nothing searched.
    if (found < 0) {
        if (width != 320 || height != 200 || bitsPerPixel != 8)
            EndInTextMode("VESA: Mode not found", false);
        found = Mode13h;
    }
    core_.SetVideoMode(static_cast<uint16_t>(found));
    core_.SelectFont(1);
}

void Svga::SetSmallMode(int16_t width, int16_t height, int16_t bitsPerPixel) {
    SetVesaMode(width, height, bitsPerPixel);
    // Must follow SetVesaMode, which selects the 8x16 font itself; this replaces it with 8x8.
    core_.SelectFont(0);
}

void Svga::SelectPixelFormat(int16_t bitsPerPixel) {
    const DepthEntry* depth = DepthFor(bitsPerPixel);
    // An unknown depth keeps the previous format in both this object and the core.
    if (depth == nullptr) return;
    pixelFormatIndex_ = depth->Index;
    core_.SetPixelFormatIndex(depth->Index);
}

// Numbers the listed modes from 0 in ascending mode order, querying the BIOS afresh on each call.
// A caller can count up until the empty string, which a negative index also gives. The list
// includes 4-bit modes, which SetVesaMode does not find.
std::string Svga::VesaModeName(int16_t index) {
    RequireVesa();
    int32_t count = 0;
    for (uint32_t mode = FirstMode; mode <= LastMode; ++mode) {
        const ModeBlock block = QueryMode(core_, static_cast<uint16_t>(mode));
        switch (block.Bits()) {
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32:
            break;
        default:
            // Continues the mode loop, not just the switch, so a rejected mode with depth 0 uses
            // up no index.
            continue;
        }
        if (count++ != index) continue;
        // The longest possible name, such as 65535x65535 32 Bits (400h), is 26 characters, so it
        // is never cut.
        char name[48];
        std::snprintf(name, sizeof name, "%ux%u %u Bits (%Xh)", unsigned{block.Width()},
                      unsigned{block.Height()}, unsigned{block.Bits()}, unsigned(mode));
        return name;
    }
    return {};
}

void Svga::PrintText(int16_t x, int16_t y, std::string_view text, ColourValue foreground,
                     ColourValue background) {
    core_.DrawString(x, y, text, foreground, background);
}

void Svga::GetBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<int16_t> buffer) {
    // The size is passed on in bytes, twice the element count, because CaptureBlock checks the
    // buffer's length in bytes. The block header takes up the first two elements.
    CaptureBlock(
        core_, x1, y1, x2, y2,
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size_bytes()));
}

void Svga::PutBlock(int16_t x, int16_t y, std::span<const int16_t> buffer) {
    DrawBlock(core_, x, y,
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()),
                                       buffer.size_bytes()));
}

void Svga::ReturnToTextMode() {
    platform::Machine& machine = core_.Machine();
    // The handler is removed first, so that no mouse event is delivered to the library while the
    // modes change.
    machine.Mouse().SetEventHandler(0, nullptr);
    machine.Bios().SetMode(0x00); // 40 x 25
    machine.Bios().SetMode(0x03); // 80 x 25
}

void Svga::EndInTextMode(std::string_view text, bool waitForKey) {
    // The mode changes before the text is written, since a mode set would clear the message.
    ReturnToTextMode();
    platform::Machine& machine = core_.Machine();
    machine.Bios().WriteText(text);
    machine.Bios().WriteText("\r\n");
    if (waitForKey) machine.Keys().WaitKey();
    machine.Dos().EndProgram(FatalExitCode);
}

void Svga::EndWithPictureError(std::string_view text, std::string_view file) {
    // Colour 15 is white only in the 8-bit modes; elsewhere it is a dark blue.
    const ColourValue white = pixelFormatIndex_ == 0 ? 15 : core_.MakeColour(255, 255, 255);
    // Drawn in the current graphics mode, over background 0; -1 would leave the picture showing
    // between the strokes.
    PrintText(0, 0, text, white, 0);
    if (file.empty())
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    else
        std::fprintf(stderr, "%.*s: %.*s\n", int(file.size()), file.data(), int(text.size()),
                     text.data());
    // The key is awaited before text mode returns, as the mode change wipes the drawn message.
    core_.Machine().Keys().WaitKey();
    ReturnToTextMode();
    core_.Machine().Dos().EndProgram(FatalExitCode);
}

} // namespace wenlo
