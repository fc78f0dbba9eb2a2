// Stream: status, little-endian fields, strings, objects by stream-type id and links.
#include "kit/core/stream.h"

#include "kit/core/type_registry.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kit {

// Builds typed fields, strings, objects and links on the raw DoRead and DoWrite of a derived
// stream. Everything passes through Read and Write, which do nothing once the status is bad, so
// callers can make a run of calls and check the status once at the end. Objects go through the
// registry, which maps ids to classes and back, and a loader may read further objects from the
// same stream. Links between siblings wait in the innermost scope until EndLinkScope has the full
// list of children.
Stream::Stream() : registry_(&TheTypeRegistry()) {}

Stream::~Stream() = default;

void Stream::Error(int code, int info) {
    // Keeps the first cause: follow-on failures do not replace it. An override of ReportError must
    // still store the code, or the stream goes on as if good.
    if (Status != StreamOk) return;
    ReportError(code, info);
}

void Stream::ReportError(int code, int info) {
    Status = code;
    ErrorInfo = info;
}

void Stream::ClearError() {
    // The position and any open link scopes stay as they are; only the status is reset.
    Status = StreamOk;
    ErrorInfo = 0;
}

bool Stream::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    if (Status == StreamOk && count > 0) got = std::min(DoRead(bytes, count), count);
    if (got < count) {
        // Zeroing the rest gives callers defined values even on failure. ReadU16 with the single
        // byte 34h left returns 0034h and a bad status.
        std::memset(bytes + got, 0, count - got);
        Error(StreamReadError, 0);
    }
    return Status == StreamOk;
}

bool Stream::Write(const void* buffer, std::size_t count) {
    if (Status != StreamOk) return false;
    if (count == 0) return true;
    std::size_t put = DoWrite(buffer, count);
    if (put < count) Error(StreamWriteError, 0);
    return Status == StreamOk;
}

std::uint8_t Stream::ReadU8() {
    std::uint8_t b = 0;
    Read(&b, 1);
    return b;
}

std::uint16_t Stream::ReadU16() {
    std::uint8_t b[2];
    Read(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Stream::ReadU32() {
    std::uint8_t b[4];
    Read(b, 4);
    // The bytes are widened before shifting, so the top one does not shift into the sign bit of an
    // int.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int16_t Stream::ReadI16() {
    return static_cast<std::int16_t>(ReadU16());
}

std::int32_t Stream::ReadI32() {
    return static_cast<std::int32_t>(ReadU32());
}

void Stream::WriteU8(std::uint8_t value) {
    Write(&value, 1);
}

void Stream::WriteU16(std::uint16_t value) {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(b, 2);
}

void Stream::WriteU32(std::uint32_t value) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16),
                         static_cast<std::uint8_t>(value >> 24)};
    Write(b, 4);
}

void Stream::WriteI16(std::int16_t value) {
    WriteU16(static_cast<std::uint16_t>(value));
}

void Stream::WriteI32(std::int32_t value) {
    WriteU32(static_cast<std::uint32_t>(value));
}

std::string Stream::ReadString() {
    std::size_t length = ReadU8();
    std::string text(length, '\0');
    if (length > 0) Read(text.data(), length);
    // A string cut short is dropped whole, so callers never see partial text.
    if (Status != StreamOk) text.clear();
    return text;
}

void Stream::WriteString(std::string_view text) {
    if (text.size() > 255) {
        // The size is capped so that it fits the int of ErrorInfo.
        Error(StreamDataError, static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff)));
        return;
    }
    WriteU8(static_cast<std::uint8_t>(text.size()));
    Write(text.data(), text.size());
}

std::string Stream::ReadFixedString(std::size_t n) {
    std::size_t length = ReadU8();
    std::string field(n, '\0');
    // Takes all n bytes whatever the length says, so the next field starts in the right place:
    // with n = 8 and length 5, 9 bytes are consumed and 5 returned.
    if (n > 0) Read(field.data(), n);
    if (Status != StreamOk) return {};
    if (length > n) {
        Error(StreamDataError, static_cast<int>(length));
        return {};
    }
    field.resize(length);
    return field;
}

void Stream::WriteFixedString(std::string_view text, std::size_t n) {
    // The limit of 255 on n also keeps the padding within the 256-byte array of zeros below.
    if (text.size() > n || n > 255) {
        Error(StreamDataError, static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff)));
        return;
    }
    WriteU8(static_cast<std::uint8_t>(text.size()));
    Write(text.data(), text.size());
    std::array<std::uint8_t, 256> zeros{};
    Write(zeros.data(), n - text.size());
}

void Stream::CopyFrom(Stream& source, std::int64_t count) {
    std::array<std::uint8_t, 4096> buffer;
    while (count > 0 && Status == StreamOk) {
        std::size_t chunk = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
        if (!source.Read(buffer.data(), chunk)) {
            // The source keeps its own error; this stream records that status as its info. Chunks
            // copied before the failure stay written.
            Error(StreamReadError, source.Status);
            return;
        }
        Write(buffer.data(), chunk);
        count -= static_cast<std::int64_t>(chunk);
    }
}

std::int64_t Stream::Remaining() {
    std::int64_t left = GetSize() - GetPos();
    return left > 0 ? left : 0;
}

void Stream::SetTypeRegistry(const TypeRegistry* registry) {
    // The registry is not owned and must outlive its use here. Null restores the default, so
    // registry_ is never null.
    registry_ = registry != nullptr ? registry : &TheTypeRegistry();
}

std::unique_ptr<Object> Stream::ReadObject(std::span<const std::uint16_t> allowedIds) {
    return ReadObjectIf({}, allowedIds);
}

std::unique_ptr<Object> Stream::ReadObjectIf(const std::function<bool(const Object&)>& accept,
                                             std::span<const std::uint16_t> allowedIds) {
    std::uint16_t id = ReadU16();
    if (Status != StreamOk || id == 0) return nullptr;
    // The id is checked before anything is made, so a refused class is never constructed.
    if (!allowedIds.empty() &&
        std::find(allowedIds.begin(), allowedIds.end(), id) == allowedIds.end()) {
        Error(StreamGetError, id);
        return nullptr;
    }
    const TypeRegistry::Entry* entry = registry_->FindById(id);
    if (entry == nullptr) {
        Error(StreamGetError, id);
        return nullptr;
    }
    // Stops damaged data from recursing without end. The outermost object sees depth 0, the 64th
    // level sees 63, and a 65th is refused.
    if (depth_ >= MaxObjectDepth) {
        Error(StreamDataError, id);
        return nullptr;
    }
    std::unique_ptr<Object> object = entry->Make();
    // The new object is still empty here: accept judges its class only, before Load reads any of
    // its data.
    if (!object || (accept && !accept(*object))) {
        Error(StreamGetError, id);
        return nullptr;
    }
    ++depth_;
    entry->Load(*object, *this);
    --depth_;
    // A loader reports failure through the status alone, so a half-loaded object is freed here.
    if (Status != StreamOk) return nullptr;
    return object;
}

void Stream::WriteObject(const Object* object) {
    if (object == nullptr) {
        WriteU16(0);
        return;
    }
    // Looks up the object's dynamic type, so a derived class needs its own registration even if
    // its base has one.
    const TypeRegistry::Entry* entry = registry_->FindByType(typeid(*object));
    if (entry == nullptr) {
        Error(StreamPutError, 0);
        return;
    }
    WriteU16(entry->Id);
    if (Status == StreamOk) entry->Store(*object, *this);
}

void Stream::BeginLinkScope() {
    // A stack of scopes, because a child may itself own children whose indices count within its
    // own list.
    linkScopes_.emplace_back();
}

void Stream::QueueLink(std::uint16_t index, std::function<bool(Object*, bool)> bind) {
    if (Status != StreamOk || index == 0) return;
    if (linkScopes_.empty()) {
        // An object without an owner has no siblings to link to.
        Error(StreamDataError, index);
        return;
    }
    // The bind function holds a reference to the slot, so the child holding it must not move or be
    // freed before the scope ends.
    linkScopes_.back().push_back(PendingLink{index, std::move(bind)});
}

bool Stream::EndLinkScope(const std::vector<Object*>& children) {
    if (linkScopes_.empty()) {
        Error(StreamDataError, 0);
        return false;
    }
    // The scope is removed before the status check, so a failed load still leaves the outer scope
    // on top.
    std::vector<PendingLink> pending = std::move(linkScopes_.back());
    linkScopes_.pop_back();
    if (Status != StreamOk) return false;
    // First pass: checks each target without writing, so one bad link leaves all slots nil. With 3
    // children, index 3 means children[2] and index 4 is refused.
    for (const PendingLink& link : pending) {
        if (link.Index > children.size() || children[link.Index - 1] == nullptr ||
            !link.Bind(children[link.Index - 1], false)) {
            Error(StreamDataError, link.Index);
            return false;
        }
    }
    // Second pass: all targets have passed, so the slots can now be set.
    for (const PendingLink& link : pending)
        link.Bind(children[link.Index - 1], true);
    return true;
}

Object* Stream::ResolveLink(std::uint16_t index, const std::vector<Object*>& children) {
    if (Status != StreamOk || index == 0) return nullptr;
    if (index > children.size() || children[index - 1] == nullptr) {
        Error(StreamDataError, index);
        return nullptr;
    }
    return children[index - 1];
}

void Stream::WriteLink(const std::vector<Object*>& children, const Object* target) {
    if (target == nullptr) {
        WriteU16(0);
        return;
    }
    auto it = std::find(children.begin(), children.end(), target);
    // The size check keeps the 1-based index within 16 bits; the last possible child gets 65535.
    if (it == children.end() || children.size() > 0xFFFF) {
        Error(StreamPutError, 0);
        return;
    }
    WriteU16(static_cast<std::uint16_t>(it - children.begin() + 1));
}

} // namespace kit
