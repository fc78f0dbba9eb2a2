// The drive map: which DOS letter stands for which host directory or diskette image, parsed
// from DOS_DRIVES ("C:=/;D:[ro,label=SRC]=~/src;A:[1440]=~/disks/a.img").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// One entry of the map, as written (host paths already expanded to absolute form).
struct DriveSpec {
    char letter = 0;         // 'A'..'Z'
    std::string hostPath;    // absolute host path: a directory or an image file
    bool diskette = false;   // an image file, a capacity option or a missing .img/.ima path
    bool readOnly = false;   // `ro`
    bool caseSensitive = false; // `case` (host drives only)
    int capacity = 0;        // 360, 1200, 720, 1440 from an option, else 0
    std::optional<std::string> label; // `label=`
};

struct DriveMap {
    std::vector<DriveSpec> drives; // in the order written
    const DriveSpec* Find(char letter) const;
};

// The default map: A: a 1.44M image in the user's data directory, C: the host root.
std::string DefaultDriveMapText();

// Parses a map. relativeBase is the start-up directory (for relative host paths) and home the
// user's home (for "~/"). A malformed value gives false and one line for stderr in error,
// such as "DOS_DRIVES: entry 2: unknown option 'rw'".
bool ParseDriveMap(std::string_view text, std::string_view relativeBase, std::string_view home,
                   DriveMap& map, std::string& error);

// DOS device type and BIOS drive type of a diskette drive (by capacity option or image size).
struct DisketteType {
    int biosType = 4;        // 1 360K, 2 1.2M, 3 720K, 4 1.44M
    std::uint8_t dosType = 7; // 0, 1, 2, 7
};
DisketteType DisketteTypeOf(int capacityOption, std::int64_t imageSize);

} // namespace platform::dos
