// Files on the volume: opening and creating them (temporary ones too), and the open handle's
// reads, writes, seeks and sizes with the entry's update at close and commit.
#include "platform/fat/fat_volume_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

namespace platform::fat {

namespace {

// An open file that works on the volume's in-memory image. Reads and writes go to the image's
// clusters, while size, first cluster, attributes and time live in entry_, a private copy that
// Store puts back into the directory slot. A null v_ marks a closed handle. The handle refers to
// the volume and its handle counter, so both must outlive it.
class FatFile : public dos::FileHandle {
public:
    FatFile(FatVolume::Impl& v, std::size_t& count, std::uint32_t dir, const Entry& e,
            unsigned access, unsigned ticket, std::string path, std::uint8_t pendingAttr)
        : v_(&v), count_(count), generation_(v.layout.generation), dir_(dir), entry_(e),
          access_(access), ticket_(ticket), path_(std::move(path)), pendingReadOnly_(pendingAttr) {
        ++count_;
    }
    // Close on a closed handle returns at once, so an explicit Close followed by destruction
    // releases the ticket and the count one time.
    ~FatFile() override { Close(); }

    Err Live() {
        if (!v_)
            return dos::ErrCode::InvalidHandle;
        if (Err e = v_->Ensure())
            return e == NotReady ? NotReady : e;
        // Each mount bumps the generation. After a remount the cluster numbers and slot offset
        // kept here may belong to something else, so the handle is dead for good.
        if (v_->layout.generation != generation_)
            return DiskChangeInvalid;
        return Ok;
    }

    // A write or a size change: the handle is live, open for writing, the diskette writable;
    // the entry is then stored at close.
    Err StartWrite() {
        if (Err e = Live()) return e;
        // Bit 1 of access_ grants writing and bit 0 reading, as Open sets them.
        if (!(access_ & 2)) return AccessDenied;
        if (Err e = v_->Writable()) return e;
        // Set as soon as the checks pass, not when bytes arrive: a write that then fails on a full
        // disk still gets the archive bit and a new time at close.
        wrote_ = true;
        return Ok;
    }

    // Copies one cluster's share per turn. At or beyond the end of the file the loop does not run,
    // and the result is Ok with done 0.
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
            // The least of what is left in the cluster, the request and the file. With 512-byte
            // clusters, position 500 and a request for 100 bytes of a long file, the first turn
            // copies 12 and the second 88.
            std::uint64_t n = std::min<std::uint64_t>({cb - in, count - done, entry_.size - pos_});
            std::memcpy(out + done, &v_->layout.image[v_->layout.ClusterOffset(chain[index]) + in], n);
            done += n;
            pos_ += n;
        }
        return Ok;
    }

    Err Write(const void* buffer, std::size_t count, std::size_t& done) override {
        done = 0;
        if (Err e = StartWrite()) return e;
        // The DOS rule for a write of no bytes: the file ends at the current position, which may
        // cut it or extend it.
        if (count == 0) {
            Err e = Resize(pos_);
            if (Err f = v_->Flush(); !e)
                e = f;
            return e;
        }
        Err result = Ok;
        // This must come before the chain is read below, since Resize adds clusters through a list
        // of its own.
        if (pos_ > entry_.size)
            result = Resize(pos_); // the gap reads as zeros
        std::uint32_t cb = v_->layout.ClusterBytes();
        std::vector<std::uint32_t> chain;
        if (!result && !v_->layout.Chain(entry_.cluster, chain))
            result = GeneralFailure;
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        while (!result && done < count) {
            std::uint64_t index = pos_ / cb;
            // A cluster is added when the position steps off the end of the chain; writing over
            // existing data allocates nothing.
            while (!result && index >= chain.size())
                if (AppendCluster(chain) == 0) result = DiskFull;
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
        // Runs after a failure too, so the bytes copied before the disk filled up are recorded in
        // the entry. The earlier error is the one returned, and done tells how far the write came.
        Err f = Store();
        return result ? result : f;
    }

    Err Seek(std::int64_t offset, dos::Whence from, std::uint64_t& position) override {
        if (Err e = Live())
            return e;
        std::int64_t base = from == dos::Whence::Begin ? 0
                            : from == dos::Whence::Current ? std::int64_t(pos_)
                                                             : std::int64_t(entry_.size);
        // A position before the start is refused and pos_ stays: size 100 with offset -120 from
        // the end gives -20. A position past the end is accepted and allocates nothing until a
        // write.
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
        if (Err e = StartWrite()) return e;
        // pos_ does not move. After a shrink it may lie beyond the end, where Read returns nothing
        // and Write fills the gap.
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
        // Held until Close, where a written file first takes the current time and this value then
        // replaces it.
        pendingTime_ = packed;
        return Ok;
    }
    Err Commit() override {
        if (Err e = Live())
            return e;
        // Stores size, cluster, attributes and time as entry_ has them; a pending time or
        // read-only bit waits for Close.
        return Store();
    }

    Err Close() override {
        if (!v_)
            return dos::ErrCode::InvalidHandle;
        Err e = Live();
        // With the medium gone or changed, the entry is left alone: the slot may belong to another
        // diskette.
        if (!e && (wrote_ || pendingTime_ || pendingReadOnly_)) {
            std::uint8_t* raw = v_->layout.Raw(dir_, entry_);
            if (wrote_) {
                entry_.attr |= 0x20;
                std::uint32_t now = Now();
                entry_.time = now;
                // Offset 18 is the last-access date, so it takes the date half of the packed time.
                Put16(raw + 18, now >> 16);
            }
            if (pendingTime_)
                entry_.time = pendingTime_;
            // The read-only bit of a newly created file arrives last, so the creator can write
            // through this handle first.
            entry_.attr |= pendingReadOnly_;
            e = Store();
        }
        // Ticket and count are released whatever happened above; otherwise a failed close would
        // leave the file locked.
        v_->shares->Remove(ticket_);
        --count_;
        v_ = nullptr;
        return e;
    }

    std::string Path() const override { return path_; }

private:
    // A free cluster linked to the end of the file's chain (the first one the entry's start);
    // 0 when the disk is full.
    std::uint32_t AppendCluster(std::vector<std::uint32_t>& chain) {
        // Allocate has already marked the cluster as end of chain, so one link from the former
        // last cluster completes the chain. The caller's list must match the file's current chain.
        const std::uint32_t c = v_->layout.Allocate();
        if (c == 0) return 0;
        if (chain.empty())
            entry_.cluster = c;
        else
            v_->layout.SetFat(chain.back(), c);
        chain.push_back(c);
        return c;
    }

    // Grows (zero-filled) or shrinks the file to size; frees clusters beyond it.
    Err Resize(std::uint64_t size) {
        // The entry's size field has 32 bits.
        if (size > 0xFFFFFFFFull)
            return DiskFull;
        Layout& L = v_->layout;
        std::uint32_t cb = L.ClusterBytes();
        std::vector<std::uint32_t> chain;
        if (!L.Chain(entry_.cluster, chain))
            return GeneralFailure;
        // Rounds up to whole clusters: with 512-byte clusters, 1024 bytes need 2, 1025 need 3 and
        // 0 needs none.
        std::size_t need = std::size_t((size + cb - 1) / cb);
        Err result = Ok;
        if (need < chain.size()) {
            // With no cluster left there is nothing to carry an end mark; a first cluster of 0 is
            // how FAT records an empty file.
            if (need == 0) {
                L.FreeChain(entry_.cluster);
                entry_.cluster = 0;
            } else {
                // Frees from the first surplus cluster on, then ends the chain before it. Chain 5,
                // 6, 9 with need 1 frees 6 and 9 and marks 5 as the end.
                L.FreeChain(chain[need]);
                L.SetFat(chain[need - 1], EndOfChain);
            }
            chain.resize(need);
        }
        while (chain.size() < need) {
            const std::uint32_t c = AppendCluster(chain);
            if (c == 0) {
                result = DiskFull;
                break;
            }
            // A reused cluster still holds old data, which would otherwise show up in the grown
            // file.
            std::memset(&L.image[L.ClusterOffset(c)], 0, cb);
            L.Touch(L.ClusterOffset(c), cb);
        }
        // On a full disk the file keeps what it could get: 2 of 4 wanted 512-byte clusters give a
        // size of 1024 along with DiskFull.
        std::uint64_t reach = std::uint64_t(chain.size()) * cb;
        std::uint64_t newSize = std::min<std::uint64_t>(size, reach);
        // Zero the tail of the last cluster beyond the old size when growing into it.
        if (newSize > entry_.size && !chain.empty()) {
            // Shrinking does not clear the rest of the last kept cluster, so bytes beyond the old
            // size may be leftovers.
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
        // The packed time has the clock in its low word and the date in its high word, stored at
        // offsets 22 and 24.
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
    // Attribute bit to add at close: 0x01 or nothing.
    std::uint8_t pendingReadOnly_;
    std::uint64_t pos_ = 0;
    bool wrote_ = false;
    // 0 means that no time has been set through this handle.
    std::uint32_t pendingTime_ = 0;
};

} // namespace

Err FatVolume::Open(const Parts& path, std::uint8_t mode, dos::Create how, std::uint8_t attr,
                    dos::File& file) {
    unsigned accessCode = mode & 0x07;
    if (accessCode > 2)
        return dos::ErrCode::InvalidAccessCode;
    // Turns the DOS code (0 read, 1 write, 2 both) into bits, 1 for reading and 2 for writing.
    // Mode 0x12 gives access 3 and share 1.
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
        // Hidden, system and archive go into the new entry now. Read-only is kept back for Close
        // through pendingReadOnly.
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
            // Truncating counts as writing even when the handle asks to read, so it is tested as a
            // writer that denies others nothing, before any cluster is freed.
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
            // The handle is built from f.entry, a copy, which must agree with the slot just
            // rewritten.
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
    // The handle reports the name as the directory spells it, not as the caller typed it.
    spelled.back() = f.entry.name;
    file = dos::File(std::make_unique<FatFile>(*impl_, openHandles_, f.dir, f.entry, access,
                                                ticket, impl_->DosPath(spelled), pendingReadOnly));
    return Ok;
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
    // Prefix and number should fill at most the 8 characters of a short name: up to 4 characters
    // leave room for 4 hex digits, more get 3 decimal ones. "AB" with 31 gives AB001F.TMP.
    bool hex = prefix.size() <= 4;
    unsigned range = hex ? 0x10000 : 1000;
    for (unsigned i = 0; i < range; ++i) {
        // Starts at a random number and wraps round: from 998 in a range of 1000 come 999 and then
        // 0.
        unsigned n = (start + i) % range;
        char digits[8];
        std::snprintf(digits, sizeof digits, hex ? "%04X" : "%03u", n);
        made = dir;
        made.push_back(std::string(prefix) + digits + ".TMP");
        // CreateNew makes the test for a free name and the creation one step. FileExists moves on
        // to the next number, while success or another error ends the search. The hidden bit added
        // here is the one Replace clears.
        Err e = Open(made, 0x12, dos::Create::CreateNew, std::uint8_t(attr | 0x02), file);
        if (e != dos::ErrCode::FileExists)
            return e;
    }
    return AccessDenied;
}

} // namespace platform::fat
