// The copy engine's streams and memory: the adaptive block copy between two streams, the two
// stream classes that copy with it (a DOS file and a growable memory buffer), and the memory
// budget the batches' buffers come from, with its reserve block.
#pragma once

#include "kit/core/dos_file_stream.h"
#include "kit/core/memory_budget.h"
#include "kit/core/memory_stream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace norp {

constexpr std::uint64_t CopyReserveBytes = 49152; // held while reading, given back to write
constexpr std::size_t CopyBatchLimit = 200;       // most pending files before they are written
constexpr std::size_t CopyBufferMin = 256;        // smallest block of a file's buffer
constexpr std::size_t CopyBufferMax = 61440;      // largest block of a file's buffer
constexpr std::size_t CopyBlockMax = 4096;        // first and largest block of a stream copy
constexpr std::size_t CopyBlockMin = 256;         // smallest block of a stream copy
constexpr std::uint32_t CopySlowTicks = 3;        // more ticks than this halve the block

// The most the buffers of one copy hold, whatever the files' sizes.
constexpr std::uint64_t CopyMemoryCeiling = 64ull << 20;
// Files from this size on, copied between two host drives, move inside the host in pieces
// instead of through the buffers.
constexpr std::int64_t DirectCopyMin = 1 << 20;
// The first piece of such a file, and the range its later pieces are sized in so that each
// takes about DirectPieceTime.
constexpr std::uint64_t DirectPieceFirst = 4ull << 20;
constexpr std::uint64_t DirectPieceMax = 64ull << 20;
constexpr std::chrono::milliseconds DirectPieceTime{10};
// How often the progress dialog is asked while one file moves (0: after every piece).
inline std::chrono::milliseconds CopyPollInterval{25};

// The share of the memory the host reports available that one copy may hold in buffers.
inline double CopyMemoryShare = 0.25;
// A fixed limit instead of the share (tests); 0 = use the share.
inline std::uint64_t CopyMemoryLimit = 0;

// The budget of the copy buffers. PrepareCopyMemory sets its limit when no buffer is held:
// the share of the available memory, at most CopyMemoryCeiling.
kit::MemoryBudget& CopyMemory();
void PrepareCopyMemory();
// Less is left than one more block of a large file and the reserve would need.
bool MemoryIsShort();

// The reserve block: taken from the copy budget while reading, given back before writing.
class CopyReserve {
public:
    ~CopyReserve() { Free(); }
    // Takes the block when it is not held; false when the budget cannot give it.
    bool Take();
    void Free();
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

// The timer ticks the block copy adapts to and the idle processing it runs when a tick has
// passed; the program sets both (empty: no ticks pass, no idle work).
inline std::function<std::uint32_t()> CopyTickCount;
inline std::function<void()> CopyIdleProc;

// Copies count bytes from source's position to target's position through one block buffer
// whose size follows the timer: doubled (up to CopyBlockMax) while a read or write ends in
// the tick it began, halved (down to CopyBlockMin) when more than CopySlowTicks passed. No
// block is written after a read that failed. True when both streams are still good.
bool AdaptiveStreamCopy(kit::Stream& source, kit::Stream& target, std::int64_t count);

// A file copied through AdaptiveStreamCopy.
class DosCopyStream : public kit::DosFileStream {
public:
    using kit::DosFileStream::DosFileStream;
    void CopyFrom(kit::Stream& source, std::int64_t count) override;
};

// A file's data in memory, in blocks of one size from the copy budget.
class MemoryCopyStream : public kit::MemoryStream {
public:
    explicit MemoryCopyStream(std::size_t blockSize)
        : kit::MemoryStream(blockSize, &CopyMemory()) {}
    void CopyFrom(kit::Stream& source, std::int64_t count) override;
};

} // namespace norp
