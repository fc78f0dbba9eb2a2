// Directory search on host drives: find first/next with attribute admission, the label
// pseudo-entry, "." and "..", direct lookups for patterns without wildcards.
#include "platform/dos/dos_services.h"
#include "platform/dos/host_state.h"
#include "platform/fat/fat_volume.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/wildcard.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::dos {

namespace {

// An entry read ahead: its name from the directory, then its lstat and attribute-store read,
// done for a whole chunk of entries on a few worker threads and handed back in order.
struct Ahead {
    std::string name;
    struct stat st {};
    bool statOk = false;
    bool storeRead = false;
    StoreRead store;
};

// Entries a chunk reads ahead: few at first, so that a small directory or the first entry
// of a big one costs little; more for the chunks prepared while others are handed out.
constexpr std::size_t FirstChunk = 64, LaterChunk = 2048;
// Chunks of at least this many entries are spread over the workers.
constexpr std::size_t ParallelChunk = 256;
constexpr unsigned MaxWorkers = 8;

class HostSearch : public SearchState {
public:
    HostSearch(HostState& s) : state(s) { ++state.openSearches; }
    ~HostSearch() override {
        // The workers use the directory's descriptor: they finish before it closes.
        if (preparing.joinable())
            preparing.join();
        if (fd >= 0)
            ::close(fd);
        --state.openSearches;
    }
    HostState& state;
    DriveRecord* drive = nullptr;
    int fd = -1;          // the one directory descriptor of this search
    // Entries read from fd and not handed out yet.
    std::unique_ptr<char[]> buffer;
    std::size_t filled = 0, next = 0;
    bool ended = false;
    static constexpr std::size_t BufferSize = 32768;
    // The entries taken from the remembered listing instead of fd, or those being read for
    // it (nil when the directory is too recent to be remembered).
    std::shared_ptr<const DirListing> replay;
    std::size_t replayNext = 0;
    std::shared_ptr<DirListing> recording;

    // The next entry of the directory; false at its end (errno 0) or on a read error.
    bool NextEntry(std::string_view& name, unsigned char& type) {
        if (replay) {
            errno = 0;
            if (replayNext >= replay->entries.size())
                return false;
            const auto& e = replay->entries[replayNext++];
            name = e.first;
            type = e.second;
            return true;
        }
        if (next >= filled) {
            errno = 0;
            if (ended)
                return false;
            if (!buffer)
                buffer = std::make_unique<char[]>(BufferSize);
            const ssize_t n = ::getdents64(fd, buffer.get(), BufferSize);
            if (n <= 0) {
                ended = n == 0;
                if (ended && recording)
                    state.lastListing = std::move(recording);
                recording.reset();
                return false;
            }
            filled = std::size_t(n);
            next = 0;
        }
        const auto* de = reinterpret_cast<const struct dirent64*>(buffer.get() + next);
        next += de->d_reclen;
        name = de->d_name;
        type = de->d_type;
        if (recording)
            recording->entries.emplace_back(std::string(name), type);
        return true;
    }
    std::string mask;
    std::uint8_t allowed = 0, required = 0;
    bool isRoot = false;
    int phase = 0;        // 0 label, 1 ".", 2 "..", 3 entries
    std::string label;
    std::string relDir;
    struct stat dirSt {}, parentSt {};
    std::vector<Ahead> ahead; // the chunk being handed out
    std::size_t aheadNext = 0;
    std::vector<Ahead> coming; // the chunk after it, prepared meanwhile by `preparing`
    std::thread preparing;
    bool haveComing = false;
    bool namesEnded = false; // the directory was read to its end (or failed: endError)
    int endError = 0;
};

bool Admitted(std::uint8_t e, std::uint8_t allowed, std::uint8_t required) {
    return (e & 0x1E & ~(allowed | required)) == 0 && (e & required) == required;
}

// Fills rec for an entry found in dirFd (relDir its path from the root).
bool Describe(HostState& s, DriveRecord& d, int dirFd, const std::string& relDir,
              const std::string& name, const struct stat& lst, SearchRec& rec,
              const StoreRead* ahead = nullptr) {
    rec = SearchRec{};
    rec.name = name;
    struct stat st = lst;
    if (S_ISLNK(lst.st_mode)) {
        // A link beneath the root to a regular file is that file; anything else is a link
        // entry of size 0 that nobody follows.
        if (!s.FollowLink(d, relDir.empty() ? name : relDir + "/" + name, st)) {
            rec.link = true;
            rec.attr = s.AttributesOf(d, dirFd, name, lst);
            rec.time = PackTime(lst.st_mtime);
            rec.id = IdOf(lst);
            return true;
        }
    }
    // A followed link is described by its target; the store read ahead was the link's own.
    rec.attr = s.AttributesOf(d, dirFd, name, st, S_ISLNK(lst.st_mode) ? nullptr : ahead);
    rec.time = PackTime(st.st_mtime);
    rec.size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
    rec.id = IdOf(st);
    return true;
}

bool Addressable(std::string_view name) {
    return name.find_first_of("\\*?") == std::string_view::npos;
}

// The lstat and, where a store may hold something, the store read of each entry.
void Prepare(int dirFd, bool readStore, Ahead* first, Ahead* last) {
    for (Ahead* a = first; a != last; ++a) {
        a->statOk = ::fstatat(dirFd, a->name.c_str(), &a->st, AT_SYMLINK_NOFOLLOW) == 0;
        if (a->statOk && readStore && !S_ISLNK(a->st.st_mode)) {
            ReadStoreAhead(dirFd, a->name, a->store);
            a->storeRead = true;
        }
    }
}

// Reads up to count names that the search may return.
void ReadNames(HostSearch& hs, Search& search, std::size_t count, std::vector<Ahead>& into) {
    into.clear();
    while (into.size() < count) {
        errno = 0;
        std::string_view n;
        unsigned char type = DT_UNKNOWN;
        if (!hs.NextEntry(n, type)) {
            hs.endError = errno;
            hs.namesEnded = true;
            break;
        }
        if (n == "." || n == "..")
            continue;
        if (!Addressable(n)) {
            ++search.skipped;
            continue;
        }
        if (!MatchWildcard(hs.mask, n))
            continue;
        // Where the directory tells the entry's type, a directory that is not admitted, or
        // anything else when only directories are asked for, is passed over without looking
        // it up (a link is never a directory: links to directories are not followed).
        if (type != DT_UNKNOWN) {
            const bool isDir = type == DT_DIR;
            if (isDir ? !((hs.allowed | hs.required) & Attr::Directory)
                      : (hs.required & Attr::Directory) != 0)
                continue;
        }
        into.emplace_back().name = n;
    }
}

// Prepares a chunk, spread over the workers when it is big.
void PrepareChunk(int fd, bool readStore, std::vector<Ahead>& chunk) {
    Ahead* begin = chunk.data();
    const std::size_t count = chunk.size();
    const unsigned workers =
        count < ParallelChunk ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers);
    if (workers <= 1) {
        Prepare(fd, readStore, begin, begin + count);
        return;
    }
    std::vector<std::thread> threads;
    const std::size_t share = (count + workers - 1) / workers;
    for (unsigned w = 1; w < workers; ++w) {
        const std::size_t from = std::min(count, w * share), to = std::min(count, from + share);
        if (from < to) threads.emplace_back(Prepare, fd, readStore, begin + from, begin + to);
    }
    Prepare(fd, readStore, begin, begin + std::min(count, share));
    for (std::thread& t : threads)
        t.join();
}

// Makes the next chunk the one handed out: the one prepared meanwhile, or (the first) one
// read and prepared now; then the chunk after it is read and prepared while this one goes.
// The names are read on this thread only (the remembered listing is kept here); the workers
// make system calls on the descriptor and touch nothing else.
void NextChunk(HostSearch& hs, Search& search, bool readStore) {
    if (hs.haveComing) {
        hs.preparing.join();
        hs.ahead.swap(hs.coming);
        hs.haveComing = false;
    } else {
        ReadNames(hs, search, FirstChunk, hs.ahead);
        PrepareChunk(hs.fd, readStore, hs.ahead);
    }
    hs.aheadNext = 0;
    if (hs.namesEnded)
        return;
    ReadNames(hs, search, LaterChunk, hs.coming);
    if (hs.coming.empty())
        return;
    hs.haveComing = true;
    hs.preparing = std::thread(PrepareChunk, hs.fd, readStore, std::ref(hs.coming));
}

// Opens the directory of a wildcard search for reading, straight from the one that holds it,
// and puts the search state into search.
Err StartScan(HostState& s, DriveRecord& d, Resolved& dr, const std::string& mask,
              std::uint8_t allowed, std::uint8_t required, Search& search) {
    int rd = dr.isRoot ? ::openat(dr.parent.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : ::openat(dr.parent.Get(), dr.LastName().c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rd < 0)
        return ErrorFromErrno(errno, errno == ENOENT || errno == ENOTDIR || errno == ELOOP
                                         ? ErrContext::Directory
                                         : ErrContext::Read);
    auto hs = std::make_unique<HostSearch>(s);
    hs->fd = rd;
    // The listing read last serves while the directory's times are the ones seen with it;
    // a directory is remembered only when its times were over 1 s old when it was read.
    const HostId dirId = IdOf(dr.st);
    const auto same = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (const auto& last = s.lastListing; last && last->dir == dirId &&
                                          same(last->mtime, dr.st.st_mtim) &&
                                          same(last->ctime, dr.st.st_ctim)) {
        hs->replay = last;
    } else {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - std::max(dr.st.st_mtim.tv_sec, dr.st.st_ctim.tv_sec) > 1) {
            hs->recording = std::make_shared<DirListing>();
            hs->recording->dir = dirId;
            hs->recording->mtime = dr.st.st_mtim;
            hs->recording->ctime = dr.st.st_ctim;
        }
    }
    hs->drive = &d;
    hs->mask = mask;
    hs->allowed = allowed;
    hs->required = required;
    hs->isRoot = dr.isRoot;
    hs->dirSt = dr.st;
    hs->relDir = dr.RelPath();
    hs->label = (dr.isRoot && (allowed & Attr::Volume)) ? d.label : std::string();
    // The parent's entry is looked up only when the search can return it.
    if (!dr.isRoot && Admitted(Attr::Directory, allowed, required) && MatchWildcard(mask, ".."))
        ::fstatat(rd, "..", &hs->parentSt, 0);
    search.state = std::move(hs);
    return ErrCode::Ok;
}

} // namespace

Err DosServices::FindFirst(P pattern, std::uint16_t attrWord, Search& search, SearchRec& rec) {
    FindClose(search);
    search.skipped = 0;
    HostState& s = *state_;
    // Split into directory and mask at the last separator (or after "X:").
    std::size_t sep = pattern.find_last_of("\\/");
    std::string dirText, mask;
    if (sep != P::npos) {
        dirText = std::string(pattern.substr(0, sep + 1));
        mask = std::string(pattern.substr(sep + 1));
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        dirText = std::string(pattern.substr(0, 2));
        mask = std::string(pattern.substr(2));
    } else {
        dirText = "";
        mask = std::string(pattern);
    }
    if (mask.empty())
        mask = "*.*";
    {
        Resolved fr;
        Err fe = 0;
        if (fat::FatVolume* v = s.Diskette(dirText.empty() ? std::string_view(".")
                                                             : std::string_view(dirText),
                                             {}, false, fr, fe))
            return fe ? (fe == ErrCode::FileNotFound ? ErrCode::PathNotFound : fe)
                      : v->FindFirst(fr.parts, mask, attrWord, search, rec);
    }
    Resolved dr;
    Err e = s.Resolve(dirText.empty() ? std::string_view(".") : std::string_view(dirText), {},
                      false, dr);
    if (e == ErrCode::FileNotFound)
        return ErrCode::PathNotFound;
    if (e != ErrCode::Ok)
        return e;
    if (!S_ISDIR(dr.st.st_mode))
        return ErrCode::PathNotFound;
    DriveRecord& d = *dr.drive;
    std::uint8_t allowed = std::uint8_t(attrWord & 0xFF), required = std::uint8_t(attrWord >> 8);
    search.directory = dr.DosPath();

    if (allowed != Attr::Volume && HasWildcards(mask)) {
        if (Err e = StartScan(s, d, dr, mask, allowed, required, search); e != ErrCode::Ok)
            return e;
        Err r = FindNext(search, rec);
        return r == ErrCode::NoMoreFiles ? ErrCode::FileNotFound : r;
    }

    // The directory itself, as a descriptor beneath the root.
    Fd dirFd;
    if (dr.isRoot)
        dirFd = std::move(dr.parent);
    else
        dirFd.Reset(::openat(dr.parent.Get(), dr.LastName().c_str(),
                             O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid())
        return ErrorFromErrno(errno, ErrContext::Directory);
    HostId dirId = IdOf(dr.st);

    if (allowed == Attr::Volume) {
        // The label alone.
        if (!dr.isRoot || d.label.empty())
            return ErrCode::FileNotFound;
        rec = SearchRec{};
        rec.attr = Attr::Volume;
        rec.name = d.label;
        rec.time = PackTime(dr.st.st_mtime);
        return ErrCode::Ok;
    }

    // A direct lookup, never a scan.
    if (mask.size() > 255)
        return ErrCode::NameTooLong;
    std::string name = mask;
    struct stat st {};
    bool ambiguous = false;
    if (name == "." || name == "..")
        return ErrCode::FileNotFound;
    if (!s.LookupName(d, dirFd.Get(), dirId, name, st, ambiguous))
        return errno == ENOENT ? ErrCode::FileNotFound : ErrorFromErrno(errno);
    if (!Addressable(name) || !Describe(s, d, dirFd.Get(), dr.RelPath(), name, st, rec) ||
        !Admitted(rec.attr, allowed, required))
        return ErrCode::FileNotFound;
    return ErrCode::Ok;
}

Err DosServices::FindNext(Search& search, SearchRec& rec) {
    auto* hs = dynamic_cast<HostSearch*>(search.state.get());
    if (!hs && search.state && !search.directory.empty())
        if (fat::FatVolume* v = state_->VolumeOf(search.directory[0]))
            return v->FindNext(search, rec);
    if (!hs)
        return ErrCode::NoMoreFiles;
    HostState& s = *state_;
    DriveRecord& d = *hs->drive;
    if (hs->phase == 0) {
        hs->phase = 1;
        if (!hs->label.empty()) {
            rec = SearchRec{};
            rec.attr = Attr::Volume;
            rec.name = hs->label;
            rec.time = PackTime(hs->dirSt.st_mtime);
            return ErrCode::Ok;
        }
    }
    for (; hs->phase < 3; ++hs->phase) {
        const char* dot = hs->phase == 1 ? "." : "..";
        if (hs->isRoot || !Admitted(Attr::Directory, hs->allowed, hs->required) ||
            !MatchWildcard(hs->mask, dot))
            continue;
        const struct stat& st = hs->phase == 1 ? hs->dirSt : hs->parentSt;
        rec = SearchRec{};
        rec.attr = Attr::Directory;
        rec.name = dot;
        rec.time = PackTime(st.st_mtime);
        rec.id = IdOf(st);
        ++hs->phase;
        return ErrCode::Ok;
    }
    const int fd = hs->fd;
    for (;;) {
        if (hs->aheadNext >= hs->ahead.size()) {
            if (hs->namesEnded && !hs->haveComing) {
                const int e = hs->endError;
                search.Close();
                return e ? ErrorFromErrno(e, ErrContext::Read) : ErrCode::NoMoreFiles;
            }
            NextChunk(*hs, search, !d.noStore && !s.forceNoStore);
            continue;
        }
        Ahead& a = hs->ahead[hs->aheadNext++];
        if (!a.statOk)
            continue; // vanished in between
        if (!Describe(s, d, fd, hs->relDir, a.name, a.st, rec, a.storeRead ? &a.store : nullptr))
            continue;
        if (!Admitted(rec.attr, hs->allowed, hs->required))
            continue;
        return ErrCode::Ok;
    }
}

void DosServices::FindClose(Search& search) { search.Close(); }

} // namespace platform::dos
