// Builds the adapter ROM image.
#include "platform/vesa/video_rom.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

// Nothing checks the length, so a string and its terminating zero must fit before the next offset:
// the OEM string has the 64 bytes from 0040h to 0080h.
void PutString(std::vector<uint8_t>& rom, uint16_t offset, std::string_view text) {
    std::memcpy(rom.data() + offset, text.data(), text.size());
    rom[offset + text.size()] = 0;
}

// The exact size matters because the tables adjoin: 8x8 ends at 1800h where 8x14 starts, and that
// one ends at 2600h where 8x16 starts.
void PutTable(std::vector<uint8_t>& rom, uint16_t offset, std::span<const uint8_t> table,
              size_t expected) {
    if (table.size() == expected) std::memcpy(rom.data() + offset, table.data(), expected);
}

} // namespace

VideoRom::VideoRom(const std::vector<VbeModeEntry>& modes, RomFontTables fonts) : bytes_(65536, 0) {
    bytes_[0] = 0x55; // option ROM signature and its size in 512-byte blocks
    bytes_[1] = 0xAA;
    // 80h is 128 blocks of 512 bytes, the whole 65536-byte image.
    bytes_[2] = 0x80;
    PutString(bytes_, OemStringOffset, "Platform SVGA BIOS (emulated)");
    PutString(bytes_, VendorNameOffset, "Platform");
    PutString(bytes_, ProductNameOffset, "Emulated SVGA");
    PutString(bytes_, ProductRevisionOffset, "1.0");
    PutTable(bytes_, Font8x8Offset, fonts.font8x8, 256 * 8);
    PutTable(bytes_, Font8x14Offset, fonts.font8x14, 256 * 14);
    PutTable(bytes_, Font8x16Offset, fonts.font8x16, 256 * 16);

    std::vector<uint16_t> numbers;
    for (const VbeModeEntry& e : modes)
        numbers.push_back(e.number);
    std::sort(numbers.begin(), numbers.end());
    size_t at = ModeListOffset;
    for (uint16_t n : numbers) {
        if (at + 4 > bytes_.size()) break; // room for this entry and the end marker
        // Low byte first, so mode 0103h is stored as 03 01.
        bytes_[at++] = n & 0xFF;
        bytes_[at++] = n >> 8;
    }
    bytes_[at++] = 0xFF;
    bytes_[at++] = 0xFF;
}

// A range running past the image is shortened: offset FFF0h with length 256 yields 16 bytes. The
// subtraction cannot wrap, as a 16-bit offset stays below 65536.
std::span<const uint8_t> VideoRom::At(uint16_t offset, size_t length) const {
    size_t n = std::min(length, bytes_.size() - offset);
    return {bytes_.data() + offset, n};
}

} // namespace platform
