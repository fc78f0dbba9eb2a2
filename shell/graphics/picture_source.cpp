// Picture byte sources: memory, read-only DOS files and a block-buffered byte reader.
#include "shell/graphics/picture_source.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>

namespace wenlo {

// Delivers picture bytes from memory or from a DOS file, with a block buffer in front of either
// for byte-wise parsing. Each source keeps its own position and moves it by the bytes delivered,
// so a short count marks the end of the data. The file source delays the DOS seek until the next
// read, and the buffered reader positions its source itself before each block.
uint32_t MemoryPictureSource::Read(std::span<uint8_t> out) {
    if (position_ >= data_.size()) return 0;
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(out.size(), data_.size() - position_));
    std::memcpy(out.data(), data_.data() + position_, count);
    position_ += count;
    return static_cast<uint32_t>(count);
}

std::unique_ptr<DosPictureSource> DosPictureSource::Open(platform::DosServices& dos,
                                                         std::string_view name) {
    const platform::DosResult<platform::FileHandle> opened = dos.Open(name, platform::Access::Read);
    if (!opened.Ok()) return nullptr;
    return std::unique_ptr<DosPictureSource>(new DosPictureSource(dos, opened.value, name));
}

DosPictureSource::~DosPictureSource() {
    dos_.Close(handle_);
}

uint32_t DosPictureSource::Read(std::span<uint8_t> out) {
    if (out.empty()) return 0;
    // Seek only records the position, so the handle is moved here. After a failed seek the flag
    // stays set and the next read tries again.
    if (seekPending_) {
        const auto sought =
            dos_.Seek(handle_, static_cast<int64_t>(position_), platform::Origin::Start);
        if (!sought.Ok()) return 0;
        seekPending_ = false;
    }
    const platform::DosResult<uint32_t> read = dos_.Read(handle_, out);
    if (!read.Ok()) return 0;
    position_ += read.value;
    return read.value;
}

void DosPictureSource::Seek(uint64_t position) {
    if (position != position_) seekPending_ = true;
    position_ = position;
}

uint64_t DosPictureSource::Length() {
    const auto end = dos_.Seek(handle_, 0, platform::Origin::End);
    // Measuring leaves the handle at the end of the file, so the next read has to seek back to
    // position_.
    seekPending_ = true;
    return end.Ok() ? end.value : 0;
}

size_t PictureBytes::Take(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        if (at_ == end_ && !Fill()) break;
        const size_t count = std::min(out.size() - done, end_ - at_);
        std::memcpy(out.data() + done, buffer_ + at_, count);
        at_ += count;
        done += count;
    }
    return done;
}

void PictureBytes::Skip(uint64_t count) {
    if (count <= end_ - at_) {
        at_ += static_cast<size_t>(count);
        return;
    }
    Seek(Position() + count);
}

void PictureBytes::Seek(uint64_t position) {
    // The end of the buffered bytes counts as inside: at_ then equals end_ and the next read
    // refills from there.
    if (position >= start_ && position <= start_ + end_) {
        at_ = static_cast<size_t>(position - start_);
        return;
    }
    source_.Seek(position);
    start_ = position;
    at_ = end_ = 0;
}

bool PictureBytes::Fill() {
    // The spent block's length must be added before end_ is cleared, or the same block would be
    // read again.
    start_ += end_;
    at_ = end_ = 0;
    source_.Seek(start_);
    end_ = source_.Read(std::span<uint8_t>(buffer_, BufferSize));
    return end_ != 0;
}

} // namespace wenlo
