// The shell's DOS file services on the DOS layer.
#include "platform/machine/dos_subset.h"

#include "platform/input/program_end.h"

namespace platform {

namespace {

// Maps DOS handles to slots of a table whose size is fixed at construction. The opening methods
// make sure a slot is free before they touch the disk, then Adopt stores the file and returns its
// handle. Read, Write, Seek and Close look the handle up with Find and answer InvalidHandle when
// it gives null. A slot counts as free while its file is not open, so a closed handle's number is
// given out again.
DosError FromErr(dos::Err e) {
    return static_cast<DosError>(e);
}

uint8_t ModeByte(Access access) {
    return static_cast<uint8_t>(access) | dos::Mode::Compatibility;
}

} // namespace

// With maxOpenFiles 20 the table has 15 slots, for handles 5 to 19. With 5 or less it has none,
// and the opening methods report TooManyOpenFiles.
DosServices::DosServices(dos::FileServices& files, uint8_t maxOpenFiles, FarPtr ems67)
    : files_(files), ems67_(ems67),
      table_(maxOpenFiles > FirstFileHandle ? maxOpenFiles - FirstFileHandle : 0) {}

FarPtr DosServices::GetInterruptVector(uint8_t n) const {
    return n == 0x67 ? ems67_ : FarPtr{};
}

bool DosServices::HasFreeHandle() const {
    for (const dos::File& f : table_)
        if (!f.IsOpen()) return true;
    return false;
}

// Takes the lowest free slot: with slots 0 and 1 open, the new handle is 7. An error from the open
// is passed on and uses no slot.
DosResult<FileHandle> DosServices::Adopt(dos::Err error, dos::File file) {
    if (error != dos::ErrCode::Ok) return {FromErr(error), 0};
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].IsOpen()) continue;
        table_[i] = std::move(file);
        return {DosError::None, static_cast<FileHandle>(FirstFileHandle + i)};
    }
    file.Close();
    return {DosError::TooManyOpenFiles, 0};
}

dos::File* DosServices::Find(FileHandle handle) {
    // The lower bound is tested first because the subtraction is unsigned: handle 3 would wrap to
    // a huge index.
    if (handle < FirstFileHandle || size_t{handle} - FirstFileHandle >= table_.size())
        return nullptr;
    dos::File& f = table_[handle - FirstFileHandle];
    return f.IsOpen() ? &f : nullptr;
}

DosResult<FileHandle> DosServices::Open(std::string_view name, Access access) {
    // An enum made by a cast can hold other values, which must not reach the mode byte.
    if (static_cast<uint8_t>(access) > 2) return {DosError::InvalidAccess, 0};
    if (!HasFreeHandle()) return {DosError::TooManyOpenFiles, 0};
    dos::File file;
    dos::Err e = files_.Open(name, ModeByte(access), dos::Create::OpenExisting, 0, file);
    return Adopt(e, std::move(file));
}

DosResult<FileHandle> DosServices::Create(std::string_view name) {
    // Tested before the open, which would otherwise create or truncate a file that no handle could
    // then be given for.
    if (!HasFreeHandle()) return {DosError::TooManyOpenFiles, 0};
    dos::File file;
    dos::Err e = files_.Open(name, dos::Mode::ReadWrite, dos::Create::CreateOrTruncate, 0, file);
    return Adopt(e, std::move(file));
}

DosResult<FileHandle> DosServices::OpenOrCreate(std::string_view name) {
    if (!HasFreeHandle()) return {DosError::TooManyOpenFiles, 0};
    dos::File file;
    dos::Err e = files_.Open(name, dos::Mode::ReadWrite, dos::Create::OpenExisting, 0, file);
    // Only a missing file leads to creation; other errors go to Adopt as they are. CreateNew fails
    // on an existing file, so its contents are kept.
    if (e == dos::ErrCode::FileNotFound) {
        e = files_.Open(name, dos::Mode::ReadWrite, dos::Create::CreateNew, 0, file);
        if (e == dos::ErrCode::FileExists) // made meanwhile: open it, still without truncating
            e = files_.Open(name, dos::Mode::ReadWrite, dos::Create::OpenExisting, 0, file);
    }
    return Adopt(e, std::move(file));
}

DosResult<uint32_t> DosServices::Read(FileHandle handle, std::span<uint8_t> buffer) {
    dos::File* f = Find(handle);
    if (f == nullptr) return {DosError::InvalidHandle, 0};
    size_t done = 0;
    dos::Err e = f->Read(buffer.data(), buffer.size(), done);
    // The count is returned beside an error too, so a caller can see a partial transfer.
    return {FromErr(e), static_cast<uint32_t>(done)};
}

DosResult<uint32_t> DosServices::Write(FileHandle handle, std::span<const uint8_t> buffer) {
    dos::File* f = Find(handle);
    if (f == nullptr) return {DosError::InvalidHandle, 0};
    size_t done = 0;
    dos::Err e = f->Write(buffer.data(), buffer.size(), done);
    return {FromErr(e), static_cast<uint32_t>(done)};
}

DosResult<uint64_t> DosServices::Seek(FileHandle handle, int64_t offset, Origin origin) {
    dos::File* f = Find(handle);
    if (f == nullptr) return {DosError::InvalidHandle, 0};
    uint64_t base = 0;
    dos::Err e = dos::ErrCode::Ok;
    switch (origin) {
    case Origin::Start:
        break;
    case Origin::Current:
        // A move by 0 changes nothing and reports the current position.
        e = f->Seek(0, dos::Whence::Current, base);
        break;
    case Origin::End:
        e = f->Size(base);
        break;
    default:
        return {DosError::InvalidAccess, 0};
    }
    if (e != dos::ErrCode::Ok) return {FromErr(e), 0};
    // Adding 1 before negating keeps the smallest int64_t from overflowing. For offset -10 and
    // base 4 this gives 9 + 1 = 10 > 4, an error returned before the file is moved; with base 10
    // the target is 0, which is allowed.
    if (offset < 0 && static_cast<uint64_t>(-(offset + 1)) + 1 > base)
        return {DosError::SeekError, 0};
    uint64_t target = offset < 0 ? base - (static_cast<uint64_t>(-(offset + 1)) + 1)
                                 : base + static_cast<uint64_t>(offset);
    uint64_t position = 0;
    e = f->Seek(static_cast<int64_t>(target), dos::Whence::Begin, position);
    return {FromErr(e), position};
}

DosError DosServices::Close(FileHandle handle) {
    dos::File* f = Find(handle);
    if (f == nullptr) return DosError::InvalidHandle;
    return FromErr(f->Close());
}

void DosServices::EndProgram(uint8_t code) {
    throw ProgramEnded{code};
}

size_t DosServices::OpenFiles() const {
    size_t n = 0;
    for (const dos::File& f : table_)
        n += f.IsOpen() ? 1 : 0;
    return n;
}

} // namespace platform
