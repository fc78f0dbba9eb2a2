// The DOS services the shell calls (INT 21h 35h, 3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 4Ch, 6Ch), on
// DOS handles over the DOS layer's files. Names resolve through that layer: "\" and "/"
// separate, an exact match first, then a unique case-blind one.
#pragma once

#include "platform/dos/file_services.h"
#include "platform/vesa/far_ptr.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// A DOS error code; the names are the ones the shell's code meets, others pass through.
enum class DosError : uint16_t {
    None = 0x00,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InvalidAccess = 0x0C,
    SeekError = 0x19,
    DiskFull = 0x27,
};

template <class T> struct DosResult {
    DosError error = DosError::None;
    T value{};
    bool Ok() const { return error == DosError::None; }
};

using FileHandle = uint16_t; // DOS handle number; 0-4 are the standard devices
enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class Origin : uint8_t { Start = 0, Current = 1, End = 2 };

class DosServices {
public:
    static constexpr FileHandle FirstFileHandle = 5;

    // maxOpenFiles counts the five standard handles, as DOS's FILES= does. ems67 is what
    // vector 67h holds (0000:0000 without an expanded-memory manager).
    DosServices(dos::FileServices& files, uint8_t maxOpenFiles, FarPtr ems67);
    DosServices(const DosServices&) = delete;
    DosServices& operator=(const DosServices&) = delete;

    // 35h: 67h the expanded-memory driver when there is one; every other vector 0000:0000.
    FarPtr GetInterruptVector(uint8_t n) const;
    // 3Dh: existing files only.
    DosResult<FileHandle> Open(std::string_view name, Access access);
    // 3Ch: created, or truncated when it exists (a case-blind match is the file replaced).
    DosResult<FileHandle> Create(std::string_view name);
    // 6Ch: read-write, created when missing, never truncated.
    DosResult<FileHandle> OpenOrCreate(std::string_view name);
    // 3Fh: 0 bytes at the end of the file.
    DosResult<uint32_t> Read(FileHandle handle, std::span<uint8_t> buffer);
    // 40h: a write of 0 bytes truncates the file at the position.
    DosResult<uint32_t> Write(FileHandle handle, std::span<const uint8_t> buffer);
    // 42h: a position before the start is error 19h and leaves the position.
    DosResult<uint64_t> Seek(FileHandle handle, int64_t offset, Origin origin);
    // 3Eh.
    DosError Close(FileHandle handle);
    // 4Ch: throws ProgramEnded{code}, which only main and test fixtures catch.
    [[noreturn]] void EndProgram(uint8_t code);

    size_t OpenFiles() const;

private:
    DosResult<FileHandle> Adopt(dos::Err error, dos::File file);
    dos::File* Find(FileHandle handle);
    bool HasFreeHandle() const;

    dos::FileServices& files_;
    FarPtr ems67_;
    std::vector<dos::File> table_; // index = handle - FirstFileHandle
};

} // namespace platform
