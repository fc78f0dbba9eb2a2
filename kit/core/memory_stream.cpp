// A stream held in memory in blocks taken from a memory budget.
#include "kit/core/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace kit {

namespace {

// Blocks given back, kept for the next streams of the same block size: a copy makes and drops
// one stream for every file. At most CachedBytes in CachedBlocks are kept, outside any budget,
// like the allocator's own free memory.
thread_local bool cacheGone = false; // the thread's cache was destroyed (the thread ends)

// Each slot owns one raw block and bytes_ is the sum of the slot sizes, so Take and Give must
// change both together. A block in here is charged to no stream's budget; Grow reserves budget for
// it again when it is reused.
class BlockCache {
public:
    ~BlockCache() {
        for (Slot& slot : slots_)
            delete[] slot.block;
        // Set last, so a stream of this thread that is destroyed after the cache sees the flag and
        // frees its blocks itself.
        cacheGone = true;
    }
    std::uint8_t* Take(std::size_t size) {
        // Searches from the back, so the block given back last tends to be reused first. Only an
        // exact size matches, because the deleter later reports the block under the stream's own
        // block size.
        for (std::size_t i = slots_.size(); i-- > 0;) {
            if (slots_[i].size != size) continue;
            std::uint8_t* block = slots_[i].block;
            bytes_ -= size;
            // The last slot fills the hole, which makes removal cheap but leaves the slots in no
            // fixed order.
            slots_[i] = slots_.back();
            slots_.pop_back();
            return block;
        }
        return nullptr;
    }
    // Keeps the block, or frees it when the cache is full.
    void Give(std::uint8_t* block, std::size_t size) {
        // Whichever limit is met first counts. Blocks of 8192 bytes stop at 256 (2 MiB), while
        // blocks of 1024 bytes stop at 512, only half a MiB.
        if (bytes_ + size > CachedBytes || slots_.size() >= CachedBlocks) {
            delete[] block;
            return;
        }
        slots_.push_back({block, size});
        bytes_ += size;
    }

private:
    static constexpr std::size_t CachedBytes = std::size_t(2) << 20;
    static constexpr std::size_t CachedBlocks = 512; // a search for a size stays short
    struct Slot {
        std::uint8_t* block;
        std::size_t size;
    };
    std::vector<Slot> slots_;
    std::size_t bytes_ = 0;
};

// One cache per thread, made at its first use there, so no lock is needed. A block dropped on
// another thread than the one that made it joins the dropping thread's cache.
BlockCache& Cache() {
    thread_local BlockCache cache;
    return cache;
}

} // namespace

void MemoryStream::BlockDeleter::operator()(std::uint8_t* block) const {
    // The flag must be tested before Cache() is called, since the cache object may no longer exist
    // when the thread is ending.
    if (cacheGone)
        delete[] block;
    else
        Cache().Give(block, size);
}

// A block size of 0 would divide by zero in the offset arithmetic, so it becomes 8192. The budget
// is not owned and must outlive the stream, whose destructor still uses it.
MemoryStream::MemoryStream(std::size_t blockSize, MemoryBudget* budget)
    : blockSize_(blockSize == 0 ? 8192 : blockSize),
      budget_(budget != nullptr ? budget : &TheMemoryBudget()) {}

// The copy goes through Write, so a refused block shows up in Status and not as an exception;
// check Ok() before relying on the contents.
MemoryStream::MemoryStream(std::span<const std::uint8_t> data, MemoryBudget* budget)
    : MemoryStream(8192, budget) {
    Write(data.data(), data.size());
    position_ = 0;
}

MemoryStream::~MemoryStream() {
    // The budget charge is always whole blocks, blocks_.size() * blockSize_, whatever size_ is.
    // The blocks themselves go to the deleter afterwards, when the members are destroyed.
    budget_->Release(blocks_.size() * blockSize_);
}

void MemoryStream::Seek(std::int64_t position) {
    if (Status != StreamOk) return;
    if (position < 0) {
        Error(StreamError, 87);
        return;
    }
    // Moving past the end allocates nothing and leaves size_ alone; the next write makes the
    // blocks and clears the gap.
    position_ = position;
}

void MemoryStream::Truncate() {
    if (Status != StreamOk) return;
    // A position past the end does not lengthen the stream, but blocks held beyond size_ are still
    // given back.
    size_ = std::min(size_, position_);
    // Rounds up to whole blocks: cutting at 10000 with blocks of 8192 keeps (10000 + 8191) / 8192
    // = 2.
    std::size_t keep = static_cast<std::size_t>((size_ + blockSize_ - 1) / blockSize_);
    if (keep < blocks_.size()) {
        budget_->Release((blocks_.size() - keep) * blockSize_);
        blocks_.resize(keep);
    }
}

std::span<const std::uint8_t> MemoryStream::Block(std::size_t i) const {
    const std::uint64_t start = std::uint64_t(i) * blockSize_;
    // A block can be held and still lie past the end, for example after a failed read in ReadFrom,
    // hence the second test. With 20000 bytes in blocks of 8192, block 2 gives 20000 - 16384 =
    // 3616 bytes.
    if (i >= blocks_.size() || start >= static_cast<std::uint64_t>(size_)) return {};
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(blockSize_, static_cast<std::uint64_t>(size_) - start));
    return {blocks_[i].get(), n};
}

// Grow must have covered the position first. From size 100 to position 10000 with blocks of 8192,
// this clears 8092 bytes in block 0 and 1808 in block 1. It does nothing when the position is not
// past the end.
void MemoryStream::ClearGap() {
    for (std::int64_t at = size_; at < position_;) {
        const std::size_t offset = static_cast<std::size_t>(at % std::int64_t(blockSize_));
        const std::size_t chunk = static_cast<std::size_t>(
            std::min<std::int64_t>(std::int64_t(blockSize_ - offset), position_ - at));
        std::memset(blocks_[static_cast<std::size_t>(at) / blockSize_].get() + offset, 0, chunk);
        at += std::int64_t(chunk);
    }
}

bool MemoryStream::ReadFrom(Stream& source, std::int64_t count) {
    while (count > 0 && Status == StreamOk && source.Ok()) {
        const std::uint64_t at = static_cast<std::uint64_t>(position_);
        const std::size_t offset = static_cast<std::size_t>(at % blockSize_);
        // Each step ends at a block boundary at the latest, so every read has one contiguous
        // target. 10000 bytes at position 8000 go as 192, 8192 and 1616.
        const std::size_t chunk = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(blockSize_ - offset)));
        if (!Grow(at + chunk)) {
            Error(StreamWriteError, 8);
            break;
        }
        ClearGap();
        // Position and size move only after a good read, so chunks already read stay and the
        // failed one remains outside the stream.
        if (!source.Read(blocks_[at / blockSize_].get() + offset, chunk)) break;
        position_ += static_cast<std::int64_t>(chunk);
        size_ = std::max(size_, position_);
        count -= static_cast<std::int64_t>(chunk);
    }
    return Status == StreamOk && source.Ok();
}

std::vector<std::uint8_t> MemoryStream::Bytes() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size_));
    for (std::size_t done = 0; done < out.size();) {
        std::size_t chunk = std::min(blockSize_, out.size() - done);
        std::memcpy(out.data() + done, blocks_[done / blockSize_].get(), chunk);
        done += chunk;
    }
    return out;
}

// Makes the blocks cover bytes 0 to end; it never shrinks them and never touches size_. On false,
// the blocks held so far remain usable and charged.
bool MemoryStream::Grow(std::uint64_t end) {
    constexpr std::uint64_t MaxBytes = std::uint64_t(1) << 40;
    // The cap also keeps the rounding and the byte counts below from overflowing.
    if (end > MaxBytes) return false;
    std::uint64_t needed = (end + blockSize_ - 1) / blockSize_;
    if (blocks_.size() >= needed) return true;
    std::uint64_t extra = (needed - blocks_.size()) * blockSize_;
    // The whole growth is reserved at once, so a refusal adds no block. Going from 1 block to an
    // end of 20000 needs 3 blocks and reserves 16384 bytes.
    if (!budget_->Reserve(extra)) return false;
    while (blocks_.size() < needed) {
        // Not cleared: bytes past the end are never read, and a gap is cleared when written.
        std::uint8_t* made = cacheGone ? nullptr : Cache().Take(blockSize_);
        // The nothrow form turns a lack of memory into a false result that the callers report as
        // StreamWriteError.
        if (made == nullptr) made = new (std::nothrow) std::uint8_t[blockSize_];
        OwnedBlock block(made, BlockDeleter{blockSize_});
        if (!block) {
            // Returns only the share of the blocks not made; those already pushed keep their
            // charge.
            budget_->Release((needed - blocks_.size()) * blockSize_);
            return false;
        }
        blocks_.push_back(std::move(block));
    }
    return true;
}

std::size_t MemoryStream::DoRead(void* buffer, std::size_t count) {
    // Seek allows a position past the end, where the subtraction below would go negative.
    if (position_ >= size_) return 0;
    std::size_t available = static_cast<std::size_t>(size_ - position_);
    std::size_t total = std::min(count, available);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < total;) {
        std::uint64_t at = static_cast<std::uint64_t>(position_) + done;
        std::size_t offset = static_cast<std::size_t>(at % blockSize_);
        std::size_t chunk = std::min(blockSize_ - offset, total - done);
        std::memcpy(out + done, blocks_[at / blockSize_].get() + offset, chunk);
        done += chunk;
    }
    position_ += static_cast<std::int64_t>(total);
    return total;
}

std::size_t MemoryStream::DoWrite(const void* buffer, std::size_t count) {
    std::uint64_t end = static_cast<std::uint64_t>(position_) + count;
    std::size_t total = count;
    if (!Grow(end)) {
        // Write what fits in the blocks already held, then fail with the memory error.
        std::uint64_t held = blocks_.size() * blockSize_;
        // With one block of 8192 held, position 8000 and growth refused, a write of 500 bytes
        // still stores 192.
        total = held > static_cast<std::uint64_t>(position_)
                    ? static_cast<std::size_t>(std::min<std::uint64_t>(
                          count, held - static_cast<std::uint64_t>(position_)))
                    : 0;
        Error(StreamWriteError, 8);
    }
    if (total > 0) ClearGap();
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < total;) {
        std::uint64_t at = static_cast<std::uint64_t>(position_) + done;
        std::size_t offset = static_cast<std::size_t>(at % blockSize_);
        std::size_t chunk = std::min(blockSize_ - offset, total - done);
        std::memcpy(blocks_[at / blockSize_].get() + offset, in + done, chunk);
        done += chunk;
    }
    position_ += static_cast<std::int64_t>(total);
    // An empty write past the end must not extend the stream, because the gap was not cleared for
    // it.
    if (total > 0) size_ = std::max(size_, position_);
    return total;
}

} // namespace kit
