// Drive records, the name index, the share table and the attribute store of the services.
#include "platform/dos/host_state.h"
#include "platform/fat/fat_volume.h"

#include "platform/dos/wildcard.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::dos {

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        // Reset closes the descriptor held so far. The source is then emptied, or its destructor
        // would close the number this object now owns. Moving an object onto itself has to be
        // skipped, since Reset would close the very descriptor it keeps.
        Reset(o.fd_);
        o.fd_ = -1;
    }
    return *this;
}

// Takes ownership of fd. Called without an argument it stores -1, which is how the destructor
// closes. Passing the number already held would close it and keep a dead descriptor.
void Fd::Reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

// The key form of the name index: building, looking up, adding and removing all fold through here,
// so two spellings meet exactly when their folded strings are equal.
std::string FoldName(std::string_view name) {
    std::string s(name);
    for (auto& c : s)
        c = FoldAscii(c);
    return s;
}

// ---- name index ----

static bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
static bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads the directory afresh and replaces its entry, so an Entry pointer or iterator for dirId
// taken earlier is dead after the call. The old entry goes first: when the directory cannot be
// opened, none is left and nullptr comes back.
NameIndex::Entry* NameIndex::Build(int dirFd, const HostId& dirId) {
    auto it = entries_.find(dirId);
    if (it != entries_.end()) {
        lru_.erase(it->second.lru);
        entries_.erase(it);
    }
    // Opened again through "." because dirFd may be an O_PATH descriptor, which cannot be read.
    // The new descriptor also has a read position of its own, starting at the first entry.
    int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    ++builds_;
    // The times are taken before the names are read. A change made during the reading then leaves
    // the directory with later times than the entry, or falls within the margin that Lookup does
    // not trust.
    struct stat st {};
    ::fstat(fd, &st);
    // From here the stream owns fd and closedir closes it; only a failed fdopendir leaves it to be
    // closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return nullptr;
    }
    Entry e;
    e.mtime = st.st_mtim;
    e.ctime = st.st_ctim;
    ::clock_gettime(CLOCK_REALTIME, &e.built);
    while (struct dirent* de = ::readdir(dir)) {
        std::string_view n(de->d_name);
        if (n == "." || n == "..")
            continue;
        // "Readme" and "README" land in one list under the same key, each in its on-disk spelling.
        e.names[FoldName(n)].emplace_back(n);
    }
    ::closedir(dir);
    // At 256 directories the one looked up longest ago makes room. The entry being rebuilt was
    // removed above, so rebuilding a directory in a full index pushes no other out.
    if (entries_.size() >= Capacity) {
        entries_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(dirId);
    // The entry keeps its place in the list, so a lookup moves it to the front without searching.
    // List iterators survive the moves of other elements.
    e.lru = lru_.begin();
    return &entries_.emplace(dirId, std::move(e)).first->second;
}

bool NameIndex::StillThere(int dirFd, const Entry& entry, const std::string& key,
                           std::string_view skip, std::vector<std::string>& matches) {
    auto hit = entry.names.find(key);
    // A key without names is no contradiction, so the result is true with no matches; the caller
    // judges whether the entry is recent enough to believe that.
    if (hit == entry.names.end()) return true;
    bool allThere = true;
    struct stat st {};
    for (const auto& n : hit->second) {
        if (!skip.empty() && n == skip) continue;
        // The link itself is asked about, so a link leading nowhere still counts as a name in use.
        // Any failure of the call counts as gone.
        if (::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            matches.push_back(n);
        else
            allThere = false;
    }
    return allThere;
}

// Answers from the cached entry when it can be trusted and otherwise reads the directory once
// more. When the directory cannot be read at first, matches stays empty.
void NameIndex::Lookup(int dirFd, const HostId& dirId, std::string_view name,
                       std::vector<std::string>& matches, bool withExact) {
    matches.clear();
    std::string key = FoldName(name);
    auto it = entries_.find(dirId);
    bool fresh = false;
    Entry* e = nullptr;
    if (it == entries_.end()) {
        e = Build(dirFd, dirId);
        fresh = true;
    } else {
        e = &it->second;
        lru_.splice(lru_.begin(), lru_, e->lru);
    }
    // An entry holds while the directory did not change since a build made over a second
    // after its last change (the timestamp granularity): a hit whose names still exist can
    // still miss a twin the host made since, so hits are checked as misses are.
    // Or while its times are the ones read right after our own last change, which the
    // entry took in: another process's change shows as other times.
    auto settled = [&](const Entry& entry) {
        struct stat st {};
        if (::fstat(dirFd, &st) != 0) return false;
        // After a change of our own the times from Build no longer fit, so the pair read by
        // TookOwnChange is compared first. Both must be equal, as one alone could hide a foreign
        // change.
        if (entry.own && Same(st.st_mtim, entry.ownMtime) && Same(st.st_ctim, entry.ownCtime))
            return true;
        if (!Same(st.st_mtim, entry.mtime) || !Same(st.st_ctim, entry.ctime)) return false;
        timespec newest = Before(entry.mtime, entry.ctime) ? entry.ctime : entry.mtime;
        // With a last change at second 100, an entry built at 101 is not trusted (the difference
        // is 1), one built at 102 is. Whole seconds are compared, so the real gap is more than one
        // second.
        return entry.built.tv_sec - newest.tv_sec > 1;
    };
    // Round 0 tries what is there; if that is an old entry that fails the checks, it is rebuilt
    // for round 1. A fresh entry is accepted without the settled test, so a directory that keeps
    // changing cannot hold the loop.
    for (int round = 0; e && round < 2; ++round) {
        matches.clear();
        const bool allThere =
            StillThere(dirFd, *e, key, withExact ? std::string_view() : name, matches);
        if (fresh || (allThere && settled(*e)))
            return;
        e = Build(dirFd, dirId);
        fresh = true;
    }
}

void NameIndex::LookupOwn(int dirFd, const HostId& dirId, std::string_view name,
                          std::vector<std::string>& matches) {
    matches.clear();
    // Without an entry there are no matches, and none is built. The entry's place in the eviction
    // order stays as it was.
    auto it = entries_.find(dirId);
    if (it != entries_.end()) StillThere(dirFd, it->second, FoldName(name), {}, matches);
}

void NameIndex::TookOwnChange(int dirFd, Entry& entry) {
    struct stat st {};
    // If the times cannot be read, own becomes false and the entry is judged by its build times
    // alone.
    entry.own = ::fstat(dirFd, &st) == 0;
    entry.ownMtime = st.st_mtim;
    entry.ownCtime = st.st_ctim;
}

void NameIndex::Added(int dirFd, const HostId& dirId, std::string_view name) {
    auto it = entries_.find(dirId);
    // With no entry there is nothing to keep in step: the next Lookup reads the directory and
    // finds the new name there.
    if (it == entries_.end()) return;
    auto& v = it->second.names[FoldName(name)];
    bool known = false;
    for (const auto& n : v)
        known = known || n == name;
    // A name already listed, as when a file is replaced, must not be added twice: Lookup would
    // report it as two matches and the name would look ambiguous.
    if (!known) v.emplace_back(name);
    TookOwnChange(dirFd, it->second);
}

void NameIndex::Removed(int dirFd, const HostId& dirId, std::string_view name) {
    auto it = entries_.find(dirId);
    if (it == entries_.end())
        return;
    auto hit = it->second.names.find(FoldName(name));
    if (hit != it->second.names.end()) {
        auto& v = hit->second;
        // Only the exact spelling is taken out, so a twin in other case stays. The loop ends at
        // once because erase invalidates the iterator. A list that becomes empty may stay, as it
        // simply yields no matches.
        for (auto n = v.begin(); n != v.end(); ++n)
            if (*n == name) {
                v.erase(n);
                break;
            }
    }
    TookOwnChange(dirFd, it->second);
}

// Both go together, since the entries hold iterators into the list. The build count runs on.
void NameIndex::Clear() {
    entries_.clear();
    lru_.clear();
}

// ---- attribute-store memo ----

std::size_t StoreMemo::HomeOf(std::uint64_t dev, std::uint64_t ino) const {
    // Multiplicative hashing by the golden ratio, taking the top bits: inodes made one after
    // the other (a directory's entries, mostly) land evenly spread, so probes stay short.
    std::uint64_t h = (ino ^ (dev << 40) ^ (dev >> 24)) * 0x9E3779B97F4A7C15ull;
    // The table size is a power of two, so its trailing zeros are the number of bits wanted: 1024
    // slots give 10, and a shift by 54 leaves 0 to 1023. The table must not be empty here.
    return std::size_t(h >> (64 - std::countr_zero(index_.size())));
}

// Linear probing that wraps at the end. It stops because Remember keeps at least half the slots
// empty; with an empty table it must not be called.
std::size_t StoreMemo::SlotOf(std::uint64_t dev, std::uint64_t ino) const {
    std::size_t mask = index_.size() - 1;
    std::size_t i = HomeOf(dev, ino);
    while (index_[i] != Empty && (reads_[index_[i]].ino != ino || reads_[index_[i]].dev != dev))
        i = (i + 1) & mask;
    return i;
}

bool StoreMemo::Find(const HostId& id, const struct timespec& ctime, int& bits) {
    if (reads_.empty() || id.key != 0)
        return false;
    const Read* r = nullptr;
    // The guess is checked by inode and device, so a wrong one costs only the hash lookup below.
    if (next_ < reads_.size() && reads_[next_].ino == id.ino && reads_[next_].dev == id.dev) {
        r = &reads_[next_];
    } else {
        std::uint32_t at = index_[SlotOf(id.dev, id.ino)];
        if (at == Empty)
            return false;
        r = &reads_[at];
    }
    // Moved on before the ctime is compared: an entry that has changed since does not break the
    // run for the ones listed after it. A forgotten read fails that comparison, as no real time
    // has -1 nanoseconds.
    next_ = std::size_t(r - reads_.data()) + 1;
    if (r->nsec != ctime.tv_nsec || r->sec != ctime.tv_sec)
        return false;
    bits = r->bits;
    return true;
}

bool StoreMemo::Peek(std::uint64_t dev, std::uint64_t ino, struct timespec& ctime) {
    if (reads_.empty()) return false;
    const Read* r = nullptr;
    if (peekNext_ < reads_.size() && reads_[peekNext_].ino == ino && reads_[peekNext_].dev == dev) {
        r = &reads_[peekNext_];
    } else {
        std::uint32_t at = index_[SlotOf(dev, ino)];
        if (at == Empty) return false;
        r = &reads_[at];
    }
    // Peek keeps its own position because a directory read may run through many entries with Peek
    // before Find is asked about the first of them.
    peekNext_ = std::size_t(r - reads_.data()) + 1;
    if (r->nsec < 0) return false;
    ctime.tv_sec = r->sec;
    ctime.tv_nsec = r->nsec;
    return true;
}

void StoreMemo::Remember(const HostId& id, const struct timespec& ctime, int bits) {
    if (id.key != 0)
        return;
    Read read{id.dev, id.ino, std::int64_t(ctime.tv_sec), std::int32_t(ctime.tv_nsec), bits};
    std::size_t slot = index_.empty() ? 0 : SlotOf(id.dev, id.ino);
    // A read already known is overwritten where it stands, which keeps its place in the order and
    // brings a forgotten one back to use.
    if (!index_.empty() && index_[slot] != Empty) {
        reads_[index_[slot]] = read;
        return;
    }
    if (reads_.size() >= MaxReads)
        Clear(); // start over rather than grow without bound
    // The table doubles before it would be more than half full: 512 reads fit in 1024 slots, the
    // 513th makes it 2048. After the Clear above the table is empty, so this branch runs and the
    // slot found earlier is replaced.
    if ((reads_.size() + 1) * 2 > index_.size()) {
        index_.assign(index_.empty() ? 1024 : index_.size() * 2, Empty);
        for (std::size_t i = 0; i < reads_.size(); ++i) {
            // The reads are distinct: the first free slot from home is the one.
            std::size_t at = HomeOf(reads_[i].dev, reads_[i].ino);
            while (index_[at] != Empty)
                at = (at + 1) & (index_.size() - 1);
            index_[at] = std::uint32_t(i);
        }
        slot = SlotOf(id.dev, id.ino);
    }
    // The position is noted before the read is appended, so the size is exactly the index it will
    // have.
    index_[slot] = std::uint32_t(reads_.size());
    reads_.push_back(read);
}

void StoreMemo::Forget(const HostId& id) {
    if (index_.empty())
        return;
    std::uint32_t at = index_[SlotOf(id.dev, id.ino)];
    if (at != Empty)
        reads_[at].nsec = -1; // the entry stays so that probing past it still works
}

void StoreMemo::Clear() {
    reads_.clear();
    index_.clear();
    // Both positions point into reads_, so they start again with it.
    next_ = peekNext_ = 0;
}

// ---- share table ----

static unsigned Denied(unsigned share) {
    switch (share) {
    case 1: return 3; // deny all
    case 2: return 2; // deny write
    case 3: return 1; // deny read
    default: return 0; // deny none, compatibility
    }
}

// Settles a postponed identity on first need and then drops fd, so each entry is read successfully
// at most once. If fstat fails the entry does not match and is asked again next time.
bool ShareTable::Is(const Entry& e, const HostId& id) {
    if (e.fd >= 0) {
        struct stat st {};
        if (::fstat(e.fd, &st) != 0) return false;
        e.id = IdOf(st);
        e.fd = -1;
    }
    return e.id == id;
}

bool ShareTable::Allows(const HostId& id, unsigned access, unsigned share) const {
    for (const Entry& e : entries_) {
        if (!Is(e, id)) continue;
        // Both directions count. Against a handle open for reading with share 2, a new open with
        // access 3 fails because 2 & 3 is not zero; one with access 1 and share 3 fails because it
        // would deny the reading already going on.
        if ((Denied(e.share) & access) || (Denied(share) & e.access))
            return false;
    }
    return true;
}

unsigned ShareTable::Add(const HostId& id, unsigned access, unsigned share) {
    unsigned t = next_++;
    entries_.push_back(Entry{t, id, access, share});
    return t;
}

unsigned ShareTable::AddOpen(int fd, unsigned access, unsigned share) {
    unsigned t = next_++;
    // The blank id is only a placeholder until Is replaces it. The table borrows fd and does not
    // close it.
    entries_.push_back(Entry{t, HostId{}, access, share, fd});
    return t;
}

void ShareTable::Remove(unsigned ticket) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.ticket == ticket; });
    // An unknown ticket is ignored, so removing one twice does no harm.
    if (it != entries_.end()) entries_.erase(it);
}

bool ShareTable::IsOpen(const HostId& id) const {
    for (const Entry& e : entries_)
        if (Is(e, id)) return true;
    return false;
}

// ---- drives ----

HostState::HostState(DriveMap map, DosOptions opts) : options(std::move(opts)) {
    // The process umask can only be read by setting it, so it is set and put back at once.
    mode_t m = ::umask(022);
    ::umask(m);
    umask = m;
    for (auto& spec : map.drives) {
        DriveRecord d;
        d.kind = spec.diskette ? DriveKind::Diskette : DriveKind::Host;
        d.spec = std::move(spec);
        // Copied out first, because d is moved from in the same call that needs the letter as key.
        char letter = d.spec.letter;
        // For a letter given twice emplace keeps the first record, and that one is opened again.
        auto& rec = drives.emplace(letter, std::move(d)).first->second;
        OpenRoot(rec);
    }
}

DriveRecord* HostState::Drive(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    auto it = drives.find(letter);
    return it == drives.end() ? nullptr : &it->second;
}

void HostState::OpenRoot(DriveRecord& d) {
    if (d.kind == DriveKind::Diskette) {
        // This first check records the image's stat as the base for later ones; its verdict is not
        // wanted here.
        int state = 0;
        CheckImage(d, state);
        LoadLabel(d);
        return;
    }
    // May be called again for the same drive: Reset closes the earlier root. If the open fails the
    // root is invalid, while identity and canonical path keep their former values.
    d.root.Reset(::open(d.spec.hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (d.root.Valid()) {
        struct stat st {};
        ::fstat(d.root.Get(), &st);
        d.rootId = IdOf(st);
        char buf[PATH_MAX];
        if (::realpath(d.spec.hostPath.c_str(), buf))
            d.canonicalRoot = buf;
        else
            d.canonicalRoot = d.spec.hostPath;
    }
    // Has to come after the canonical path is set, since labels are looked up by it.
    LoadLabel(d);
}

void HostState::CheckImage(DriveRecord& d, int& state) {
    struct stat st {};
    if (::stat(d.spec.hostPath.c_str(), &st) != 0) {
        // Only a missing file says something about the medium. Other errors give Unknown and leave
        // the record alone, so the next successful check still compares with the last image seen.
        if (errno != ENOENT) {
            state = Change::Unknown;
            return;
        }
        state = d.imagePresent ? Change::Changed : Change::Unchanged;
        d.imagePresent = false;
        return;
    }
    // An image swapped by renaming shows another inode, one rewritten in place another size or
    // mtime. The first sight of an image, or its return after being absent, is a change too.
    bool same = d.imagePresent && st.st_dev == d.imageStat.st_dev &&
                st.st_ino == d.imageStat.st_ino && st.st_size == d.imageStat.st_size &&
                Same(st.st_mtim, d.imageStat.st_mtim);
    state = same ? Change::Unchanged : Change::Changed;
    d.imagePresent = true;
    d.imageStat = st;
}

// ---- labels ----

static std::string LabelsPath(const DosOptions& o) {
    if (!o.labelsFile.empty())
        return o.labelsFile;
    // Used only when it is an absolute path; otherwise HOME decides. With neither, the path is
    // empty and labels are neither read from a file nor saved.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        return {};
    return base + "/norp/labels";
}

Err HostState::LoadLabel(DriveRecord& d) {
    d.label.clear();
    if (d.kind == DriveKind::Diskette)
        return ErrCode::Ok; // kept in the image, read by the diskette file services
    std::string path = LabelsPath(options);
    if (!path.empty() && !d.canonicalRoot.empty()) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            auto tab = line.find('\t');
            // A line is the canonical root, a tab and the label, as in "/srv/dos", tab, "GAMES".
            // The first line that fits wins over the label of the drive's spec.
            if (tab != std::string::npos && line.substr(0, tab) == d.canonicalRoot) {
                d.label = line.substr(tab + 1);
                return ErrCode::Ok;
            }
        }
    }
    if (d.spec.label)
        d.label = *d.spec.label;
    return ErrCode::Ok;
}

// Rewrites the whole file: other drives' lines are kept in order and this drive's goes to the end.
// An empty label leaves no line, so a later LoadLabel takes the label of the spec again.
Err HostState::SaveLabel(DriveRecord& d, std::string_view label) {
    std::string path = LabelsPath(options);
    if (path.empty() || d.canonicalRoot.empty())
        return ErrCode::AccessDenied;
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            auto tab = line.find('\t');
            if (tab != std::string::npos && line.substr(0, tab) == d.canonicalRoot)
                continue;
            lines.push_back(line);
        }
    }
    if (!label.empty())
        lines.push_back(d.canonicalRoot + "\t" + std::string(label));
    auto slash = path.rfind('/');
    std::string dir = path.substr(0, slash);
    ::mkdir(dir.c_str(), 0700);
    // Made beside the real file, so that rename stays within one file system and replaces it in
    // one step. O_EXCL refuses a name that already exists.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return ErrorFromErrno(errno, ErrContext::Create);
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    std::size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of nothing is treated as a full disk, or the loop could go round forever. Short
        // writes just move off forward.
        if (n <= 0) {
            int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            return ErrorFromErrno(e, ErrContext::Write);
        }
        off += std::size_t(n);
    }
    // Some file systems report a failed write only at close, so the old file is replaced only
    // after a good one. Readers see either the old list or the new one.
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        return ErrorFromErrno(e, ErrContext::Write);
    }
    // Set last, so a failed save leaves the label in memory as it was.
    d.label = std::string(label);
    return ErrCode::Ok;
}

// ---- attributes ----

static std::string ProcPath(int dirFd, const std::string& name) {
    // Gives "/proc/self/fd/7/FOO" for descriptor 7. The path form is needed because the descriptor
    // calls for extended attributes refuse an O_PATH descriptor.
    return "/proc/self/fd/" + std::to_string(dirFd) + (name.empty() ? "" : "/" + name);
}

// Linux allows "user." attributes on regular files and directories only and ties writing them to
// write permission on the file; hence the fallback for links and the lifted write bit below.
static constexpr const char* StoreName = "user.DOSATTRIB";

namespace {

// Where a store is read and written: an entry of a directory, never through a last link, or
// the file behind an open descriptor (a handle being closed).
struct StoreTarget {
    int dirFd = -1;
    // Borrowed from the caller, and must be set unless fileFd is valid, which takes precedence.
    const std::string* name = nullptr;
    int fileFd = -1;
};

// Reads the store without following a last link: getxattrat where the kernel has it (one
// path step), else the descriptor's /proc path; an open file through its descriptor.
ssize_t ReadStore(const StoreTarget& t, char* buf, std::size_t size) {
    if (t.fileFd >= 0)
        return ::fgetxattr(t.fileFd, StoreName, buf, size);
#ifdef __x86_64__
    static std::atomic<bool> haveAt{true}; // directory reads call this on worker threads
    if (haveAt && !t.name->empty()) {
        struct {
            std::uint64_t value;
            std::uint32_t size, flags;
        } args{std::uint64_t(reinterpret_cast<std::uintptr_t>(buf)), std::uint32_t(size), 0};
        constexpr long GetXattrAt = 464;
        long r = ::syscall(GetXattrAt, t.dirFd, t.name->c_str(), AT_SYMLINK_NOFOLLOW, StoreName,
                           &args, sizeof args);
        // Only ENOSYS means the call is unknown. Any other error, such as ENODATA, is the answer
        // for this entry and must not switch the call off for the rest.
        if (r >= 0 || errno != ENOSYS)
            return ssize_t(r);
        haveAt = false;
    }
#endif
    std::string p = ProcPath(t.dirFd, *t.name);
    return ::lgetxattr(p.c_str(), StoreName, buf, size);
}

// A store read with its errno and the time it was made.
void ReadInto(const StoreTarget& t, StoreRead& out) {
    ::clock_gettime(CLOCK_REALTIME, &out.at);
    errno = 0;
    // Read after the clock, so a change during the read cannot appear older than the recorded
    // time.
    out.n = ReadStore(t, out.buf, sizeof out.buf);
    out.error = out.n < 0 ? errno : 0;
}

int WriteStore(const StoreTarget& t, const char* value, std::size_t size) {
    if (t.fileFd >= 0)
        return ::fsetxattr(t.fileFd, StoreName, value, size, 0);
    std::string p = ProcPath(t.dirFd, *t.name);
    return ::lsetxattr(p.c_str(), StoreName, value, size, 0);
}

// Writes the store of a read-only file the user owns, with the owner write bit lifted
// around the write and the mode restored; errno set on failure. A mode that could not be
// restored is a failure: the file would be writable while read-only is reported.
int WriteStoreLifted(const StoreTarget& t, const struct stat& st, const char* value,
                     std::size_t size) {
    // Includes the set-id and sticky bits, so restoring the mode brings them back as well.
    const mode_t mode = st.st_mode & 07777;
    Fd pathFd;
    std::string fp;
    if (t.fileFd < 0) {
        // The entry is opened once and the mode changes and the write all go through this
        // descriptor. A rename in between cannot leave one file writable and write to another.
        pathFd.Reset(::openat(t.dirFd, t.name->empty() ? "." : t.name->c_str(),
                              O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!pathFd.Valid()) return -1;
        fp = ProcPath(pathFd.Get(), "");
    }
    auto setMode = [&](mode_t m) {
        return t.fileFd >= 0 ? ::fchmod(t.fileFd, m) : ::chmod(fp.c_str(), m);
    };
    if (setMode(mode | S_IWUSR) != 0) return -1;
    int r = t.fileFd >= 0 ? ::fsetxattr(t.fileFd, StoreName, value, size, 0)
                          : ::setxattr(fp.c_str(), StoreName, value, size, 0);
    // Kept aside because restoring the mode may overwrite errno, and the caller decides by the
    // error of the write.
    int e = errno;
    if (setMode(mode) != 0) {
        r = -1;
        e = errno;
    }
    errno = e;
    return r;
}

// Our own form of a stored value: "0x" and two hex digits, optionally NUL-ended.
bool OurValue(std::string_view v) {
    if (!v.empty() && v.back() == '\0')
        v.remove_suffix(1);
    // Four characters after at most one NUL is removed: "0x22" passes, "0x022" and "22" do not.
    return v.size() == 4 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') &&
           std::isxdigit(static_cast<unsigned char>(v[2])) &&
           std::isxdigit(static_cast<unsigned char>(v[3]));
}

unsigned HexDigit(char c) {
    // Expects a character isxdigit accepted, which OurValue has checked. 'b' folds to 'B' and
    // gives 11.
    return c <= '9' ? unsigned(c - '0') : unsigned(FoldAscii(c) - 'A' + 10);
}

std::optional<std::uint8_t> ReadBits(HostState& s, DriveRecord& d, const StoreTarget& t,
                                     const struct stat& st, const StoreRead* ahead = nullptr) {
    // Asked before the memo and the store, because it holds bits the store could not take.
    // WriteBits erases the entry once a store write succeeds, so an old one cannot cover a newer
    // value.
    if (!s.fallbackAttrs.empty()) {
        auto it = s.fallbackAttrs.find(IdOf(st));
        if (it != s.fallbackAttrs.end())
            return it->second;
    }
    if (d.noStore || s.forceNoStore || S_ISLNK(st.st_mode))
        return std::nullopt;
    HostId id = IdOf(st);
    if (int known; !(ahead && ahead->memoAsked) && s.storeMemo.Find(id, st.st_ctim, known)) {
        if (known == StoreMemo::Nothing)
            return std::nullopt;
        return std::uint8_t(known);
    }
    StoreRead read;
    if (ahead != nullptr)
        read = *ahead;
    else
        ReadInto(t, read);
    const struct timespec readAt = read.at;
    const char* buf = read.buf;
    const ssize_t n = ssize_t(read.n);
    // errno belongs to a thread, and a read done ahead may come from another one, so its error is
    // carried over in the record.
    errno = read.error;
    std::optional<std::uint8_t> bits;
    bool settled = true; // the answer follows from the value alone (or its absence)
    if (n < 0) {
        // ENOTSUP on a regular file or directory speaks for the whole file system, so the drive
        // stops asking. On a device or pipe it may be due to the type alone.
        int e = errno;
        if (e == ENOTSUP && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            d.noStore = true;
        // ENODATA means nothing is stored, and ERANGE a value longer than the buffer, which cannot
        // be ours. Errors such as EACCES depend on more than the value and are not remembered.
        settled = e == ENODATA || e == ERANGE;
        errno = e;
    } else if (OurValue(std::string_view(buf, std::size_t(n)))) {
        // "0x22" gives 2 << 4 | 2 = 34. Bits other than these three are dropped, as AttributesOf
        // takes read-only and directory from the mode.
        unsigned value = HexDigit(buf[2]) << 4 | HexDigit(buf[3]);
        bits = std::uint8_t(value & (Attr::Hidden | Attr::System | Attr::Archive));
    } // else someone else's value: read as nothing stored
    // A file changed at second 100 and read at 101 is not remembered, one read at 102 is.
    if (settled && readAt.tv_sec - st.st_ctim.tv_sec > 1)
        s.storeMemo.Remember(id, st.st_ctim, bits ? int(*bits) : StoreMemo::Nothing);
    return bits;
}

Err WriteBits(HostState& s, DriveRecord& d, const StoreTarget& t, const struct stat& st,
              std::uint8_t bits) {
    bits &= Attr::Hidden | Attr::System | Attr::Archive;
    HostId id = IdOf(st);
    // Forgotten before anything is tried, so whichever way the write ends, the next read does not
    // come from an outdated memo.
    s.storeMemo.Forget(id);
    auto useFallback = [&] {
        // Held in memory by file identity for as long as this state lives, and reported as
        // success.
        s.fallbackAttrs[id] = bits;
        return ErrCode::Ok;
    };
    if (d.noStore || s.forceNoStore || S_ISLNK(st.st_mode))
        return useFallback();
    char buf[16];
    // Looks first so that a foreign value survives. With ENODATA or another error not handled
    // here, it goes on and lets the write decide.
    ssize_t n = ReadStore(t, buf, sizeof buf);
    if (n >= 0) {
        if (!OurValue(std::string_view(buf, std::size_t(n))))
            return useFallback(); // never overwrite another program's value
    } else if (errno == ENOTSUP) {
        d.noStore = true;
        return useFallback();
    } else if (errno == ERANGE) {
        return useFallback();
    }
    char value[8];
    std::snprintf(value, sizeof value, "0x%02x", unsigned(bits));
    // Four bytes are written, without the terminating NUL. Success makes the store the one source
    // again, so the fallback entry goes.
    if (WriteStore(t, value, 4) == 0) {
        s.fallbackAttrs.erase(id);
        return ErrCode::Ok;
    }
    int e = errno;
    if (e == ENOTSUP) {
        d.noStore = true;
        return useFallback();
    }
    // Only the owner may change the mode, and lifting helps only when the missing owner write bit
    // is the obstacle.
    if ((e == EACCES || e == EPERM) && st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR) &&
        !S_ISLNK(st.st_mode)) {
        if (WriteStoreLifted(t, st, value, 4) == 0) {
            s.fallbackAttrs.erase(id);
            return ErrCode::Ok;
        }
        e = errno;
    }
    if (e == EPERM && S_ISLNK(st.st_mode))
        return useFallback();
    return ErrCode::AccessDenied;
}

} // namespace

void ReadStoreAhead(int dirFd, const std::string& name, StoreRead& out) {
    // Touches neither the memo nor the drive record; ReadBits applies the result to them later.
    ReadInto(StoreTarget{dirFd, &name}, out);
}

std::optional<std::uint8_t> HostState::StoredBits(DriveRecord& d, int dirFd,
                                                  const std::string& name,
                                                  const struct stat& st,
                                                  const StoreRead* ahead) {
    return ReadBits(*this, d, StoreTarget{dirFd, &name}, st, ahead);
}

Err HostState::StoreBits(DriveRecord& d, int dirFd, const std::string& name,
                         const struct stat& st, std::uint8_t bits) {
    return WriteBits(*this, d, StoreTarget{dirFd, &name}, st, bits);
}

std::optional<std::uint8_t> HostState::StoredBitsOfOpen(DriveRecord& d, int fd,
                                                        const struct stat& st) {
    return ReadBits(*this, d, StoreTarget{-1, nullptr, fd}, st);
}

Err HostState::StoreBitsOfOpen(DriveRecord& d, int fd, const struct stat& st,
                               std::uint8_t bits) {
    // Works by descriptor alone, so the file needs no name or parent directory here.
    return WriteBits(*this, d, StoreTarget{-1, nullptr, fd}, st, bits);
}

std::uint8_t HostState::AttributesOf(DriveRecord& d, int dirFd, const std::string& name,
                                     const struct stat& st, const StoreRead* ahead) {
    std::uint8_t a = 0;
    bool special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
    if (S_ISDIR(st.st_mode))
        a |= Attr::Directory;
    // Follows the owner write bit alone, not whether this process could write the file.
    if ((S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !(st.st_mode & S_IWUSR))
        a |= Attr::ReadOnly;
    if (!name.empty() && name[0] == '.')
        a |= Attr::Hidden;
    if (special)
        a |= Attr::System;
    // Stored bits can only add to those derived above: a name starting with a dot stays hidden
    // whatever is stored.
    auto stored = StoredBits(d, dirFd, name, st, ahead);
    // Archive is assumed for a regular file only while nothing is stored. ".cfg" with mode 0444
    // shows hidden, read-only and archive; with "0x00" stored, archive is gone.
    if (stored)
        a |= *stored;
    else if (S_ISREG(st.st_mode))
        a |= Attr::Archive;
    return a;
}

} // namespace platform::dos
