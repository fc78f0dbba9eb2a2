// Directory search on host drives: find first/next with attribute admission, the label
// pseudo-entry, "." and "..", direct lookups for patterns without wildcards.
#include "platform/dos/dos_services.h"
#include "platform/dos/host_state.h"
#include "platform/dos/listing_pool.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/wildcard.h"
#include "platform/fat/fat_volume.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace platform::dos {

namespace {

// An entry read ahead: its name and inode from the directory, then its lstat and (unless the
// memo of store reads answers for it) its attribute-store read, made on a worker thread.
struct Ahead {
    std::string name;
    std::uint64_t ino = 0;        // as the directory gives it
    bool memoAsked = false;       // the memo was asked for that inode
    bool memoKnown = false;       // it holds a read of it ...
    struct timespec memoCtime {}; // ... made while its ctime was this
    struct stat st {};
    bool statOk = false;
    bool storeRead = false;
    StoreRead store;
};

// A run of entries prepared together, on a worker or on the searching thread. It touches
// nothing but its entries and the directory descriptor, which its search keeps open until
// every run it started is finished.
class Chunk final : public ListingTask {
public:
    int fd = -1;
    bool readStore = false;
    std::uint64_t dirDev = 0;
    std::vector<Ahead> entries; // the first `count` are in use; the rest wait for reuse
    std::size_t count = 0;
    void Run() override;
};

void Chunk::Run() {
    for (std::size_t i = 0; i < count; ++i) {
        Ahead& a = entries[i];
        a.storeRead = false;
        a.statOk = ::fstatat(fd, a.name.c_str(), &a.st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!a.statOk || !readStore || S_ISLNK(a.st.st_mode)) continue;
        // The memo's answer holds while the inode's ctime is the one it was read with.
        const bool asked = a.memoAsked && std::uint64_t(a.st.st_ino) == a.ino &&
                           std::uint64_t(a.st.st_dev) == dirDev;
        if (asked && a.memoKnown && a.st.st_ctim.tv_sec == a.memoCtime.tv_sec &&
            a.st.st_ctim.tv_nsec == a.memoCtime.tv_nsec)
            continue;
        ReadStoreAhead(fd, a.name, a.store);
        a.store.memoAsked = asked;
        a.storeRead = true;
    }
}

// Entries the first run reads: few, so that a small directory or the first entry of a big one
// costs little and starts no threads; then runs of LaterChunk, up to AheadPerWorker of them
// for each worker queued ahead of the one handed out.
constexpr std::size_t FirstChunk = 64, LaterChunk = 256, AheadPerWorker = 3;
constexpr std::size_t MemoMissesBeforeGivingUp = 64;

class HostSearch : public SearchState {
public:
    HostSearch(HostState& s) : state(s) { ++state.openSearches; }
    ~HostSearch() override {
        // The workers use the directory's descriptor and the runs: they finish first.
        for (auto& c : queued)
            state.Pool().Cancel(*c);
        if (fd >= 0) ::close(fd);
        --state.openSearches;
    }
    HostState& state;
    DriveRecord* drive = nullptr;
    int fd = -1; // the one directory descriptor of this search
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
    bool NextEntry(std::string_view& name, unsigned char& type, std::uint64_t& ino) {
        if (replay) {
            errno = 0;
            if (replayNext >= replay->entries.size()) return false;
            const auto& e = replay->entries[replayNext++];
            name = e.name;
            type = e.type;
            ino = e.ino;
            return true;
        }
        if (next >= filled) {
            errno = 0;
            if (ended) return false;
            if (!buffer) buffer = std::make_unique<char[]>(BufferSize);
            const ssize_t n = ::getdents64(fd, buffer.get(), BufferSize);
            if (n <= 0) {
                ended = n == 0;
                if (ended && recording) state.lastListing = std::move(recording);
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
        ino = std::uint64_t(de->d_ino);
        if (recording)
            recording->entries.push_back(DirListing::Entry{std::string(name), type, ino});
        return true;
    }
    std::string mask;
    bool matchesAll = false; // "*.*": every name
    std::uint8_t allowed = 0, required = 0;
    bool isRoot = false;
    int phase = 0; // 0 label, 1 ".", 2 "..", 3 entries
    std::string label;
    std::string relDir;
    struct stat dirSt {
    }, parentSt{};
    // The run being handed out, the runs queued after it in directory order, runs for reuse.
    std::unique_ptr<Chunk> current;
    std::size_t currentNext = 0;
    std::deque<std::unique_ptr<Chunk>> queued;
    std::vector<std::unique_ptr<Chunk>> spare;
    bool started = false;
    std::size_t memoMisses = 0; // entries in a row the memo knew nothing of
    bool namesEnded = false;    // the directory was read to its end (or failed: endError)
    int endError = 0;

    std::unique_ptr<Chunk> TakeChunk(bool readStore) {
        std::unique_ptr<Chunk> c;
        if (spare.empty()) {
            c = std::make_unique<Chunk>();
        } else {
            c = std::move(spare.back());
            spare.pop_back();
        }
        c->fd = fd;
        c->readStore = readStore;
        c->dirDev = std::uint64_t(dirSt.st_dev);
        c->count = 0;
        return c;
    }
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
    for (char c : name)
        if (c == '\\' || c == '*' || c == '?') return false;
    return true;
}

// Reads up to count names that the search may return into a run, each with what the memo
// of store reads knows of its inode.
void ReadNames(HostSearch& hs, Search& search, std::size_t count, Chunk& into) {
    into.count = 0;
    StoreMemo& memo = hs.state.storeMemo;
    while (into.count < count) {
        errno = 0;
        std::string_view n;
        unsigned char type = DT_UNKNOWN;
        std::uint64_t ino = 0;
        if (!hs.NextEntry(n, type, ino)) {
            hs.endError = errno;
            hs.namesEnded = true;
            break;
        }
        if (n == "." || n == "..") continue;
        if (!Addressable(n)) {
            ++search.skipped;
            continue;
        }
        if (!hs.matchesAll && !MatchWildcard(hs.mask, n)) continue;
        // Where the directory tells the entry's type, a directory that is not admitted, or
        // anything else when only directories are asked for, is passed over without looking
        // it up (a link is never a directory: links to directories are not followed).
        if (type != DT_UNKNOWN) {
            const bool isDir = type == DT_DIR;
            if (isDir ? !((hs.allowed | hs.required) & Attr::Directory)
                      : (hs.required & Attr::Directory) != 0)
                continue;
        }
        if (into.entries.size() <= into.count) into.entries.emplace_back();
        Ahead& a = into.entries[into.count++];
        a.name.assign(n);
        a.ino = ino;
        // The memo is asked until it has known none of many entries in a row: a directory it
        // does not know (read for the first time) then costs no lookups. Not asking only
        // means reading the store.
        a.memoAsked = into.readStore && hs.memoMisses < MemoMissesBeforeGivingUp;
        a.memoKnown = a.memoAsked && memo.Peek(into.dirDev, ino, a.memoCtime);
        if (a.memoAsked) hs.memoMisses = a.memoKnown ? 0 : hs.memoMisses + 1;
    }
}

// Keeps the workers fed: reads and queues runs until enough wait ahead of the one handed out.
// The names are read on this thread only (the remembered listing and the memo are kept here).
void TopUp(HostSearch& hs, Search& search, bool readStore) {
    ListingPool& pool = hs.state.Pool();
    const std::size_t limit = std::max<std::size_t>(2, AheadPerWorker * pool.Workers());
    while (!hs.namesEnded && hs.queued.size() < limit) {
        std::unique_ptr<Chunk> c = hs.TakeChunk(readStore);
        ReadNames(hs, search, LaterChunk, *c);
        if (c->count == 0) {
            hs.spare.push_back(std::move(c));
            break;
        }
        pool.Submit(*c);
        hs.queued.push_back(std::move(c));
    }
}

// Makes the next run the one handed out. The first is read and prepared on this thread (after
// queuing the ones after it, when there are more); later ones come from the queue, finished
// here when no worker has taken them yet.
void NextChunk(HostSearch& hs, Search& search, bool readStore) {
    if (hs.current) hs.spare.push_back(std::move(hs.current));
    hs.currentNext = 0;
    if (!hs.started) {
        hs.started = true;
        std::unique_ptr<Chunk> first = hs.TakeChunk(readStore);
        ReadNames(hs, search, FirstChunk, *first);
        if (!hs.namesEnded) TopUp(hs, search, readStore);
        first->Run();
        hs.current = std::move(first);
        return;
    }
    if (hs.queued.empty()) return;
    std::unique_ptr<Chunk> c = std::move(hs.queued.front());
    hs.queued.pop_front();
    TopUp(hs, search, readStore);
    // While a worker is still on it, this thread prepares the run furthest ahead rather than
    // sleep (a busy machine is slow to wake a waiting thread); one, so it is back soon.
    ListingPool& pool = hs.state.Pool();
    for (auto later = hs.queued.rbegin(); !ListingPool::Done(*c) && later != hs.queued.rend();
         ++later)
        if (pool.RunHere(**later)) break;
    pool.Finish(*c);
    hs.current = std::move(c);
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
    hs->matchesAll = mask == "*.*";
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

ListingPool& HostState::Pool() {
    if (!listingPool) listingPool = std::make_unique<ListingPool>(ListingPool::DefaultWorkers());
    return *listingPool;
}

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
    if (mask.empty()) mask = "*.*";
    {
        Resolved fr;
        Err fe = 0;
        if (fat::FatVolume* v =
                s.Diskette(dirText.empty() ? std::string_view(".") : std::string_view(dirText), {},
                           false, fr, fe))
            return fe ? (fe == ErrCode::FileNotFound ? ErrCode::PathNotFound : fe)
                      : v->FindFirst(fr.parts, mask, attrWord, search, rec);
    }
    Resolved dr;
    Err e = s.Resolve(dirText.empty() ? std::string_view(".") : std::string_view(dirText), {},
                      false, dr);
    if (e == ErrCode::FileNotFound) return ErrCode::PathNotFound;
    if (e != ErrCode::Ok) return e;
    if (!S_ISDIR(dr.st.st_mode)) return ErrCode::PathNotFound;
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
    if (!dirFd.Valid()) return ErrorFromErrno(errno, ErrContext::Directory);
    HostId dirId = IdOf(dr.st);

    if (allowed == Attr::Volume) {
        // The label alone.
        if (!dr.isRoot || d.label.empty()) return ErrCode::FileNotFound;
        rec = SearchRec{};
        rec.attr = Attr::Volume;
        rec.name = d.label;
        rec.time = PackTime(dr.st.st_mtime);
        return ErrCode::Ok;
    }

    // A direct lookup, never a scan.
    if (mask.size() > 255) return ErrCode::NameTooLong;
    std::string name = mask;
    struct stat st {};
    bool ambiguous = false;
    if (name == "." || name == "..") return ErrCode::FileNotFound;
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
    if (!hs) return ErrCode::NoMoreFiles;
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
        if (!hs->current || hs->currentNext >= hs->current->count) {
            if (hs->started && hs->namesEnded && hs->queued.empty()) {
                const int e = hs->endError;
                search.Close();
                return e ? ErrorFromErrno(e, ErrContext::Read) : ErrCode::NoMoreFiles;
            }
            NextChunk(*hs, search, !d.noStore && !s.forceNoStore);
            continue;
        }
        Ahead& a = hs->current->entries[hs->currentNext++];
        if (!a.statOk) continue; // vanished in between
        if (!Describe(s, d, fd, hs->relDir, a.name, a.st, rec, a.storeRead ? &a.store : nullptr))
            continue;
        if (!Admitted(rec.attr, hs->allowed, hs->required)) continue;
        return ErrCode::Ok;
    }
}

void DosServices::FindClose(Search& search) {
    search.Close();
}

} // namespace platform::dos
