// The input-line history block.
#include "kit/core/history.h"

#include "kit/core/stream.h"

#include <algorithm>
#include <array>
#include <memory>

namespace kit {

namespace {

// Walks the chain; calls visit(offset, id, length) for each entry. False when malformed.
template <class Visit> bool WalkEntries(const std::vector<std::uint8_t>& bytes, Visit visit) {
    std::size_t at = 0;
    // An entry is an id byte, a length byte and the text, so a three-character text takes 5 bytes.
    // Both size checks subtract from what is left, and the first guarantees that the second cannot
    // wrap below zero.
    while (at < bytes.size()) {
        if (bytes.size() - at < 2) return false;
        std::uint8_t id = bytes[at];
        std::size_t length = bytes[at + 1];
        if (bytes.size() - at - 2 < length) return false;
        // A visitor that stops early still yields true; false is kept for a broken chain.
        if (!visit(at, id, length)) return true;
        at += 2 + length;
    }
    return true;
}

} // namespace

void HistoryBlock::Add(std::uint8_t id, std::string_view text) {
    // The length must fit in one byte, and the entry with its two-byte head must fit in an empty
    // block. The second condition also guarantees that the dropping loop below ends.
    if (text.empty() || text.size() > 255 || text.size() + 2 > size_) return;
    // Drop the same entry where it stands.
    std::size_t found = used_.size();
    WalkEntries(used_, [&](std::size_t at, std::uint8_t entryId, std::size_t length) {
        if (entryId == id && length == text.size() &&
            std::equal(text.begin(), text.end(), used_.begin() + static_cast<long>(at + 2))) {
            found = at;
            return false;
        }
        return true;
    });
    if (found < used_.size())
        used_.erase(used_.begin() + static_cast<long>(found),
                    used_.begin() + static_cast<long>(found + 2 + text.size()));
    // Drop the oldest (last) entries until the new one fits.
    while (used_.size() + text.size() + 2 > size_) {
        std::size_t last = 0;
        WalkEntries(used_, [&](std::size_t at, std::uint8_t, std::size_t) {
            last = at;
            return true;
        });
        used_.resize(last);
    }
    std::vector<std::uint8_t> entry;
    entry.push_back(id);
    entry.push_back(static_cast<std::uint8_t>(text.size()));
    entry.insert(entry.end(), text.begin(), text.end());
    // New entries go in front, which keeps the block ordered from newest to oldest.
    used_.insert(used_.begin(), entry.begin(), entry.end());
}

int HistoryBlock::Count(std::uint8_t id) const {
    int count = 0;
    WalkEntries(used_, [&](std::size_t, std::uint8_t entryId, std::size_t) {
        if (entryId == id) ++count;
        return true;
    });
    return count;
}

std::string HistoryBlock::Text(std::uint8_t id, int index) const {
    std::string text;
    int seen = 0;
    WalkEntries(used_, [&](std::size_t at, std::uint8_t entryId, std::size_t length) {
        if (entryId != id) return true;
        // Only entries with this id are counted, so index 0 is its newest text. An index with no
        // entry gives an empty string.
        if (seen++ == index) {
            text.assign(used_.begin() + static_cast<long>(at + 2),
                        used_.begin() + static_cast<long>(at + 2 + length));
            return false;
        }
        return true;
    });
    return text;
}

bool HistoryBlock::Assign(std::vector<std::uint8_t> bytes) {
    // Cleared first, so refused bytes leave the history empty. Checking the whole chain here lets
    // the other methods walk used_ without testing for a malformed one.
    used_.clear();
    if (bytes.size() > size_) return false;
    if (!WalkEntries(bytes, [](std::size_t, std::uint8_t, std::size_t) { return true; }))
        return false;
    used_ = std::move(bytes);
    return true;
}

namespace {

std::unique_ptr<HistoryBlock>& HistoryHolder() {
    static std::unique_ptr<HistoryBlock> history;
    return history;
}

} // namespace

HistoryBlock& TheHistory() {
    auto& history = HistoryHolder();
    if (!history) history = std::make_unique<HistoryBlock>(HistorySize);
    return *history;
}

void InitHistory() {
    // Replaces any existing block, so a reference obtained from TheHistory earlier is no longer
    // valid.
    HistoryHolder() = std::make_unique<HistoryBlock>(HistorySize);
}

void DoneHistory() {
    // A later call of TheHistory makes a new, empty block.
    HistoryHolder().reset();
}

void WriteHistoryList(Stream& stream) {
    const HistoryBlock& history = TheHistory();
    stream.WriteU16(static_cast<std::uint16_t>(history.Used()));
    stream.Write(history.Bytes().data(), history.Used());
}

void ReadHistoryList(Stream& stream) {
    HistoryBlock& history = TheHistory();
    // Cleared before reading, so a failed read leaves no old entries behind.
    history.Clear();
    std::size_t length = stream.ReadU16();
    if (!stream.Ok()) return;
    if (length > history.Size()) {
        // Skip the block without holding it.
        std::array<std::uint8_t, 512> discard;
        // Reading past the block keeps the stream in step for whatever follows it. A length of
        // 1300 is skipped as 512, 512 and 276 bytes.
        while (length > 0 && stream.Ok()) {
            std::size_t chunk = std::min(length, discard.size());
            stream.Read(discard.data(), chunk);
            length -= chunk;
        }
        return;
    }
    std::vector<std::uint8_t> bytes(length);
    if (length > 0 && !stream.Read(bytes.data(), length)) return;
    history.Assign(std::move(bytes));
}

} // namespace kit
