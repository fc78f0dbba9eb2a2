// The VESA mode table of the emulated adapter: the entries, the builders tests use to make
// trap tables, the default table, and the checks a table must pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Size and position of each colour field of a direct-colour pixel; zero for planar and packed.
struct ColourMasks {
    uint8_t rSize = 0, rPos = 0, gSize = 0, gPos = 0, bSize = 0, bPos = 0, xSize = 0, xPos = 0;
    bool operator==(const ColourMasks&) const = default;
};

inline constexpr uint8_t MemoryModelPlanar = 3;
inline constexpr uint8_t MemoryModelPacked = 4;
inline constexpr uint8_t MemoryModelDirect = 6;

struct VbeModeEntry {
    uint16_t number = 0; // 100h..3FFFh, unique
    uint16_t width = 0, height = 0;
    uint8_t bitsPerPixel = 8;                // reported at 19h: 4, 8, 15, 16, 24, 32
    uint8_t memoryModel = MemoryModelPacked; // 3, 4 or 6
    ColourMasks masks{};           // reported, and used by the presenter; zero for 3 and 4
    uint16_t bytesPerScanLine = 0; // 0 = width x bytes per pixel (planar: width / 8)
    uint16_t granularityKb = 64;   // reported as given; the window math treats 0 as 64

    // Modifiers for test tables; each returns a changed copy.
    VbeModeEntry Padded(uint16_t bytesPerLine) const;
    VbeModeEntry Granularity(uint16_t kb) const;
    VbeModeEntry Planar() const;                       // memory model 3, masks cleared
    VbeModeEntry ReportAs(uint8_t bitsPerPixel) const; // keeps masks and stored size

    bool operator==(const VbeModeEntry&) const = default;
};

// An 8-bit packed-pixel mode.
VbeModeEntry Mode8(uint16_t number, uint16_t width, uint16_t height);
// A direct-colour mode of 15, 16, 24 or 32 bits with the default masks of that depth.
VbeModeEntry Direct(uint16_t number, uint16_t width, uint16_t height, uint8_t bitsPerPixel);
// A 16-colour planar mode (4 bits, memory model 3).
VbeModeEntry Planar4(uint16_t number, uint16_t width, uint16_t height);

// The masks a direct mode of this depth gets by default (zero for other depths).
ColourMasks DefaultMasks(uint8_t bitsPerPixel);

// Bytes one pixel takes in video memory, from the reported depth: 8 -> 1, 15/16 -> 2,
// 24 -> 3, 32 -> 4; planar and unknown depths -> 0.
uint8_t StoredBytesPerPixel(const VbeModeEntry& entry);
// Bytes of one row without padding (planar: width / 8, rounded up).
uint32_t RowBytes(const VbeModeEntry& entry);
// The scan line length the mode really has (the entry's, or the row when it is 0).
uint16_t EffectiveBytesPerScanLine(const VbeModeEntry& entry);
// Window granularity in bytes, 0 taken as 64 KB.
uint32_t GranularityBytes(uint16_t granularityKb);

// The adapter's default table: 640x480, 800x600, 1024x768 and more in 8, 15, 16, 24, 32 bits.
std::vector<VbeModeEntry> DefaultModeTable();

// Empty when the table is usable; otherwise what is wrong with it.
std::string CheckModeTable(const std::vector<VbeModeEntry>& modes);

} // namespace platform
