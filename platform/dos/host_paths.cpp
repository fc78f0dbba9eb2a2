// DOS path resolution on host drives: text first ("." and ".." never reach the host), then a
// walk from the root descriptor one component at a time, exact name first, then case-blind.
#include "platform/dos/host_state.h"

#include "platform/dos/wildcard.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::dos {

std::string Resolved::RelPath() const {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty())
            s += '/';
        s += p;
    }
    return s;
}

std::string Resolved::DosPath() const {
    std::string s;
    s += drive ? drive->spec.letter : '?';
    s += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            s += '\\';
        s += parts[i];
    }
    return s;
}

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Splits into components, resolving "." and ".." as text (clamped at the root).
void AddComponents(std::string_view rest, std::vector<std::string>& parts) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSep(rest[i]))
            ++i;
        std::size_t j = i;
        while (j < rest.size() && !IsSep(rest[j]))
            ++j;
        if (j > i) {
            std::string_view c = rest.substr(i, j - i);
            if (c == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (c != ".") {
                parts.emplace_back(c);
            }
        }
        i = j;
    }
}

} // namespace

bool HostState::LookupName(DriveRecord& d, int dirFd, const HostId& dirId, std::string& name,
                           struct stat& st, bool& ambiguous) {
    ambiguous = false;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOENT || d.spec.caseSensitive)
        return false;
    std::vector<std::string> matches;
    index.Lookup(dirFd, dirId, name, matches);
    if (matches.size() > 1) {
        ambiguous = true;
        errno = ENOENT;
        return false;
    }
    if (matches.size() == 1 &&
        ::fstatat(dirFd, matches[0].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        name = matches[0];
        return true;
    }
    errno = ENOENT;
    return false;
}

Err HostState::Resolve(std::string_view path, std::string_view base, bool wildcardsLast,
                       Resolved& r) {
    if (Err e = ResolveText(path, base, wildcardsLast, r); e != ErrCode::Ok) return e;
    DriveRecord* d = r.drive;
    if (d->kind != DriveKind::Host || !d->root.Valid()) return ErrCode::NotReady;
    return ResolveOnHost(wildcardsLast, r);
}

Err HostState::ResolveText(std::string_view path, std::string_view base, bool wildcardsLast,
                           Resolved& r) {
    r = Resolved{};
    if (path.empty())
        return ErrCode::PathNotFound;
    char letter = 0;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        char c = path[0];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return ErrCode::InvalidDrive;
        letter = FoldAscii(c);
        rest = path.substr(2);
    } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        return ErrCode::PathNotFound; // a network path
    }
    // The base, when given, stands in for the current directory.
    std::vector<std::string> baseParts;
    char baseLetter = 0;
    if (!base.empty() && base.size() >= 2 && base[1] == ':') {
        baseLetter = FoldAscii(base[0]);
        AddComponents(base.substr(2), baseParts);
    }
    if (!letter)
        letter = baseLetter ? baseLetter : current;
    DriveRecord* d = Drive(letter);
    if (!d)
        return ErrCode::InvalidDrive;
    r.drive = d;
    if (!rest.empty() && IsSep(rest[0]))
        r.parts.clear();
    else if (baseLetter == letter)
        r.parts = baseParts;
    else
        r.parts = d->cwd;
    r.parts.reserve(r.parts.size() + 4); // most paths are a few parts: one allocation
    AddComponents(rest, r.parts);
    r.isRoot = r.parts.empty();

    // Text checks: wildcards, component and path lengths.
    std::size_t total = d->spec.hostPath.size();
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        const auto& p = r.parts[i];
        bool last = i + 1 == r.parts.size();
        if (HasWildcards(p) && !(last && wildcardsLast))
            return ErrCode::WildcardsNotAllowed;
        if (p.size() > 255)
            return ErrCode::NameTooLong;
        total += 1 + p.size();
    }
    if (total >= 4096)
        return ErrCode::PathTooLong;
    return ErrCode::Ok;
}

Err HostState::ResolveOnHost(bool wildcardsLast, Resolved& r) {
    DriveRecord* d = r.drive;

    // The directories on the way in one call when each is there under its exact name and
    // none is a link: the walk below would find the same directory. Anything else (a name
    // found only case-blind, a link, a missing part) takes the walk, with its own errors.
    if (r.parts.size() >= 2) {
        std::string way;
        for (std::size_t i = 0; i + 1 < r.parts.size(); ++i) {
            if (i)
                way += '/';
            way += r.parts[i];
        }
        struct open_how how {};
        how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        Fd parent(int(::syscall(SYS_openat2, d->root.Get(), way.c_str(), &how, sizeof how)));
        struct stat pst {};
        if (parent.Valid() && ::fstat(parent.Get(), &pst) == 0)
            return ResolveLast(*d, std::move(parent), IdOf(pst), wildcardsLast, r);
    }

    Fd dir(::openat(d->root.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return ErrorFromErrno(errno, ErrContext::Directory);
    HostId dirId = d->rootId;
    if (r.isRoot) {
        r.lastExists = true;
        ::fstat(dir.Get(), &r.st);
        r.parentId = dirId;
        r.parent = std::move(dir);
        return ErrCode::Ok;
    }
    for (std::size_t i = 0; i + 1 < r.parts.size(); ++i) {
        bool ambiguous = false;
        struct stat st {};
        if (!LookupName(*d, dir.Get(), dirId, r.parts[i], st, ambiguous))
            return errno == EACCES ? ErrCode::AccessDenied : ErrCode::PathNotFound;
        if (!S_ISDIR(st.st_mode))
            return ErrCode::PathNotFound; // a file or a link on the way
        Fd next(::openat(dir.Get(), r.parts[i].c_str(),
                         O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        if (!next.Valid())
            return ErrorFromErrno(errno == ENOENT ? ENOTDIR : errno, ErrContext::Directory);
        dir = std::move(next);
        dirId = IdOf(st);
    }
    return ResolveLast(*d, std::move(dir), dirId, wildcardsLast, r);
}

Err HostState::ResolveLast(DriveRecord& drive, Fd dir, const HostId& dirId, bool wildcardsLast,
                           Resolved& r) {
    DriveRecord* d = &drive;
    r.parent = std::move(dir);
    r.parentId = dirId;
    if (wildcardsLast && HasWildcards(r.parts.back()))
        return ErrCode::Ok;
    bool ambiguous = false;
    if (LookupName(*d, r.parent.Get(), dirId, r.parts.back(), r.st, ambiguous)) {
        r.lastExists = true;
        return ErrCode::Ok;
    }
    r.ambiguous = ambiguous;
    if (errno != ENOENT)
        return ErrorFromErrno(errno, ErrContext::Other);
    return ErrCode::FileNotFound;
}

long OpenBeneath(int dirFd, const std::string& relPath, std::uint64_t flags,
                 std::uint64_t resolve) {
    // Another process renaming all the time could keep the walk failing: the tries are
    // bounded, and the last EAGAIN is the answer then.
    constexpr int Tries = 64;
    struct open_how how {};
    how.flags = flags;
    how.resolve = resolve | RESOLVE_BENEATH;
    long fd = -1;
    for (int i = 0; i < Tries; ++i) {
        fd = ::syscall(SYS_openat2, dirFd, relPath.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    return fd;
}

bool HostState::FollowLink(DriveRecord& d, const std::string& rel, struct stat& target,
                           std::string* hostPath) {
    long fd = OpenBeneath(d.root.Get(), rel, O_PATH | O_CLOEXEC, RESOLVE_NO_MAGICLINKS);
    if (fd < 0)
        return false; // leads out, dangles, or openat2 is missing: not followed
    bool ok = ::fstat(int(fd), &target) == 0 && S_ISREG(target.st_mode);
    if (ok && hostPath) {
        // Where the link leads, as the kernel resolved it beneath the root.
        char buf[PATH_MAX];
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        ssize_t n = ::readlink(self.c_str(), buf, sizeof buf);
        ok = n > 0 && std::size_t(n) < sizeof buf && buf[0] == '/';
        if (ok)
            hostPath->assign(buf, std::size_t(n));
    }
    ::close(int(fd));
    return ok;
}

} // namespace platform::dos
