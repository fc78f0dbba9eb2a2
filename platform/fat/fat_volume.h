// FAT12 file services over one diskette image: the image is read whole at mount, every call
// first checks that the image is still the one mounted, and ends by writing the sectors it
// changed. Paths arrive as components below the drive root, already split and checked as text.
#pragma once

#include "platform/dos/file_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform::dos {
class ShareTable;
}

namespace platform::fat {

using dos::Err;
using Parts = std::vector<std::string>;

struct Layout; // the mounted medium

class FatVolume {
public:
    // shares: the process-wide share table (nullptr: sharing is checked within the volume).
    FatVolume(std::string imagePath, char letter, bool readOnly, dos::ShareTable* shares);
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Spells the existing components as stored (long names); 0 all exist, 2 the last is
    // missing, 3 a directory part is missing or a file. wildcardsLast leaves the last alone.
    Err Normalize(Parts& parts, bool wildcardsLast);
    Err FindFirst(const Parts& dir, std::string_view pattern, std::uint16_t attrWord,
                  dos::Search& search, dos::SearchRec& rec);
    Err FindNext(dos::Search& search, dos::SearchRec& rec);
    Err Open(const Parts& path, std::uint8_t mode, dos::Create how, std::uint8_t attr,
             dos::File& file);
    Err Erase(const Parts& path);
    Err Rename(const Parts& from, const Parts& to);
    Err Replace(const Parts& temp, const Parts& final, bool overProtected);
    Err MakeDir(const Parts& path);
    Err RemoveDir(const Parts& path);
    Err GetAttributes(const Parts& path, std::uint8_t& attr);
    Err SetAttributes(const Parts& path, std::uint8_t attr);
    Err Identity(const Parts& path, dos::HostId& id);
    Err FreeSpace(std::uint64_t& total, std::uint64_t& free);
    Err GetLabel(std::string& label);
    Err SetLabel(std::string_view label);
    // A new file "prefix" + digits + ".TMP" in dir, made exclusively; made gets its path.
    Err CreateTemp(const Parts& dir, std::string_view prefix, dos::File& file, Parts& made,
                   std::uint8_t attr);

    // Forgets the mounted medium (remounted on next use); its handles and searches give 34.
    void Drop();
    std::size_t OpenHandles() const { return openHandles_; }
    // Called after our writes reached the image, with its new stat.
    std::function<void(const struct stat&)> onWrite;

    // Internal use by the volume's handles.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::size_t openHandles_ = 0;
};

} // namespace platform::fat
