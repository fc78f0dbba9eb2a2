// The expanded-memory manager (LIM EMS 4.0 functions the shell's library calls): handles of
// 16 KB logical pages, four physical pages in the 64 KB page frame at E000h, block moves.
// Every call returns the manager's status (AH); a failed call changes nothing.
#pragma once

#include "platform/machine/machine_counters.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

enum class EmsStatus : uint8_t {
    Ok = 0x00,
    NotInstalled = 0x80,
    BadHandle = 0x83,
    NoHandles = 0x85,
    MoreThanTotal = 0x87,
    MoreThanFree = 0x88,
    ZeroPages = 0x89,
    BadLogicalPage = 0x8A,
    BadPhysicalPage = 0x8B,
    MovedOverlap = 0x92,
    BeyondAllocation = 0x93,
    OffsetBeyondPage = 0x95,
    RegionOver1MB = 0x96,
    BadMemoryType = 0x98,
    ConventionalTooShort = 0xA2,
};

template <class T> struct EmsResult {
    EmsStatus status = EmsStatus::Ok;
    T value{};
    bool Ok() const { return status == EmsStatus::Ok; }
};

struct EmsPageCounts {
    uint16_t free = 0, total = 0; // BX, DX of function 42h
};
struct HandlePages {
    uint16_t handle = 0, pages = 0;
    bool operator==(const HandlePages&) const = default;
};
struct MappablePage {
    uint16_t segment = 0, physical = 0;
    bool operator==(const MappablePage&) const = default;
};
struct EmsMapping {
    uint16_t handle = 0, logical = 0;
    bool operator==(const EmsMapping&) const = default;
};

// One side of a function 5700h move. Conventional memory is a host span starting at the
// region; expanded memory is (handle, logical page, offset within the page).
struct EmsMoveSide {
    uint8_t type = 0;                                 // 0 conventional, 1 expanded, else 98h
    uint16_t handle = 0, offset = 0, logicalPage = 0; // expanded: offset <= 3FFFh
    std::span<uint8_t> conventional{};                // conventional: region start
};
struct EmsMove {
    uint32_t length = 0; // at most 1 MB
    EmsMoveSide source, destination;
};

class Ems {
public:
    static constexpr uint32_t PageSize = 16384;
    static constexpr uint16_t FrameSegment = 0xE000;
    static constexpr uint16_t UnmapPage = 0xFFFF;

    // handles: numbers 0..handles-1 (1..255), 0 being the system's handle with no pages.
    Ems(MachineCounters& counters, bool present, uint16_t totalPages, uint16_t handles,
        uint8_t versionBcd);
    Ems(const Ems&) = delete;
    Ems& operator=(const Ems&) = delete;

    bool Present() const { return present_; }

    EmsStatus Status();                           // 40h
    EmsResult<uint16_t> PageFrame();              // 41h
    EmsResult<EmsPageCounts> PageCounts();        // 42h
    EmsResult<uint16_t> Allocate(uint16_t pages); // 43h: the lowest free handle from 1
    EmsStatus Map(uint8_t physical, uint16_t logical, uint16_t handle); // 44h; FFFFh unmaps
    EmsStatus Free(uint16_t handle);                                    // 45h
    EmsResult<uint8_t> Version();                                       // 46h, BCD
    EmsResult<uint16_t> HandleCount();                                  // 4Bh, handle 0 included
    EmsResult<uint16_t> HandlePages(uint16_t handle);                   // 4Ch
    // 4Dh: (handle, pages) by handle number, (0, 0) first; the number of entries written.
    EmsResult<uint16_t> AllHandlePages(std::span<platform::HandlePages> out);
    EmsStatus MoveRegion(const EmsMove& move);              // 5700h
    EmsResult<std::array<MappablePage, 4>> MappableArray(); // 5800h
    EmsResult<uint16_t> MappableCount();                    // 5801h

    // What physical page p (0-3) of the frame shows: a mapped logical page, or the page's
    // own scratch buffer.
    std::span<uint8_t, PageSize> PhysicalPage(uint8_t p);
    std::span<const uint8_t, PageSize> PhysicalPage(uint8_t p) const;
    // From a frame offset to the end of its physical page, extended while the next physical
    // pages show the following logical pages of the same handle.
    std::span<uint8_t> FrameRun(uint16_t offset);
    // A logical page outside the frame (the library's copy routines); empty when invalid.
    std::span<uint8_t> LogicalPage(uint16_t handle, uint16_t page);
    // Which logical page physical page p shows; empty when unmapped.
    std::optional<EmsMapping> Mapping(uint8_t p) const;

    // The driver's device header: bytes 0Ah-11h read "EMMXXXX0".
    static std::array<uint8_t, 18> DeviceHeader();

private:
    struct Allocation {
        bool open = false;
        uint16_t pages = 0;
        std::vector<uint8_t> bytes;
    };
    bool ValidHandle(uint16_t handle) const;
    EmsStatus CheckSide(const EmsMoveSide& side, uint32_t length) const;
    uint8_t* SideStart(const EmsMoveSide& side);
    const uint8_t* PageData(uint8_t p) const;

    MachineCounters& counters_;
    bool present_;
    uint16_t totalPages_;
    uint16_t freePages_;
    uint8_t versionBcd_;
    std::vector<Allocation> handles_;
    std::array<std::optional<EmsMapping>, 4> mappings_{};
    std::vector<uint8_t> scratch_; // four pages, one per physical page
};

} // namespace platform
