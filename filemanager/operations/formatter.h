// The diskette formatter: formats a diskette in drive A: to H: to 360K, 1.2M, 720K or 1.44M
// through the BIOS diskette services, verifies the tracks, marks bad clusters and writes the
// boot sector, both FATs and an empty root directory with an optional volume label.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::bios {
class DisketteBios;
}

namespace norp {

// Results; any other value is the DOS error code of a failed BIOS call, whose status was
// translated by platform::bios::BiosStatusToDosError (so 03h shows as 19, write protected).
constexpr std::uint16_t FormatOk = 0;
constexpr std::uint16_t FormatNoMemory = 8;
constexpr std::uint16_t FormatBadDrive = 15; // a drive number above 7
constexpr std::uint16_t FormatBadLabel = 41; // a label with characters a label cannot hold
constexpr std::uint16_t FormatCancelled = 200;
constexpr std::uint16_t FormatTooManyBad = 201;
constexpr std::uint16_t FormatTrack0Bad = 202;
constexpr std::uint16_t FormatBadMedia = 207;

// One row of the format table, type 1-4.
struct DisketteFormat {
    const char* name;
    std::uint8_t sectorSizeCode, sectorsPerTrack, lastCylinder, sectorsPerFat, rootSectors,
        media, gapLength;
    // The 14 bytes copied into the boot sector at 0Dh.
    std::array<std::uint8_t, 14> bpb;
    int SystemSectors() const { return 2 * sectorsPerFat + rootSectors; }
    int SectorsPerCluster() const { return bpb[0]; }
};
// Type 1 360K, 2 1.2M, 3 720K, 4 1.44M; nullptr for another type.
const DisketteFormat* FormatOfType(int type);
// Whether a drive of a BIOS drive type (1-4) takes a format type.
bool DriveTakesFormat(int driveType, int formatType);

// Progress stages: 0 start, 1 each cylinder, 2 verifying a cylinder, 3 writing the system
// area, 4 the end (whatever the result; the answer is not used).
class FormatProgress {
public:
    virtual ~FormatProgress() = default;
    // driveName is "A:"; current and total count cylinders from 1. True: the user cancelled.
    virtual bool Report(int stage, const std::string& driveName, int current, int total) = 0;
};

// The stored boot sector template, with the 1.44M values in its BPB.
std::array<std::uint8_t, 512> BootSectorTemplate();

// Formats drive (0 = A:) to type (1-4). verify checks every track; mostBad is the number of
// bad sectors accepted; label (cut to 11 characters, upper-cased) goes into the root
// directory when not blank. A rejected request (drive above 7: 15; type outside 1-4: 207; a
// label with illegal characters: 41) returns at once without a progress call.
std::uint16_t FormatDiskette(platform::bios::DisketteBios& bios, int drive, int type, bool verify,
                             int mostBad, std::string_view label, FormatProgress& progress);

} // namespace norp
