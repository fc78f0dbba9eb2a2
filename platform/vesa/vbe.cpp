// VBE functions over the emulated adapter.
#include "platform/vesa/vbe.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Answers the VBE calls of a program by reading and changing the state of the video card. Each
// call is counted first, then refused if the adapter has no VBE, then checked against its
// arguments and the current mode before the card is touched. Information calls fill a caller's
// block byte by byte at fixed offsets, with pointers into the video ROM. The window, scan line and
// display start calls work only after a VBE mode has been set.
void Put16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

// Offset first, then segment, both low byte first: C000h:0100h is stored as 00 01 00 C0.
void PutFar(std::span<uint8_t> b, size_t at, uint16_t segment, uint16_t offset) {
    Put16(b, at, offset);
    Put16(b, at + 2, segment);
}

// These numbers go to the card's own standard modes and are not looked up in the mode table.
bool IsStandardMode(uint16_t mode) {
    return mode <= 0x03 || mode == 0x12 || mode == 0x13;
}

} // namespace

Vbe::Vbe(VideoCard& card, MachineCounters& counters, bool present)
    : card_(card), counters_(counters), present_(present) {}

// Counts the call even when VBE is absent. The callers then return their own function number, as
// if AX came back unchanged, so AL lacks the 4Fh that marks a supported call.
bool Vbe::Count(uint8_t function) {
    ++counters_.vbeCalls[function & 7];
    return present_;
}

VbeResult Vbe::GetControllerInfo(std::span<uint8_t> block) {
    if (!Count(0)) return {0x4F00};
    if (block.size() < 256) return {VbeFailed};
    // The signature must be read before the fill below wipes it. A 512-byte block without VBE2 in
    // it is treated as the short form, and its second half is left alone.
    bool extended = block.size() >= 512 && std::memcmp(block.data(), "VBE2", 4) == 0;
    size_t length = extended ? 512 : 256;
    std::fill_n(block.begin(), length, uint8_t{0});
    std::memcpy(block.data(), "VESA", 4);
    Put16(block, 0x04, 0x0200);
    PutFar(block, 0x06, VideoRom::Segment, VideoRom::OemStringOffset);
    // 0Ah Capabilities stay 0: 6-bit DAC, VGA compatible.
    PutFar(block, 0x0E, VideoRom::Segment, VideoRom::ModeListOffset);
    Put16(block, 0x12, static_cast<uint16_t>(card_.VideoMemoryKb() / 64));
    if (extended) {
        Put16(block, 0x14, VideoRom::OemSoftwareRevision);
        PutFar(block, 0x16, VideoRom::Segment, VideoRom::VendorNameOffset);
        PutFar(block, 0x1A, VideoRom::Segment, VideoRom::ProductNameOffset);
        PutFar(block, 0x1E, VideoRom::Segment, VideoRom::ProductRevisionOffset);
    }
    return {VbeSuccess};
}

VbeResult Vbe::GetModeInfo(uint16_t mode, std::span<uint8_t> block) {
    if (!Count(1)) return {0x4F01};
    const VbeModeEntry* e = card_.FindMode(mode);
    if (e == nullptr || block.size() < 256) return {VbeFailed};
    std::fill_n(block.begin(), 256, uint8_t{0});
    uint16_t bpsl = EffectiveBytesPerScanLine(*e);
    // Both factors are non-zero for a checked table, so the division below is defined.
    uint64_t page = uint64_t{bpsl} * e->height;
    uint64_t fitting = card_.State().vramBytes / page;
    // The field holds the number of pages less one, capped at 255. For 640x480 in 8 bits a page is
    // 307200 bytes; 16 MB holds 54, so 53 is reported.
    uint8_t pages = fitting == 0 ? 0 : static_cast<uint8_t>(std::min<uint64_t>(255, fitting - 1));
    bool planar = e->memoryModel == MemoryModelPlanar;

    Put16(block, 0x00, fitting == 0 ? 0x001A : 0x001B); // supported only when a page fits
    block[0x02] = 0x07;                                 // window A: exists, readable, writable
    block[0x03] = 0x07;
    // Reported as the entry has it, even when 0, though GranularityBytes takes 0 as 64 KB.
    Put16(block, 0x04, e->granularityKb);
    Put16(block, 0x06, 64);
    // Windows A and B share one segment, with the same attributes and size.
    Put16(block, 0x08, 0xA000);
    Put16(block, 0x0A, 0xA000);
    // 0Ch WinFuncPtr stays 0.
    Put16(block, 0x10, bpsl);
    Put16(block, 0x12, e->width);
    Put16(block, 0x14, e->height);
    block[0x16] = 8;
    block[0x17] = 16;
    block[0x18] = planar ? 4 : 1;
    block[0x19] = e->bitsPerPixel;
    block[0x1A] = 1;
    block[0x1B] = e->memoryModel;
    block[0x1C] = 0;
    block[0x1D] = pages;
    block[0x1E] = 1;
    block[0x1F] = e->masks.rSize;
    block[0x20] = e->masks.rPos;
    block[0x21] = e->masks.gSize;
    block[0x22] = e->masks.gPos;
    block[0x23] = e->masks.bSize;
    block[0x24] = e->masks.bPos;
    block[0x25] = e->masks.xSize;
    block[0x26] = e->masks.xPos;
    // 27h-31h: no linear frame buffer; 32h-FFh reserved.
    return {VbeSuccess};
}

VbeResult Vbe::SetMode(uint16_t bx) {
    if (!Count(2)) return {0x4F02};
    // Bit 14 asks for a linear frame buffer, which GetModeInfo reports as absent.
    if (bx & 0x4000) return {VbeFailed};
    // Bit 15 asks to keep video memory: BX 8101h sets mode 101h without clearing.
    bool keep = (bx & 0x8000) != 0;
    uint16_t number = bx & 0x3FFF;
    if (IsStandardMode(number))
        return {card_.SetStandardMode(static_cast<uint8_t>(number), keep) ? VbeSuccess : VbeFailed};
    const VbeModeEntry* e = card_.FindMode(number);
    // Checked before anything changes, so a refused mode leaves the current one in place.
    if (e == nullptr || !card_.PageFits(*e)) return {VbeFailed};
    card_.SetTableMode(*e, keep);
    return {VbeSuccess};
}

VbeModeResult Vbe::GetMode() {
    if (!Count(3)) return {0x4F03, 0};
    return {VbeSuccess, card_.State().mode};
}

VbeResult Vbe::SetWindow(uint8_t bl, uint16_t dx) {
    if (!Count(5)) return {0x4F05};
    // Also keeps the index into windowSets within its two elements.
    if (bl > 1) return {VbeFailed};
    // Counted before the mode test, so set calls outside a VBE mode are included. GetWindow shares
    // the call count of function 5 but leaves this one alone.
    ++counters_.windowSets[bl];
    if (!card_.State().vbeMode) return {VbeInvalidInMode};
    if (card_.SetWindowPosition(bl, dx)) return {VbeSuccess};
    // Counts positions the card refused.
    ++counters_.scratchWindows;
    return {VbeFailed};
}

VbeWindowResult Vbe::GetWindow(uint8_t bl) {
    if (!Count(5)) return {0x4F05, 0};
    if (bl > 1) return {VbeFailed, 0};
    if (!card_.State().vbeMode) return {VbeInvalidInMode, 0};
    return {VbeSuccess, card_.State().windowPosition[bl]};
}

VbeScanLineResult Vbe::GetScanLineLength() {
    if (!Count(6)) return {0x4F06, 0, 0, 0};
    const VideoState& s = card_.State();
    if (!s.vbeMode) return {VbeInvalidInMode, 0, 0, 0};
    // A planar byte covers 8 pixels; otherwise the line is divided by the pixel size, so 1280
    // bytes at 2 bytes each give 640.
    uint32_t pixels = s.kind == ModeKind::Planar ? uint32_t{s.bytesPerScanLine} * 8
                                                 : s.bytesPerScanLine / s.bytesPerPixel;
    // All lines that fit in video memory, not just the visible ones: 16 MB at 1280 bytes gives
    // 13107. Both results are capped at FFFFh to fit their 16-bit fields.
    uint64_t lines = s.vramBytes / s.bytesPerScanLine;
    return {VbeSuccess, s.bytesPerScanLine,
            static_cast<uint16_t>(std::min<uint32_t>(pixels, 0xFFFF)),
            static_cast<uint16_t>(std::min<uint64_t>(lines, 0xFFFF))};
}

// The requested length is ignored and the current one stays; the call is counted under the same
// function as GetScanLineLength.
VbeResult Vbe::SetScanLineLength(uint16_t) {
    if (!Count(6)) return {0x4F06};
    return {VbeNotSupported};
}

VbeResult Vbe::SetDisplayStart(uint16_t cx, uint16_t dx) {
    if (!Count(7)) return {0x4F07};
    // Counts attempts, including those refused for the mode or by the card.
    ++counters_.displayStartSets;
    if (!card_.State().vbeMode) return {VbeInvalidInMode};
    return {card_.SetDisplayStart(cx, dx) ? VbeSuccess : VbeFailed};
}

// Returns the start the card holds now, and leaves displayStartSets unchanged.
VbeDisplayStartResult Vbe::GetDisplayStart() {
    if (!Count(7)) return {0x4F07, 0, 0};
    const VideoState& s = card_.State();
    if (!s.vbeMode) return {VbeInvalidInMode, 0, 0};
    return {VbeSuccess, s.displayStartX, s.displayStartY};
}

} // namespace platform
