// The mounted FAT12 medium in memory: the boot record's layout, the cluster chains, the
// directories with their long names, and the sectors changed since the last write-back.
#pragma once

#include "platform/dos/errors.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform::fat {

using dos::Err;

constexpr std::uint32_t RootDir = 0; // the directory "cluster" of the fixed root
constexpr std::uint32_t EndOfChain = 0xFFF;
constexpr std::uint32_t BadCluster = 0xFF7;

// One directory entry with the long name that precedes it.
struct Entry {
    std::string name;      // the long name, else the short one, UTF-8
    std::string shortName; // "NAME.EXT", UTF-8
    std::uint8_t attr = 0;
    std::uint32_t time = 0; // packed, date in the high word
    std::uint32_t size = 0;
    std::uint32_t cluster = 0;
    std::uint32_t offset = 0;    // the short entry's byte offset in its directory
    std::uint32_t lfnOffset = 0; // the first long-name entry's offset (== offset without one)
    bool IsDir() const { return attr & 0x10; }
};

struct Layout {
    std::vector<std::uint8_t> image;
    struct stat identity {};
    std::uint32_t spc = 1, reserved = 1, fats = 2, rootEntries = 224, totalSectors = 2880,
                  spf = 9, firstRoot = 0, rootSectors = 0, firstData = 0, clusters = 0;
    std::uint32_t nextFree = 2;     // next-fit allocation start
    std::uint64_t generation = 0;   // bumped at every mount
    bool extendedBoot = false;      // 29h at 26h: a label copy at 2Bh
    std::set<std::uint32_t> dirty;  // sectors to write back

    // Parses the boot record; 31 when the medium is not a FAT12 volume we can serve.
    Err Mount(std::vector<std::uint8_t> bytes);

    std::uint32_t ClusterBytes() const { return spc * 512; }
    std::uint32_t Fat(std::uint32_t cluster) const;
    void SetFat(std::uint32_t cluster, std::uint32_t value); // both copies
    // The chain from first; false (31) on an out-of-range entry or a loop.
    bool Chain(std::uint32_t first, std::vector<std::uint32_t>& out) const;
    std::uint32_t FreeClusters() const;
    // A free cluster, next-fit (0 when the disk is full); marked end of chain.
    std::uint32_t Allocate();
    void FreeChain(std::uint32_t first);
    std::uint64_t ClusterOffset(std::uint32_t cluster) const {
        return (std::uint64_t(firstData) + std::uint64_t(cluster - 2) * spc) * 512;
    }
    void Touch(std::uint64_t byteOffset, std::uint64_t count); // marks sectors dirty

    // Directories: the byte offsets in the image of a directory's slots.
    bool DirSlots(std::uint32_t dir, std::vector<std::uint64_t>& slotOffsets) const;
    // The entries of a directory (label and deleted entries left out); false on an unsound
    // chain. label receives the root's volume label entry offset (or -1).
    bool ReadDir(std::uint32_t dir, std::vector<Entry>& out, std::int64_t* labelSlot = nullptr);
    // Adds an entry named name (long entries and an alias as needed) with the short entry's
    // fields from raw (bytes 11..31); 5 a full root, 39 no cluster to grow, 41 a name FAT
    // cannot hold, 42 too long. out describes the new entry.
    Err AddEntry(std::uint32_t dir, std::string_view name, const std::uint8_t raw[32], Entry& out);
    // Marks the entry and its long entries deleted.
    void RemoveEntry(std::uint32_t dir, const Entry& e);
    // The image offset of a directory entry's short slot.
    std::uint64_t SlotOffset(std::uint32_t dir, std::uint32_t offset) const;
    std::uint8_t* Raw(std::uint32_t dir, const Entry& e);
};

// Names.
bool IsUpperShortName(std::string_view name); // upper-case 8.3: no long entries needed
bool Utf8ToUtf16(std::string_view text, std::u16string& out);
std::string Cp437ToUtf8(std::string_view bytes);
std::string ShortNameText(const std::uint8_t* raw); // "NAME.EXT" from 11 bytes
std::uint8_t ShortNameChecksum(const std::uint8_t* raw11);
// 41 for characters no FAT name may hold, 42 over 255 UTF-16 units.
Err CheckFatName(std::string_view name);

} // namespace platform::fat
