// Entries on the volume: erasing, renaming and replacing files, making and removing
// directories, and an entry's attributes and identity.
#include "platform/fat/fat_volume_internal.h"

#include <cstring>
#include <vector>

namespace platform::fat {

// The checks run from the entry itself to the medium to other users, so a read-only file on a
// protected diskette reports AccessDenied, not the write-protect error.
Err FatVolume::Erase(const Parts& path) {
    Found f;
    if (Err e = impl_->Walk(path, f))
        return e;
    if (f.isRoot || f.entry.IsDir() || (f.entry.attr & 0x01))
        return AccessDenied;
    if (Err w = impl_->Writable())
        return w;
    // An open handle works from its own copy of the entry and its first cluster. Freeing the chain
    // under it would let it read or write clusters that now belong to another file.
    if (impl_->shares->IsOpen(impl_->ShareId(f.dir, f.entry)))
        return dos::ErrCode::SharingViolation;
    Layout& L = impl_->layout;
    // The walk only proves the chain sound; the list itself is not used. FreeChain returns
    // nothing, so a loop or an out-of-range link has to be found before anything changes.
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

// Moves the 32 raw bytes of the entry to a new name and possibly another directory. Cluster, size,
// attributes and times travel with them, so no file data is copied.
Err FatVolume::Rename(const Parts& from, const Parts& to) {
    Found a, b;
    if (Err e = impl_->Walk(from, a))
        return e;
    if (a.isRoot)
        return AccessDenied;
    Err e = impl_->Walk(to, b);
    // FileNotFound is the usual answer for the target; b.dir then names the directory that takes
    // the new entry.
    if (e != Ok && e != FileNotFound)
        return e;
    if (Err w = impl_->Writable())
        return w;
    if (to.empty())
        return AccessDenied;
    if (Err n = CheckFatName(to.back()))
        return n;
    // The same directory and slot offset mean the target name led back to the source, as in a
    // change of case. That is not a collision.
    bool self = b.exists && b.dir == a.dir && b.entry.offset == a.entry.offset;
    if (b.exists && !self)
        return AccessDenied; // never replaces
    if (a.entry.IsDir() && b.dir != a.dir)
        return AccessDenied; // a directory keeps its parent
    if (impl_->shares->IsOpen(impl_->ShareId(a.dir, a.entry)))
        return dos::ErrCode::SharingViolation;
    Layout& L = impl_->layout;
    std::uint8_t raw[32];
    // RemoveEntry marks the slot deleted in the image, so the fields AddEntry needs (bytes 11 to
    // 31) are saved first.
    std::memcpy(raw, L.Raw(a.dir, a.entry), 32);
    // Remove the old entries first so that a case-only rename can take the same alias.
    L.RemoveEntry(a.dir, a.entry);
    Entry made;
    if (Err add = L.AddEntry(b.dir, to.back(), raw, made)) {
        // The removal so far exists in memory alone. Emptying the dirty set keeps it off the
        // medium, and unmounting keeps the altered image from being used further.
        L.dirty.clear();
        impl_->mounted = false; // nothing was written: the old entry stays
        return add;
    }
    // A directory moved to another parent would need its ".." rewritten; refused above.
    return impl_->Flush();
}

// Puts a finished temporary file in the place of an existing one. overProtected lifts the
// read-only check on the final file, but not the check for open handles.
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
    // Bytes 0 to 10 of a short entry are its name; the 21 from byte 11 on hold attributes, times,
    // first cluster and size.
    std::memcpy(dst + 11, src + 11, 21);
    dst[11] &= ~0x02; // the temporary file's hidden mark stays behind
    L.Touch(L.SlotOffset(f.dir, f.entry.offset), 32);
    // Only the temporary entry goes. Its chain now belongs to the final entry and must not be
    // freed.
    L.RemoveEntry(t.dir, t.entry);
    if (Err fl = impl_->Flush())
        return fl;
    // The replaced data is released after the directory has been written, the same order Erase
    // keeps.
    L.FreeChain(oldCluster);
    return impl_->Flush();
}

Err FatVolume::MakeDir(const Parts& path) {
    Found f;
    Err e = impl_->Walk(path, f);
    // A successful walk means the name is taken, by a file or a directory. FileNotFound is the way
    // forward and leaves the parent in f.dir.
    if (e == Ok)
        return AccessDenied;
    if (e != FileNotFound)
        return e;
    if (Err w = impl_->Writable())
        return w;
    Layout& L = impl_->layout;
    std::uint32_t c = L.Allocate();
    // Allocate answers 0 for a full disk, as data clusters start at 2.
    if (c == 0) {
        L.dirty.clear();
        impl_->mounted = false;
        return DiskFull;
    }
    std::uint8_t* d = &L.image[L.ClusterOffset(c)];
    // A zero first byte ends a FAT directory. Without the clearing, old data in the cluster would
    // be read as entries.
    std::memset(d, 0, L.ClusterBytes());
    Impl::MakeRaw(d, 0x10, c, 0);
    std::memcpy(d, ".          ", 11);
    // For a directory made in the root, f.dir is RootDir, 0, which is also what FAT expects in
    // "..".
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
    // The two dot entries belong to the directory itself, and ReadDir leaves deleted entries out,
    // so whatever else remains is real content.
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
    // The root has no entry of its own and reports as a plain directory.
    attr = f.isRoot ? 0x10 : f.entry.attr & 0x3F;
    return Ok;
}

Err FatVolume::SetAttributes(const Parts& path, std::uint8_t attr) {
    // 0x18 covers the volume label and directory bits, which cannot be given to an existing entry.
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
    // The directory bit is kept from the entry; read-only, hidden, system and archive (0x27) come
    // from the caller. A directory given 0x01 ends as 0x11.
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

} // namespace platform::fat
