// A buffered stream over a DOS file of the platform's file services, opened from a DOS path
// with a mode word, and re-openable on another file (the resources are read from "NORP.WKR",
// else from the program file itself).
#pragma once

#include "kit/core/stream.h"
#include "platform/dos/file_services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

// Mode words: high byte 3Ch create (or truncate) / 3Dh open an existing file; low byte the
// DOS access (0 read, 1 write, 2 both) plus sharing (10h deny all, 20h deny write, 30h deny
// read, 40h deny none). A created file is always open for reading and writing.
constexpr std::uint16_t StreamCreate = 0x3C00;
constexpr std::uint16_t StreamOpenRead = 0x3D00;
constexpr std::uint16_t StreamOpenWrite = 0x3D01;
constexpr std::uint16_t StreamOpenReadWrite = 0x3D02;

constexpr std::size_t DefaultStreamBuffer = 4096;

class DosFileStream : public Stream {
public:
    // A closed stream; the services are the process's unless given.
    explicit DosFileStream(platform::dos::FileServices* services = nullptr);
    // Opens at once; a failure leaves StreamInitError with the DOS error as info.
    DosFileStream(std::string_view path, std::uint16_t mode,
                  std::size_t bufferSize = DefaultStreamBuffer,
                  platform::dos::FileServices* services = nullptr);
    // Writes what is buffered and closes the file.
    ~DosFileStream() override;

    // Closes the current file, clears the status and opens path. False (StreamInitError,
    // info the DOS error) when it cannot be opened; a bad mode word gives DOS error 12.
    bool Open(std::string_view path, std::uint16_t mode,
              std::size_t bufferSize = DefaultStreamBuffer);
    // Writes what is buffered and closes; a failure of either is StreamError.
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // Takes over a file that is already open and stands at its start (a temporary just
    // made), closing the current one first; the stream starts good at position 0.
    void Adopt(platform::dos::File file, std::string_view path,
               std::size_t bufferSize = DefaultStreamBuffer);
    // Stamps the open file with a packed time (applied when it closes); a failure is
    // StreamError with the DOS error.
    bool SetFileTime(std::uint32_t packed);
    const std::string& Path() const { return path_; }
    // Writes what is buffered, then names a file made unnamed in its directory
    // (platform::dos::File::LinkAs). Any failure but 80 (the name is taken) is StreamError.
    platform::dos::Err LinkAs(std::string_view name, std::uint8_t attr);
    // Copies up to count bytes from source's position to this stream's position inside the
    // host, past both streams' buffers (platform::dos::File::CopyFrom: at most dataLimit bytes
    // of data, holes kept), and moves both positions by done. 1 when the two files cannot be
    // copied so (nothing is changed then); another error also sets the failing stream's
    // status, the source's when sourceFailed.
    platform::dos::Err TransferFrom(DosFileStream& source, std::uint64_t count,
                                    std::uint64_t dataLimit, std::uint64_t& done,
                                    bool& sourceFailed);

    std::int64_t GetPos() override { return position_; }
    void Seek(std::int64_t position) override;
    std::int64_t GetSize() override;
    void Truncate() override;
    void Flush() override;

protected:
    std::size_t DoRead(void* buffer, std::size_t count) override;
    std::size_t DoWrite(const void* buffer, std::size_t count) override;

private:
    // Closes what is open and sets the stream up afresh for path with a new buffer.
    void Start(std::string_view path, std::size_t bufferSize);
    bool FlushWrites();
    // The buffer, made at its first use.
    std::uint8_t* Buffer();
    // Moves the file to offset unless it stands there already.
    bool SeekFile(std::int64_t offset);
    // The file moved by done bytes of a read or write; after a failure its place is unknown.
    void FileMoved(platform::dos::Err err, std::size_t done);
    bool Check(platform::dos::Err err);

    platform::dos::FileServices* services_;
    platform::dos::File file_;
    std::string path_;
    std::unique_ptr<std::uint8_t[]> buffer_; // bufferCapacity_ bytes, once made
    std::size_t bufferSize_ = DefaultStreamBuffer; // the part of it in use
    std::size_t bufferCapacity_ = 0;
    std::int64_t position_ = 0;    // the stream's position
    std::int64_t fileOffset_ = 0;  // where the file stands; -1 when not known
    std::int64_t bufferStart_ = 0; // file offset of buffer_[0]
    std::size_t bufferLength_ = 0; // valid (reading) or pending (writing) bytes
    bool writing_ = false;         // the buffer holds bytes not yet written
};

} // namespace kit
