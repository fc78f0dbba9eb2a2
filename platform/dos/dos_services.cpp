// The DOS services over the drive map: start-up drives, current directories, paths, drive
// state, labels, free space and host-path mapping. Files, entries and searches live in the
// host_*.cpp files.
#include "platform/dos/dos_services.h"

#include "platform/dos/environment.h"
#include "platform/dos/host_state.h"
#include "platform/dos/wildcard.h"
#include "platform/fat/fat_volume.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::dos {

namespace {

// Offers DOS-style drive, path and label calls over host directories and diskette images, all
// working on one shared state object. Start-up makes sure that the program's and the starting
// directory can be reached through a drive, then sets the current drive and directory. Later calls
// find the drive record first and then go either to the FAT volume or to the host directory behind
// it. Host paths are put into canonical form if they exist and are otherwise used as given, which
// matters because drive roots are compared as text.
std::string RealOrSame(const std::string& p) {
    char buf[PATH_MAX];
    if (::realpath(p.c_str(), buf))
        return buf;
    return p;
}

// The components of host path p below root, or false when root is not a prefix.
bool Below(const std::string& root, const std::string& p, std::vector<std::string>& parts) {
    parts.clear();
    // The root needs its own case: it already ends in a slash, so the general test would look for
    // a second one and reject /home.
    if (root == "/") {
        if (p.empty() || p[0] != '/')
            return false;
    } else if (p.compare(0, root.size(), root) != 0 ||
               (p.size() > root.size() && p[root.size()] != '/')) {
        // The character after the prefix must be a slash. Otherwise /home/user would count as
        // lying below /home/u.
        return false;
    }
    std::string rest = root == "/" ? p.substr(1) : p.substr(root.size());
    std::size_t i = 0;
    while (i < rest.size()) {
        // Runs of slashes are skipped, so a//b/ gives the two components a and b.
        while (i < rest.size() && rest[i] == '/')
            ++i;
        std::size_t j = rest.find('/', i);
        if (j == std::string::npos)
            j = rest.size();
        if (j > i)
            parts.push_back(rest.substr(i, j - i));
        i = j;
    }
    return true;
}

// The host drive with the longest canonical root that holds host path p.
DriveRecord* Covering(HostState& s, const std::string& p, std::vector<std::string>& parts) {
    DriveRecord* best = nullptr;
    std::size_t bestLen = 0;
    std::vector<std::string> tmp;
    for (auto& [letter, d] : s.drives) {
        // An empty root would match every absolute path, so drives without one are passed over.
        if (d.kind != DriveKind::Host || d.canonicalRoot.empty())
            continue;
        // With roots /home and /home/u, the path /home/u/x belongs to the second, with x as its
        // only component. On equal lengths the drive met first stays.
        if (Below(d.canonicalRoot, p, tmp) && (!best || d.canonicalRoot.size() > bestLen)) {
            best = &d;
            bestLen = d.canonicalRoot.size();
            parts = tmp;
        }
    }
    return best;
}

// The option wins over the process's own working directory, and / is the last resort.
std::string StartDirectory(const DosOptions& o) {
    if (!o.startDirectory.empty())
        return RealOrSame(o.startDirectory);
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf))
        return buf;
    return "/";
}

std::string ProgramPathOf(const DosOptions& o) {
    return o.programPath.empty() ? ExecutableHostPath() : o.programPath;
}

std::string ProgramDir(const DosOptions& o) {
    std::string p = ProgramPathOf(o);
    if (p.empty()) return {};
    p = RealOrSame(p);
    auto slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

} // namespace

DosServices::DosServices(DriveMap map, DosOptions options)
    : state_(std::make_unique<HostState>(std::move(map), std::move(options))) {
    HostState& s = *state_;
    std::string start = StartDirectory(s.options);
    std::string program = ProgramDir(s.options);
    // The program's and the start-up directory are always DOS paths.
    for (const std::string& need : {program, start}) {
        if (need.empty())
            continue;
        std::vector<std::string> parts;
        if (Covering(s, need, parts))
            continue;
        // The first free letter from D on is taken; if none is left, the directory stays without a
        // drive.
        for (char l = 'D'; l <= 'Z'; ++l) {
            if (s.drives.count(l))
                continue;
            DriveRecord d;
            d.kind = DriveKind::Host;
            d.spec.letter = l;
            d.spec.hostPath = need;
            // The root is opened on the record inside the map, because d has been moved from.
            auto& rec = s.drives.emplace(l, std::move(d)).first->second;
            s.OpenRoot(rec);
            break;
        }
    }
    std::vector<std::string> parts;
    if (DriveRecord* d = Covering(s, start, parts)) {
        s.current = d->spec.letter;
        d->cwd = parts;
    } else {
        // Without a covering drive, C is preferred, then the first mapped drive. With no drives at
        // all the letter is still C, and calls on it then depend on what Drive finds.
        s.current = s.drives.count('C') ? 'C' : (s.drives.empty() ? 'C' : s.drives.begin()->first);
    }
}

// Defined here, where HostState is complete, as deleting it through the unique_ptr requires.
DosServices::~DosServices() = default;

std::unique_ptr<DosServices> DosServices::FromEnvironment(std::string& error,
                                                          DosOptions options) {
    const char* env = std::getenv("DOS_DRIVES");
    // An empty DOS_DRIVES counts as unset and gives the default map.
    std::string text = env && *env ? std::string(env) : DefaultDriveMapText();
    // This must be read before options is moved into the new object.
    std::string start = StartDirectory(options);
    const char* home = std::getenv("HOME");
    DriveMap map;
    if (!ParseDriveMap(text, start, home ? home : "/", map, error))
        return nullptr;
    return std::make_unique<DosServices>(std::move(map), std::move(options));
}

void DosServices::ForceNoAttributeStore(bool on) { state_->forceNoStore = on; }
std::uint64_t DosServices::NameIndexBuilds() const {
    return state_->index.Builds();
}

// The output is filled even on failure: it holds the DOS path if a drive was found, otherwise the
// text that was passed in. Callers must therefore go by the returned code.
Err DosServices::Normalize(P path, unsigned flags, std::string& out, P base) {
    Resolved r;
    bool wild = (flags & PathFlag::Wildcards) != 0;
    Err fe = 0;
    if (fat::FatVolume* v = state_->Diskette(path, base, wild, r, fe)) {
        // The volume gets the components only after the text checks passed, and the path is built
        // afterwards so that it shows any change made to them.
        if (!fe)
            fe = v->Normalize(r.parts, wild);
        out = r.drive ? r.DosPath() : std::string(path);
        return fe;
    }
    Err e = state_->Resolve(path, base, (flags & PathFlag::Wildcards) != 0, r);
    out = r.drive ? r.DosPath() : std::string(path);
    return e;
}

std::vector<char> DosServices::MappedDrives() {
    std::vector<char> v;
    for (auto& [l, d] : state_->drives)
        v.push_back(l);
    return v;
}

Err DosServices::GetDriveStatus(char drive, DriveStatus& st) {
    DriveRecord* d = state_->Drive(drive);
    if (!d)
        return ErrCode::InvalidDrive;
    st = DriveStatus{};
    st.letter = d->spec.letter;
    st.kind = d->kind;
    st.readOnly = d->spec.readOnly;
    st.hostPath = d->spec.hostPath;
    if (d->kind == DriveKind::Host) {
        st.deviceType = 5;
        st.flags = d->spec.caseSensitive ? DriveFlag::CaseSensitive : 0;
        st.ready = d->root.Valid();
    } else {
        // A missing image is passed as size -1, which keeps it apart from an image file of 0
        // bytes.
        DisketteType t = DisketteTypeOf(d->spec.capacity, d->imagePresent
                                                              ? std::int64_t(d->imageStat.st_size)
                                                              : -1);
        st.deviceType = t.dosType;
        st.flags = DriveFlag::Removable | DriveFlag::ChangeLine;
        st.ready = d->imagePresent;
    }
    return ErrCode::Ok;
}

char DosServices::CurrentDrive() { return state_->current; }

Err DosServices::SetCurrentDrive(char drive) {
    DriveRecord* d = state_->Drive(drive);
    if (!d)
        return ErrCode::InvalidDrive;
    // Only the mapping is checked, so a drive without a disk can still become current.
    state_->current = d->spec.letter;
    return ErrCode::Ok;
}

// Drive 0 means the current one. The path is built from the remembered components without checking
// that the directory still exists.
Err DosServices::CurrentDirectory(char drive, std::string& dir) {
    DriveRecord* d = state_->Drive(drive ? drive : state_->current);
    if (!d)
        return ErrCode::InvalidDrive;
    Resolved r;
    r.drive = d;
    r.parts = d->cwd;
    dir = r.DosPath();
    return ErrCode::Ok;
}

// Each drive has its own current directory. Without selectDrive only that of the named drive
// changes, and the current drive stays. On failure neither is touched.
Err DosServices::ChangeDirectory(P path, bool selectDrive) {
    Resolved r;
    Err fe = 0;
    if (fat::FatVolume* v = state_->Diskette(path, {}, false, r, fe)) {
        std::uint8_t attr = 0;
        // A bad drive or a missing disk is reported as such; the next test turns the other
        // failures, including a path that names a file, into PathNotFound.
        if (fe == ErrCode::InvalidDrive || (!fe && (fe = v->Normalize(r.parts, false)) == ErrCode::NotReady))
            return fe;
        if (fe || v->GetAttributes(r.parts, attr) || !(attr & Attr::Directory))
            return ErrCode::PathNotFound;
        r.drive->cwd = r.parts;
        if (selectDrive)
            state_->current = r.drive->spec.letter;
        return ErrCode::Ok;
    }
    Err e = state_->Resolve(path, {}, false, r);
    if (e == ErrCode::InvalidDrive || e == ErrCode::NotReady)
        return e;
    if (e != ErrCode::Ok || !r.lastExists || !S_ISDIR(r.st.st_mode))
        return ErrCode::PathNotFound;
    r.drive->cwd = r.parts;
    if (selectDrive)
        state_->current = r.drive->spec.letter;
    return ErrCode::Ok;
}

int DosServices::ChangeState(char drive) {
    DriveRecord* d = state_->Drive(drive);
    if (!d || d->kind != DriveKind::Diskette)
        return Change::Unknown; // no change line: re-picking always re-reads
    int st = Change::Unchanged;
    // CheckImage updates the record it is given, so the old identity is saved here and put back
    // after the call.
    struct stat before = d->imageStat;
    bool present = d->imagePresent;
    state_->CheckImage(*d, st);
    // Only RefreshIfChanged takes the new identity; asking twice gives the same answer.
    d->imageStat = before;
    d->imagePresent = present;
    return st;
}

Err DosServices::RefreshIfChanged(char drive, int threshold, bool& changed) {
    changed = false;
    DriveRecord* d = state_->Drive(drive);
    if (!d)
        return ErrCode::InvalidDrive;
    int st = Change::Unknown;
    if (d->kind == DriveKind::Diskette)
        state_->CheckImage(*d, st);
    // A threshold of 0 or less never refreshes. Raising the threshold demands a higher change
    // state before anything is dropped.
    if (st >= threshold && threshold > 0) {
        // The volume is dropped before the label is read again, and the current directory returns
        // to the root because the old one may not exist on the new disk.
        state_->DropVolume(d->spec.letter);
        d->cwd.clear();
        state_->LoadLabel(*d);
        changed = true;
    }
    return ErrCode::Ok;
}

void DosServices::RescanDrives() {
    for (auto& [l, d] : state_->drives) {
        if (d.kind == DriveKind::Host) {
            bool was = d.root.Valid();
            struct stat st {};
            bool now = ::stat(d.spec.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            // The root is reopened if the directory appeared or vanished, or if another one now
            // stands at the same path, as after deleting and recreating it. Otherwise the open
            // handle is kept and only the label is read again.
            if (now != was || (now && IdOf(st) != d.rootId)) {
                d.root.Reset();
                state_->OpenRoot(d);
            } else {
                state_->LoadLabel(d);
            }
        } else {
            int ignored = 0;
            state_->CheckImage(d, ignored);
            state_->LoadLabel(d);
        }
    }
}

Err DosServices::FreeSpace(char drive, std::uint64_t& total, std::uint64_t& free) {
    // Both results are 0 if the call fails before reaching the volume or the host figures.
    total = free = 0;
    DriveRecord* d = state_->Drive(drive ? drive : state_->current);
    if (!d)
        return ErrCode::InvalidDrive;
    if (fat::FatVolume* v = state_->VolumeOf(d->spec.letter))
        return v->FreeSpace(total, free);
    if (d->kind != DriveKind::Host || !d->root.Valid())
        return ErrCode::NotReady;
    struct statvfs v {};
    if (::fstatvfs(d->root.Get(), &v) != 0)
        return ErrorFromErrno(errno);
    // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes make 4,096,000. They are
    // widened before multiplying so that large disks do not overflow.
    total = std::uint64_t(v.f_blocks) * v.f_frsize;
    // f_bavail leaves out blocks reserved for privileged users, so free can be less than the
    // unused space.
    free = std::uint64_t(v.f_bavail) * v.f_frsize;
    return ErrCode::Ok;
}

Err DosServices::GetLabel(char drive, std::string& label) {
    label.clear();
    DriveRecord* d = state_->Drive(drive ? drive : state_->current);
    if (!d)
        return ErrCode::InvalidDrive;
    // Diskette labels come from the volume itself; for host drives the copy loaded into the drive
    // record is returned.
    if (fat::FatVolume* v = state_->VolumeOf(d->spec.letter))
        return v->GetLabel(label);
    if (!d->root.Valid())
        return ErrCode::NotReady;
    label = d->label;
    return ErrCode::Ok;
}

Err DosServices::SetLabel(char drive, P label) {
    DriveRecord* d = state_->Drive(drive ? drive : state_->current);
    if (!d)
        return ErrCode::InvalidDrive;
    if (fat::FatVolume* v = state_->VolumeOf(d->spec.letter))
        return d->spec.readOnly ? ErrCode::WriteProtected : v->SetLabel(label);
    if (d->kind != DriveKind::Host || !d->root.Valid())
        return ErrCode::NotReady;
    if (d->spec.readOnly)
        return ErrCode::WriteProtected;
    // The limit is 11 bytes, so a 12-byte label is refused rather than cut.
    if (label.size() > 11)
        return ErrCode::NameTooLong;
    // Reading bytes as unsigned lets those from 80h up pass, where a signed char would be negative
    // and count as a control character. Spaces are allowed.
    for (unsigned char c : label)
        if (c < 0x20 || std::string_view("*?./\\|<>\":+=,;[]").find(char(c)) !=
                            std::string_view::npos)
            return ErrCode::InvalidCharacters;
    return state_->SaveLabel(*d, label);
}

Err DosServices::HostPathOf(P dosPath, std::string& hostPath) {
    Resolved r;
    Err e = state_->Resolve(dosPath, {}, false, r);
    // This comes before the error check so that a path on a diskette gives AccessDenied whatever
    // Resolve returned; BuildRequest passes that code on for a working directory.
    if (r.drive && r.drive->kind == DriveKind::Diskette)
        return ErrCode::AccessDenied; // a host program cannot reach into an image
    if (e != ErrCode::Ok || !r.lastExists)
        return ErrCode::PathNotFound;
    if (S_ISLNK(r.st.st_mode)) {
        // A host path through the link would lead wherever it points. Only a link to a
        // regular file beneath the root is followed, as the file services follow it; one
        // that leads out, dangles or names a directory is a file that cannot be opened.
        struct stat target {};
        return state_->FollowLink(*r.drive, r.RelPath(), target, &hostPath)
                   ? ErrCode::Ok
                   : ErrCode::AccessDenied;
    }
    std::string root = r.drive->canonicalRoot;
    std::string rel = r.RelPath();
    // A root of / already ends in the separator, so x below it becomes /x and not //x; the drive's
    // own root gives just the root path.
    hostPath = rel.empty() ? root : (root == "/" ? "/" + rel : root + "/" + rel);
    return ErrCode::Ok;
}

std::string DosServices::ProgramHostPath() {
    return ProgramPathOf(state_->options);
}

Err DosServices::DosPathOfHost(P hostPath, std::string& dosPath) {
    std::string p(hostPath);
    if (p.empty() || p[0] != '/')
        return ErrCode::PathNotFound;
    // Resolve the existing prefix through the host, keep the missing rest as text.
    std::string canon = RealOrSame(p);
    std::vector<std::string> parts;
    DriveRecord* d = Covering(*state_, canon, parts);
    if (!d) {
        // Told apart for the user: a path that is there (or a file not made yet in a
        // directory that is) but lies on no drive.
        struct stat st {};
        const std::string dir = canon.substr(0, std::max<std::size_t>(canon.rfind('/'), 1));
        const bool there = ::stat(canon.c_str(), &st) == 0 || ::stat(dir.c_str(), &st) == 0;
        return there ? ErrCode::InvalidDrive : ErrCode::PathNotFound;
    }
    Resolved r;
    r.drive = d;
    r.parts = parts;
    dosPath = r.DosPath();
    return ErrCode::Ok;
}

std::size_t DosServices::OpenHandleCount() {
    // Volumes keep their own handle counts, which are added to the state's. A diskette drive that
    // was never used has no volume and adds nothing.
    std::size_t n = state_->openHandles;
    for (auto& [letter, v] : state_->volumes)
        n += v->OpenHandles();
    return n;
}
std::size_t DosServices::OpenSearchCount() { return state_->openSearches; }

} // namespace platform::dos
