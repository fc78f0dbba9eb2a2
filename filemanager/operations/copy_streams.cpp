// The adaptive block copy, the copy streams and the copy budget.
#include "filemanager/operations/copy_streams.h"
#include "platform/dos/host_status.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace norp {

namespace {

// 256 MiB, the budget's limit until PrepareCopyMemory first sets one. When the host reports no
// available memory it is the starting value there too, but CopyMemoryCeiling then cuts it to 64
// MiB.
constexpr std::uint64_t FallbackCopyMemory = 256ull << 20;

std::uint32_t Ticks() {
    return CopyTickCount ? CopyTickCount() : 0;
}

} // namespace

kit::MemoryBudget& CopyMemory() {
    static kit::MemoryBudget budget(FallbackCopyMemory);
    return budget;
}

void PrepareCopyMemory() {
    kit::MemoryBudget& budget = CopyMemory();
    // The limit changes only while nothing is reserved, so buffers already granted are never
    // measured against a smaller limit.
    if (budget.Used() != 0) return;
    if (CopyMemoryLimit != 0) {
        budget.SetLimit(CopyMemoryLimit);
        return;
    }
    const std::uint64_t available = platform::dos::AvailableMemory();
    const auto share = static_cast<std::uint64_t>(static_cast<double>(available) *
                                                  std::clamp(CopyMemoryShare, 0.01, 0.9));
    // With a share of 0.25, 100 MiB available gives 25 MiB, 1 GiB gives 256 MiB cut to the 64 MiB
    // ceiling, and 400000 bytes give 100000, raised to four of the largest blocks (245760).
    budget.SetLimit(std::min(available != 0 ? std::max<std::uint64_t>(share, 4 * CopyBufferMax)
                                            : FallbackCopyMemory,
                             CopyMemoryCeiling));
}

bool MemoryIsShort() {
    const kit::MemoryBudget& budget = CopyMemory();
    const std::uint64_t need = CopyBufferMax + CopyReserveBytes;
    return budget.Used() + need > budget.Limit();
}

bool CopyReserve::Take() {
    // A second Take while the block is held reserves nothing more, so one Free always balances it.
    if (!held_) held_ = CopyMemory().Reserve(CopyReserveBytes);
    return held_;
}

void CopyReserve::Free() {
    if (held_) CopyMemory().Release(CopyReserveBytes);
    held_ = false;
}

bool AdaptiveStreamCopy(kit::Stream& source, kit::Stream& target, std::int64_t count) {
    std::array<std::uint8_t, CopyBlockMax> buffer;
    std::size_t block = CopyBlockMax;
    std::uint32_t mark = Ticks();
    auto adapt = [&] {
        const std::uint32_t now = Ticks();
        if (now == mark) {
            block = std::min(2 * block, CopyBlockMax);
            return;
        }
        // The absolute difference keeps a tick counter that jumped back from wrapping to a huge
        // number: mark 100 and now 98 give 2, which leaves the block size alone.
        const std::uint32_t passed = now > mark ? now - mark : mark - now;
        if (passed > CopySlowTicks) block = std::max(block / 2, CopyBlockMin);
        if (CopyIdleProc) CopyIdleProc();
        // The mark is read again after the idle work, so its time is not charged to the next read
        // or write.
        mark = Ticks();
    };
    while (count > 0 && source.Ok() && target.Ok()) {
        // The last block is cut to what is left: 5000 bytes at full block size go as 4096 and 904.
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block), count));
        source.Read(buffer.data(), n);
        adapt();
        // What a failed read left in the buffer is not the file's data.
        if (!source.Ok()) break;
        target.Write(buffer.data(), n);
        adapt();
        count -= static_cast<std::int64_t>(n);
    }
    return source.Ok() && target.Ok();
}

void DosCopyStream::CopyFrom(kit::Stream& source, std::int64_t count) {
    AdaptiveStreamCopy(source, *this, count);
}

void MemoryCopyStream::CopyFrom(kit::Stream& source, std::int64_t count) {
    AdaptiveStreamCopy(source, *this, count);
}

} // namespace norp
