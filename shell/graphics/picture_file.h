// PictureFile: a picture opened read-only for one of the shell's picture readers, with its size
// and reads at a position that are refused unless every byte lies inside the file.
#pragma once

#include "shell/graphics/platform_access.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wenlo {

class PictureFile {
public:
    // Opens an existing file for reading; a missing file stays closed (and is not created).
    PictureFile(platform::Machine& machine, std::string_view name);
    ~PictureFile() { Close(); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool IsOpen() const { return open_; }
    uint64_t Size() const { return size_; }
    // True when `offset` + `bytes` lies inside the file (no overflow).
    bool Holds(uint64_t offset, uint64_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }
    // Reads all of `out` from `offset`; false, with `out` zero-filled, when those bytes are not
    // all in the file or the read fails.
    bool ReadAt(uint64_t offset, std::span<uint8_t> out);
    void Close();

private:
    platform::Machine& machine_;
    platform::FileHandle handle_ = 0;
    bool open_ = false;
    uint64_t size_ = 0;
};

// A name without a "." becomes itself without trailing blanks followed by `extension`.
void CompletePictureName(std::string& name, std::string_view extension);

// Little-endian fields of a header read into memory.
inline uint16_t Field16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
inline uint32_t Field32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

} // namespace wenlo
