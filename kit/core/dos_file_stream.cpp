// A buffered stream over a DOS file.
#include "kit/core/dos_file_stream.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace dos = platform::dos;

namespace {

// Gives a DOS file a stream position of its own and one buffer that serves either reading ahead or
// collecting writes, with writing_ telling which. Seek only changes position_; the next read or
// write compares it with the buffer's range and decides whether the buffer can still be used.
// Pending writes go out through FlushWrites before the buffer is used for reading, before the size
// is cut and before the file closes. Start resets this state for each newly opened or adopted
// file. Without file services the stream can be built, but Open fails.
dos::FileServices* ServicesOrDefault(dos::FileServices* services) {
    if (services != nullptr) return services;
    return dos::HaveServices() ? &dos::Services() : nullptr;
}

} // namespace

DosFileStream::DosFileStream(dos::FileServices* services)
    : services_(ServicesOrDefault(services)) {}

DosFileStream::DosFileStream(std::string_view path, std::uint16_t mode, std::size_t bufferSize,
                             dos::FileServices* services)
    : DosFileStream(services) {
    Open(path, mode, bufferSize);
}

DosFileStream::~DosFileStream() {
    if (file_.IsOpen()) {
        if (Status == StreamOk) FlushWrites();
        file_.Close();
    }
}

void DosFileStream::Start(std::string_view path, std::size_t bufferSize) {
    if (file_.IsOpen()) Close();
    ClearError();
    path_ = std::string(path);
    position_ = 0;
    fileOffset_ = 0;
    bufferStart_ = 0;
    bufferLength_ = 0;
    writing_ = false;
    // Made when first used, and kept for a next file that wants no more.
    bufferSize_ = std::max<std::size_t>(bufferSize, 16);
    if (bufferSize_ > bufferCapacity_) {
        buffer_.reset();
        bufferCapacity_ = 0;
    }
}

bool DosFileStream::Open(std::string_view path, std::uint16_t mode, std::size_t bufferSize) {
    Start(path, bufferSize);
    if (services_ == nullptr) {
        Error(StreamInitError, dos::ErrCode::InvalidDrive);
        return false;
    }
    std::uint8_t function = static_cast<std::uint8_t>(mode >> 8);
    std::uint8_t low = static_cast<std::uint8_t>(mode);
    dos::Create how;
    std::uint8_t access;
    // The high byte picks the action and the low byte the access. For example, 3D42h opens an
    // existing file with access 42h, read and write with deny none, while 3D03h is refused because
    // access 3 is above 2. Creating ignores the low byte's access bits and keeps only its sharing
    // bits.
    if (function == 0x3C) {
        how = dos::Create::CreateOrTruncate;
        access = static_cast<std::uint8_t>(dos::Mode::ReadWrite | (low & 0x70));
    } else if (function == 0x3D && (low & 0x07) <= 2) {
        how = dos::Create::OpenExisting;
        access = static_cast<std::uint8_t>(low & 0x77);
    } else {
        Error(StreamInitError, dos::ErrCode::InvalidAccessCode);
        return false;
    }
    dos::Err err = services_->Open(path, access, how, 0, file_);
    if (err != 0) {
        file_ = dos::File();
        Error(StreamInitError, err);
        return false;
    }
    return true;
}

void DosFileStream::Adopt(dos::File file, std::string_view path, std::size_t bufferSize) {
    Start(path, bufferSize);
    file_ = std::move(file);
}

std::uint8_t* DosFileStream::Buffer() {
    if (!buffer_) {
        buffer_.reset(new std::uint8_t[bufferSize_]); // what it holds is always written first
        bufferCapacity_ = bufferSize_;
    }
    return buffer_.get();
}

bool DosFileStream::SeekFile(std::int64_t offset) {
    if (offset == fileOffset_) return true;
    std::uint64_t at = 0;
    fileOffset_ = -1;
    if (!Check(file_.Seek(offset, dos::Whence::Begin, at))) return false;
    fileOffset_ = offset;
    return true;
}

void DosFileStream::FileMoved(dos::Err err, std::size_t done) {
    fileOffset_ = err == 0 ? fileOffset_ + static_cast<std::int64_t>(done) : -1;
}

bool DosFileStream::SetFileTime(std::uint32_t packed) {
    if (Status != StreamOk) return false;
    if (!file_.IsOpen()) return Check(dos::ErrCode::InvalidHandle);
    return Check(file_.SetTime(packed));
}

dos::Err DosFileStream::LinkAs(std::string_view name, std::uint8_t attr) {
    if (Status != StreamOk) return ErrorInfo != 0 ? ErrorInfo : dos::ErrCode::WriteFault;
    if (!FlushWrites()) return ErrorInfo != 0 ? ErrorInfo : dos::ErrCode::DiskFull;
    dos::Err err = file_.LinkAs(name, attr);
    if (err != 0 && err != dos::ErrCode::FileExists) Error(StreamError, err);
    return err;
}

dos::Err DosFileStream::TransferFrom(DosFileStream& source, std::uint64_t count,
                                     std::uint64_t dataLimit, std::uint64_t& done,
                                     bool& sourceFailed) {
    done = 0;
    sourceFailed = false;
    if (Status != StreamOk || source.Status != StreamOk || !file_.IsOpen() ||
        !source.file_.IsOpen())
        return dos::ErrCode::InvalidHandle;
    std::uint64_t none = 0;
    if (file_.CopyFrom(source.file_, 0, dataLimit, none, sourceFailed) != 0)
        return dos::ErrCode::InvalidFunction;
    if (!FlushWrites()) return ErrorInfo != 0 ? ErrorInfo : dos::ErrCode::DiskFull;
    if (!source.SeekFile(source.position_) || !SeekFile(position_)) {
        sourceFailed = source.Status != StreamOk;
        return sourceFailed ? source.ErrorInfo : ErrorInfo;
    }
    // What either stream holds read ahead no longer matches the file's position.
    source.bufferLength_ = 0;
    bufferLength_ = 0;
    dos::Err err = file_.CopyFrom(source.file_, count, dataLimit, done, sourceFailed);
    source.fileOffset_ = -1;
    fileOffset_ = -1;
    source.position_ += static_cast<std::int64_t>(done);
    position_ += static_cast<std::int64_t>(done);
    if (err != 0) (sourceFailed ? source : *this).Error(StreamError, err);
    return err;
}

void DosFileStream::Close() {
    if (!file_.IsOpen()) return;
    // After an earlier error the pending bytes are not written, but the file is still closed.
    if (Status == StreamOk) FlushWrites();
    dos::Err err = file_.Close();
    if (err != 0) Error(StreamError, err);
    bufferLength_ = 0;
    writing_ = false;
}

bool DosFileStream::Check(dos::Err err) {
    if (err == 0) return true;
    Error(StreamError, err);
    return false;
}

bool DosFileStream::FlushWrites() {
    if (!writing_) return true;
    writing_ = false;
    std::size_t length = bufferLength_;
    bufferLength_ = 0;
    if (length == 0) return true;
    if (!SeekFile(bufferStart_)) return false;
    std::size_t done = 0;
    dos::Err err = file_.Write(buffer_.get(), length, done);
    FileMoved(err, done);
    if (err != 0) {
        Error(StreamError, err);
        return false;
    }
    if (done < length) {
        Error(StreamWriteError, 0);
        return false;
    }
    return true;
}

std::size_t DosFileStream::DoRead(void* buffer, std::size_t count) {
    if (!file_.IsOpen()) {
        Error(StreamError, dos::ErrCode::InvalidHandle);
        return 0;
    }
    if (writing_ && !FlushWrites()) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(bufferLength_);
        if (position_ >= bufferStart_ && position_ < bufferEnd) {
            std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
            std::size_t chunk = std::min(bufferLength_ - offset, count - got);
            std::memcpy(out + got, buffer_.get() + offset, chunk);
            got += chunk;
            position_ += static_cast<std::int64_t>(chunk);
            continue;
        }
        if (!SeekFile(position_)) break;
        std::size_t done = 0;
        if (count - got >= bufferSize_) {
            // A large read goes straight to the caller.
            const dos::Err err = file_.Read(out + got, count - got, done);
            FileMoved(err, done);
            if (!Check(err) || done == 0) break;
            got += done;
            position_ += static_cast<std::int64_t>(done);
            continue;
        }
        bufferLength_ = 0;
        const dos::Err err = file_.Read(Buffer(), bufferSize_, done);
        FileMoved(err, done);
        if (!Check(err)) break;
        bufferStart_ = position_;
        bufferLength_ = done;
        if (done == 0) break;
    }
    return got;
}

std::size_t DosFileStream::DoWrite(const void* buffer, std::size_t count) {
    if (!file_.IsOpen()) {
        Error(StreamError, dos::ErrCode::InvalidHandle);
        return 0;
    }
    if (!writing_) {
        bufferLength_ = 0; // drop what was read ahead
        bufferStart_ = position_;
        writing_ = true;
    } else if (position_ != bufferStart_ + static_cast<std::int64_t>(bufferLength_)) {
        if (!FlushWrites()) return 0;
        bufferStart_ = position_;
        writing_ = true;
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (bufferLength_ == 0 && count >= bufferSize_) {
        // Nothing is pending: a large write goes straight to the file.
        if (!SeekFile(position_)) return 0;
        std::size_t done = 0;
        const dos::Err err = file_.Write(in, count, done);
        FileMoved(err, done);
        position_ += static_cast<std::int64_t>(done);
        bufferStart_ = position_;
        if (err != 0) Error(StreamError, err);
        return done;
    }
    std::size_t put = 0;
    while (put < count) {
        std::size_t chunk = std::min(bufferSize_ - bufferLength_, count - put);
        std::memcpy(Buffer() + bufferLength_, in + put, chunk);
        bufferLength_ += chunk;
        put += chunk;
        position_ += static_cast<std::int64_t>(chunk);
        if (bufferLength_ == bufferSize_) {
            if (!FlushWrites()) return 0;
            bufferStart_ = position_;
            writing_ = true;
        }
    }
    return put;
}

void DosFileStream::Seek(std::int64_t position) {
    if (Status != StreamOk) return;
    if (position < 0) {
        Error(StreamError, dos::ErrCode::InvalidParameter);
        return;
    }
    position_ = position;
}

std::int64_t DosFileStream::GetSize() {
    if (Status != StreamOk || !file_.IsOpen()) return 0;
    std::uint64_t size = 0;
    if (!Check(file_.Size(size))) return 0;
    // Pending bytes may reach past the end of the file: with 1000 bytes on disk and 50 pending
    // from 990, the size is 1040.
    std::int64_t pending = writing_ ? bufferStart_ + static_cast<std::int64_t>(bufferLength_) : 0;
    return std::max(static_cast<std::int64_t>(size), pending);
}

void DosFileStream::Truncate() {
    if (Status != StreamOk || !file_.IsOpen()) return;
    if (!FlushWrites()) return;
    bufferLength_ = 0;
    Check(file_.SetSize(static_cast<std::uint64_t>(position_)));
    fileOffset_ = -1;
}

void DosFileStream::Flush() {
    if (Status != StreamOk || !file_.IsOpen()) return;
    FlushWrites();
}

} // namespace kit
