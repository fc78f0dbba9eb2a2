// The resource file: index by key, reading objects by key, and the block writer.
#include "kit/core/resource_file.h"

#include "kit/core/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Finds stored objects by key through a sorted index held in memory, and writes blocks of the same
// form. Reading starts from the end: ReadIndex uses the trailer to find the block's start and its
// index, and ReadEntry then searches the index and loads one object from a private copy of its
// bytes. The writer works front to back: Put sends each object out at once and remembers where it
// lies, and Finish must come last to add the index and trailer. Offsets on both sides count from
// blockStart_, so a block may follow other data.
std::unique_ptr<ResourceFile> TheResourceFile;

namespace {

// Four plain bytes with no terminating null, so they are compared with memcmp and written by
// explicit length.
constexpr char TrailerMagic[4] = {'W', 'K', 'R', 0x1A};

} // namespace

ResourceFile::ResourceFile(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {
    if (!stream_) return;
    // ReadIndex adds entries as it goes, so a failure midway would otherwise leave a partial
    // index.
    if (!ReadIndex()) entries_.clear();
}

ResourceFile::~ResourceFile() = default;

bool ResourceFile::ReadIndex() {
    Stream& s = *stream_;
    if (!s.Ok()) return false;
    std::int64_t size = s.GetSize();
    if (!s.Ok()) return false;
    if (size < static_cast<std::int64_t>(ResourceTrailerSize)) {
        s.Error(StreamDataError, 0);
        return false;
    }
    s.Seek(size - static_cast<std::int64_t>(ResourceTrailerSize));
    char magic[4];
    s.Read(magic, 4);
    std::uint32_t blockLength = s.ReadU32();
    std::uint32_t indexOffset = s.ReadU32();
    if (!s.Ok()) return false;
    // The length is checked against the trailer size before that size is subtracted from it, as
    // the unsigned difference would wrap.
    if (std::memcmp(magic, TrailerMagic, 4) != 0 || blockLength < ResourceTrailerSize ||
        blockLength > size || indexOffset > blockLength - ResourceTrailerSize) {
        s.Error(StreamDataError, 0);
        return false;
    }
    // In a 1000-byte file with a 300-byte block, the block starts at 700 and the index offset may
    // be at most 288.
    blockStart_ = size - blockLength;
    s.Seek(blockStart_ + indexOffset);
    std::size_t count = s.ReadU16();
    if (!s.Ok()) return false;
    if (count > MaxResourceEntries) {
        s.Error(StreamDataError, static_cast<int>(count));
        return false;
    }
    std::int64_t indexEnd = static_cast<std::int64_t>(blockLength - ResourceTrailerSize);
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        entry.Key = s.ReadString();
        entry.Offset = s.ReadU32();
        entry.Length = s.ReadU32();
        if (!s.Ok()) return false;
        // The objects lie in front of the index; the index itself ends at the trailer.
        bool inBlock = entry.Offset <= indexOffset && entry.Length <= indexOffset - entry.Offset;
        // Strict order also refuses duplicate keys, and the binary search in ReadEntry relies on
        // it.
        bool ordered = entries_.empty() || entries_.back().Key < entry.Key;
        if (entry.Key.empty() || !inBlock || !ordered || s.GetPos() - blockStart_ > indexEnd) {
            s.Error(StreamDataError, static_cast<int>(i));
            return false;
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

std::string_view ResourceFile::KeyAt(int index) const {
    if (index < 0 || index >= Count()) return {};
    return entries_[static_cast<std::size_t>(index)].Key;
}

std::unique_ptr<Object> ResourceFile::ReadResource(std::string_view key) {
    return ReadEntry(key, [](Stream& s) { return s.ReadObject(); });
}

std::unique_ptr<Object>
ResourceFile::ReadEntry(std::string_view key,
                        const std::function<std::unique_ptr<Object>(Stream&)>& read) {
    if (!stream_) return nullptr;
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::string_view k) { return e.Key < k; });
    if (it == entries_.end() || it->Key != key) return nullptr;
    Stream& s = *stream_;
    if (!s.Ok()) return nullptr;
    std::vector<std::uint8_t> bytes(it->Length);
    s.Seek(blockStart_ + it->Offset);
    if (!s.Read(bytes.data(), bytes.size())) return nullptr;
    MemoryStream entry(bytes);
    // The private stream starts with the default registry, so it must be given the one this file's
    // stream uses.
    entry.SetTypeRegistry(&s.Registry());
    // Catches a memory budget that refused the copy, before the loader runs on incomplete bytes.
    if (!entry.Ok()) {
        s.Error(entry.Status, entry.ErrorInfo);
        return nullptr;
    }
    std::unique_ptr<Object> object = read(entry);
    if (!entry.Ok()) {
        // The error passes to the owning stream, so later reads return nil until its status is
        // cleared.
        s.Error(entry.Status, entry.ErrorInfo);
        return nullptr;
    }
    return object;
}

ResourceWriter::ResourceWriter(Stream& out) : out_(out), blockStart_(out.GetPos()) {}

bool ResourceWriter::Put(std::string_view key, const Object& object) {
    if (key.empty() || key.size() > 255 || !out_.Ok()) return false;
    // Checked before writing, because an object's bytes cannot be taken back once they are out.
    for (const Entry& e : entries_)
        if (e.Key == key) return false;
    std::int64_t start = out_.GetPos();
    out_.WriteObject(&object);
    std::int64_t end = out_.GetPos();
    // The limit keeps offset and length within 32 bits. On failure, bytes already written stay in
    // the stream but get no entry.
    if (!out_.Ok() || end - blockStart_ > 0xFFFFFFF0LL) return false;
    entries_.push_back(Entry{std::string(key), static_cast<std::uint32_t>(start - blockStart_),
                             static_cast<std::uint32_t>(end - start)});
    return true;
}

bool ResourceWriter::Finish() {
    if (!out_.Ok()) return false;
    if (entries_.size() > MaxResourceEntries) {
        out_.Error(StreamDataError, static_cast<int>(entries_.size()));
        return false;
    }
    // Put keeps the order of the calls; ReadIndex accepts only ascending keys.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    std::int64_t indexOffset = out_.GetPos() - blockStart_;
    out_.WriteU16(static_cast<std::uint16_t>(entries_.size()));
    for (const Entry& e : entries_) {
        out_.WriteString(e.Key);
        out_.WriteU32(e.Offset);
        out_.WriteU32(e.Length);
    }
    // With 200 bytes of objects and one entry under a two-byte key, the index takes 2 + 3 + 8 = 13
    // bytes, giving a block length of 225 and an index offset of 200.
    std::int64_t blockLength =
        out_.GetPos() - blockStart_ + static_cast<std::int64_t>(ResourceTrailerSize);
    if (blockLength > 0xFFFFFFFFLL) {
        out_.Error(StreamDataError, 0);
        return false;
    }
    // The field order must match ReadIndex, and these must be the last bytes of the stream, since
    // the reader looks for them from its end.
    out_.Write(TrailerMagic, 4);
    out_.WriteU32(static_cast<std::uint32_t>(blockLength));
    out_.WriteU32(static_cast<std::uint32_t>(indexOffset));
    out_.Flush();
    return out_.Ok();
}

} // namespace kit
