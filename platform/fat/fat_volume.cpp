// The mounted image: mounting and its identity check, the ordered write-back, the path walk
// and the identities of entries; the volume-wide services (free space, the label).
#include "platform/fat/fat_volume_internal.h"

#include "platform/dos/wildcard.h"
#include "platform/dos/write_at.h"
#include "platform/fat/volume_label.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::fat {

namespace {

// Serves a disk image from memory and writes changed sectors back. Ensure compares the file's stat
// with the recorded identity and reads the image again when they differ; edits then go into
// layout.image, are marked through Touch and reach the file in Flush. Flush records the stat its
// own writes leave behind, so the next Ensure does not take them for a foreign change. Walk
// resolves a path part by part with Find. After a failed write mounted is cleared, so the edits in
// memory are dropped at the next Ensure.
bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

Err FatVolume::Impl::Ensure() {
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
    // Cleared before the read, so each early return below leaves the volume to be mounted again on
    // the next call.
    mounted = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? NotReady : GeneralFailure;
    std::vector<std::uint8_t> bytes;
    if (st.st_size > 0 && st.st_size <= 2949120) // at most twice the largest diskette
        bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    // pread may deliver less than asked, so the loop goes on from done; an interrupted call is
    // repeated, while end of file or an error ends it.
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
    // If the file shrank after the stat, this cuts off the zero bytes that were never read.
    bytes.resize(done);
    if (Err e = layout.Mount(std::move(bytes)))
        return e;
    // st was filled again by fstat after the read, so the identity is that of the file behind the
    // descriptor, even if the path was replaced between stat and open.
    layout.identity = st;
    mounted = true;
    return Ok;
}

Err FatVolume::Impl::Flush() {
    if (layout.dirty.empty())
        return Ok;
    // The edits already sit in layout.image. Clearing mounted makes the next Ensure read the image
    // again, which undoes them.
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
    // With firstRoot 19 and firstData 33, the dirty sectors 1, 19 and 40 are written as 40, 1, 19.
    // If writing stops within the first group, the FATs and the root directory in the file are
    // still the old ones.
    auto rank = [&](std::uint32_t s) {
        return s >= layout.firstData ? 0 : s < layout.firstRoot ? 1 : 2;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); });
    Err result = Ok;
    for (std::uint32_t s : order) {
        // Sectors that end past the image are skipped: in 737280 bytes sector 1439 ends exactly at
        // the limit and is written, 1440 is not.
        if (std::uint64_t(s + 1) * 512 > layout.image.size())
            continue;
        if (int e = dos::WriteAllAt(fd, &layout.image[std::size_t(s) * 512], 512,
                                    std::uint64_t(s) * 512)) {
            result = e == EACCES || e == EROFS ? WriteProtected : dos::ErrCode::WriteFault;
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
    // Reached only when each write succeeded; a call with nothing dirty returned earlier, so it
    // does not notify.
    if (owner.onWrite)
        owner.onWrite(layout.identity);
    return Ok;
}

// Matches the long or the short name, ignoring case, and scans on after a hit to notice a second
// one. On Ambiguous, out already holds the first match, so callers must go by the result and not
// by out.
Lookup FatVolume::Impl::Find(std::uint32_t dir, std::string_view name, Entry& out) {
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

Err FatVolume::Impl::Walk(const Parts& parts, Found& f, Parts* spelled, bool lookLast) {
    if (Err e = Ensure())
        return e;
    f = Found{};
    if (spelled)
        *spelled = parts;
    // The root has no entry of its own, so it gets a bare directory attribute; ancestry stays
    // empty in this case.
    if (parts.empty()) {
        f.isRoot = f.exists = true;
        f.entry.attr = 0x10;
        return Ok;
    }
    std::uint32_t dir = RootDir;
    f.ancestry.push_back(RootDir);
    // Stops before the last part. For A\B\C it looks up A and B, leaving ancestry as the root, A,
    // B and dir as B's first cluster.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        Entry e;
        Lookup l = Find(dir, parts[i], e);
        if (l == Lookup::Ambiguous)
            return AccessDenied;
        if (l != Lookup::Found || !e.IsDir())
            return PathNotFound;
        // A part matched by its short name is replaced by the stored name as well; parts not
        // reached keep the caller's spelling.
        if (spelled)
            (*spelled)[i] = e.name;
        // A subdirectory without a cluster, or one that leads back to a directory on
        // its own path (a cycle that a walk of the tree would follow for ever).
        if (e.cluster == 0 || f.OnPath(e.cluster))
            return GeneralFailure;
        dir = e.cluster;
        f.ancestry.push_back(dir);
    }
    // Set before the last lookup, so a caller that gets FileNotFound still knows the directory in
    // which the name is missing.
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

// The key is the first cluster. An entry without one uses its slot's offset above 2^32, where no
// cluster number reaches: offset 9728 gives 4294977024. The key therefore changes once such a file
// gets its first cluster.
dos::HostId FatVolume::Impl::IdOf(const Entry& e, std::uint32_t dir) const {
    dos::HostId id{std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino), 0};
    if (e.cluster)
        id.key = e.cluster;
    else
        id.key = (std::uint64_t(1) << 32) + layout.SlotOffset(dir, e.offset);
    return id;
}

// FAT numbers its data clusters from 2, so key 1 cannot be the first cluster of a file.
dos::HostId FatVolume::Impl::RootId() const {
    return {std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino), 1};
}

// Slot offsets start at 2^33 here, apart from the keys of IdOf: offset 9728 gives 8589944320,
// whether or not the file has a cluster.
dos::HostId FatVolume::Impl::ShareId(std::uint32_t dir, const Entry& e) const {
    return {std::uint64_t(layout.identity.st_dev), std::uint64_t(layout.identity.st_ino),
            (std::uint64_t(2) << 32) + layout.SlotOffset(dir, e.offset)};
}

std::string FatVolume::Impl::DosPath(const Parts& parts) const {
    std::string p(1, letter);
    p += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            p += '\\';
        p += parts[i];
    }
    return p;
}

// Leaves the 11 name bytes zero. The caller must fill them afterwards, since a slot starting with
// 0x00 counts as free.
void FatVolume::Impl::MakeRaw(std::uint8_t raw[32], std::uint8_t attr, std::uint32_t cluster,
                              std::uint32_t size) {
    std::memset(raw, 0, 32);
    raw[11] = attr;
    // Read once so that the stamps agree: the low 16 bits are the time, the high 16 bits the date.
    std::uint32_t now = Now();
    Put16(raw + 14, now & 0xFFFF); // creation time and date
    Put16(raw + 16, now >> 16);
    Put16(raw + 18, now >> 16); // access date
    Put16(raw + 22, now & 0xFFFF);
    Put16(raw + 24, now >> 16);
    Put16(raw + 26, cluster);
    Put32(raw + 28, size);
}

FatVolume::FatVolume(std::string imagePath, char letter, bool readOnly, dos::ShareTable* shares)
    : impl_(std::make_unique<Impl>(*this, std::move(imagePath), letter, readOnly, shares)) {}

FatVolume::~FatVolume() = default;

// Changes not yet flushed are discarded, and a Flush after this finds nothing to write.
void FatVolume::Drop() {
    impl_->mounted = false;
    impl_->layout.dirty.clear();
}

Err FatVolume::Normalize(Parts& parts, bool wildcardsLast) {
    Found f;
    Parts spelled;
    bool last = !(wildcardsLast && !parts.empty() && dos::HasWildcards(parts.back()));
    Err e = impl_->Walk(parts, f, &spelled, last);
    // On other errors the caller's parts stay as they were; when Ensure fails, spelled is still
    // empty and copying it would wipe the path.
    if (e == Ok || e == FileNotFound)
        parts = spelled;
    return e;
}

Err FatVolume::FreeSpace(std::uint64_t& total, std::uint64_t& free) {
    total = free = 0;
    if (Err e = impl_->Ensure())
        return e;
    Layout& L = impl_->layout;
    // Widened before multiplying, so the product is computed in 64 bits.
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
    // slot stays -1 when the root holds no label entry; the call then succeeds with an empty text.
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
    // An empty or all-blank label means removal.
    bool empty = label.find_first_not_of(' ') == std::string_view::npos;
    if (slot >= 0) {
        std::uint8_t* raw = &L.image[std::size_t(slot)];
        if (empty) {
            // 0xE5 in the first byte marks the slot as deleted; the other bytes may stay.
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
        // MakeRaw zeroes the whole slot, so the name must be copied in after it.
        Impl::MakeRaw(&L.image[at], 0x08, 0, 0);
        std::memcpy(&L.image[at], stored.data(), 11);
        std::memset(&L.image[at + 14], 0, 6); // a label has no creation or access stamp
        L.Touch(at, 32);
    }
    // An extended boot record carries a second copy of the label. Sector 0 ranks with the FATs in
    // Flush, so it is written before the root entry.
    if (L.extendedBoot) {
        if (empty)
            std::memcpy(&L.image[0x2B], "NO NAME    ", 11);
        else
            std::memcpy(&L.image[0x2B], stored.data(), 11);
        L.Touch(0x2B, 11);
    }
    return impl_->Flush();
}

} // namespace platform::fat
