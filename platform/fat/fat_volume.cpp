// The FAT12 file services over one image: identity checks and write-back, path lookup,
// searches, entries (erase, rename, replace, directories, attributes, labels) and files.
#include "platform/fat/fat_volume.h"

#include "platform/dos/host_state.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/wildcard.h"
#include "platform/fat/fat_layout.h"
#include "platform/fat/volume_label.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace platform::fat {

using dos::ErrCode::AccessDenied;
using dos::ErrCode::DiskChangeInvalid;
using dos::ErrCode::DiskFull;
using dos::ErrCode::FileNotFound;
using dos::ErrCode::GeneralFailure;
using dos::ErrCode::NotReady;
using dos::ErrCode::Ok;
using dos::ErrCode::PathNotFound;
using dos::ErrCode::WriteProtected;

namespace {

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
std::uint32_t Now() { return dos::PackTime(std::time(nullptr)); }

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Where a path leads: the directory holding its last component and that entry.
struct Found {
    std::uint32_t dir = RootDir; // the directory holding the last part
    bool isRoot = false;
    bool exists = false;
    Entry entry;
    // The first clusters of the directories from the root (0) down to dir.
    std::vector<std::uint32_t> ancestry;
    bool OnPath(std::uint32_t cluster) const {
        return std::find(ancestry.begin(), ancestry.end(), cluster) != ancestry.end();
    }
};

enum class Lookup { Missing, Found, Ambiguous, Unsound };

} // namespace

struct FatVolume::Impl {
    FatVolume& owner;
    std::string path;
    char letter;
    bool readOnly;
    dos::ShareTable* shares;
    dos::ShareTable ownShares;
    Layout layout;
    bool mounted = false;

    Impl(FatVolume& o, std::string p, char l, bool ro, dos::ShareTable* s)
        : owner(o), path(std::move(p)), letter(l), readOnly(ro), shares(s ? s : &ownShares) {}

    // Checks the image against the mounted identity; mounts when needed.
    Err Ensure() {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            mounted = false;
            return errno == ENOENT ? NotReady : GeneralFailure;
        }
        // Only a file or a device holds a medium; opening a FIFO would wait for a writer.
        if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
            mounted = false;
            return GeneralFailure;
        }
        if (mounted && SameIdentity(st, layout.identity))
            return Ok;
        mounted = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? NotReady : GeneralFailure;
        std::vector<std::uint8_t> bytes;
        if (st.st_size > 0 && st.st_size <= 2949120) // at most twice the largest diskette
            bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::fstat(fd, &st);
        ::close(fd);
        bytes.resize(done);
        if (Err e = layout.Mount(std::move(bytes)))
            return e;
        layout.identity = st;
        mounted = true;
        return Ok;
    }

    Err Writable() { return readOnly ? WriteProtected : Ok; }

    // Writes the changed sectors: data first, then the FATs, then the root directory.
    Err Flush() {
        if (layout.dirty.empty())
            return Ok;
        if (readOnly) {
            layout.dirty.clear();
            mounted = false;
            return WriteProtected;
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            mounted = false;
            return errno == EACCES || errno == EROFS ? WriteProtected : NotReady;
        }
        std::vector<std::uint32_t> order(layout.dirty.begin(), layout.dirty.end());
        auto rank = [&](std::uint32_t s) {
            return s >= layout.firstData ? 0 : s < layout.firstRoot ? 1 : 2;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); });
        Err result = Ok;
        for (std::uint32_t s : order) {
            if (std::uint64_t(s + 1) * 512 > layout.image.size())
                continue;
            ssize_t n = ::pwrite(fd, &layout.image[std::size_t(s) * 512], 512, off_t(s) * 512);
            if (n != 512) {
                result = n < 0 && (errno == EACCES || errno == EROFS) ? WriteProtected
                                                                       : dos::ErrCode::WriteFault;
                break;
            }
        }
        layout.dirty.clear();
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            layout.identity = st;
        ::close(fd);
        if (result != Ok) {
            mounted = false; // re-read what the image really holds
            return result;
        }
        if (owner.onWrite)
            owner.onWrite(layout.identity);
        return Ok;
    }

    // The entry named name in dir. A damaged directory can hold two entries of one name:
    // nothing tells which one a path means, so neither is taken.
    Lookup Find(std::uint32_t dir, std::string_view name, Entry& out) {
        std::vector<Entry> entries;
        if (!layout.ReadDir(dir, entries))
            return Lookup::Unsound;
        Lookup result = Lookup::Missing;
        for (Entry& e : entries)
            if (dos::EqualsNoCase(e.name, name) || dos::EqualsNoCase(e.shortName, name)) {
                if (result == Lookup::Found)
                    return Lookup::Ambiguous;
                out = std::move(e);
                result = Lookup::Found;
            }
        return result;
    }

    // Walks the directory parts; the result as Normalize gives it.
    Err Walk(const Parts& parts, Found& f, Parts* spelled = nullptr, bool lookLast = true) {
        if (Err e = Ensure())
            return e;
        f = Found{};
        if (spelled)
            *spelled = parts;
        if (parts.empty()) {
            f.isRoot = f.exists = true;
            f.entry.attr = 0x10;
            return Ok;
        }
        std::uint32_t dir = RootDir;
        f.ancestry.push_back(RootDir);
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            Entry e;
            Lookup l = Find(dir, parts[i], e);
            if (l == Lookup::Ambiguous)
                return AccessDenied;
            if (l != Lookup::Found || !e.IsDir())
                return PathNotFound;
            if (spelled)
                (*spelled)[i] = e.name;
            // A subdirectory without a cluster, or one that leads back to a directory on
            // its own path (a cycle that a walk of the tree would follow for ever).
            if (e.cluster == 0 || f.OnPath(e.cluster))
                return GeneralFailure;
            dir = e.cluster;
            f.ancestry.push_back(dir);
        }
        f.dir = dir;
        if (!lookLast)
            return Ok;
        switch (Find(dir, parts.back(), f.entry)) {
        case Lookup::Found:
            f.exists = true;
            if (spelled)
                spelled->back() = f.entry.name;
            return Ok;
        case Lookup::Ambiguous:
            return AccessDenied;
        case Lookup::Missing:
        case Lookup::Unsound:
            break;
        }
        return FileNotFound;
    }

    dos::HostId IdOf(const Entry& e, std::uint32_t dir) const {
        dos::HostId id{std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino), 0};
        if (e.cluster)
            id.key = e.cluster;
        else
            id.key = (std::uint64_t(1) << 32) + layout.SlotOffset(dir, e.offset);
        return id;
    }
    dos::HostId RootId() const {
        return {std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino), 1};
    }
    // The key sharing uses: the entry's slot, which stays while the file is open.
    dos::HostId ShareId(std::uint32_t dir, const Entry& e) const {
        return {std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino),
                (std::uint64_t(2) << 32) + layout.SlotOffset(dir, e.offset)};
    }

    std::string DosPath(const Parts& parts) const {
        std::string p(1, letter);
        p += ":\\";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i)
                p += '\\';
            p += parts[i];
        }
        return p;
    }

    // A fresh short-entry template: attributes, times, cluster and size.
    static void MakeRaw(std::uint8_t raw[32], std::uint8_t attr, std::uint32_t cluster,
                        std::uint32_t size) {
        std::memset(raw, 0, 32);
        raw[11] = attr;
        std::uint32_t now = Now();
        Put16(raw + 14, now & 0xFFFF); // creation time and date
        Put16(raw + 16, now >> 16);
        Put16(raw + 18, now >> 16); // access date
        Put16(raw + 22, now & 0xFFFF);
        Put16(raw + 24, now >> 16);
        Put16(raw + 26, cluster);
        Put32(raw + 28, size);
    }
};

// ---- files ----

namespace {

class FatFile : public dos::FileHandle {
public:
    FatFile(FatVolume::Impl& v, std::size_t& count, std::uint32_t dir, const Entry& e,
            unsigned access, unsigned ticket, std::string path, std::uint8_t pendingAttr)
        : v_(&v), count_(count), generation_(v.layout.generation), dir_(dir), entry_(e),
          access_(access), ticket_(ticket), path_(std::move(path)), pendingReadOnly_(pendingAttr) {
        ++count_;
    }
    ~FatFile() override { Close(); }

    Err Live() {
        if (!v_)
            return dos::ErrCode::InvalidHandle;
        if (Err e = v_->Ensure())
            return e == NotReady ? NotReady : e;
        if (v_->layout.generation != generation_)
            return DiskChangeInvalid;
        return Ok;
    }

    Err Read(void* buffer, std::size_t count, std::size_t& done) override {
        done = 0;
        if (Err e = Live())
            return e;
        if (!(access_ & 1))
            return AccessDenied;
        std::vector<std::uint32_t> chain;
        if (!v_->layout.Chain(entry_.cluster, chain))
            return GeneralFailure;
        std::uint32_t cb = v_->layout.ClusterBytes();
        auto* out = static_cast<std::uint8_t*>(buffer);
        while (done < count && pos_ < entry_.size) {
            std::uint64_t index = pos_ / cb;
            if (index >= chain.size())
                return GeneralFailure; // the chain is shorter than the size says
            std::uint32_t in = std::uint32_t(pos_ % cb);
            std::uint64_t n = std::min<std::uint64_t>({cb - in, count - done, entry_.size - pos_});
            std::memcpy(out + done, &v_->layout.image[v_->layout.ClusterOffset(chain[index]) + in], n);
            done += n;
            pos_ += n;
        }
        return Ok;
    }

    Err Write(const void* buffer, std::size_t count, std::size_t& done) override {
        done = 0;
        if (Err e = Live())
            return e;
        if (!(access_ & 2))
            return AccessDenied;
        if (Err e = v_->Writable())
            return e;
        wrote_ = true;
        if (count == 0) {
            Err e = Resize(pos_);
            if (Err f = v_->Flush(); !e)
                e = f;
            return e;
        }
        Err result = Ok;
        if (pos_ > entry_.size)
            result = Resize(pos_); // the gap reads as zeros
        std::uint32_t cb = v_->layout.ClusterBytes();
        std::vector<std::uint32_t> chain;
        if (!result && !v_->layout.Chain(entry_.cluster, chain))
            result = GeneralFailure;
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        while (!result && done < count) {
            std::uint64_t index = pos_ / cb;
            while (index >= chain.size()) {
                std::uint32_t c = v_->layout.Allocate();
                if (c == 0) {
                    result = DiskFull;
                    break;
                }
                if (chain.empty())
                    entry_.cluster = c;
                else
                    v_->layout.SetFat(chain.back(), c);
                chain.push_back(c);
            }
            if (result)
                break;
            std::uint32_t at = std::uint32_t(pos_ % cb);
            std::uint64_t n = std::min<std::uint64_t>(cb - at, count - done);
            std::uint64_t off = v_->layout.ClusterOffset(chain[index]) + at;
            std::memcpy(&v_->layout.image[off], in + done, n);
            v_->layout.Touch(off, n);
            done += n;
            pos_ += n;
            if (pos_ > entry_.size)
                entry_.size = std::uint32_t(pos_);
        }
        Err f = Store();
        return result ? result : f;
    }

    Err Seek(std::int64_t offset, dos::Whence from, std::uint64_t& position) override {
        if (Err e = Live())
            return e;
        std::int64_t base = from == dos::Whence::Begin ? 0
                            : from == dos::Whence::Current ? std::int64_t(pos_)
                                                             : std::int64_t(entry_.size);
        if (base + offset < 0)
            return dos::ErrCode::InvalidParameter;
        pos_ = std::uint64_t(base + offset);
        position = pos_;
        return Ok;
    }

    Err Size(std::uint64_t& size) override {
        if (Err e = Live())
            return e;
        size = entry_.size;
        return Ok;
    }

    Err SetSize(std::uint64_t size) override {
        if (Err e = Live())
            return e;
        if (!(access_ & 2))
            return AccessDenied;
        if (Err e = v_->Writable())
            return e;
        wrote_ = true;
        Err e = Resize(size);
        Err f = Store();
        return e ? e : f;
    }

    Err GetTime(std::uint32_t& packed) override {
        if (Err e = Live())
            return e;
        packed = pendingTime_ ? pendingTime_ : entry_.time;
        return Ok;
    }
    Err SetTime(std::uint32_t packed) override {
        if (Err e = Live())
            return e;
        std::time_t t;
        if (!dos::UnpackTime(packed, t))
            return dos::ErrCode::InvalidParameter;
        pendingTime_ = packed;
        return Ok;
    }
    Err Commit() override {
        if (Err e = Live())
            return e;
        return Store();
    }

    Err Close() override {
        if (!v_)
            return dos::ErrCode::InvalidHandle;
        Err e = Live();
        if (!e && (wrote_ || pendingTime_ || pendingReadOnly_)) {
            std::uint8_t* raw = v_->layout.Raw(dir_, entry_);
            if (wrote_) {
                entry_.attr |= 0x20;
                std::uint32_t now = Now();
                entry_.time = now;
                Put16(raw + 18, now >> 16);
            }
            if (pendingTime_)
                entry_.time = pendingTime_;
            entry_.attr |= pendingReadOnly_;
            e = Store();
        }
        v_->shares->Remove(ticket_);
        --count_;
        v_ = nullptr;
        return e;
    }

    std::string Path() const override { return path_; }

private:
    // Grows (zero-filled) or shrinks the file to size; frees clusters beyond it.
    Err Resize(std::uint64_t size) {
        if (size > 0xFFFFFFFFull)
            return DiskFull;
        Layout& L = v_->layout;
        std::uint32_t cb = L.ClusterBytes();
        std::vector<std::uint32_t> chain;
        if (!L.Chain(entry_.cluster, chain))
            return GeneralFailure;
        std::size_t need = std::size_t((size + cb - 1) / cb);
        Err result = Ok;
        if (need < chain.size()) {
            if (need == 0) {
                L.FreeChain(entry_.cluster);
                entry_.cluster = 0;
            } else {
                L.FreeChain(chain[need]);
                L.SetFat(chain[need - 1], EndOfChain);
            }
            chain.resize(need);
        }
        while (chain.size() < need) {
            std::uint32_t c = L.Allocate();
            if (c == 0) {
                result = DiskFull;
                break;
            }
            if (chain.empty())
                entry_.cluster = c;
            else
                L.SetFat(chain.back(), c);
            chain.push_back(c);
            std::memset(&L.image[L.ClusterOffset(c)], 0, cb);
            L.Touch(L.ClusterOffset(c), cb);
        }
        std::uint64_t reach = std::uint64_t(chain.size()) * cb;
        std::uint64_t newSize = std::min<std::uint64_t>(size, reach);
        // Zero the tail of the last cluster beyond the old size when growing into it.
        if (newSize > entry_.size && !chain.empty()) {
            std::uint64_t from = entry_.size;
            while (from < newSize) {
                std::uint64_t index = from / cb;
                std::uint32_t at = std::uint32_t(from % cb);
                std::uint64_t n = std::min<std::uint64_t>(cb - at, newSize - from);
                std::uint64_t off = L.ClusterOffset(chain[index]) + at;
                std::memset(&L.image[off], 0, n);
                L.Touch(off, n);
                from += n;
            }
        }
        entry_.size = std::uint32_t(newSize);
        return result;
    }

    // Size, first cluster, attributes and time into the entry, then the write-back.
    Err Store() {
        std::uint8_t* raw = v_->layout.Raw(dir_, entry_);
        Put16(raw + 26, entry_.cluster);
        Put32(raw + 28, entry_.size);
        raw[11] = entry_.attr;
        Put16(raw + 22, entry_.time & 0xFFFF);
        Put16(raw + 24, entry_.time >> 16);
        v_->layout.Touch(v_->layout.SlotOffset(dir_, entry_.offset), 32);
        return v_->Flush();
    }

    FatVolume::Impl* v_;
    std::size_t& count_;
    std::uint64_t generation_;
    std::uint32_t dir_;
    Entry entry_;
    unsigned access_;
    unsigned ticket_;
    std::string path_;
    std::uint8_t pendingReadOnly_;
    std::uint64_t pos_ = 0;
    bool wrote_ = false;
    std::uint32_t pendingTime_ = 0;
};

class FatSearch : public dos::SearchState {
public:
    std::uint64_t generation = 0;
    std::vector<dos::SearchRec> records;
    std::size_t next = 0;
};

bool Admitted(std::uint8_t e, std::uint16_t word) {
    std::uint8_t a = std::uint8_t(word), r = std::uint8_t(word >> 8);
    return (e & 0x1E & ~(a | r)) == 0 && (e & r) == r;
}

} // namespace

FatVolume::FatVolume(std::string imagePath, char letter, bool readOnly, dos::ShareTable* shares)
    : impl_(std::make_unique<Impl>(*this, std::move(imagePath), letter, readOnly, shares)) {}

FatVolume::~FatVolume() = default;

void FatVolume::Drop() {
    impl_->mounted = false;
    impl_->layout.dirty.clear();
}

Err FatVolume::Normalize(Parts& parts, bool wildcardsLast) {
    Found f;
    Parts spelled;
    bool last = !(wildcardsLast && !parts.empty() && dos::HasWildcards(parts.back()));
    Err e = impl_->Walk(parts, f, &spelled, last);
    if (e == Ok || e == FileNotFound)
        parts = spelled;
    return e;
}

Err FatVolume::FindFirst(const Parts& dirParts, std::string_view pattern, std::uint16_t word,
                         dos::Search& search, dos::SearchRec& rec) {
    search.Close();
    Found f;
    if (Err e = impl_->Walk(dirParts, f))
        return e == FileNotFound ? PathNotFound : e;
    if (!f.entry.IsDir())
        return PathNotFound;
    if (!f.isRoot && (f.entry.cluster == 0 || f.OnPath(f.entry.cluster)))
        return GeneralFailure;
    Layout& L = impl_->layout;
    std::uint32_t dir = f.isRoot ? RootDir : f.entry.cluster;
    std::vector<Entry> entries;
    std::int64_t labelSlot = -1;
    if (!L.ReadDir(dir, entries, &labelSlot))
        return GeneralFailure;
    auto state = std::make_unique<FatSearch>();
    state->generation = L.generation;
    bool wild = dos::HasWildcards(pattern);
    std::uint8_t admit = std::uint8_t(word);
    if (dir == RootDir && (admit & 0x08) && labelSlot >= 0) {
        std::string label = DecodeVolumeLabel(&L.image[std::size_t(labelSlot)]);
        if (wild || dos::EqualsNoCase(label, pattern)) {
            dos::SearchRec r;
            r.attr = 0x08;
            const std::uint8_t* raw = &L.image[std::size_t(labelSlot)];
            r.time = std::uint32_t(raw[24] | raw[25] << 8) << 16 | std::uint32_t(raw[22] | raw[23] << 8);
            r.name = label;
            r.id = impl_->RootId();
            state->records.push_back(r);
        }
    }
    if (admit != 0x08) {
        for (const Entry& e : entries) {
            bool match = wild ? dos::MatchWildcard(pattern, e.name) ||
                                    (e.name != e.shortName && dos::MatchWildcard(pattern, e.shortName))
                              : dos::EqualsNoCase(e.name, pattern) ||
                                    dos::EqualsNoCase(e.shortName, pattern);
            if (!match || !Admitted(e.attr & 0x3F, word))
                continue;
            if (dir == RootDir && (e.name == "." || e.name == ".."))
                continue;
            dos::SearchRec r;
            r.attr = e.attr & 0x3F;
            r.time = e.time;
            r.size = e.IsDir() ? 0 : e.size;
            r.name = e.name;
            r.id = e.name == "." || e.name == ".." ? dos::HostId{} : impl_->IdOf(e, dir);
            state->records.push_back(r);
        }
    }
    search.directory = impl_->DosPath(dirParts);
    if (state->records.empty())
        return FileNotFound;
    rec = state->records[0];
    state->next = 1;
    search.state = std::move(state);
    return Ok;
}

Err FatVolume::FindNext(dos::Search& search, dos::SearchRec& rec) {
    auto* s = dynamic_cast<FatSearch*>(search.state.get());
    if (!s)
        return dos::ErrCode::NoMoreFiles;
    if (Err e = impl_->Ensure()) {
        search.Close();
        return e;
    }
    if (impl_->layout.generation != s->generation) {
        search.Close();
        return DiskChangeInvalid;
    }
    if (s->next >= s->records.size()) {
        search.Close();
        return dos::ErrCode::NoMoreFiles;
    }
    rec = s->records[s->next++];
    return Ok;
}

Err FatVolume::Open(const Parts& path, std::uint8_t mode, dos::Create how, std::uint8_t attr,
                    dos::File& file) {
    unsigned accessCode = mode & 0x07;
    if (accessCode > 2)
        return dos::ErrCode::InvalidAccessCode;
    unsigned access = accessCode == 0 ? 1 : accessCode == 1 ? 2 : 3;
    unsigned share = (mode >> 4) & 0x07;
    Found f;
    Err e = impl_->Walk(path, f);
    if (e != Ok && e != FileNotFound)
        return e;
    if (f.isRoot || (f.exists && f.entry.IsDir()))
        return AccessDenied;
    Layout& L = impl_->layout;
    std::uint8_t pendingReadOnly = 0;
    if (!f.exists) {
        if (how == dos::Create::OpenExisting)
            return FileNotFound;
        if (Err w = impl_->Writable())
            return w;
        std::uint8_t raw[32];
        Impl::MakeRaw(raw, attr & 0x26, 0, 0);
        Entry made;
        if (Err a = L.AddEntry(f.dir, path.back(), raw, made)) {
            L.dirty.clear();
            impl_->mounted = false;
            return a;
        }
        if (Err fl = impl_->Flush())
            return fl;
        f.entry = made;
        pendingReadOnly = attr & 0x01;
    } else {
        if (how == dos::Create::CreateNew)
            return dos::ErrCode::FileExists;
        bool truncate = how == dos::Create::CreateOrTruncate;
        if ((access & 2 || truncate) && (f.entry.attr & 0x01))
            return AccessDenied;
        if ((access & 2 || truncate))
            if (Err w = impl_->Writable())
                return w;
        if (truncate) {
            dos::HostId sid = impl_->ShareId(f.dir, f.entry);
            if (!impl_->shares->Allows(sid, 2, 4))
                return dos::ErrCode::SharingViolation;
            L.FreeChain(f.entry.cluster);
            std::uint8_t* raw = L.Raw(f.dir, f.entry);
            Put16(raw + 26, 0);
            Put32(raw + 28, 0);
            raw[11] = std::uint8_t((raw[11] & ~0x26) | (attr & 0x26));
            L.Touch(L.SlotOffset(f.dir, f.entry.offset), 32);
            if (Err fl = impl_->Flush())
                return fl;
            f.entry.cluster = 0;
            f.entry.size = 0;
            f.entry.attr = raw[11];
        }
    }
    dos::HostId sid = impl_->ShareId(f.dir, f.entry);
    if (!impl_->shares->Allows(sid, access, share))
        return dos::ErrCode::SharingViolation;
    unsigned ticket = impl_->shares->Add(sid, access, share);
    Parts spelled = path;
    spelled.back() = f.entry.name;
    file = dos::File(std::make_unique<FatFile>(*impl_, openHandles_, f.dir, f.entry, access,
                                                ticket, impl_->DosPath(spelled), pendingReadOnly));
    return Ok;
}

Err FatVolume::Erase(const Parts& path) {
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e;
    if (f.isRoot || f.entry.IsDir() || (f.entry.attr & 0x01))
        return AccessDenied;
    if (Err w = impl_->Writable())
        return w;
    if (impl_->shares->IsOpen(impl_->ShareId(f.dir, f.entry)))
        return dos::ErrCode::SharingViolation;
    Layout& L = impl_->layout;
    std::vector<std::uint32_t> chain;
    if (!L.Chain(f.entry.cluster, chain))
        return GeneralFailure;
    // The entry goes first, then the chain: a failure between leaves lost clusters, never a
    // name that points at freed ones.
    L.RemoveEntry(f.dir, f.entry);
    if (Err e = impl_->Flush())
        return e;
    L.FreeChain(f.entry.cluster);
    return impl_->Flush();
}

Err FatVolume::Rename(const Parts& from, const Parts& to) {
    Found a, b;
    if (Err e = impl_->Walk(from, a))
        return e;
    if (a.isRoot)
        return AccessDenied;
    Err e = impl_->Walk(to, b);
    if (e != Ok && e != FileNotFound)
        return e;
    if (Err w = impl_->Writable())
        return w;
    if (to.empty())
        return AccessDenied;
    if (Err n = CheckFatName(to.back()))
        return n;
    bool self = b.exists && b.dir == a.dir && b.entry.offset == a.entry.offset;
    if (b.exists && !self)
        return AccessDenied; // never replaces
    if (a.entry.IsDir() && b.dir != a.dir)
        return AccessDenied; // a directory keeps its parent
    if (impl_->shares->IsOpen(impl_->ShareId(a.dir, a.entry)))
        return dos::ErrCode::SharingViolation;
    Layout& L = impl_->layout;
    std::uint8_t raw[32];
    std::memcpy(raw, L.Raw(a.dir, a.entry), 32);
    // Remove the old entries first so that a case-only rename can take the same alias.
    L.RemoveEntry(a.dir, a.entry);
    Entry made;
    if (Err add = L.AddEntry(b.dir, to.back(), raw, made)) {
        L.dirty.clear();
        impl_->mounted = false; // nothing was written: the old entry stays
        return add;
    }
    // A directory moved to another parent would need its ".." rewritten; refused above.
    return impl_->Flush();
}

Err FatVolume::Replace(const Parts& temp, const Parts& final, bool overProtected) {
    Found t, f;
    if (Err e = impl_->Walk(temp, t))
        return e;
    Err e = impl_->Walk(final, f);
    if (e == FileNotFound)
        return Rename(temp, final);
    if (e != Ok)
        return e;
    if (f.isRoot || f.entry.IsDir() || t.entry.IsDir())
        return AccessDenied;
    if ((f.entry.attr & 0x01) && !overProtected)
        return AccessDenied;
    if (Err w = impl_->Writable())
        return w;
    if (impl_->shares->IsOpen(impl_->ShareId(f.dir, f.entry)) ||
        impl_->shares->IsOpen(impl_->ShareId(t.dir, t.entry)))
        return dos::ErrCode::SharingViolation;
    Layout& L = impl_->layout;
    // The final entry takes the temporary file's data, attributes and times, keeping its name.
    std::uint8_t* dst = L.Raw(f.dir, f.entry);
    const std::uint8_t* src = L.Raw(t.dir, t.entry);
    std::uint32_t oldCluster = f.entry.cluster;
    std::memcpy(dst + 11, src + 11, 21);
    dst[11] &= ~0x02; // the temporary file's hidden mark stays behind
    L.Touch(L.SlotOffset(f.dir, f.entry.offset), 32);
    L.RemoveEntry(t.dir, t.entry);
    if (Err fl = impl_->Flush())
        return fl;
    L.FreeChain(oldCluster);
    return impl_->Flush();
}

Err FatVolume::MakeDir(const Parts& path) {
    Found f;
    Err e = impl_->Walk(path, f);
    if (e == Ok)
        return AccessDenied;
    if (e != FileNotFound)
        return e;
    if (Err w = impl_->Writable())
        return w;
    Layout& L = impl_->layout;
    std::uint32_t c = L.Allocate();
    if (c == 0) {
        L.dirty.clear();
        impl_->mounted = false;
        return DiskFull;
    }
    std::uint8_t* d = &L.image[L.ClusterOffset(c)];
    std::memset(d, 0, L.ClusterBytes());
    Impl::MakeRaw(d, 0x10, c, 0);
    std::memcpy(d, ".          ", 11);
    Impl::MakeRaw(d + 32, 0x10, f.dir, 0);
    std::memcpy(d + 32, "..         ", 11);
    L.Touch(L.ClusterOffset(c), L.ClusterBytes());
    std::uint8_t raw[32];
    Impl::MakeRaw(raw, 0x10, c, 0);
    Entry made;
    if (Err a = L.AddEntry(f.dir, path.back(), raw, made)) {
        L.dirty.clear();
        impl_->mounted = false;
        return a;
    }
    return impl_->Flush();
}

Err FatVolume::RemoveDir(const Parts& path) {
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e == FileNotFound ? FileNotFound : e;
    if (f.isRoot || !f.entry.IsDir() || (f.entry.attr & 0x01))
        return AccessDenied;
    if (Err w = impl_->Writable())
        return w;
    Layout& L = impl_->layout;
    std::vector<Entry> inside;
    if (!L.ReadDir(f.entry.cluster, inside))
        return GeneralFailure;
    for (const Entry& x : inside)
        if (x.name != "." && x.name != "..")
            return AccessDenied; // not empty
    L.RemoveEntry(f.dir, f.entry);
    if (Err e = impl_->Flush())
        return e;
    L.FreeChain(f.entry.cluster);
    return impl_->Flush();
}

Err FatVolume::GetAttributes(const Parts& path, std::uint8_t& attr) {
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e;
    attr = f.isRoot ? 0x10 : f.entry.attr & 0x3F;
    return Ok;
}

Err FatVolume::SetAttributes(const Parts& path, std::uint8_t attr) {
    if (attr & 0x18)
        return AccessDenied;
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e;
    if (f.isRoot)
        return AccessDenied;
    if (Err w = impl_->Writable())
        return w;
    Layout& L = impl_->layout;
    std::uint8_t* raw = L.Raw(f.dir, f.entry);
    raw[11] = std::uint8_t((raw[11] & 0x10) | (attr & 0x27));
    L.Touch(L.SlotOffset(f.dir, f.entry.offset), 32);
    return impl_->Flush();
}

Err FatVolume::Identity(const Parts& path, dos::HostId& id) {
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e;
    id = f.isRoot ? impl_->RootId() : impl_->IdOf(f.entry, f.dir);
    return Ok;
}

Err FatVolume::FreeSpace(std::uint64_t& total, std::uint64_t& free) {
    total = free = 0;
    if (Err e = impl_->Ensure())
        return e;
    Layout& L = impl_->layout;
    total = std::uint64_t(L.clusters) * L.ClusterBytes();
    free = std::uint64_t(L.FreeClusters()) * L.ClusterBytes();
    return Ok;
}

Err FatVolume::GetLabel(std::string& label) {
    label.clear();
    if (Err e = impl_->Ensure())
        return e;
    std::vector<Entry> entries;
    std::int64_t slot = -1;
    if (!impl_->layout.ReadDir(RootDir, entries, &slot))
        return GeneralFailure;
    if (slot >= 0)
        label = DecodeVolumeLabel(&impl_->layout.image[std::size_t(slot)]);
    return Ok;
}

Err FatVolume::SetLabel(std::string_view label) {
    std::array<std::uint8_t, 11> stored;
    if (Err e = EncodeVolumeLabel(label, stored))
        return e;
    if (Err e = impl_->Ensure())
        return e;
    if (Err w = impl_->Writable())
        return w;
    Layout& L = impl_->layout;
    std::vector<Entry> entries;
    std::int64_t slot = -1;
    if (!L.ReadDir(RootDir, entries, &slot))
        return GeneralFailure;
    bool empty = label.find_first_not_of(' ') == std::string_view::npos;
    if (slot >= 0) {
        std::uint8_t* raw = &L.image[std::size_t(slot)];
        if (empty) {
            raw[0] = 0xE5;
        } else {
            std::memcpy(raw, stored.data(), 11);
            std::uint32_t now = Now();
            Put16(raw + 22, now & 0xFFFF);
            Put16(raw + 24, now >> 16);
        }
        L.Touch(std::uint64_t(slot), 32);
    } else if (!empty) {
        // A free root slot; none: the root is full.
        std::vector<std::uint64_t> slots;
        L.DirSlots(RootDir, slots);
        std::uint64_t at = 0;
        bool found = false;
        for (std::uint64_t s : slots)
            if (L.image[s] == 0x00 || L.image[s] == 0xE5) {
                at = s;
                found = true;
                break;
            }
        if (!found)
            return AccessDenied;
        Impl::MakeRaw(&L.image[at], 0x08, 0, 0);
        std::memcpy(&L.image[at], stored.data(), 11);
        std::memset(&L.image[at + 14], 0, 6); // a label has no creation or access stamp
        L.Touch(at, 32);
    }
    if (L.extendedBoot) {
        if (empty)
            std::memcpy(&L.image[0x2B], "NO NAME    ", 11);
        else
            std::memcpy(&L.image[0x2B], stored.data(), 11);
        L.Touch(0x2B, 11);
    }
    return impl_->Flush();
}

Err FatVolume::CreateTemp(const Parts& dir, std::string_view prefix, dos::File& file,
                          Parts& made, std::uint8_t attr) {
    Found f;
    if (Err e = impl_->Walk(dir, f))
        return e == FileNotFound ? PathNotFound : e;
    if (!f.entry.IsDir())
        return PathNotFound;
    std::random_device rd;
    unsigned start = rd();
    bool hex = prefix.size() <= 4;
    unsigned range = hex ? 0x10000 : 1000;
    for (unsigned i = 0; i < range; ++i) {
        unsigned n = (start + i) % range;
        char digits[8];
        std::snprintf(digits, sizeof digits, hex ? "%04X" : "%03u", n);
        made = dir;
        made.push_back(std::string(prefix) + digits + ".TMP");
        Err e = Open(made, 0x12, dos::Create::CreateNew, std::uint8_t(attr | 0x02), file);
        if (e != dos::ErrCode::FileExists)
            return e;
    }
    return AccessDenied;
}

} // namespace platform::fat
