// The input-line history block: a fixed-size block of (id byte, length byte, text) entries,
// newest first, shared by every input line with a history id and kept in the program's
// configuration file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Stream;

// Size of the history block the kit makes at start-up (the program sets it first).
inline std::uint16_t HistorySize = 2048;

class HistoryBlock {
public:
    explicit HistoryBlock(std::size_t size = HistorySize) : size_(size) {}

    // Adds text under id at the front. The same text under the same id moves to the front;
    // the oldest entries drop out while the block is full. An empty text, or one that cannot
    // fit the block (or a length byte), is not added.
    void Add(std::uint8_t id, std::string_view text);
    // Entries of one id, newest first.
    int Count(std::uint8_t id) const;
    std::string Text(std::uint8_t id, int index) const; // empty past the end
    void Clear() { used_.clear(); }

    std::size_t Size() const { return size_; }
    std::size_t Used() const { return used_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return used_; }
    // Takes a stored block; refuses (false, history left empty) one over Size() or whose
    // chain of entries is malformed.
    bool Assign(std::vector<std::uint8_t> bytes);

private:
    std::size_t size_;
    std::vector<std::uint8_t> used_; // the bytes in use
};

// The kit's history block (made with HistorySize by InitHistory).
HistoryBlock& TheHistory();
void InitHistory();
void DoneHistory();

// u16 length, then the bytes in use.
void WriteHistoryList(Stream& stream);
// Reads u16 length and the bytes. A length over the block's size, or a malformed chain,
// skips the bytes and leaves an empty history; the stream's status stays good.
void ReadHistoryList(Stream& stream);

} // namespace kit
