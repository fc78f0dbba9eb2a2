// Directory search on host drives: find first/next with attribute admission, the label
// pseudo-entry, "." and "..", direct lookups for patterns without wildcards.
#include "platform/dos/dos_services.h"
#include "platform/dos/host_state.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/wildcard.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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
        if (dir)
            ::closedir(dir);
        --state.openSearches;
    }
    HostState& state;
    DriveRecord* drive = nullptr;
    DIR* dir = nullptr;   // the one directory descriptor of this search
    std::string mask;
    std::uint8_t allowed = 0, required = 0;
    bool isRoot = false;
    int phase = 0;        // 0 label, 1 ".", 2 "..", 3 entries
    std::string label;
    std::string relDir;
    struct stat dirSt {}, parentSt {};
    // Directories only: the directory's own entry types spare a stat of everything else.
    bool dirsOnly = false;
    std::vector<Ahead> ahead; // the chunk being handed out
    std::size_t next = 0;
    std::vector<Ahead> coming; // the chunk after it, prepared meanwhile by `preparing`
    std::thread preparing;
    bool haveComing = false;
    bool ended = false; // the directory was read to its end (or failed: endError)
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
        struct dirent* de = ::readdir(hs.dir);
        if (!de) {
            hs.endError = errno;
            hs.ended = true;
            break;
        }
        std::string_view n(de->d_name);
        if (n == "." || n == "..")
            continue;
        if (!Addressable(n)) {
            ++search.skipped;
            continue;
        }
        if (!MatchWildcard(hs.mask, n))
            continue;
        // A link is never followed to a directory, so only directory entries can qualify.
        if (hs.dirsOnly && de->d_type != DT_DIR && de->d_type != DT_UNKNOWN)
            continue;
        into.push_back(Ahead{std::string(n)});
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
void NextChunk(HostSearch& hs, Search& search, bool readStore) {
    const int fd = ::dirfd(hs.dir);
    if (hs.haveComing) {
        hs.preparing.join();
        hs.ahead.swap(hs.coming);
        hs.haveComing = false;
    } else {
        ReadNames(hs, search, FirstChunk, hs.ahead);
        PrepareChunk(fd, readStore, hs.ahead);
    }
    hs.next = 0;
    if (hs.ended)
        return;
    ReadNames(hs, search, LaterChunk, hs.coming);
    if (hs.coming.empty())
        return;
    hs.haveComing = true;
    hs.preparing = std::thread(PrepareChunk, fd, readStore, std::ref(hs.coming));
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

    if (!HasWildcards(mask)) {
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

    auto hs = std::make_unique<HostSearch>(s);
    int rd = ::openat(dirFd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rd < 0)
        return ErrorFromErrno(errno, ErrContext::Read);
    hs->dir = ::fdopendir(rd);
    if (!hs->dir) {
        ::close(rd);
        return ErrorFromErrno(errno, ErrContext::Read);
    }
    hs->drive = &d;
    hs->mask = mask;
    hs->allowed = allowed;
    hs->required = required;
    hs->isRoot = dr.isRoot;
    hs->dirSt = dr.st;
    hs->relDir = dr.RelPath();
    hs->dirsOnly = (required & Attr::Directory) != 0;
    hs->label = (dr.isRoot && (allowed & Attr::Volume)) ? d.label : std::string();
    if (!dr.isRoot)
        ::fstatat(dirFd.Get(), "..", &hs->parentSt, 0);
    search.state = std::move(hs);
    Err r = FindNext(search, rec);
    return r == ErrCode::NoMoreFiles ? ErrCode::FileNotFound : r;
}

Err DosServices::FindNext(Search& search, SearchRec& rec) {
    auto* hs = dynamic_cast<HostSearch*>(search.state.get());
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
    int fd = ::dirfd(hs->dir);
    for (;;) {
        if (hs->next >= hs->ahead.size()) {
            if (hs->ended && !hs->haveComing) {
                const int e = hs->endError;
                search.Close();
                return e ? ErrorFromErrno(e, ErrContext::Read) : ErrCode::NoMoreFiles;
            }
            NextChunk(*hs, search, !d.noStore && !s.forceNoStore);
            continue;
        }
        Ahead& a = hs->ahead[hs->next++];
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
