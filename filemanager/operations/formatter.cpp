// The diskette formatter over the BIOS diskette services: check the drive, set the DASD and
// media types and the parameter table, format (and verify) every track, then write the boot
// sector, the two FATs and the root directory one sector at a time.
#include "filemanager/operations/formatter.h"

#include "platform/bios/diskette_bios.h"
#include "platform/dos/packed_time.h"
#include "platform/fat/volume_label.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace norp {

namespace {

using platform::bios::BiosStatusToDosError;
using platform::bios::DisketteBios;

constexpr int SectorBytes = 512;
constexpr int FatImageBytes = 4608; // nine sectors: the largest FAT
constexpr int DisketteRetries = 1;  // a failed call is followed by a reset, never repeated

// clang-format off
constexpr DisketteFormat Formats[4] = {
    {"360K", 2, 9, 39, 2, 7, 0xFD, 0x50,
     {2, 1, 0, 2, 112, 0, 0xD0, 0x02, 0xFD, 2, 0, 9, 0, 2}},
    {"1.2M", 2, 15, 79, 7, 14, 0xF9, 0x54,
     {1, 1, 0, 2, 224, 0, 0x60, 0x09, 0xF9, 7, 0, 15, 0, 2}},
    {"720K", 2, 9, 79, 3, 7, 0xF9, 0x6C,
     {2, 1, 0, 2, 112, 0, 0xA0, 0x05, 0xF9, 3, 0, 9, 0, 2}},
    {"1.44M", 2, 18, 79, 9, 14, 0xF0, 0x6C,
     {1, 1, 0, 2, 224, 0, 0x40, 0x0B, 0xF0, 9, 0, 18, 0, 2}},
};
// clang-format on

// The boot loader at 36h. It reports that the diskette holds no system, waits for a key and
// restarts the machine through INT 19h: the formatter never puts system files on a diskette.
constexpr std::uint8_t BootLoader[] = {
    0xFA,             // cli
    0x31, 0xC0,       // xor ax, ax
    0x8E, 0xD0,       // mov ss, ax
    0xBC, 0x00, 0x7C, // mov sp, 7C00h
    0xFB,             // sti
    0x8E, 0xD8,       // mov ds, ax
    0xBE, 0x77, 0x7D, // mov si, 7C00h + 177h (the message)
    0xAC,             // next: lodsb
    0x08, 0xC0,       // or al, al
    0x74, 0x09,       // jz wait
    0xB4, 0x0E,       // mov ah, 0Eh
    0xBB, 0x07, 0x00, // mov bx, 7
    0xCD, 0x10,       // int 10h
    0xEB, 0xF2,       // jmp next
    0x30, 0xE4,       // wait: xor ah, ah
    0xCD, 0x16,       // int 16h
    0xCD, 0x19,       // int 19h
};

void Put(std::array<std::uint8_t, 512>& s, std::size_t at, std::string_view text) {
    std::memcpy(s.data() + at, text.data(), text.size());
}

// Calls the BIOS once; a failure is followed by a reset and repeated while the attempt
// number is at most DisketteRetries (so never).
template <typename Call> std::uint8_t WithReset(DisketteBios& bios, int drive, Call call) {
    std::uint8_t status = call();
    for (int attempt = 1; status != 0 && attempt < DisketteRetries; ++attempt) {
        bios.Reset(drive);
        status = call();
    }
    if (status != 0)
        bios.Reset(drive);
    return status;
}

struct Run {
    DisketteBios& bios;
    int drive;
    const DisketteFormat& f;
    std::vector<std::uint8_t> fat = std::vector<std::uint8_t>(FatImageBytes, 0);
    int bad = 0;

    int DataClusters() const {
        int total = int(f.bpb[6]) | int(f.bpb[7]) << 8;
        return (total - 1 - f.SystemSectors()) / f.SectorsPerCluster();
    }

    // Marks the cluster holding a bad sector FF7h, once, counting its sectors as bad.
    void MarkBadCluster(int cylinder, int head, int sector) {
        int lba = (cylinder * 2 + head) * f.sectorsPerTrack + sector - 1;
        int firstData = 1 + f.SystemSectors();
        if (lba < firstData)
            return; // the boot sector or the system area
        int cluster = (lba - firstData) / f.SectorsPerCluster() + 2;
        if (cluster >= DataClusters() + 2)
            return; // sectors after the last whole cluster belong to no cluster
        std::size_t at = std::size_t(cluster) * 3 / 2;
        unsigned word = fat[at] | unsigned(fat[at + 1]) << 8;
        unsigned entry = cluster & 1 ? word >> 4 : word & 0xFFF;
        if (entry == 0xFF7)
            return;
        word = cluster & 1 ? (word & 0x000F) | 0xFF70 : (word & 0xF000) | 0x0FF7;
        fat[at] = std::uint8_t(word);
        fat[at + 1] = std::uint8_t(word >> 8);
        bad += f.SectorsPerCluster();
    }
};

} // namespace

const DisketteFormat* FormatOfType(int type) {
    return type >= 1 && type <= 4 ? &Formats[type - 1] : nullptr;
}

bool DriveTakesFormat(int driveType, int formatType) {
    switch (driveType) {
    case 1: return formatType == 1;
    case 2: return formatType == 1 || formatType == 2;
    case 3: return formatType == 3;
    case 4: return formatType == 3 || formatType == 4;
    default: return false;
    }
}

std::array<std::uint8_t, 512> BootSectorTemplate() {
    std::array<std::uint8_t, 512> s{};
    s[0] = 0xEB;
    s[1] = 0x34;
    s[2] = 0x90;
    Put(s, 0x03, "KWIL 3.0");
    s[0x0B] = 0x00;
    s[0x0C] = 0x02;
    std::memcpy(s.data() + 0x0D, Formats[3].bpb.data(), 14);
    s[0x2B + 4] = 0x12; // the loader's parameter overrides: last sector 18
    s[0x2B + 9] = 0x01; // head settle time
    std::memcpy(s.data() + 0x36, BootLoader, sizeof BootLoader);
    Put(s, 0x177, "\r\nNon-System disk or disk error\r\nReplace and strike any key when ready\r\n");
    Put(s, 0x1C0, "\r\nDisk Boot failure\r\n");
    Put(s, 0x1D6, "IO      SYS");
    Put(s, 0x1E1, "MSDOS   SYS");
    s[0x1FE] = 0x55;
    s[0x1FF] = 0xAA;
    return s;
}

std::uint16_t FormatDiskette(DisketteBios& bios, int drive, int type, bool verify, int mostBad,
                             std::string_view label, FormatProgress& progress) {
    // 1. The request and the label.
    if (drive < 0 || drive > 7)
        return FormatBadDrive;
    const DisketteFormat* format = FormatOfType(type);
    if (!format)
        return FormatBadMedia;
    std::string_view cut = label.substr(0, 11);
    while (!cut.empty() && cut.back() == ' ')
        cut.remove_suffix(1);
    std::array<std::uint8_t, 11> storedLabel{};
    if (platform::fat::EncodeVolumeLabel(cut, storedLabel) != 0)
        return FormatBadLabel;
    const DisketteFormat& f = *format;
    const std::string name = std::string(1, char('A' + drive)) + ":";
    const int total = f.lastCylinder + 1;
    Run run{bios, drive, f};

    auto finish = [&](std::uint16_t result) {
        progress.Report(4, name, total, total);
        return result;
    };
    // 2. Start.
    if (progress.Report(0, name, 0, total))
        return finish(FormatCancelled);
    // 3. The drive must take the format.
    std::uint8_t driveType = 0;
    if (bios.GetDriveType(drive, driveType) != 0)
        driveType = 0;
    if (!DriveTakesFormat(driveType, type))
        return finish(FormatBadMedia);
    // 5. Boot sector and FAT image.
    std::array<std::uint8_t, 512> boot = BootSectorTemplate();
    std::memcpy(boot.data() + 0x0D, f.bpb.data(), 14);
    run.fat[0] = f.media;
    run.fat[1] = 0xFF;
    run.fat[2] = 0xFF;
    // 6. The parameter table: last sector of a track and the format gap.
    auto& params = bios.ParameterTable();
    params[4] = f.sectorsPerTrack;
    params[7] = f.gapLength;
    // 7. DASD and media types.
    int dasd = type == 1 ? (driveType == 1 ? 1 : 2) : type == 2 ? 3 : 4;
    if (std::uint8_t s = WithReset(bios, drive, [&] { return bios.SetDasdType(drive, dasd); }))
        return finish(BiosStatusToDosError(s));
    if (std::uint8_t s = bios.SetMediaType(drive, f.lastCylinder, f.sectorsPerTrack))
        return finish(BiosStatusToDosError(s));
    bios.Reset(drive);
    // 8. Every cylinder.
    std::vector<std::uint8_t> list(std::size_t(f.sectorsPerTrack) * 4);
    for (int cylinder = 0; cylinder <= f.lastCylinder; ++cylinder) {
        if (progress.Report(1, name, cylinder + 1, total))
            return finish(FormatCancelled);
        for (int head = 0; head < 2; ++head) {
            for (int s = 0; s < f.sectorsPerTrack; ++s) {
                list[std::size_t(s) * 4 + 0] = std::uint8_t(cylinder);
                list[std::size_t(s) * 4 + 1] = std::uint8_t(head);
                list[std::size_t(s) * 4 + 2] = std::uint8_t(s + 1);
                list[std::size_t(s) * 4 + 3] = f.sectorSizeCode;
            }
            std::uint8_t status = WithReset(bios, drive, [&] {
                return bios.FormatTrack(drive, cylinder, head, f.sectorsPerTrack, list);
            });
            if (status)
                return finish(BiosStatusToDosError(status));
        }
        if (!verify)
            continue;
        if (progress.Report(2, name, cylinder + 1, total))
            return finish(FormatCancelled);
        for (int head = 0; head < 2; ++head) {
            if (!WithReset(bios, drive, [&] {
                    return bios.VerifySectors(drive, cylinder, head, 1, f.sectorsPerTrack);
                }))
                continue;
            if (cylinder == 0)
                return finish(FormatTrack0Bad);
            for (int sector = 1; sector <= f.sectorsPerTrack; ++sector)
                if (WithReset(bios, drive,
                              [&] { return bios.VerifySectors(drive, cylinder, head, sector, 1); }))
                    run.MarkBadCluster(cylinder, head, sector);
            if (run.bad > mostBad)
                return finish(FormatTooManyBad);
        }
    }
    // 9. The boot sector.
    if (progress.Report(3, name, total, total))
        return finish(FormatCancelled);
    if (WithReset(bios, drive, [&] { return bios.WriteSectors(drive, 0, 0, 1, 1, boot); }))
        return finish(FormatTrack0Bad);
    // 10. Both FAT copies and the root directory, one sector at a time from sector 2.
    std::array<std::uint8_t, 512> sector{};
    int head = 0, number = 2;
    for (int i = 0; i < f.SystemSectors(); ++i) {
        if (i < 2 * f.sectorsPerFat) {
            int fatSector = i % f.sectorsPerFat;
            std::memcpy(sector.data(), run.fat.data() + fatSector * SectorBytes, SectorBytes);
        } else {
            sector.fill(0);
            if (i == 2 * f.sectorsPerFat && !cut.empty()) {
                std::memcpy(sector.data(), storedLabel.data(), 11);
                sector[11] = 0x08;
                std::uint32_t now = platform::dos::PackTime(std::time(nullptr));
                sector[22] = std::uint8_t(now);
                sector[23] = std::uint8_t(now >> 8);
                sector[24] = std::uint8_t(now >> 16);
                sector[25] = std::uint8_t(now >> 24);
            }
        }
        if (number > f.sectorsPerTrack) {
            number = 1;
            ++head;
        }
        if (WithReset(bios, drive,
                      [&] { return bios.WriteSectors(drive, 0, head, number, 1, sector); }))
            return finish(FormatTrack0Bad);
        ++number;
    }
    return finish(FormatOk);
}

} // namespace norp
