// Read-only picture files on the machine's DOS services, and picture name completion.
#include "shell/graphics/picture_file.h"

#include <algorithm>

namespace wenlo {

PictureFile::PictureFile(platform::Machine& machine, std::string_view name) : machine_(machine) {
    auto& dos = machine_.Dos();
    const platform::DosResult<platform::FileHandle> opened = dos.Open(name, platform::Access::Read);
    if (!opened.Ok()) return;
    handle_ = opened.value;
    open_ = true;
    // The end position is the size. If the seek fails the size is 0, and Holds then refuses every
    // read of one byte or more.
    const platform::DosResult<uint64_t> end = dos.Seek(handle_, 0, platform::Origin::End);
    size_ = end.Ok() ? end.value : 0;
}

bool PictureFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
    // Cleared before the checks, so a refused read leaves zeros.
    std::fill(out.begin(), out.end(), uint8_t{0});
    if (!open_ || !Holds(offset, out.size())) return false;
    auto& dos = machine_.Dos();
    if (!dos.Seek(handle_, static_cast<int64_t>(offset), platform::Origin::Start).Ok())
        return false;
    size_t done = 0;
    // A read may deliver less than asked, so it is repeated for the rest; a count of 0 ends it as
    // a failure.
    while (done < out.size()) {
        const platform::DosResult<uint32_t> read = dos.Read(handle_, out.subspan(done));
        if (!read.Ok() || read.value == 0) return false;
        done += read.value;
    }
    return true;
}

void PictureFile::Close() {
    if (!open_) return;
    machine_.Dos().Close(handle_);
    // Makes a later Close, such as the destructor's, do nothing.
    open_ = false;
}

void CompletePictureName(std::string& name, std::string_view extension) {
    if (name.find('.') != std::string::npos) return;
    const size_t end = name.find_last_not_of(' ');
    // "PIC  " with ".PCX" gives "PIC.PCX"; an empty or all-blank name becomes the extension alone.
    name.erase(end == std::string::npos ? 0 : end + 1);
    name += extension;
}

} // namespace wenlo
