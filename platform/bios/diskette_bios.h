// The BIOS diskette services (INT 13h) over the image files of the drive map's diskette
// drives: reset, read, write, verify, format a track, drive type, change line, DASD and media
// types, the diskette parameter table; with fault injection for tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>

namespace platform::dos {
class FileServices;
}

namespace platform::bios {

// Status bytes (AH after the call).
namespace DiskStatus {
constexpr std::uint8_t Ok = 0x00;
constexpr std::uint8_t BadCommand = 0x01;
constexpr std::uint8_t AddressMark = 0x02;
constexpr std::uint8_t WriteProtected = 0x03;
constexpr std::uint8_t SectorNotFound = 0x04;
constexpr std::uint8_t ChangeLineActive = 0x06;
constexpr std::uint8_t DmaOverrun = 0x08;
constexpr std::uint8_t DmaBoundary = 0x09;
constexpr std::uint8_t MediaTypeNotFound = 0x0C;
constexpr std::uint8_t CrcError = 0x10;
constexpr std::uint8_t ControllerFailure = 0x20;
constexpr std::uint8_t SeekFailure = 0x40;
constexpr std::uint8_t Timeout = 0x80;
} // namespace DiskStatus

// What a diskette drive number (0 = A:) stands for.
struct DisketteDriveInfo {
    std::string imagePath; // the image file (may not exist yet)
    bool readOnly = false; // mapped with `ro`
    int biosType = 0;      // 1 360K, 2 1.2M, 3 720K, 4 1.44M drive
};

// Faults for tests: bad sectors (by LBA) fail verify and read with 10h; write-protect gives
// 03h on writes and formats; a track format (cylinder, head) fails with a status; the n-th
// sector write (from 1, counted over all writes) fails with a status.
struct DisketteFaults {
    std::set<std::uint32_t> badSectors;
    bool writeProtect = false;
    std::map<std::pair<int, int>, std::uint8_t> failTrack;
    unsigned failWriteNumber = 0;
    std::uint8_t failWriteStatus = 0;
    unsigned sectorWrites = 0; // sectors written so far
};

class DisketteBios {
public:
    // drives: drive number -> its info; false for a number that is no diskette drive.
    using DriveLookup = std::function<bool(int drive, DisketteDriveInfo& info)>;
    explicit DisketteBios(DriveLookup drives);
    // Over the process's drive map: letters A: to H: that are diskette drives.
    explicit DisketteBios(dos::FileServices& services);

    std::uint8_t Reset(int drive);                                         // 00h
    std::uint8_t ReadSectors(int drive, int cylinder, int head, int sector, int count,
                             std::span<std::uint8_t> buffer);              // 02h
    std::uint8_t WriteSectors(int drive, int cylinder, int head, int sector, int count,
                              std::span<const std::uint8_t> buffer);       // 03h
    std::uint8_t VerifySectors(int drive, int cylinder, int head, int sector, int count); // 04h
    // 05h: list holds count entries of (cylinder, head, sector, size code).
    std::uint8_t FormatTrack(int drive, int cylinder, int head, int count,
                             std::span<const std::uint8_t> list);
    std::uint8_t GetDriveType(int drive, std::uint8_t& type);              // 08h, BL
    std::uint8_t ChangeLine(int drive);                                    // 16h
    std::uint8_t SetDasdType(int drive, int dasdType);                     // 17h
    std::uint8_t SetMediaType(int drive, int lastCylinder, int sectorsPerTrack); // 18h

    // The diskette parameter table (vector 1Eh): 11 bytes.
    std::array<std::uint8_t, 11>& ParameterTable() { return params_; }
    DisketteFaults& Faults() { return faults_; }

    // The geometry used for a drive's sector addresses.
    struct Geometry {
        int cylinders = 80, sectorsPerTrack = 18;
    };
    Geometry GeometryOf(int drive);

private:
    bool Info(int drive, DisketteDriveInfo& info);
    std::uint8_t Locate(int drive, int cylinder, int head, int sector, int count,
                        DisketteDriveInfo& info, std::uint64_t& lba, Geometry& g);

    DriveLookup drives_;
    std::array<std::uint8_t, 11> params_;
    DisketteFaults faults_;
    std::map<int, Geometry> media_; // set by SetMediaType
    std::map<int, std::uint64_t> lastSeen_; // image identity ChangeLine saw last
};

// A BIOS status as a DOS error code with its own text: 03h 19, 04h 27, 80h 21, 10h 23,
// 40h 25, 01h and 20h 31, 02h 203, 06h 204, 08h 205, 09h 206, 0Ch 207, others 208.
std::uint16_t BiosStatusToDosError(std::uint8_t status);

} // namespace platform::bios
