// Mode table builders, the default table and the table checks.
#include "platform/vesa/mode_table.h"

#include <set>

namespace platform {

// Builds and checks the list of VESA modes the adapter offers. Builders make an entry from a
// number, size and depth, and modifiers return altered copies, so they can be chained. The size
// helpers derive pixel, row and scan line lengths from an entry; the checks here and the VBE calls
// both use them, so they agree on a mode's layout. CheckModeTable must pass before a table is
// used, because later arithmetic relies on its limits.
VbeModeEntry VbeModeEntry::Padded(uint16_t bytesPerLine) const {
    VbeModeEntry e = *this;
    e.bytesPerScanLine = bytesPerLine;
    return e;
}

VbeModeEntry VbeModeEntry::Granularity(uint16_t kb) const {
    VbeModeEntry e = *this;
    e.granularityKb = kb;
    return e;
}

// Leaves the depth alone, so an 8-bit packed mode stays 8 bits deep, which CheckModeTable accepts
// for planar.
VbeModeEntry VbeModeEntry::Planar() const {
    VbeModeEntry e = *this;
    e.memoryModel = MemoryModelPlanar;
    e.masks = {};
    return e;
}

// The masks stay, but StoredBytesPerPixel reads this field. A 15-bit mode reported as 16 keeps its
// 5-5-5 masks and 2 bytes per pixel.
VbeModeEntry VbeModeEntry::ReportAs(uint8_t bits) const {
    VbeModeEntry e = *this;
    e.bitsPerPixel = bits;
    return e;
}

VbeModeEntry Mode8(uint16_t number, uint16_t width, uint16_t height) {
    return VbeModeEntry{number, width, height, 8, MemoryModelPacked, {}, 0, 64};
}

VbeModeEntry Direct(uint16_t number, uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
    return VbeModeEntry{
        number, width, height, bitsPerPixel, MemoryModelDirect, DefaultMasks(bitsPerPixel), 0, 64};
}

VbeModeEntry Planar4(uint16_t number, uint16_t width, uint16_t height) {
    return VbeModeEntry{number, width, height, 4, MemoryModelPlanar, {}, 0, 64};
}

ColourMasks DefaultMasks(uint8_t bitsPerPixel) {
    switch (bitsPerPixel) {
    // Size and position pairs for red, green, blue and the spare field: 5 + 5 + 5 + 1 bits fill a
    // 16-bit pixel, with the spare bit at 15.
    case 15:
        return {5, 10, 5, 5, 5, 0, 1, 15};
    case 16:
        return {5, 11, 6, 5, 5, 0, 0, 0};
    case 24:
        return {8, 16, 8, 8, 8, 0, 0, 0};
    case 32:
        return {8, 16, 8, 8, 8, 0, 8, 24};
    default:
        return {};
    }
}

uint8_t StoredBytesPerPixel(const VbeModeEntry& entry) {
    // Tested before the depth, since a planar entry may report 8 bits and would otherwise get 1.
    if (entry.memoryModel == MemoryModelPlanar) return 0;
    switch (entry.bitsPerPixel) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

uint32_t RowBytes(const VbeModeEntry& entry) {
    // A width of 800 gives 100 bytes, 804 gives 101.
    if (entry.memoryModel == MemoryModelPlanar) return (uint32_t{entry.width} + 7) / 8;
    return uint32_t{entry.width} * StoredBytesPerPixel(entry);
}

uint16_t EffectiveBytesPerScanLine(const VbeModeEntry& entry) {
    if (entry.bytesPerScanLine != 0) return entry.bytesPerScanLine;
    uint32_t row = RowBytes(entry);
    // CheckModeTable rejects rows this long, so the clamp matters only for entries that have not
    // been through it.
    return row > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(row);
}

// 64 KB is 65536, one more than 16 bits hold, hence the 32-bit result.
uint32_t GranularityBytes(uint16_t granularityKb) {
    return (granularityKb == 0 ? 64u : uint32_t{granularityKb}) * 1024u;
}

std::vector<VbeModeEntry> DefaultModeTable() {
    std::vector<VbeModeEntry> t;
    t.push_back(Mode8(0x100, 640, 400));
    t.push_back(Mode8(0x101, 640, 480));
    t.push_back(Planar4(0x102, 800, 600));
    t.push_back(Mode8(0x103, 800, 600));
    t.push_back(Mode8(0x105, 1024, 768));
    t.push_back(Mode8(0x107, 1280, 1024));
    struct Size {
        uint16_t first, w, h;
    };
    // Each size takes three numbers in a row for 15, 16 and 24 bits: 10Dh, 10Eh, 10Fh, then 110h
    // and so on up to 11Bh.
    for (Size s : {Size{0x10D, 320, 200}, Size{0x110, 640, 480}, Size{0x113, 800, 600},
                   Size{0x116, 1024, 768}, Size{0x119, 1280, 1024}}) {
        t.push_back(Direct(s.first, s.w, s.h, 15));
        t.push_back(Direct(s.first + 1, s.w, s.h, 16));
        t.push_back(Direct(s.first + 2, s.w, s.h, 24));
    }
    // The 32-bit modes are numbered 180h to 184h by this counter; the first field of each Size is
    // not read here.
    uint16_t n = 0x180;
    for (Size s : {Size{0, 320, 200}, Size{0, 640, 480}, Size{0, 800, 600}, Size{0, 1024, 768},
                   Size{0, 1280, 1024}})
        t.push_back(Direct(n++, s.w, s.h, 32));
    return t;
}

namespace {

bool MasksFit(const ColourMasks& m, unsigned bits) {
    // An absent field, size 0, fits at whatever position it has.
    auto fits = [bits](unsigned size, unsigned pos) { return size == 0 || size + pos <= bits; };
    return fits(m.rSize, m.rPos) && fits(m.gSize, m.gPos) && fits(m.bSize, m.bPos) &&
           fits(m.xSize, m.xPos);
}

// Gives four digits with leading zeros: 010Dh for mode 10Dh.
std::string Hex(uint16_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int shift = 12; shift >= 0; shift -= 4)
        s += digits[(v >> shift) & 15];
    return s + "h";
}

} // namespace

// Stops at the first problem, so the message names one mode.
std::string CheckModeTable(const std::vector<VbeModeEntry>& modes) {
    std::set<uint16_t> seen;
    for (const VbeModeEntry& e : modes) {
        std::string name = "mode " + Hex(e.number) + ": ";
        // SetMode keeps the low 14 bits of BX as the number and uses the upper two as flags, so
        // nothing above 3FFFh could be selected.
        if (e.number < 0x100 || e.number > 0x3FFF) return name + "number outside 100h..3FFFh";
        if (!seen.insert(e.number).second) return name + "listed twice";
        // Together with the depth check this keeps the row length and page size above zero, and
        // GetModeInfo divides by the page size.
        if (e.width == 0 || e.height == 0) return name + "zero size";
        bool depthOk = false;
        switch (e.memoryModel) {
        case MemoryModelPlanar:
            depthOk = e.bitsPerPixel == 4 || e.bitsPerPixel == 8;
            break;
        case MemoryModelPacked:
            depthOk = e.bitsPerPixel == 8;
            break;
        case MemoryModelDirect:
            depthOk = e.bitsPerPixel == 15 || e.bitsPerPixel == 16 || e.bitsPerPixel == 24 ||
                      e.bitsPerPixel == 32;
            break;
        default:
            return name + "unknown memory model";
        }
        if (!depthOk) return name + "depth does not suit the memory model";
        // Measured against stored bits, not reported depth: a 15-bit mode has 16, so its spare bit
        // at 15 fits.
        if (e.memoryModel == MemoryModelDirect && !MasksFit(e.masks, 8u * StoredBytesPerPixel(e)))
            return name + "colour masks outside the pixel";
        // The scan line field has 16 bits. At 4 bytes per pixel a width of 16383 passes with 65532
        // bytes and 16384 fails.
        if (RowBytes(e) > 0xFFFF) return name + "row too long";
        if (e.bytesPerScanLine != 0 && e.bytesPerScanLine < RowBytes(e))
            return name + "scan line shorter than the row";
    }
    return {};
}

} // namespace platform
