// What the volume's sources share: the mounted image behind a FatVolume, with its identity
// check, ordered write-back and path walk, and the stores of directory-entry fields.
#pragma once

#include "platform/dos/host_state.h"
#include "platform/dos/packed_time.h"
#include "platform/fat/fat_layout.h"
#include "platform/fat/fat_volume.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fat {

using dos::ErrCode::AccessDenied;
using dos::ErrCode::DiskChangeInvalid;
using dos::ErrCode::DiskFull;
using dos::ErrCode::FileNotFound;
using dos::ErrCode::GeneralFailure;
using dos::ErrCode::NotReady;
using dos::ErrCode::Ok;
using dos::ErrCode::PathNotFound;
using dos::ErrCode::WriteProtected;

inline void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
inline std::uint32_t Now() { return dos::PackTime(std::time(nullptr)); }

// Where a path leads: the directory holding its last component and that entry.
struct Found {
    std::uint32_t dir = RootDir; // the directory holding the last part
    bool isRoot = false;
    bool exists = false;
    Entry entry;
    // The first clusters of the directories from the root (0) down to dir.
    std::vector<std::uint32_t> ancestry;
    bool OnPath(std::uint32_t cluster) const {
        return std::find(ancestry.begin(), ancestry.end(), cluster) != ancestry.end();
    }
};

enum class Lookup { Missing, Found, Ambiguous, Unsound };

struct FatVolume::Impl {
    FatVolume& owner;
    std::string path;
    char letter;
    bool readOnly;
    dos::ShareTable* shares;
    dos::ShareTable ownShares;
    Layout layout;
    bool mounted = false;

    Impl(FatVolume& o, std::string p, char l, bool ro, dos::ShareTable* s)
        : owner(o), path(std::move(p)), letter(l), readOnly(ro), shares(s ? s : &ownShares) {}

    // Checks the image against the mounted identity; mounts when needed.
    Err Ensure();

    Err Writable() { return readOnly ? WriteProtected : Ok; }

    // Writes the changed sectors: data first, then the FATs, then the root directory.
    Err Flush();

    // The entry named name in dir. A damaged directory can hold two entries of one name:
    // nothing tells which one a path means, so neither is taken.
    Lookup Find(std::uint32_t dir, std::string_view name, Entry& out);

    // Walks the directory parts; the result as Normalize gives it.
    Err Walk(const Parts& parts, Found& f, Parts* spelled = nullptr, bool lookLast = true);

    dos::HostId IdOf(const Entry& e, std::uint32_t dir) const;
    dos::HostId RootId() const;
    // The key sharing uses: the entry's slot, which stays while the file is open.
    dos::HostId ShareId(std::uint32_t dir, const Entry& e) const;

    std::string DosPath(const Parts& parts) const;

    // A fresh short-entry template: attributes, times, cluster and size.
    static void MakeRaw(std::uint8_t raw[32], std::uint8_t attr, std::uint32_t cluster,
                        std::uint32_t size);
};

} // namespace platform::fat
