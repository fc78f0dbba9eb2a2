// Internal state of the DOS services: drive records with their root descriptors, the
// case-blind name index, the share table, the fallback attribute table, and path resolution.
#pragma once

#include "platform/dos/dos_services.h"
#include "platform/dos/listing_pool.h"

#include <ctime>
#include <functional>
#include <memory>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace platform::fat {
class FatVolume;
}

namespace platform::dos {

// An owned descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

inline HostId IdOf(const struct stat& st) {
    return HostId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), 0};
}

struct DriveRecord {
    DriveSpec spec;
    DriveKind kind = DriveKind::Host;
    Fd root;                       // O_PATH descriptor of the root (host drives, when ready)
    HostId rootId;
    std::string canonicalRoot;     // realpath of the host root
    std::vector<std::string> cwd;  // current directory components
    bool noStore = false;          // the file system refused user attributes
    std::string label;
    // Diskette image identity for media-change detection.
    bool imagePresent = false;
    struct stat imageStat {};
};

// Folded name to on-disk names, per directory, for case-blind lookups.
class NameIndex {
public:
    // The on-disk names in the directory that fold equal to name; the exact name too only
    // when withExact.
    void Lookup(int dirFd, const HostId& dirId, std::string_view name,
                std::vector<std::string>& matches, bool withExact = false);
    // The same among the names the index holds for the directory now, without reading it or
    // asking whether another process changed it: for a directory known to hold only names
    // the layer made. The exact name counts too.
    void LookupOwn(int dirFd, const HostId& dirId, std::string_view name,
                   std::vector<std::string>& matches);
    // The layer's own changes of a directory (dirFd), kept in its entry. The directory's
    // times read right after the change are remembered: while they stay, nobody else changed
    // the directory, so a copy into it does not read it again for every file.
    void Added(int dirFd, const HostId& dirId, std::string_view name);
    void Removed(int dirFd, const HostId& dirId, std::string_view name);
    void Clear();
    // How often a directory was read for the index (tests).
    std::uint64_t Builds() const { return builds_; }

private:
    struct Entry {
        std::unordered_map<std::string, std::vector<std::string>> names;
        struct timespec mtime {}, ctime {}, built {};
        bool own = false; // ownMtime and ownCtime were read right after our last change
        struct timespec ownMtime {
        }, ownCtime{};
        std::list<HostId>::iterator lru;
    };
    Entry* Build(int dirFd, const HostId& dirId);
    // Adds to matches the names entry holds for key that are still in the directory, all but
    // skip; false when one of them is gone.
    static bool StillThere(int dirFd, const Entry& entry, const std::string& key,
                           std::string_view skip, std::vector<std::string>& matches);
    // The directory's times now, after a change of ours that entry took in.
    static void TookOwnChange(int dirFd, Entry& entry);
    std::uint64_t builds_ = 0;
    std::map<HostId, Entry> entries_;
    std::list<HostId> lru_;
    static constexpr std::size_t Capacity = 256;
};

std::string FoldName(std::string_view name);

// Attribute-store reads remembered by host identity, so that listing a directory again does
// not read every entry's store again. Setting an attribute changes the entry's ctime, so a
// remembered read holds while the ctime is the one seen with it; a read is remembered only when
// that ctime was over 1 s older than the read (the timestamp granularity), so any later change
// shows as another ctime. Reads are kept in the order made and a lookup tries the one after the
// last hit first: a directory listed again comes back in the same order.
class StoreMemo {
public:
    static constexpr int Nothing = -1; // nothing stored (or someone else's value)
    // The remembered bits (or Nothing) when id was read with this ctime; false otherwise.
    bool Find(const HostId& id, const struct timespec& ctime, int& bits);
    // The ctime of the remembered read of (dev, ino), for a directory read to tell its workers
    // which store reads they may leave out; false when none is remembered. It neither counts
    // as a lookup nor moves Find's next place; it tries the one after its own last hit first.
    bool Peek(std::uint64_t dev, std::uint64_t ino, struct timespec& ctime);
    void Remember(const HostId& id, const struct timespec& ctime, int bits);
    void Forget(const HostId& id);
    void Clear();

private:
    struct Read {
        std::uint64_t dev = 0, ino = 0;
        std::int64_t sec = 0;
        std::int32_t nsec = -1; // -1: forgotten
        std::int32_t bits = Nothing;
    };
    static constexpr std::uint32_t Empty = ~std::uint32_t(0);
    // The slot of id in index_: the one holding it, or the empty one where it would go.
    std::size_t SlotOf(std::uint64_t dev, std::uint64_t ino) const;
    std::size_t HomeOf(std::uint64_t dev, std::uint64_t ino) const; // where probing starts
    std::vector<Read> reads_;          // in the order made
    std::vector<std::uint32_t> index_; // open-addressed positions in reads_; a power of two
    std::size_t next_ = 0;             // where the next lookup looks first
    std::size_t peekNext_ = 0;         // where the next Peek looks first
    static constexpr std::size_t MaxReads = std::size_t(1) << 18;
};

// Open handles by host identity, for DOS sharing modes.
class ShareTable {
public:
    // 32 when an existing handle's sharing denies the access, or the new sharing denies an
    // existing access. access: bit 0 read, bit 1 write; share: 0-4 as in the mode byte.
    bool Allows(const HostId& id, unsigned access, unsigned share) const;
    unsigned Add(const HostId& id, unsigned access, unsigned share);
    // The same for a file open on fd whose identity nobody asked yet: it is read from fd only
    // when another open needs it. The entry is removed before fd is closed.
    unsigned AddOpen(int fd, unsigned access, unsigned share);
    void Remove(unsigned ticket);
    bool IsOpen(const HostId& id) const;
    std::size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        unsigned ticket;
        mutable HostId id;
        unsigned access, share;
        mutable int fd = -1; // id is still to be read from it
    };
    // Whether e is the file id; an identity still unread is read now.
    static bool Is(const Entry& e, const HostId& id);
    std::vector<Entry> entries_; // in ticket order; few files are open at once
    unsigned next_ = 1;
};

// A path resolved on a host drive.
struct Resolved {
    DriveRecord* drive = nullptr;
    std::vector<std::string> parts; // on-disk spelling for existing parts, typed otherwise
    Fd parent;                      // O_PATH of the directory holding the last part
    HostId parentId;
    bool isRoot = false;            // the path is the drive root (no parts)
    bool lastExists = false;
    bool ambiguous = false;         // the last part matched two or more names case-blind
    struct stat st {};              // lstat of the last part when it exists
    std::string LastName() const { return parts.empty() ? std::string() : parts.back(); }
    std::string RelPath() const;    // parts joined by '/'
    std::string DosPath() const;    // "C:\A\B"
};

// An attribute-store read done ahead of its use (by a directory read's worker threads): the
// result, its errno and the time it was read.
struct StoreRead {
    long n = -1;
    int error = 0;
    char buf[16] = {};
    struct timespec at {};
    // Made because the memo had no answer for this inode at its ctime when asked just before:
    // the memo need not be asked again.
    bool memoAsked = false;
};
// Reads the store of an entry of a directory: system calls only, safe on any thread.
void ReadStoreAhead(int dirFd, const std::string& name, StoreRead& out);

// The entries of a directory a search read to its end (name and directory type), with the
// directory's identity and times when it was read. The file search reads each directory
// twice, its files and then its subdirectories; the second search takes the entries from
// here while the directory's mtime and ctime are still the ones seen (a change of its
// entries changes them). Only a directory whose times were over 1 s older than the reading
// is remembered (the timestamp granularity), so no later change can hide behind the same time.
struct DirListing {
    struct Entry {
        std::string name;
        unsigned char type = 0; // DT_*
        std::uint64_t ino = 0;
    };
    HostId dir;
    struct timespec mtime {}, ctime {};
    std::vector<Entry> entries;
};

class HostState {
public:
    HostState(DriveMap map, DosOptions options);

    DriveRecord* Drive(char letter); // nullptr when unmapped
    void OpenRoot(DriveRecord& d);
    // Resolves a DOS path: the result code as Normalize gives it. wildcardsLast lets the last
    // part hold wildcards (it is then not looked up).
    Err Resolve(std::string_view path, std::string_view base, bool wildcardsLast, Resolved& r);
    // Resolve's first step, on the text alone: the drive and the parts as typed, with the
    // checks of wildcards and lengths. The second: the parts looked up on a ready host drive.
    Err ResolveText(std::string_view path, std::string_view base, bool wildcardsLast, Resolved& r);
    Err ResolveOnHost(bool wildcardsLast, Resolved& r);
    // Resolve's last step: the last part looked up in the directory that holds it.
    Err ResolveLast(DriveRecord& d, Fd dir, const HostId& dirId, bool wildcardsLast, Resolved& r);
    // Looks a name up in a directory: exact, then the unique case-blind match. Fills name
    // with the on-disk spelling and st; false when missing, ambiguous set when two or more.
    bool LookupName(DriveRecord& d, int dirFd, const HostId& dirId, std::string& name,
                    struct stat& st, bool& ambiguous);

    // Attributes of an entry in a directory (dirFd) with its lstat; ahead, when given, is
    // the store read already done for it.
    std::uint8_t AttributesOf(DriveRecord& d, int dirFd, const std::string& name,
                              const struct stat& st, const StoreRead* ahead = nullptr);
    // The stored hidden/system/archive bits (nullopt when nothing is stored).
    std::optional<std::uint8_t> StoredBits(DriveRecord& d, int dirFd, const std::string& name,
                                           const struct stat& st,
                                           const StoreRead* ahead = nullptr);
    Err StoreBits(DriveRecord& d, int dirFd, const std::string& name, const struct stat& st,
                  std::uint8_t bits);
    // The same through an open descriptor of the file itself (st its fstat).
    std::optional<std::uint8_t> StoredBitsOfOpen(DriveRecord& d, int fd, const struct stat& st);
    Err StoreBitsOfOpen(DriveRecord& d, int fd, const struct stat& st, std::uint8_t bits);
    // A link beneath the root that leads to a regular file: its stat, and when asked for,
    // the host path of that file.
    bool FollowLink(DriveRecord& d, const std::string& relPath, struct stat& target,
                    std::string* hostPath = nullptr);
    Err LoadLabel(DriveRecord& d);
    Err SaveLabel(DriveRecord& d, std::string_view label);
    void CheckImage(DriveRecord& d, int& state);

    // Diskette drives: when the path (or base, else the current drive) names one, the FAT
    // volume serving it, with r's parts and in e the text checks' result; else nullptr.
    fat::FatVolume* Diskette(std::string_view path, std::string_view base, bool wildcardsLast,
                             Resolved& r, Err& e);
    // Runs call(volume, parts) when path lies on a diskette drive: true then, its result in e.
    template <typename Call> bool OnDiskette(std::string_view path, Err& e, Call call) {
        Resolved r;
        Err te = 0;
        fat::FatVolume* v = Diskette(path, {}, false, r, te);
        if (!v)
            return false;
        e = te ? te : call(*v, r.parts);
        return true;
    }
    fat::FatVolume* VolumeOf(char letter); // nullptr unless a diskette drive
    void DropVolume(char letter);
    std::map<char, std::unique_ptr<fat::FatVolume>> volumes;
    ~HostState();

    std::map<char, DriveRecord> drives;
    char current = 'C';
    NameIndex index;
    ShareTable shares;
    std::map<HostId, std::uint8_t> fallbackAttrs; // hidden/system/archive where no store
    StoreMemo storeMemo;
    std::shared_ptr<const DirListing> lastListing; // the last directory a search read through
    // The worker threads directory reads prepare their entries on, started on first use.
    ListingPool& Pool();
    std::unique_ptr<ListingPool> listingPool;
    std::size_t openHandles = 0, openSearches = 0;
    bool forceNoStore = false;
    mode_t umask = 022;
    DosOptions options;
};

// openat2 of a path beneath dirFd with the given flags and RESOLVE_BENEATH: the descriptor,
// or -1 with errno. The kernel refuses such a walk through ".." (a link to "../x") with
// EAGAIN whenever anything on the machine was renamed meanwhile; it is tried again then.
long OpenBeneath(int dirFd, const std::string& relPath, std::uint64_t flags, std::uint64_t resolve);

// Calls on two paths (rename, replace) when either lies on a diskette drive: true then, with
// the result in e (17 when the two lie on different drives).
bool DisketteMove(HostState& s, std::string_view from, std::string_view to, Err& e,
                  const std::function<Err(fat::FatVolume&, std::vector<std::string>&,
                                          std::vector<std::string>&)>& call);
// IsSameOrInside when either path lies on a diskette drive.
bool DisketteInside(HostState& s, std::string_view dir, std::string_view path, bool& inside,
                    Err& e);
// RemoveDir on a diskette: 16 for a drive's current directory.
Err RemoveDisketteDir(HostState& s, fat::FatVolume& v, std::vector<std::string>& parts);

} // namespace platform::dos
