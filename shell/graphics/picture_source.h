// Where the picture readers take their bytes from: a DOS file opened read-only, or memory.
// Reads past the end give fewer bytes (none), never an error, so a reader sees a short file
// as one that ends early.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class DosServices;
}

namespace wenlo {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Up to out.size() bytes from the position; fewer at the end of the data.
    virtual uint32_t Read(std::span<uint8_t> out) = 0;
    // Any position, also past the end (later reads there give 0 bytes).
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Length() = 0;
    // The file's name, for messages; empty for data in memory.
    virtual std::string_view Name() const { return {}; }
};

class MemoryPictureSource final : public PictureSource {
public:
    explicit MemoryPictureSource(std::span<const uint8_t> data) : data_(data) {}
    uint32_t Read(std::span<uint8_t> out) override;
    void Seek(uint64_t position) override { position_ = position; }
    uint64_t Position() const override { return position_; }
    uint64_t Length() override { return data_.size(); }

private:
    std::span<const uint8_t> data_;
    uint64_t position_ = 0;
};

// A file opened for reading only, through the machine's DOS services; closed on destruction.
class DosPictureSource final : public PictureSource {
public:
    // nullptr when the file cannot be opened (a missing file is never created).
    static std::unique_ptr<DosPictureSource> Open(platform::DosServices& dos,
                                                  std::string_view name);
    ~DosPictureSource() override;
    DosPictureSource(const DosPictureSource&) = delete;
    DosPictureSource& operator=(const DosPictureSource&) = delete;

    uint32_t Read(std::span<uint8_t> out) override;
    void Seek(uint64_t position) override;
    uint64_t Position() const override { return position_; }
    uint64_t Length() override;
    std::string_view Name() const override { return name_; }

private:
    DosPictureSource(platform::DosServices& dos, uint16_t handle, std::string_view name)
        : dos_(dos), handle_(handle), name_(name) {}

    platform::DosServices& dos_;
    uint16_t handle_;
    std::string name_;
    uint64_t position_ = 0;
    bool seekPending_ = false; // the handle's position differs from position_
};

// Byte-at-a-time reading through a block buffer, for readers that walk a stream of small
// fields. Next() gives -1 at the end of the data.
class PictureBytes {
public:
    explicit PictureBytes(PictureSource& source) : source_(source) { start_ = source.Position(); }
    int Next() {
        if (at_ == end_ && !Fill()) return -1;
        return buffer_[at_++];
    }
    // Up to out.size() bytes; the count read.
    size_t Take(std::span<uint8_t> out);
    void Skip(uint64_t count);
    uint64_t Position() const { return start_ + at_; }
    void Seek(uint64_t position);

private:
    bool Fill();

    static constexpr size_t BufferSize = 8192;
    PictureSource& source_;
    uint8_t buffer_[BufferSize];
    uint64_t start_ = 0; // source position of buffer_[0]
    size_t at_ = 0, end_ = 0;
};

} // namespace wenlo
