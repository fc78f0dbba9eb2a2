// The adapter's 64 KB ROM at segment C000h: the OEM strings and the mode list the VBE
// controller block points to, and the three ROM font tables INT 10h 1130h hands out.
#pragma once

#include "platform/vesa/far_ptr.h"
#include "platform/vesa/mode_table.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The code page 437 tables, 256 glyphs each, a byte per row.
struct RomFontTables {
    std::span<const uint8_t> font8x8, font8x14, font8x16;
};

class VideoRom {
public:
    static constexpr uint16_t Segment = 0xC000;
    static constexpr uint16_t OemStringOffset = 0x0040;
    static constexpr uint16_t VendorNameOffset = 0x0080;
    static constexpr uint16_t ProductNameOffset = 0x00A0;
    static constexpr uint16_t ProductRevisionOffset = 0x00C0;
    static constexpr uint16_t Font8x8Offset = 0x1000;  // 2048 bytes
    static constexpr uint16_t Font8x14Offset = 0x1800; // 3584 bytes
    static constexpr uint16_t Font8x16Offset = 0x2600; // 4096 bytes
    static constexpr uint16_t ModeListOffset = 0x4000; // ascending numbers, FFFFh last
    static constexpr uint16_t OemSoftwareRevision = 0x0100;

    // Font tables of the wrong size are left out (their area reads as zeros).
    VideoRom(const std::vector<VbeModeEntry>& modes, RomFontTables fonts);

    std::span<const uint8_t> Bytes() const { return bytes_; }
    std::span<const uint8_t> At(uint16_t offset, size_t length) const;

private:
    std::vector<uint8_t> bytes_;
};

} // namespace platform
