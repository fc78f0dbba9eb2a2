// The diskette services over image files. Sector addresses become byte offsets with
// LBA = (cylinder * 2 + head) * sectors per track + sector - 1, 512-byte sectors.
#include "platform/bios/diskette_bios.h"

#include "platform/dos/file_services.h"
#include "platform/dos/write_at.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::bios {

namespace {

// Answers diskette requests by reading, writing and checking sectors in ordinary files, and
// returns a status byte for each. A request first looks up its drive through the supplied
// callback, then settles the geometry, then turns the address into an offset. The image is opened
// anew for each transfer, so no descriptor is held between calls. What lasts between calls is the
// media type set for a drive, the last seen identity of its image and the fault settings, which
// can make chosen sectors, writes or tracks fail.
constexpr std::uint64_t SectorBytes = 512;

// The geometry of an image by its size; false for any other size.
bool GeometryOfSize(std::int64_t size, DisketteBios::Geometry& g) {
    // Each size is cylinders * 2 heads * sectors * 512: 80 * 2 * 18 * 512 = 1474560.
    switch (size) {
    case 368640: g = {40, 9}; return true;
    case 1228800: g = {80, 15}; return true;
    case 737280: g = {80, 9}; return true;
    case 1474560: g = {80, 18}; return true;
    default: return false;
    }
}

DisketteBios::Geometry GeometryOfType(int biosType) {
    switch (biosType) {
    case 1: return {40, 9};
    case 2: return {80, 15};
    case 3: return {80, 9};
    default: return {80, 18};
    }
}

// Permission errors and read-only file systems look like a protected disk; every other error
// becomes Timeout.
std::uint8_t StatusOfErrno(int e) {
    return e == EACCES || e == EROFS || e == EPERM ? DiskStatus::WriteProtected
                                                   : DiskStatus::Timeout;
}

// Makes the directory holding path (0700) when it is missing; one level is enough for the
// default image in the user's data directory, a second covers a missing data directory.
void MakeParentDirectory(const std::string& path) {
    auto slash = path.rfind('/');
    // A path with no directory part, or one directly under the root, needs nothing made.
    if (slash == std::string::npos || slash == 0)
        return;
    std::string dir = path.substr(0, slash);
    // ENOENT means that the directory above is missing too, so that one is made first and this one
    // tried again. Other failures are passed over here; the open that follows reports them.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno == ENOENT) {
        MakeParentDirectory(dir);
        ::mkdir(dir.c_str(), 0700);
    }
}

} // namespace

DisketteBios::DisketteBios(DriveLookup drives)
    : drives_(std::move(drives)),
      params_{0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B, 0xFF, 0x6C, 0xF6, 0x0F, 0x08} {}

// The callback keeps a reference to services, which must outlive this object. Drives 0 to 7 become
// letters A to H, and a drive that is not a diskette is refused.
DisketteBios::DisketteBios(dos::FileServices& services)
    : DisketteBios([&services](int drive, DisketteDriveInfo& info) {
          if (drive < 0 || drive > 7)
              return false;
          dos::DriveStatus st;
          if (services.GetDriveStatus(char('A' + drive), st) != 0 ||
              st.kind != dos::DriveKind::Diskette)
              return false;
          info.imagePath = st.hostPath;
          info.readOnly = st.readOnly;
          // Device types 0, 1 and 2 become 1, 2 and 3; all others count as 4.
          switch (st.deviceType) {
          case 0: info.biosType = 1; break;
          case 1: info.biosType = 2; break;
          case 2: info.biosType = 3; break;
          default: info.biosType = 4; break;
          }
          return true;
      }) {}

// Every lookup passes through here, so the callback sees only drives 0 to 7, and an empty callback
// means no drive instead of an exception.
bool DisketteBios::Info(int drive, DisketteDriveInfo& info) {
    return drive >= 0 && drive <= 7 && drives_ && drives_(drive, info);
}

// A media type set by SetMediaType comes first, then the size of the image, then the drive's type.
// The last covers an image that is missing or of unknown size, as when a new one is about to be
// formatted.
DisketteBios::Geometry DisketteBios::GeometryOf(int drive) {
    if (auto it = media_.find(drive); it != media_.end())
        return it->second;
    DisketteDriveInfo info;
    if (!Info(drive, info))
        return {};
    struct stat st {};
    Geometry g;
    if (::stat(info.imagePath.c_str(), &st) == 0 && GeometryOfSize(st.st_size, g))
        return g;
    return GeometryOfType(info.biosType);
}

std::uint8_t DisketteBios::Locate(int drive, int cylinder, int head, int sector, int count,
                                  DisketteDriveInfo& info, std::uint64_t& lba, Geometry& g) {
    if (!Info(drive, info))
        return DiskStatus::Timeout;
    g = GeometryOf(drive);
    // A run must stay on one track: with 18 sectors, 9 sectors from sector 10 end at 18 and pass,
    // while 10 of them are refused.
    if (cylinder < 0 || cylinder >= g.cylinders || head < 0 || head > 1 || sector < 1 ||
        count < 1 || sector + count - 1 > g.sectorsPerTrack)
        return DiskStatus::SectorNotFound;
    // Cylinder 1, head 1, sector 5 with 18 sectors per track gives (2 + 1) * 18 + 4 = 58, which is
    // byte 29696 of the image.
    lba = std::uint64_t((cylinder * 2 + head) * g.sectorsPerTrack + sector - 1);
    return DiskStatus::Ok;
}

// Succeeds for any drive number and leaves the media types and seen identities as they are.
std::uint8_t DisketteBios::Reset(int) { return DiskStatus::Ok; }

std::uint8_t DisketteBios::ReadSectors(int drive, int cylinder, int head, int sector, int count,
                                       std::span<std::uint8_t> buffer) {
    DisketteDriveInfo info;
    std::uint64_t lba = 0;
    Geometry g;
    if (std::uint8_t s = Locate(drive, cylinder, head, sector, count, info, lba, g))
        return s;
    std::uint64_t bytes = std::uint64_t(count) * SectorBytes;
    if (buffer.size() < bytes)
        return DiskStatus::DmaBoundary;
    // The whole run is checked before reading, so one bad sector fails the call with the buffer
    // untouched.
    for (int i = 0; i < count; ++i)
        if (faults_.badSectors.count(std::uint32_t(lba + i)))
            return DiskStatus::CrcError;
    int fd = ::open(info.imagePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return DiskStatus::Timeout;
    ssize_t n = ::pread(fd, buffer.data(), bytes, off_t(lba * SectorBytes));
    ::close(fd);
    if (n < 0)
        return DiskStatus::Timeout;
    // A short read means that the image ends before the geometry does. The part that was read is
    // already in the buffer.
    if (std::uint64_t(n) < bytes)
        return DiskStatus::SectorNotFound; // beyond the image
    return DiskStatus::Ok;
}

std::uint8_t DisketteBios::WriteSectors(int drive, int cylinder, int head, int sector, int count,
                                        std::span<const std::uint8_t> buffer) {
    DisketteDriveInfo info;
    std::uint64_t lba = 0;
    Geometry g;
    if (!Info(drive, info))
        return DiskStatus::Timeout;
    // Checked before the address, so a protected drive reports WriteProtected even for a sector
    // that does not exist.
    if (info.readOnly || faults_.writeProtect)
        return DiskStatus::WriteProtected;
    if (std::uint8_t s = Locate(drive, cylinder, head, sector, count, info, lba, g))
        return s;
    std::uint64_t bytes = std::uint64_t(count) * SectorBytes;
    if (buffer.size() < bytes)
        return DiskStatus::DmaBoundary;
    // All sectors of the run are counted before anything is written. With failWriteNumber 5 and 3
    // sectors counted so far, a write of 4 stops at its second sector: the counter stays at 5 and
    // nothing of this run reaches the image. A failWriteNumber of 0 turns this off.
    for (int i = 0; i < count; ++i) {
        ++faults_.sectorWrites;
        if (faults_.failWriteNumber && faults_.sectorWrites == faults_.failWriteNumber)
            return faults_.failWriteStatus;
    }
    // Opened without O_CREAT: a write does not create a missing image, only FormatTrack does.
    int fd = ::open(info.imagePath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? DiskStatus::Timeout : StatusOfErrno(errno);
    std::uint8_t status = DiskStatus::Ok;
    // A positive result is taken as an errno value; a negative one has none and becomes Timeout.
    if (int e = dos::WriteAllAt(fd, buffer.data(), bytes, lba * SectorBytes))
        status = e > 0 ? StatusOfErrno(e) : DiskStatus::Timeout;
    ::close(fd);
    return status;
}

// Transfers no data: it checks the address, the bad sector list and whether the image is long
// enough to hold the run.
std::uint8_t DisketteBios::VerifySectors(int drive, int cylinder, int head, int sector,
                                         int count) {
    DisketteDriveInfo info;
    std::uint64_t lba = 0;
    Geometry g;
    if (std::uint8_t s = Locate(drive, cylinder, head, sector, count, info, lba, g))
        return s;
    struct stat st {};
    if (::stat(info.imagePath.c_str(), &st) != 0)
        return DiskStatus::Timeout;
    for (int i = 0; i < count; ++i)
        if (faults_.badSectors.count(std::uint32_t(lba + i)))
            return DiskStatus::CrcError;
    if ((lba + count) * SectorBytes > std::uint64_t(st.st_size))
        return DiskStatus::SectorNotFound;
    return DiskStatus::Ok;
}

std::uint8_t DisketteBios::FormatTrack(int drive, int cylinder, int head, int count,
                                       std::span<const std::uint8_t> list) {
    DisketteDriveInfo info;
    if (!Info(drive, info))
        return DiskStatus::Timeout;
    Geometry g = GeometryOf(drive);
    if (count != g.sectorsPerTrack || list.size() < std::size_t(count) * 4)
        return DiskStatus::BadCommand;
    // Each entry has 4 bytes: cylinder, head, sector number and a last byte that must be 2. Sector
    // numbers may come in any order, as the whole track is filled alike.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = &list[std::size_t(i) * 4];
        if (e[0] != cylinder || e[1] != head || e[2] < 1 || e[2] > g.sectorsPerTrack ||
            e[3] != 2)
            return DiskStatus::BadCommand;
    }
    if (info.readOnly || faults_.writeProtect)
        return DiskStatus::WriteProtected;
    if (cylinder < 0 || cylinder >= g.cylinders || head < 0 || head > 1)
        return DiskStatus::SectorNotFound;
    // Looked up before the image is opened, so a track set to fail neither creates nor changes the
    // file.
    if (auto it = faults_.failTrack.find({cylinder, head}); it != faults_.failTrack.end())
        return it->second;
    MakeParentDirectory(info.imagePath);
    int fd = ::open(info.imagePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return StatusOfErrno(errno);
    std::uint8_t status = DiskStatus::Ok;
    std::uint64_t trackBytes = std::uint64_t(g.sectorsPerTrack) * SectorBytes;
    // Formatting the first track gives the file its full size, 80 * 2 * 18 * 512 = 1474560 bytes
    // for 80 cylinders of 18 sectors, by which GeometryOf can then recognise it. A longer file is
    // cut; data of the other tracks within that size stays until they are formatted.
    if (cylinder == 0 && head == 0 &&
        ::ftruncate(fd, off_t(std::uint64_t(g.cylinders) * 2 * trackBytes)) != 0)
        status = StatusOfErrno(errno);
    // The fill byte comes from the parameter table, where the constructor puts F6h at index 8.
    std::vector<std::uint8_t> fill(trackBytes, params_[8]);
    std::uint64_t offset = std::uint64_t(cylinder * 2 + head) * trackBytes;
    if (status == DiskStatus::Ok)
        if (int e = dos::WriteAllAt(fd, fill.data(), trackBytes, offset))
            status = e > 0 ? StatusOfErrno(e) : DiskStatus::Timeout;
    ::close(fd);
    return status;
}

std::uint8_t DisketteBios::GetDriveType(int drive, std::uint8_t& type) {
    DisketteDriveInfo info;
    if (!Info(drive, info)) {
        type = 0;
        return DiskStatus::BadCommand;
    }
    type = std::uint8_t(info.biosType);
    return DiskStatus::Ok;
}

std::uint8_t DisketteBios::ChangeLine(int drive) {
    DisketteDriveInfo info;
    if (!Info(drive, info))
        return DiskStatus::Timeout;
    // Reported once for each identity of the image that this BIOS has not seen yet.
    struct stat st {};
    bool present = ::stat(info.imagePath.c_str(), &st) == 0;
    // Mixes inode, size and modification time into one number, so replacing or altering the image
    // changes it. A missing image counts as 0, so its removal is a change too.
    std::uint64_t key = present ? (std::uint64_t(st.st_ino) << 20) ^ std::uint64_t(st.st_size) ^
                                      std::uint64_t(st.st_mtim.tv_nsec) ^
                                      (std::uint64_t(st.st_mtim.tv_sec) << 32)
                                : 0;
    // The first call for a drive only records the identity and returns Ok. A later difference is
    // stored at once, so it is reported a single time.
    auto [it, added] = lastSeen_.try_emplace(drive, key);
    if (!added && it->second != key) {
        it->second = key;
        return DiskStatus::ChangeLineActive;
    }
    return DiskStatus::Ok;
}

// Only tells whether the pair is allowed; nothing is stored, so the geometry in use does not
// change.
std::uint8_t DisketteBios::SetDasdType(int drive, int dasdType) {
    std::uint8_t type = 0;
    if (GetDriveType(drive, type) != DiskStatus::Ok)
        return DiskStatus::BadCommand;
    bool ok = (dasdType == 1 && type == 1) || ((dasdType == 2 || dasdType == 3) && type == 2) ||
              (dasdType == 4 && (type == 3 || type == 4));
    return ok ? DiskStatus::Ok : DiskStatus::BadCommand;
}

std::uint8_t DisketteBios::SetMediaType(int drive, int lastCylinder, int sectorsPerTrack) {
    std::uint8_t type = 0;
    if (GetDriveType(drive, type) != DiskStatus::Ok)
        return DiskStatus::MediaTypeNotFound;
    auto is = [&](int c, int s) { return lastCylinder == c && sectorsPerTrack == s; };
    // A type 2 drive also takes 40 cylinders of 9 sectors, and a type 4 drive also takes 9 sectors
    // per track.
    bool ok = (type == 1 && is(39, 9)) || (type == 2 && (is(39, 9) || is(79, 15))) ||
              (type == 3 && is(79, 9)) || (type == 4 && (is(79, 9) || is(79, 18)));
    if (!ok)
        return DiskStatus::MediaTypeNotFound;
    // The argument is the number of the last cylinder, so 79 is kept as 80 cylinders. From here on
    // GeometryOf returns this entry, even if the image's size says otherwise.
    media_[drive] = Geometry{lastCylinder + 1, sectorsPerTrack};
    return DiskStatus::Ok;
}

// Only status 0 gives 0; one that is not listed becomes 208, so an unknown failure still counts as
// an error.
std::uint16_t BiosStatusToDosError(std::uint8_t status) {
    switch (status) {
    case 0x00: return 0;
    case 0x01:
    case 0x20: return 31;
    case 0x02: return 203;
    case 0x03: return 19;
    case 0x04: return 27;
    case 0x06: return 204;
    case 0x08: return 205;
    case 0x09: return 206;
    case 0x0C: return 207;
    case 0x10: return 23;
    case 0x40: return 25;
    case 0x80: return 21;
    default: return 208;
    }
}

} // namespace platform::bios
