// A stream held in memory in fixed-size blocks taken from a memory budget. A write that
// cannot get a block fails with StreamWriteError; Truncate gives back the blocks past the end.
#pragma once

#include "kit/core/memory_budget.h"
#include "kit/core/stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kit {

class MemoryStream : public Stream {
public:
    explicit MemoryStream(std::size_t blockSize = 8192, MemoryBudget* budget = nullptr);
    // A stream holding a copy of data, positioned at its start.
    explicit MemoryStream(std::span<const std::uint8_t> data, MemoryBudget* budget = nullptr);
    ~MemoryStream() override;

    std::int64_t GetPos() override { return position_; }
    // Any position from 0 on; a gap past the end reads as zeros once something is written
    // after it. A negative position is StreamError.
    void Seek(std::int64_t position) override;
    std::int64_t GetSize() override { return size_; }
    void Truncate() override;

    std::size_t BlockSize() const { return blockSize_; }
    std::size_t BlockCount() const { return blocks_.size(); }
    // The bytes block i holds up to the end of the stream (none past it), to be written
    // out without a copy.
    std::span<const std::uint8_t> Block(std::size_t i) const;
    // Reads count bytes of source into the blocks at the position, with no copy in between;
    // stops at the first failure of either, the bytes of a failed read not taken in. True
    // when both streams are still good.
    bool ReadFrom(Stream& source, std::int64_t count);
    // A copy of the bytes held.
    std::vector<std::uint8_t> Bytes() const;

protected:
    std::size_t DoRead(void* buffer, std::size_t count) override;
    std::size_t DoWrite(const void* buffer, std::size_t count) override;

private:
    bool Grow(std::uint64_t end);
    // Clears what lies between the end and the position (in held blocks): a gap reads as zeros.
    void ClearGap();

    std::size_t blockSize_;
    MemoryBudget* budget_;
    // Gives a block back to the blocks kept for reuse.
    struct BlockDeleter {
        std::size_t size;
        void operator()(std::uint8_t* block) const;
    };
    using OwnedBlock = std::unique_ptr<std::uint8_t, BlockDeleter>;
    std::vector<OwnedBlock> blocks_;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
};

} // namespace kit
