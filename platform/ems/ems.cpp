// Expanded-memory manager state and functions.
#include "platform/ems/ems.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform {

namespace {

// Emulates an expanded-memory manager with host memory: each open handle owns a byte vector of 16
// KB pages, and the four frame pages are only references to a handle and logical page. Allocate
// and Free move pages between the handles and the free count, Map changes what a frame page refers
// to, and PhysicalPage and FrameRun resolve those references to host pointers when asked. No bytes
// are copied on mapping, so a write through the frame is seen at once by MoveRegion and
// LogicalPage. Pointers and spans into a handle's pages hold until that handle is freed.
constexpr uint32_t MaxMove = 1u << 20;

bool Overlap(const uint8_t* a, const uint8_t* b, uint32_t length) {
    // The two regions may lie in unrelated buffers, where the built-in < on pointers has no
    // specified result; std::less gives a total order. Regions that merely touch do not overlap.
    std::less<const uint8_t*> before;
    return before(a, b + length) && before(b, a + length);
}

} // namespace

// The handle count is forced into 1..255, so slot 0 exists even when 0 is passed. The counters are
// held by reference and must outlive this object.
Ems::Ems(MachineCounters& counters, bool present, uint16_t totalPages, uint16_t handles,
         uint8_t versionBcd)
    : counters_(counters), present_(present), totalPages_(totalPages), freePages_(totalPages),
      versionBcd_(versionBcd), handles_(std::clamp<uint16_t>(handles, 1, 255)),
      scratch_(4 * PageSize, 0) {
    handles_[0].open = true; // the system's handle, always there, with no pages
}

bool Ems::ValidHandle(uint16_t handle) const {
    return handle < handles_.size() && handles_[handle].open;
}

EmsStatus Ems::Status() {
    return present_ ? EmsStatus::Ok : EmsStatus::NotInstalled;
}

EmsResult<uint16_t> Ems::PageFrame() {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    return {EmsStatus::Ok, FrameSegment};
}

EmsResult<EmsPageCounts> Ems::PageCounts() {
    if (!present_) return {EmsStatus::NotInstalled, {}};
    return {EmsStatus::Ok, {freePages_, totalPages_}};
}

EmsResult<uint16_t> Ems::Allocate(uint16_t pages) {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    if (pages == 0) return {EmsStatus::ZeroPages, 0};
    // Asking for more than could ever fit is told apart from a passing shortage: with 64 pages in
    // total and 10 free, 70 gives MoreThanTotal and 20 gives MoreThanFree.
    if (pages > totalPages_) return {EmsStatus::MoreThanTotal, 0};
    if (pages > freePages_) return {EmsStatus::MoreThanFree, 0};
    for (uint16_t h = 1; h < handles_.size(); ++h) {
        if (handles_[h].open) continue;
        // New pages start as zeros, also when the handle number was used before.
        handles_[h].bytes.assign(size_t{pages} * PageSize, 0);
        handles_[h].pages = pages;
        handles_[h].open = true;
        freePages_ -= pages;
        return {EmsStatus::Ok, h};
    }
    return {EmsStatus::NoHandles, 0};
}

EmsStatus Ems::Map(uint8_t physical, uint16_t logical, uint16_t handle) {
    // The checks share one exit so that every failed call is counted once. Unmapping needs a valid
    // handle too, though the handle is not otherwise used for it.
    EmsStatus status = EmsStatus::Ok;
    if (!present_)
        status = EmsStatus::NotInstalled;
    else if (!ValidHandle(handle))
        status = EmsStatus::BadHandle;
    else if (physical > 3)
        status = EmsStatus::BadPhysicalPage;
    else if (logical != UnmapPage && logical >= handles_[handle].pages)
        status = EmsStatus::BadLogicalPage;
    if (status != EmsStatus::Ok) {
        ++counters_.emsMapFailures;
        return status;
    }
    ++counters_.emsMaps;
    if (logical == UnmapPage)
        mappings_[physical].reset();
    else
        mappings_[physical] = EmsMapping{handle, logical};
    return EmsStatus::Ok;
}

EmsStatus Ems::Free(uint16_t handle) {
    if (!present_) return EmsStatus::NotInstalled;
    if (!ValidHandle(handle)) return EmsStatus::BadHandle;
    // Frame pages that show this handle must be unmapped before its bytes go, or PageData would
    // compute addresses in an emptied vector. They show their scratch buffers again.
    for (auto& m : mappings_)
        if (m && m->handle == handle) m.reset();
    Allocation& a = handles_[handle];
    freePages_ += a.pages;
    a.pages = 0;
    a.bytes.clear();
    a.bytes.shrink_to_fit();
    a.open = handle == 0; // the system's handle stays, with no pages
    return EmsStatus::Ok;
}

EmsResult<uint8_t> Ems::Version() {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    return {EmsStatus::Ok, versionBcd_};
}

EmsResult<uint16_t> Ems::HandleCount() {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    auto open =
        std::count_if(handles_.begin(), handles_.end(), [](const Allocation& a) { return a.open; });
    return {EmsStatus::Ok, static_cast<uint16_t>(open)};
}

EmsResult<uint16_t> Ems::HandlePages(uint16_t handle) {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    if (!ValidHandle(handle)) return {EmsStatus::BadHandle, 0};
    return {EmsStatus::Ok, handles_[handle].pages};
}

EmsResult<uint16_t> Ems::AllHandlePages(std::span<platform::HandlePages> out) {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    uint16_t n = 0;
    // Stops quietly when out is full; the returned count is what was written, not how many handles
    // are open.
    for (uint16_t h = 0; h < handles_.size() && n < out.size(); ++h)
        if (handles_[h].open) out[n++] = {h, handles_[h].pages};
    return {EmsStatus::Ok, n};
}

// Reports the first problem of one side. The checks for expanded memory must keep the order that
// MoveRegion searches in, because an earlier problem here hides a later one.
EmsStatus Ems::CheckSide(const EmsMoveSide& side, uint32_t length) const {
    if (side.type == 0)
        return side.conventional.size() < length ? EmsStatus::ConventionalTooShort : EmsStatus::Ok;
    if (!ValidHandle(side.handle)) return EmsStatus::BadHandle;
    if (side.offset >= PageSize) return EmsStatus::OffsetBeyondPage;
    const Allocation& a = handles_[side.handle];
    if (side.logicalPage >= a.pages) return EmsStatus::BadLogicalPage;
    // Worked out in 64 bits so that the sum cannot wrap. Page 1, offset 100 and length 20000 end
    // at 36484, which is beyond 2 pages (32768) but within 3 (49152). A region may run across page
    // borders.
    uint64_t end = uint64_t{side.logicalPage} * PageSize + side.offset + length;
    if (end > uint64_t{a.pages} * PageSize) return EmsStatus::BeyondAllocation;
    return EmsStatus::Ok;
}

// Does no checking: the side must have passed CheckSide with the length that will be used.
uint8_t* Ems::SideStart(const EmsMoveSide& side) {
    if (side.type == 0) return side.conventional.data();
    return handles_[side.handle].bytes.data() + size_t{side.logicalPage} * PageSize + side.offset;
}

EmsStatus Ems::MoveRegion(const EmsMove& move) {
    if (!present_) return EmsStatus::NotInstalled;
    if (move.length > MaxMove) return EmsStatus::RegionOver1MB;
    const EmsMoveSide* sides[2] = {&move.source, &move.destination};
    // The types come first because CheckSide takes any type other than 0 as expanded.
    for (const EmsMoveSide* s : sides)
        if (s->type > 1) return EmsStatus::BadMemoryType;
    // The remaining checks run in their listed order across both sides, so the reported
    // status does not depend on which side is wrong.
    for (EmsStatus wanted :
         {EmsStatus::BadHandle, EmsStatus::OffsetBeyondPage, EmsStatus::BadLogicalPage,
          EmsStatus::BeyondAllocation, EmsStatus::ConventionalTooShort})
        for (const EmsMoveSide* s : sides)
            if (CheckSide(*s, move.length) == wanted) return wanted;
    ++counters_.emsMoves;
    // A move of no bytes is still checked and counted as a move, but it takes no pointers, which
    // may be null for an empty conventional span.
    if (move.length == 0) return EmsStatus::Ok;
    uint8_t* from = SideStart(move.source);
    uint8_t* to = SideStart(move.destination);
    // memmove copes with regions that overlap, so MovedOverlap reports a finished move and not a
    // failure; the bytes are counted in both cases.
    bool overlap = Overlap(from, to, move.length);
    std::memmove(to, from, move.length);
    counters_.emsMovedBytes += move.length;
    return overlap ? EmsStatus::MovedOverlap : EmsStatus::Ok;
}

EmsResult<std::array<MappablePage, 4>> Ems::MappableArray() {
    if (!present_) return {EmsStatus::NotInstalled, {}};
    // Segments count 16-byte paragraphs, so 0x400 between entries is one 16 KB page.
    return {EmsStatus::Ok, {{{0xE000, 0}, {0xE400, 1}, {0xE800, 2}, {0xEC00, 3}}}};
}

EmsResult<uint16_t> Ems::MappableCount() {
    if (!present_) return {EmsStatus::NotInstalled, 0};
    return {EmsStatus::Ok, 4};
}

const uint8_t* Ems::PageData(uint8_t p) const {
    // Keeps the index inside the four mappings; page 5 is read as page 1.
    p &= 3;
    if (const auto& m = mappings_[p])
        return handles_[m->handle].bytes.data() + size_t{m->logical} * PageSize;
    // An unmapped page has its own part of the scratch buffer, and what was written there is still
    // there after the page was mapped and unmapped again.
    return scratch_.data() + size_t{p} * PageSize;
}

std::span<uint8_t, Ems::PageSize> Ems::PhysicalPage(uint8_t p) {
    // The pages belong to this object; only the lookup is shared with the const form.
    return std::span<uint8_t, PageSize>(const_cast<uint8_t*>(PageData(p)), PageSize);
}

std::span<const uint8_t, Ems::PageSize> Ems::PhysicalPage(uint8_t p) const {
    return std::span<const uint8_t, PageSize>(PageData(p), PageSize);
}

std::span<uint8_t> Ems::FrameRun(uint16_t offset) {
    // A 16-bit offset gives at most page 3. Offset 0x5000 is page 1 with 4096 bytes skipped, so
    // 12288 bytes remain; if pages 1 and 2 show logical pages 5 and 6 of one handle, the run is
    // 28672 bytes.
    uint8_t p = static_cast<uint8_t>(offset / PageSize);
    uint32_t within = offset % PageSize;
    size_t length = PageSize - within;
    if (const auto& m = mappings_[p]) {
        for (uint8_t q = p + 1; q < 4; ++q) {
            const auto& next = mappings_[q];
            // Logical pages of a handle lie side by side in its vector, which is what makes the
            // joined span one piece of memory. An unmapped page ends the run.
            if (!next || next->handle != m->handle || next->logical != m->logical + (q - p)) break;
            length += PageSize;
        }
    }
    return {PhysicalPage(p).data() + within, length};
}

std::span<uint8_t> Ems::LogicalPage(uint16_t handle, uint16_t page) {
    if (!present_ || !ValidHandle(handle) || page >= handles_[handle].pages) return {};
    // Only successful lookups are counted.
    ++counters_.emsDirectPages;
    return {handles_[handle].bytes.data() + size_t{page} * PageSize, PageSize};
}

std::optional<EmsMapping> Ems::Mapping(uint8_t p) const {
    // Unlike PhysicalPage, this does not wrap a page number above 3 but answers as for an unmapped
    // page.
    if (p > 3) return std::nullopt;
    return mappings_[p];
}

std::array<uint8_t, 18> Ems::DeviceHeader() {
    // Next driver FFFF:FFFF, character device with IOCTL, strategy and interrupt entries
    // (never called), then the name the programs compare.
    return {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0x12, 0x00, 0x12,
            0x00, 'E',  'M',  'M',  'X',  'X',  'X',  'X',  '0'};
}

} // namespace platform
