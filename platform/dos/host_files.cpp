// Files on host drives: open and create with DOS access and sharing modes, handles that report
// DOS errors, stamping and attributes applied at close, temporary files made exclusively.
#include "platform/dos/dos_services.h"
#include "platform/dos/host_state.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/wildcard.h"
#include "platform/dos/write_at.h"
#include "platform/fat/fat_volume.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::dos {

namespace {

// The largest piece one call of the in-kernel copy is asked for.
constexpr std::size_t KernelCopyPiece = std::size_t(1) << 30;
// The buffer of the copy through user space, where the kernel cannot copy between the two
// files: one per thread, made once and reused.
constexpr std::size_t CopyBufferBytes = std::size_t(1) << 20;

// Copies len bytes at inAt of in to outAt of out through the reused buffer; done counts what
// was written.
Err CopyThroughBuffer(int in, off_t inAt, int out, off_t outAt, std::uint64_t len,
                      std::uint64_t& done, bool& sourceFailed) {
    static thread_local std::vector<char> buffer(CopyBufferBytes);
    done = 0;
    while (done < len) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(len - done, buffer.size()));
        ssize_t got = ::pread(in, buffer.data(), want, inAt + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            sourceFailed = true;
            return ErrorFromErrno(errno, ErrContext::Read);
        }
        if (got == 0) break; // the source ended early
        if (int e = WriteAllAt(out, buffer.data(), std::size_t(got), std::uint64_t(outAt) + done))
            return e > 0 ? ErrorFromErrno(e, ErrContext::Write) : ErrCode::DiskFull;
        done += std::uint64_t(got);
    }
    return ErrCode::Ok;
}

// Copies up to count bytes of in from inAt to out at outAt: data by the in-kernel copy (at
// most dataLimit bytes of it), holes skipped, so they stay holes in the new file; a file that
// ends in a hole is given its length. done is the range covered.
Err CopyRange(int in, off_t inAt, off_t outAt, std::uint64_t count, std::uint64_t dataLimit,
              std::uint64_t& done, bool& sourceFailed, int out) {
    done = 0;
    std::uint64_t data = 0;
    bool endsInHole = false;
    bool kernel = true;
    while (done < count && data < dataLimit) {
        const off_t at = inAt + off_t(done);
        off_t dataAt = ::lseek(in, at, SEEK_DATA);
        if (dataAt < 0 && errno == ENXIO) {
            // Only a hole is left up to the end of the file.
            struct stat st {};
            if (::fstat(in, &st) != 0) {
                sourceFailed = true;
                return ErrorFromErrno(errno, ErrContext::Read);
            }
            const std::uint64_t rest =
                st.st_size > at
                    ? std::min<std::uint64_t>(count - done, std::uint64_t(st.st_size - at))
                    : 0;
            done += rest;
            endsInHole = endsInHole || rest > 0;
            break;
        }
        if (dataAt < 0) dataAt = at; // no hole search here: all of it is data
        if (dataAt > at) {
            const std::uint64_t skip =
                std::min<std::uint64_t>(count - done, std::uint64_t(dataAt - at));
            done += skip;
            endsInHole = true;
            continue;
        }
        off_t holeAt = ::lseek(in, at, SEEK_HOLE);
        std::uint64_t len = count - done;
        if (holeAt > at) len = std::min<std::uint64_t>(len, std::uint64_t(holeAt - at));
        len = std::min({len, dataLimit - data, std::uint64_t(KernelCopyPiece)});
        std::uint64_t moved = 0;
        if (kernel) {
            loff_t inOff = at, outOff = outAt + off_t(done);
            ssize_t n = ::copy_file_range(in, &inOff, out, &outOff, std::size_t(len), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
                return ErrorFromErrno(errno, ErrContext::Write);
            if (n < 0)
                kernel = false; // not between these files; an I/O error is told apart below
            else
                moved = std::uint64_t(n);
        }
        if (!kernel) {
            Err e = CopyThroughBuffer(in, at, out, outAt + off_t(done), len, moved, sourceFailed);
            done += moved;
            data += moved;
            if (e != ErrCode::Ok) return e;
        } else {
            done += moved;
            data += moved;
        }
        if (moved == 0) return ErrCode::Ok; // the source ended early
        endsInHole = false;
    }
    if (endsInHole) {
        struct stat st {};
        const off_t end = outAt + off_t(done);
        if (::fstat(out, &st) != 0 || (st.st_size < end && ::ftruncate(out, end) != 0))
            return ErrorFromErrno(errno, ErrContext::Write);
    }
    return ErrCode::Ok;
}

// A directory held for making new files: its descriptor (O_PATH, resolved beneath the root
// when held), its identity, and the DOS path its files are named under.
struct HostHeldDirectory : HeldDirectoryState {
    DriveRecord* drive = nullptr;
    HostId id;
    Fd fd;
    std::string prefix; // the directory's DOS path ending in a backslash
    // It held no entry when held: a name there now was made through the layer, which knows
    // it, or by another process while the files were made, which the link finds.
    bool wasEmpty = false;
};

// Whether the directory behind dirFd holds no entry (false when it cannot be read).
bool DirectoryIsEmpty(int dirFd) {
    Fd dir(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid()) return false;
    alignas(8) char buffer[1024];
    for (;;) {
        const ssize_t n = ::getdents64(dir.Get(), buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
            const std::string_view name(d->d_name);
            if (name != "." && name != "..") return false;
            at += d->d_reclen;
        }
    }
}

class HostFileHandle : public FileHandle {
public:
    HostFileHandle(HostState* s, int fd, std::string path)
        : state_(s), fd_(fd), path_(std::move(path)) {
        if (state_)
            ++state_->openHandles;
    }
    ~HostFileHandle() override { Close(); }

    // The host may return fewer bytes than asked, so the loop goes on until count is met. Ok with
    // done below count means end of file; after an error, done still tells how much arrived before
    // it.
    Err Read(void* buffer, std::size_t count, std::size_t& done) override {
        done = 0;
        auto* p = static_cast<char*>(buffer);
        while (done < count) {
            ssize_t n = ::read(fd_, p + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrorFromErrno(errno, ErrContext::Read);
            if (n == 0)
                break;
            done += std::size_t(n);
        }
        return ErrCode::Ok;
    }

    Err Write(const void* buffer, std::size_t count, std::size_t& done) override {
        done = 0;
        if (!writable_)
            return ErrCode::AccessDenied;
        wrote_ = true;
        openSize_.reset();
        if (count == 0) {
            off_t pos = ::lseek(fd_, 0, SEEK_CUR);
            if (pos < 0 || ::ftruncate(fd_, pos) != 0)
                return ErrorFromErrno(errno, ErrContext::Write);
            return ErrCode::Ok;
        }
        auto* p = static_cast<const char*>(buffer);
        while (done < count) {
            ssize_t n = ::write(fd_, p + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrorFromErrno(errno, ErrContext::Write);
            if (n == 0)
                return ErrCode::DiskFull; // no progress
            done += std::size_t(n);
        }
        return ErrCode::Ok;
    }

    // The target is worked out as an absolute offset first, so that a position before the start
    // gets its own DOS error. In a 100-byte file, -120 from the end gives -20 and
    // InvalidParameter, and the file position stays put.
    Err Seek(std::int64_t offset, Whence from, std::uint64_t& position) override {
        int w = from == Whence::Begin ? SEEK_SET : from == Whence::Current ? SEEK_CUR : SEEK_END;
        off_t base = 0;
        if (w != SEEK_SET) {
            struct stat st {};
            if (w == SEEK_CUR)
                base = ::lseek(fd_, 0, SEEK_CUR);
            else if (::fstat(fd_, &st) == 0)
                base = st.st_size;
        }
        if (base + offset < 0)
            return ErrCode::InvalidParameter;
        off_t r = ::lseek(fd_, base + offset, SEEK_SET);
        if (r < 0)
            return ErrorFromErrno(errno);
        position = std::uint64_t(r);
        return ErrCode::Ok;
    }

    Err Size(std::uint64_t& size) override {
        if (openSize_) {
            // The size read when the file was opened, asked for before anything moved.
            size = *openSize_;
            openSize_.reset();
            return ErrCode::Ok;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return ErrorFromErrno(errno);
        size = std::uint64_t(st.st_size);
        return ErrCode::Ok;
    }

    Err SetSize(std::uint64_t size) override {
        if (!writable_)
            return ErrCode::AccessDenied;
        wrote_ = true;
        openSize_.reset();
        int r;
        do
            r = ::ftruncate(fd_, off_t(size));
        while (r != 0 && errno == EINTR);
        return r == 0 ? ErrCode::Ok : ErrorFromErrno(errno, ErrContext::Write);
    }

    Err GetTime(std::uint32_t& packed) override {
        // A time that was set but not yet applied is what the caller must read back; the host file
        // still has its old one.
        if (pendingTime_) {
            packed = *pendingTime_;
            return ErrCode::Ok;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return ErrorFromErrno(errno);
        packed = PackTime(st.st_mtime);
        return ErrCode::Ok;
    }

    Err SetTime(std::uint32_t packed) override {
        std::time_t t;
        if (!UnpackTime(packed, t))
            return ErrCode::InvalidParameter;
        pendingTime_ = packed;
        pendingUnix_ = t;
        return ErrCode::Ok;
    }

    Err Commit() override {
        return ::fdatasync(fd_) == 0 ? ErrCode::Ok : ErrorFromErrno(errno, ErrContext::Write);
    }

    Err Close() override {
        if (fd_ < 0)
            return ErrCode::InvalidHandle;
        Err result = ErrCode::Ok;
        struct stat st {};
        // The file's mode and identity only where the archive bit or read-only need them.
        const bool haveStat =
            (wrote_ || readOnlyAtClose_) && state_ != nullptr && ::fstat(fd_, &st) == 0;
        if (state_ && drive_ && haveStat && wrote_) {
            // A handle that wrote sets the archive bit, through its own descriptor.
            auto stored = state_->StoredBitsOfOpen(*drive_, fd_, st);
            if (stored && !(*stored & Attr::Archive))
                state_->StoreBitsOfOpen(*drive_, fd_, st, *stored | Attr::Archive);
        }
        if (pendingTime_) result = ApplyTime();
        // A file created read-only is never left writable behind a success.
        if (readOnlyAtClose_ && state_ != nullptr &&
            (!haveStat || ::fchmod(fd_, st.st_mode & 07777 & ~mode_t(0222)) != 0) &&
            result == ErrCode::Ok)
            result = ErrorFromErrno(errno, ErrContext::Write);
        // Out of the share table first: an entry may still read its identity from fd.
        if (state_ && ticket_) state_->shares.Remove(ticket_);
        ticket_ = 0;
        if (::close(fd_) != 0 && result == ErrCode::Ok) {
            int e = errno;
            if (e != EINTR)
                result = ErrorFromErrno(e, ErrContext::Write);
        }
        fd_ = -1;
        if (state_) --state_->openHandles;
        return result;
    }

    std::string Path() const override { return path_; }

    Err CopyFrom(FileHandle& source, std::uint64_t count, std::uint64_t dataLimit,
                 std::uint64_t& done, bool& sourceFailed) override {
        done = 0;
        sourceFailed = false;
        auto* from = dynamic_cast<HostFileHandle*>(&source);
        if (from == nullptr || from->fd_ < 0 || fd_ < 0) return ErrCode::InvalidFunction;
        if (count == 0) return ErrCode::Ok;
        if (!writable_) return ErrCode::AccessDenied;
        wrote_ = true;
        const off_t in = ::lseek(from->fd_, 0, SEEK_CUR), out = ::lseek(fd_, 0, SEEK_CUR);
        if (in < 0 || out < 0) return ErrorFromErrno(errno);
        Err result = CopyRange(from->fd_, in, out, count, dataLimit, done, sourceFailed, fd_);
        // Both positions follow what was copied, also when it stopped early.
        ::lseek(from->fd_, in + off_t(done), SEEK_SET);
        ::lseek(fd_, out + off_t(done), SEEK_SET);
        return result;
    }

    Err LinkAs(std::string_view name, std::uint8_t attr) override {
        if (fd_ < 0 || !unnamedDir_ || state_ == nullptr || drive_ == nullptr)
            return ErrCode::InvalidFunction;
        const std::string taken(name);
        if (!drive_->spec.caseSensitive) {
            // A case-blind match counts as the name taken; the link itself refuses the exact
            // name.
            std::vector<std::string> matches;
            state_->index.Lookup(unnamedDir_->fd.Get(), unnamedDir_->id, taken, matches);
            if (!matches.empty()) return ErrCode::FileExists;
        }
        // The archive bit alone is what a new file shows without a stored value.
        const std::uint8_t bits = attr & (Attr::Hidden | Attr::System | Attr::Archive);
        struct stat st {};
        if ((bits != Attr::Archive || (attr & Attr::ReadOnly)) && ::fstat(fd_, &st) != 0)
            return ErrorFromErrno(errno);
        if (bits != Attr::Archive)
            if (Err e = state_->StoreBitsOfOpen(*drive_, fd_, st, bits); e != ErrCode::Ok) return e;
        if (pendingTime_) {
            if (Err e = ApplyTime(); e != ErrCode::Ok) return e;
            pendingTime_.reset();
        }
        if ((attr & Attr::ReadOnly) && ::fchmod(fd_, st.st_mode & 07777 & ~mode_t(0222)) != 0)
            return ErrorFromErrno(errno, ErrContext::Write);
        const int dirFd = unnamedDir_->fd.Get();
        int r = ::linkat(fd_, "", dirFd, taken.c_str(), AT_EMPTY_PATH);
        if (r != 0 && errno != EEXIST) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            r = ::linkat(AT_FDCWD, self.c_str(), dirFd, taken.c_str(),
                         AT_SYMLINK_FOLLOW);
        }
        if (r != 0)
            return errno == EEXIST ? ErrCode::FileExists
                                   : ErrorFromErrno(errno, ErrContext::Create);
        state_->index.Added(dirFd, unnamedDir_->id, taken);
        unnamedDir_.reset();
        wrote_ = false; // its bits are stored already
        path_ += taken;
        return ErrCode::Ok;
    }

    Err ApplyTime() {
        const std::time_t t = pendingUnix_;
        struct timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[0].tv_sec = 0;
        times[1].tv_sec = t;
        times[1].tv_nsec = 0;
        return ::futimens(fd_, times) == 0 ? ErrCode::Ok : ErrorFromErrno(errno, ErrContext::Write);
    }

    HostState* state_;
    DriveRecord* drive_ = nullptr;
    std::optional<std::uint64_t> openSize_; // its size at the open, until the first change
    std::shared_ptr<HostHeldDirectory> unnamedDir_; // made unnamed in it and not named yet
    int fd_;
    std::string path_;
    unsigned ticket_ = 0;
    bool writable_ = false;
    bool wrote_ = false;
    bool readOnlyAtClose_ = false;
    std::optional<std::uint32_t> pendingTime_;
    std::time_t pendingUnix_ = 0; // pendingTime_ as the host counts time
};

// Turns the DOS access codes 0, 1 and 2 into a mask with 1 for reading and 2 for writing, so
// read-write becomes 3.
unsigned AccessBits(unsigned access) { return access == 0 ? 1 : access == 1 ? 2 : 3; }

// The path below the drive's root, with '/' between its parts, of a path in the form the
// resolution would give it back ("C:\DIR\NAME": a drive letter, one backslash between parts,
// none of them empty, ".", ".." or over 255 bytes, no '/' and no wildcard); false for any other
// path, which the resolution of its text takes.
bool CanonicalRelative(std::string_view path, std::string& rel) {
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return false;
    rel.assign(path.substr(3));
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rel.size(); ++i) {
        if (i < rel.size() && rel[i] != '\\') {
            if (rel[i] == '/' || rel[i] == '*' || rel[i] == '?') return false;
            continue;
        }
        const std::size_t length = i - start;
        if (length == 0 || length > 255) return false;
        if (rel[start] == '.' && (length == 1 || (length == 2 && rel[start + 1] == '.')))
            return false;
        if (i < rel.size()) rel[i] = '/';
        start = i + 1;
    }
    return true;
}

// Opens an existing regular file in one call when every part of its path is there under its
// exact name and none is a link (what the walk would open too); true when that decided the
// open, its result in e. Anything else (a name found only case-blind, a link, a directory, a
// special file, a read-only drive) is left to the walk, with its own errors.
bool OpenByExactPath(HostState& s, std::string_view path, unsigned access, unsigned share,
                     File& file, Err& e) {
    std::string rel, dosPath;
    DriveRecord* drive = nullptr;
    if (CanonicalRelative(path, rel)) {
        // Already in its final form: only the drive and the whole length are left to check.
        drive = s.Drive(FoldAscii(path[0]));
        if (drive == nullptr || drive->spec.hostPath.size() + 1 + rel.size() >= 4096) return false;
        dosPath.assign(path);
        dosPath[0] = drive->spec.letter;
    } else {
        Resolved r;
        if (s.ResolveText(path, {}, false, r) != ErrCode::Ok || r.isRoot) return false;
        drive = r.drive;
        rel = r.RelPath();
        dosPath = r.DosPath();
    }
    DriveRecord& d = *drive;
    if (d.kind != DriveKind::Host || !d.root.Valid() || (access != 0 && d.spec.readOnly))
        return false;
    const int flags = (access == 0   ? O_RDONLY
                       : access == 1 ? O_WRONLY
                                     : O_RDWR) |
                      O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    Fd fd(int(OpenBeneath(d.root.Get(), rel, std::uint64_t(flags),
                          RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS)));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (access != 0 && !(st.st_mode & S_IWUSR)) {
        e = ErrCode::AccessDenied; // read-only, whoever we are
        return true;
    }
    const HostId id = IdOf(st);
    if (!s.shares.Allows(id, AccessBits(access), share)) {
        e = ErrCode::SharingViolation;
        return true;
    }
    auto h = std::make_unique<HostFileHandle>(&s, fd.Release(), std::move(dosPath));
    h->drive_ = &d;
    h->writable_ = access != 0;
    h->ticket_ = s.shares.Add(id, AccessBits(access), share);
    h->openSize_ = std::uint64_t(st.st_size);
    file = File(std::move(h));
    e = ErrCode::Ok;
    return true;
}

} // namespace

Err DosServices::Open(P path, std::uint8_t mode, Create how, std::uint8_t attr, File& file) {
    file.Close();
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [&](auto& v, auto& p) { return v.Open(p, mode, how, attr, file); }))
        return fe;
    unsigned access = mode & 7, share = (mode >> 4) & 7;
    if (access > 2 || share > 4)
        return ErrCode::InvalidAccessCode;
    bool creating = how != Create::OpenExisting;
    if (creating)
        access = 2; // a created file is open for reading and writing
    if (how == Create::OpenExisting) {
        if (Err e; OpenByExactPath(s, path, access, share, file, e)) return e;
    }
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e != ErrCode::Ok && e != ErrCode::FileNotFound)
        return e;
    DriveRecord& d = *r.drive;
    bool writing = access != 0 || how == Create::CreateOrTruncate;
    if (d.spec.readOnly && (writing || creating))
        return ErrCode::WriteProtected;
    if (r.isRoot)
        return ErrCode::AccessDenied;
    std::string name = r.LastName();
    int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC |
                O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    bool made = false;
    struct stat st {};
    if (!r.lastExists) {
        if (!creating)
            return r.ambiguous ? ErrCode::FileNotFound : ErrCode::FileNotFound;
        if (r.ambiguous)
            return ErrCode::AccessDenied; // never make a third twin
        fd = ::openat(r.parent.Get(), name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW,
                      0666);
        if (fd < 0) {
            if (errno == EEXIST && how == Create::CreateNew)
                return ErrCode::FileExists;
            return ErrorFromErrno(errno, ErrContext::Create);
        }
        made = true;
    } else {
        if (how == Create::CreateNew)
            return ErrCode::FileExists;
        st = r.st;
        if (S_ISLNK(st.st_mode)) {
            if (!s.FollowLink(d, r.RelPath(), st))
                return ErrCode::AccessDenied;
            long lfd =
                OpenBeneath(d.root.Get(), r.RelPath(), std::uint64_t(flags), RESOLVE_NO_MAGICLINKS);
            if (lfd < 0)
                return ErrCode::AccessDenied;
            fd = int(lfd);
        } else {
            if (!S_ISREG(st.st_mode))
                return ErrCode::AccessDenied; // directories and special files
            if (writing && !(st.st_mode & S_IWUSR))
                return ErrCode::AccessDenied; // read-only, whoever we are
            fd = ::openat(r.parent.Get(), name.c_str(), flags | O_NOFOLLOW);
            if (fd < 0)
                return ErrorFromErrno(errno, ErrContext::Other);
        }
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ErrCode::AccessDenied;
    }
    if (writing && !made && !(st.st_mode & S_IWUSR)) {
        ::close(fd);
        return ErrCode::AccessDenied;
    }
    // O_NONBLOCK stays: it kept the open from blocking on a FIFO put in the file's place, and
    // a regular file's reads and writes ignore it.
    HostId id = IdOf(st);
    if (!s.shares.Allows(id, AccessBits(access), share)) {
        ::close(fd);
        if (made)
            ::unlinkat(r.parent.Get(), name.c_str(), 0);
        return ErrCode::SharingViolation;
    }
    if (how == Create::CreateOrTruncate && !made && ::ftruncate(fd, 0) != 0) {
        Err te = ErrorFromErrno(errno, ErrContext::Write);
        ::close(fd);
        return te;
    }
    auto h = std::make_unique<HostFileHandle>(&s, fd, r.DosPath());
    h->drive_ = &d;
    h->writable_ = access != 0;
    h->ticket_ = s.shares.Add(id, AccessBits(access), share);
    if (made) {
        s.index.Added(r.parent.Get(), r.parentId, name);
        std::uint8_t bits = attr & (Attr::Hidden | Attr::System);
        if (bits)
            s.StoreBits(d, r.parent.Get(), name, st, bits | Attr::Archive);
        h->readOnlyAtClose_ = (attr & Attr::ReadOnly) != 0;
    }
    file = File(std::move(h));
    return ErrCode::Ok;
}

Err DosServices::CreateTemp(P dir, P prefix, File& file, std::string& path, std::uint8_t attr) {
    file.Close();
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(dir, fe, [&](auto& v, auto& p) {
            std::vector<std::string> made;
            Err e = v.CreateTemp(p, prefix, file, made, attr);
            path = e ? std::string() : file.Path();
            return e;
        }))
        return fe;
    Resolved r;
    Err e = s.Resolve(dir, {}, false, r);
    if (e == ErrCode::FileNotFound)
        return ErrCode::PathNotFound;
    if (e != ErrCode::Ok)
        return e;
    if (!S_ISDIR(r.st.st_mode))
        return ErrCode::PathNotFound;
    if (r.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    Fd dirFd;
    if (r.isRoot)
        dirFd = std::move(r.parent);
    else
        dirFd.Reset(::openat(r.parent.Get(), r.LastName().c_str(),
                             O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid())
        return ErrorFromErrno(errno, ErrContext::Directory);
    bool hex = prefix.size() <= 4;
    unsigned digits = hex ? unsigned(8 - prefix.size()) : (prefix.size() < 8 ? 3u : 1u);
    if (hex && digits > 4)
        digits = 4;
    unsigned count = 1;
    for (unsigned i = 0; i < digits; ++i)
        count *= hex ? 16 : 10;
    // Where the search for a free name starts; the name is taken exclusively, so it needs
    // no strength, and the device is opened once rather than for every temporary file.
    static std::minstd_rand pick{std::random_device{}()};
    unsigned start = unsigned(pick()) % count;
    mode_t perm = hex ? 0666 : 0600; // a commit temporary becomes the final file
    for (unsigned i = 0; i < count; ++i) {
        unsigned n = (start + i) % count;
        char num[16];
        std::snprintf(num, sizeof num, hex ? "%0*X" : "%0*u", int(digits), n);
        std::string name = std::string(prefix) + num + ".TMP";
        int fd = ::openat(dirFd.Get(), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return ErrorFromErrno(errno, ErrContext::Create);
        }
        struct stat st {};
        ::fstat(fd, &st);
        Resolved full;
        full.drive = r.drive;
        full.parts = r.parts;
        full.parts.push_back(name);
        path = full.DosPath();
        auto h = std::make_unique<HostFileHandle>(&s, fd, path);
        h->drive_ = r.drive;
        h->writable_ = true;
        h->ticket_ = s.shares.Add(IdOf(st), 3, 0);
        s.index.Added(dirFd.Get(), IdOf(r.st), name);
        std::uint8_t bits = attr & (Attr::Hidden | Attr::System);
        if (bits)
            s.StoreBits(*r.drive, dirFd.Get(), name, st, bits | Attr::Archive);
        file = File(std::move(h));
        return ErrCode::Ok;
    }
    return ErrCode::AccessDenied;
}

Err DosServices::HoldDirectory(P dir, HeldDirectory& held) {
    held.Close();
    HostState& s = *state_;
    // The directory resolved as the holder of a last part that is not looked up.
    Resolved r;
    std::string inside(dir);
    if (inside.empty() || (inside.back() != '\\' && inside.back() != '/')) inside += '\\';
    inside += '*';
    Err e = s.Resolve(inside, {}, true, r);
    if (r.drive != nullptr && r.drive->kind != DriveKind::Host) return ErrCode::InvalidFunction;
    if (e == ErrCode::FileNotFound) return ErrCode::PathNotFound;
    if (e != ErrCode::Ok) return e;
    if (r.drive->spec.readOnly) return ErrCode::WriteProtected;
    auto state = std::make_shared<HostHeldDirectory>();
    state->drive = r.drive;
    state->id = r.parentId;
    state->fd = std::move(r.parent);
    state->wasEmpty = DirectoryIsEmpty(state->fd.Get());
    r.parts.pop_back();
    held.directory = r.DosPath();
    state->prefix = held.directory + (r.parts.empty() ? "" : "\\");
    held.state = std::move(state);
    return ErrCode::Ok;
}

Err DosServices::CreateUnnamed(HeldDirectory& held, P name, File& file) {
    file.Close();
    HostState& s = *state_;
    auto dir = std::dynamic_pointer_cast<HostHeldDirectory>(held.state);
    if (!dir) return ErrCode::InvalidHandle;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/") != std::string_view::npos)
        return ErrCode::PathNotFound;
    if (HasWildcards(name)) return ErrCode::WildcardsNotAllowed;
    if (name.size() > 255) return ErrCode::NameTooLong;
    const int dirFd = dir->fd.Get();
    const std::string taken(name);
    if (dir->wasEmpty) {
        // Only a name made through the layer can be known here before the link; the index
        // has those of a case-blind drive, and the link refuses any other.
        if (!dir->drive->spec.caseSensitive) {
            std::vector<std::string> matches;
            s.index.LookupOwn(dirFd, dir->id, taken, matches);
            if (!matches.empty()) return ErrCode::FileExists;
        }
    } else if (dir->drive->spec.caseSensitive) {
        struct stat st {};
        if (::fstatat(dirFd, taken.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return ErrCode::FileExists;
        if (errno != ENOENT) return ErrorFromErrno(errno, ErrContext::Create);
    } else {
        // The name index knows every name of the directory, the exact one too: a miss it
        // trusts costs no lookup of the name on the host.
        std::vector<std::string> matches;
        s.index.Lookup(dirFd, dir->id, taken, matches, true);
        if (!matches.empty()) return ErrCode::FileExists;
    }
    int fd = ::openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)
            return ErrCode::InvalidFunction; // the file system cannot: a named temporary
        return ErrorFromErrno(errno, ErrContext::Create);
    }
    // Its identity is read when something asks for it: a new file has no other opens.
    auto h = std::make_unique<HostFileHandle>(&s, fd, dir->prefix);
    h->drive_ = dir->drive;
    h->writable_ = true;
    h->ticket_ = s.shares.AddOpen(fd, 3, 0);
    h->unnamedDir_ = std::move(dir);
    file = File(std::move(h));
    return ErrCode::Ok;
}

Err OpenCaseBlind(std::string_view hostDir, std::string_view name, File& file) {
    file.Close();
    // The name must be a single component, or it could lead out of hostDir.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return ErrCode::FileNotFound;
    Fd dir(::open(std::string(hostDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return ErrCode::PathNotFound;
    std::string found(name);
    struct stat st {};
    if (::fstatat(dir.Get(), found.c_str(), &st, 0) != 0) {
        found.clear();
        int count = 0;
        // closedir closes the descriptor it was given, so it gets a duplicate and dir stays open
        // for the openat below. Duplicates share one read position, hence the rewind.
        DIR* dp = ::fdopendir(::dup(dir.Get()));
        if (!dp)
            return ErrCode::PathNotFound;
        ::rewinddir(dp);
        while (struct dirent* de = ::readdir(dp))
            if (EqualsNoCase(de->d_name, name)) {
                found = de->d_name;
                ++count;
            }
        ::closedir(dp);
        // Two names differing only in case are refused, not guessed between: with Readme and
        // readme present, README is not found.
        if (count != 1)
            return ErrCode::FileNotFound;
    }
    int fd = ::openat(dir.Get(), found.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrorFromErrno(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ErrCode::AccessDenied;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With writable_ left false, Write and SetSize answer AccessDenied. Path gives a host path
    // here, not a DOS one.
    file = File(std::make_unique<HostFileHandle>(nullptr, fd, std::string(hostDir) + "/" + found));
    return ErrCode::Ok;
}

} // namespace platform::dos
