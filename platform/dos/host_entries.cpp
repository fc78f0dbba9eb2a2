// Entry calls on host drives: erase, rename that never replaces, atomic replace, make and
// remove directory, attributes, identity and containment.
#include "platform/dos/dos_services.h"
#include "platform/dos/host_state.h"
#include "platform/fat/fat_volume.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::dos {

namespace {

// The identity of a resolved entry, following a link that stays beneath the root.
HostId EntryId(HostState& s, Resolved& r) {
    struct stat st = r.st;
    if (S_ISLNK(st.st_mode))
        s.FollowLink(*r.drive, r.RelPath(), st);
    return IdOf(st);
}

// Resolves the source (which must exist) and the target (which may not) of a rename or
// replace, and checks that both lie on one writable drive.
Err ResolveMovePair(HostState& s, std::string_view from, std::string_view to, Resolved& a,
                    Resolved& b) {
    Err e = s.Resolve(from, {}, false, a);
    if (e != ErrCode::Ok)
        return e;
    e = s.Resolve(to, {}, false, b);
    if (e != ErrCode::Ok && e != ErrCode::FileNotFound)
        return e;
    if (a.drive != b.drive)
        return ErrCode::NotSameDevice;
    if (a.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    return ErrCode::Ok;
}

bool IsCurrentSomewhere(HostState& s, const HostId& id) {
    for (auto& [l, d] : s.drives) {
        if (d.kind != DriveKind::Host || d.cwd.empty())
            continue;
        Resolved r;
        std::string p = std::string(1, l) + ":\\";
        for (std::size_t i = 0; i < d.cwd.size(); ++i)
            p += (i ? "\\" : "") + d.cwd[i];
        if (s.Resolve(p, {}, false, r) == ErrCode::Ok && r.lastExists && IdOf(r.st) == id)
            return true;
    }
    return false;
}

} // namespace

Err DosServices::Erase(P path) {
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [](auto& v, auto& p) { return v.Erase(p); }))
        return fe;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e != ErrCode::Ok)
        return e;
    if (r.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    if (r.isRoot || S_ISDIR(r.st.st_mode))
        return ErrCode::AccessDenied;
    if (S_ISREG(r.st.st_mode) && !(r.st.st_mode & S_IWUSR))
        return ErrCode::AccessDenied;
    if (s.shares.IsOpen(EntryId(s, r)))
        return ErrCode::SharingViolation;
    std::string name = r.LastName();
    if (::unlinkat(r.parent.Get(), name.c_str(), 0) != 0)
        return ErrorFromErrno(errno);
    s.index.Removed(r.parent.Get(), r.parentId, name);
    s.fallbackAttrs.erase(IdOf(r.st));
    return ErrCode::Ok;
}

Err DosServices::Rename(P from, P to) {
    HostState& s = *state_;
    if (Err fe; DisketteMove(s, from, to, fe, [](auto& v, auto& a, auto& b) { return v.Rename(a, b); }))
        return fe;
    Resolved a, b;
    if (Err e = ResolveMovePair(s, from, to, a, b); e != ErrCode::Ok)
        return e;
    if (a.isRoot || b.isRoot)
        return ErrCode::AccessDenied;
    if (b.ambiguous)
        return ErrCode::AccessDenied;
    bool isDir = S_ISDIR(a.st.st_mode);
    if (isDir && a.parentId != b.parentId)
        return ErrCode::AccessDenied; // directories are renamed in place only
    if (!isDir && s.shares.IsOpen(EntryId(s, a)))
        return ErrCode::SharingViolation;
    std::string oldName = a.LastName(), newName = b.LastName();
    bool caseOnly = false;
    if (b.lastExists) {
        if (IdOf(b.st) != IdOf(a.st) || a.parentId != b.parentId)
            return ErrCode::AccessDenied; // never replaces
        caseOnly = true;
        // The target resolved to the source: take the spelling as typed.
        newName = std::string(to.substr(to.find_last_of("\\/:") + 1));
        if (newName == oldName)
            return ErrCode::Ok;
    }
    int r = ::renameat2(a.parent.Get(), oldName.c_str(), b.parent.Get(), newName.c_str(),
                        RENAME_NOREPLACE);
    if (r != 0 && errno == EEXIST && caseOnly) {
        // On a case-folding directory the new spelling names the source itself; anywhere
        // else another file took the name meanwhile, and it must not be replaced.
        struct stat st {};
        if (::fstatat(b.parent.Get(), newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            IdOf(st) != IdOf(a.st))
            return ErrCode::AccessDenied;
        r = ::renameat(a.parent.Get(), oldName.c_str(), b.parent.Get(), newName.c_str());
    }
    if (r != 0 && errno == EINVAL) {
        // The file system cannot refuse replacement itself.
        if (isDir) {
            struct stat st {};
            if (::fstatat(b.parent.Get(), newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return ErrCode::AccessDenied;
            r = ::renameat(a.parent.Get(), oldName.c_str(), b.parent.Get(), newName.c_str());
        } else {
            r = ::linkat(a.parent.Get(), oldName.c_str(), b.parent.Get(), newName.c_str(), 0);
            if (r == 0)
                r = ::unlinkat(a.parent.Get(), oldName.c_str(), 0);
        }
    }
    if (r != 0)
        return ErrorFromErrno(errno, ErrContext::Create);
    s.index.Removed(a.parent.Get(), a.parentId, oldName);
    s.index.Added(b.parent.Get(), b.parentId, newName);
    return ErrCode::Ok;
}

Err DosServices::Replace(P temp, P final, bool overProtected) {
    HostState& s = *state_;
    if (Err fe; DisketteMove(s, temp, final, fe, [&](auto& v, auto& a, auto& b) { return v.Replace(a, b, overProtected); }))
        return fe;
    Resolved a, b;
    if (Err e = ResolveMovePair(s, temp, final, a, b); e != ErrCode::Ok)
        return e;
    if (a.isRoot || b.isRoot || !S_ISREG(a.st.st_mode) || b.ambiguous)
        return ErrCode::AccessDenied;
    std::string tempName = a.LastName(), finalName = b.LastName();
    struct stat old = b.st;
    if (b.lastExists) {
        // Only a file is replaced: a directory, a FIFO, a socket or a device in the way, or a
        // link that does not lead to a file beneath the root, stays as it is.
        if (S_ISLNK(old.st_mode) && !s.FollowLink(*b.drive, b.RelPath(), old))
            return ErrCode::AccessDenied;
        if (!S_ISREG(old.st_mode))
            return ErrCode::AccessDenied;
        if (!(old.st_mode & S_IWUSR) && !overProtected)
            return ErrCode::AccessDenied;
        if (s.shares.IsOpen(EntryId(s, b)))
            return ErrCode::SharingViolation;
    }
    // The new file takes the old one's owner (where allowed) and mode, and its data is on
    // the disk before the rename makes it the file.
    Fd tempFd(::openat(a.parent.Get(), tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat tst {};
    if (!tempFd.Valid() || ::fstat(tempFd.Get(), &tst) != 0 || IdOf(tst) != IdOf(a.st))
        return ErrCode::AccessDenied;
    if (b.lastExists) {
        if (::fchown(tempFd.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return ErrorFromErrno(errno);
        if (::fchmod(tempFd.Get(), old.st_mode & 07777) != 0)
            return ErrorFromErrno(errno);
    }
    if (::fsync(tempFd.Get()) != 0)
        return ErrorFromErrno(errno, ErrContext::Write);
    int r;
    if (b.lastExists) {
        r = ::renameat(a.parent.Get(), tempName.c_str(), b.parent.Get(), finalName.c_str());
        if (r == 0)
            s.fallbackAttrs.erase(IdOf(b.st));
    } else {
        // A file made meanwhile under the final name is kept.
        r = ::renameat2(a.parent.Get(), tempName.c_str(), b.parent.Get(), finalName.c_str(),
                        RENAME_NOREPLACE);
        if (r != 0 && errno == EINVAL) {
            r = ::linkat(a.parent.Get(), tempName.c_str(), b.parent.Get(), finalName.c_str(), 0);
            if (r == 0)
                r = ::unlinkat(a.parent.Get(), tempName.c_str(), 0);
        }
    }
    if (r != 0)
        return ErrorFromErrno(errno, ErrContext::Create);
    s.index.Removed(a.parent.Get(), a.parentId, tempName);
    s.index.Added(b.parent.Get(), b.parentId, finalName);
    // The rename itself reaches the disk with the directory.
    Fd dir(::openat(b.parent.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid())
        ::fsync(dir.Get());
    return ErrCode::Ok;
}

Err DosServices::MakeDir(P path) {
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [](auto& v, auto& p) { return v.MakeDir(p); }))
        return fe;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e == ErrCode::Ok || r.ambiguous)
        return ErrCode::AccessDenied; // a name that matches case-blind is taken
    if (e != ErrCode::FileNotFound)
        return e;
    if (r.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    std::string name = r.LastName();
    if (::mkdirat(r.parent.Get(), name.c_str(), 0777) != 0)
        return ErrorFromErrno(errno, ErrContext::Create);
    s.index.Added(r.parent.Get(), r.parentId, name);
    return ErrCode::Ok;
}

Err DosServices::RemoveDir(P path) {
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [&](auto& v, auto& p) { return RemoveDisketteDir(s, v, p); }))
        return fe;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e == ErrCode::FileNotFound)
        return ErrCode::PathNotFound;
    if (e != ErrCode::Ok)
        return e;
    if (r.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    if (r.isRoot)
        return ErrCode::AccessDenied;
    if (!S_ISDIR(r.st.st_mode))
        return ErrCode::PathNotFound;
    if (!(r.st.st_mode & S_IWUSR))
        return ErrCode::AccessDenied;
    if (IsCurrentSomewhere(s, IdOf(r.st)))
        return ErrCode::CurrentDirectory;
    std::string name = r.LastName();
    if (::unlinkat(r.parent.Get(), name.c_str(), AT_REMOVEDIR) != 0)
        return ErrorFromErrno(errno);
    s.index.Removed(r.parent.Get(), r.parentId, name);
    s.fallbackAttrs.erase(IdOf(r.st));
    return ErrCode::Ok;
}

Err DosServices::GetAttributes(P path, std::uint8_t& attr) {
    HostState& s = *state_;
    attr = 0;
    if (Err fe; s.OnDiskette(path, fe, [&](auto& v, auto& p) { return v.GetAttributes(p, attr); }))
        return fe;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e != ErrCode::Ok)
        return e;
    if (r.isRoot) {
        attr = Attr::Directory;
        return ErrCode::Ok;
    }
    struct stat st = r.st;
    if (S_ISLNK(st.st_mode) && !s.FollowLink(*r.drive, r.RelPath(), st))
        st = r.st;
    attr = s.AttributesOf(*r.drive, r.parent.Get(), r.LastName(), st);
    return ErrCode::Ok;
}

Err DosServices::SetAttributes(P path, std::uint8_t attr) {
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [&](auto& v, auto& p) { return v.SetAttributes(p, attr); }))
        return fe;
    if (attr & (Attr::Volume | Attr::Directory))
        return ErrCode::AccessDenied;
    if (attr & ~0x27)
        return ErrCode::AccessDenied;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e != ErrCode::Ok)
        return e;
    if (r.drive->spec.readOnly)
        return ErrCode::WriteProtected;
    if (r.isRoot)
        return ErrCode::AccessDenied;
    std::string name = r.LastName();
    struct stat st = r.st;
    int dirFd = r.parent.Get();
    if (S_ISLNK(st.st_mode)) {
        // A link's own bits live in the fallback table; read-only has no meaning on it.
        s.fallbackAttrs[IdOf(st)] = attr & (Attr::Hidden | Attr::System | Attr::Archive);
        return ErrCode::Ok;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return ErrCode::AccessDenied;
    std::uint8_t bits = attr & (Attr::Hidden | Attr::System | Attr::Archive);
    bool dotHidden = !name.empty() && name[0] == '.';
    std::uint8_t dotBit = dotHidden ? Attr::Hidden : 0;
    std::uint8_t plain = S_ISREG(st.st_mode) ? Attr::Archive : 0;
    auto stored = s.StoredBits(*r.drive, dirFd, name, st);
    bool wantRo = (attr & Attr::ReadOnly) != 0;
    bool isRo = !(st.st_mode & S_IWUSR);
    // Store the bits first, while the entry may still be writable; nothing is stored when
    // the bits are what an entry without a stored value shows anyway.
    if (stored ? *stored != bits : (bits & ~dotBit) != plain) {
        Err se = s.StoreBits(*r.drive, dirFd, name, st, bits);
        if (se != ErrCode::Ok)
            return se;
    }
    if (wantRo != isRo) {
        mode_t mode = st.st_mode & 07777;
        mode = wantRo ? (mode & ~mode_t(0222)) : (mode | (0222 & ~s.umask));
        // Never through a link that took the entry's place since it was resolved.
        if (::fchmodat(dirFd, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == EOPNOTSUPP ? ErrCode::AccessDenied : ErrorFromErrno(errno);
    }
    return ErrCode::Ok;
}

Err DosServices::Identity(P path, HostId& id) {
    HostState& s = *state_;
    if (Err fe; s.OnDiskette(path, fe, [&](auto& v, auto& p) { return v.Identity(p, id); }))
        return fe;
    Resolved r;
    Err e = s.Resolve(path, {}, false, r);
    if (e != ErrCode::Ok)
        return e;
    id = EntryId(s, r);
    return ErrCode::Ok;
}

Err DosServices::IsSameOrInside(P dir, P path, bool& inside) {
    HostState& s = *state_;
    inside = false;
    if (Err fe; DisketteInside(s, dir, path, inside, fe))
        return fe;
    Resolved a, b;
    Err e = s.Resolve(dir, {}, false, a);
    if (e != ErrCode::Ok)
        return e;
    Err eb = s.Resolve(path, {}, false, b);
    // A path not made yet is inside when its parent is.
    bool missing = eb == ErrCode::FileNotFound && !b.ambiguous;
    if (eb != ErrCode::Ok && !missing)
        return eb;
    HostId target = IdOf(a.st);
    if (!missing && IdOf(b.st) == target) {
        inside = true;
        return ErrCode::Ok;
    }
    // Walk up by ".." descriptors from the parent, comparing identities.
    Fd cur(::openat(b.parent.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0; cur.Valid() && depth < 4096; ++depth) {
        struct stat st {};
        if (::fstat(cur.Get(), &st) != 0)
            break;
        if (IdOf(st) == target) {
            inside = true;
            break;
        }
        Fd up(::openat(cur.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat ust {};
        if (!up.Valid() || ::fstat(up.Get(), &ust) != 0 || IdOf(ust) == IdOf(st))
            break;
        cur = std::move(up);
    }
    return ErrCode::Ok;
}

} // namespace platform::dos
