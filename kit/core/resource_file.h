// The resource file: named objects in one block with an index of keys. The block is a file of
// its own ("NORP.WKR") or appended to the program file; a trailer at the very end of the
// file finds the block and its index either way.
//
// Block layout (little-endian): the objects, each as Stream::WriteObject writes it; the index:
// u16 count, then per entry in ascending byte order of the keys: key (length byte, bytes),
// u32 offset, u32 length (both relative to the block's start); the trailer: "WKR" 1Ah, u32
// block length (trailer included), u32 index offset.
#pragma once

#include "kit/core/object.h"
#include "kit/core/stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

constexpr std::size_t ResourceTrailerSize = 12;
constexpr std::size_t MaxResourceEntries = 16380;

class ResourceFile : public Object {
public:
    // Reads the index from the stream, which the resource file then owns. A damaged or
    // missing index sets the stream's status and leaves no entry.
    explicit ResourceFile(std::unique_ptr<Stream> stream);
    ~ResourceFile() override;

    // Entries of the index ("the index holds no entry" when 0).
    int Count() const { return static_cast<int>(entries_.size()); }
    std::string_view KeyAt(int index) const; // ascending order; empty past the end

    // The object stored under key; nil when there is none. The object is read from a copy of
    // its entry's bytes, so its loader can never read past the entry. A damaged entry gives
    // nil and reports its error to the stream (a fatal stream ends the program there).
    std::unique_ptr<Object> ReadResource(std::string_view key);
    // The same for an object that must be a T: one of another class is refused before it is
    // loaded (StreamGetError).
    template <class T> std::unique_ptr<T> ReadResourceAs(std::string_view key) {
        std::unique_ptr<Object> object = ReadEntry(
            key, [](Stream& s) -> std::unique_ptr<Object> { return s.ReadObjectAs<T>(); });
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    Stream& GetStream() { return *stream_; }

private:
    struct Entry {
        std::string Key;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    bool ReadIndex();
    std::unique_ptr<Object> ReadEntry(std::string_view key,
                                      const std::function<std::unique_ptr<Object>(Stream&)>& read);

    std::unique_ptr<Stream> stream_;
    std::int64_t blockStart_ = 0;
    std::vector<Entry> entries_;
};

// The program's resource file (built by its start-up on its resource stream).
extern std::unique_ptr<ResourceFile> TheResourceFile;

// Writes a resource block to a stream from its current position (the block's start).
class ResourceWriter {
public:
    explicit ResourceWriter(Stream& out);

    // Stores object under key. False for an empty, over-long or repeated key, or a stream
    // error (an unregistered class: StreamPutError).
    bool Put(std::string_view key, const Object& object);
    // Writes the index and the trailer; true when the stream stayed good.
    bool Finish();

private:
    struct Entry {
        std::string Key;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    Stream& out_;
    std::int64_t blockStart_;
    std::vector<Entry> entries_;
};

} // namespace kit
