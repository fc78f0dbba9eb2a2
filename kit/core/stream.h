// Stream: the base of every kit stream. A status with error info and a virtual error report,
// raw and little-endian reads and writes, length-prefixed strings, objects by stream-type id,
// and links between objects of one owner stored as 1-based child indices.
#pragma once

#include "kit/core/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TypeRegistry;

// Stream status values; 0 is good, every failure is negative.
constexpr int StreamOk = 0;
constexpr int StreamError = -1;      // the file services failed; ErrorInfo holds the DOS error
constexpr int StreamInitError = -2;  // the stream could not be opened (ErrorInfo: DOS error)
constexpr int StreamReadError = -3;  // a read met the end of the data
constexpr int StreamWriteError = -4; // a write could not be done (no room, no memory)
constexpr int StreamGetError = -5;   // unknown or unexpected stream-type id (ErrorInfo: id)
constexpr int StreamPutError = -6;   // an object of an unregistered class, or a bad link
constexpr int StreamDataError = -7;  // stored count, length, range, link or nesting is bad

// How deep objects may nest inside one another in a stream.
constexpr int MaxObjectDepth = 64;

class Stream : public Object {
public:
    Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() override;

    int Status = StreamOk;
    int ErrorInfo = 0;

    bool Ok() const { return Status == StreamOk; }
    // Records a failure. The first one sticks: later ones are ignored until ClearError.
    void Error(int code, int info = 0);
    // Called by Error for a new failure; the default stores code and info in the status.
    virtual void ReportError(int code, int info);
    void ClearError();

    // Raw bytes. While the status is bad nothing is read or written. A read that fails or
    // meets the end fills the rest of the destination with zeros and sets the status.
    bool Read(void* buffer, std::size_t count);
    bool Write(const void* buffer, std::size_t count);

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int16_t ReadI16();
    std::int32_t ReadI32();
    void WriteU8(std::uint8_t value);
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteI16(std::int16_t value);
    void WriteI32(std::int32_t value);

    // Length byte, then the bytes. A text over 255 bytes is refused (StreamDataError),
    // never cut.
    std::string ReadString();
    void WriteString(std::string_view text);
    // A fixed string[n] field: length byte, then n bytes (zeros written after the text).
    // A stored length over n is StreamDataError; a text over n bytes is refused.
    std::string ReadFixedString(std::size_t n);
    void WriteFixedString(std::string_view text, std::size_t n);

    virtual std::int64_t GetPos() = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t GetSize() = 0;
    // Cuts the stream at the current position.
    virtual void Truncate() = 0;
    virtual void Flush() {}
    // Copies count bytes from source's position to this stream's position.
    virtual void CopyFrom(Stream& source, std::int64_t count);
    // Bytes between the position and the end (0 when the position lies past it).
    std::int64_t Remaining();

    // The registry objects are read and written through (TheTypeRegistry unless set).
    void SetTypeRegistry(const TypeRegistry* registry);
    const TypeRegistry& Registry() const { return *registry_; }

    // u16 stream-type id, then the class's stored form; id 0 is a nil object. An unknown
    // id, an id outside allowedIds (when not empty) or a load that leaves the status bad
    // gives nil, with the status set.
    std::unique_ptr<Object> ReadObject(std::span<const std::uint16_t> allowedIds = {});
    // The same, refusing (StreamGetError) an object that is not a T before it is loaded.
    template <class T>
    std::unique_ptr<T> ReadObjectAs(std::span<const std::uint16_t> allowedIds = {}) {
        std::unique_ptr<Object> object = ReadObjectIf(
            [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }, allowedIds);
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }
    // Writes id and stored form; nil writes id 0. An unregistered class is StreamPutError.
    void WriteObject(const Object* object);

    // Links among the children of one owner: a u16, the 1-based index of the target among
    // the owner's children in stored order, 0 = none.
    //
    // A link stored inside a child (a sibling link) may point forward, so it is resolved
    // only after the owner has read every child: the owner opens a scope before reading
    // its children and closes it with the children read; each ReadSiblingLink in between
    // queues its slot. An index out of range or a target of the wrong class sets
    // StreamDataError; slots are written only when the whole scope resolves.
    void BeginLinkScope();
    template <class T> void ReadSiblingLink(T*& slot) {
        slot = nullptr;
        QueueLink(ReadU16(), [&slot](Object* target, bool commit) {
            T* typed = dynamic_cast<T*>(target);
            if (commit) slot = typed;
            return typed != nullptr;
        });
    }
    bool EndLinkScope(const std::vector<Object*>& children);

    // A link the owner stores after its children: resolved at once.
    template <class T> T* ReadLink(const std::vector<Object*>& children) {
        Object* target = ResolveLink(ReadU16(), children);
        if (target == nullptr) return nullptr;
        T* typed = dynamic_cast<T*>(target);
        if (typed == nullptr) Error(StreamDataError, 0);
        return typed;
    }
    // Writes the index of target among children (0 for nil); a target that is not among
    // them is StreamPutError.
    void WriteLink(const std::vector<Object*>& children, const Object* target);

protected:
    // Move up to count bytes; return how many were moved. A failure of the medium is
    // reported through Error by the implementation; a short read is not an error here.
    virtual std::size_t DoRead(void* buffer, std::size_t count) = 0;
    virtual std::size_t DoWrite(const void* buffer, std::size_t count) = 0;

private:
    std::unique_ptr<Object> ReadObjectIf(const std::function<bool(const Object&)>& accept,
                                         std::span<const std::uint16_t> allowedIds);
    void QueueLink(std::uint16_t index, std::function<bool(Object*, bool)> bind);
    Object* ResolveLink(std::uint16_t index, const std::vector<Object*>& children);

    struct PendingLink {
        std::uint16_t Index = 0;
        std::function<bool(Object*, bool)> Bind; // checks the target; binds when commit
    };

    const TypeRegistry* registry_;
    int depth_ = 0;
    std::vector<std::vector<PendingLink>> linkScopes_;
};

} // namespace kit
