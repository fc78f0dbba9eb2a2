// Diskette drives go to the FAT12 file services: the volume of each diskette drive, made on
// first use, and the test that tells which calls it serves.
#include "platform/dos/host_state.h"
#include "platform/fat/fat_volume.h"
#include "platform/dos/wildcard.h"

namespace platform::dos {

// Routes calls on diskette drives to a FAT volume object, which is created when a drive is first
// used and then kept in the state. Diskette picks the drive and checks the path, and the functions
// below it handle moves, containment and directory removal on top of that. A null volume or a
// false result tells the caller that the call does not belong to a diskette and that host code has
// to serve it. The destructor is defined here because destroying the owned volumes needs their
// complete type.
HostState::~HostState() = default;

// The state keeps ownership of the returned volume. DropVolume leaves the map entry in place, so
// the pointer stays usable after a media change.
fat::FatVolume* HostState::VolumeOf(char letter) {
    DriveRecord* d = Drive(letter);
    if (!d || d->kind != DriveKind::Diskette)
        return nullptr;
    auto& v = volumes[d->spec.letter];
    if (!v) {
        v = std::make_unique<fat::FatVolume>(d->spec.hostPath, d->spec.letter, d->spec.readOnly,
                                             &shares);
        // Our own writes are no media change.
        v->onWrite = [d](const struct stat& st) {
            d->imageStat = st;
            d->imagePresent = true;
        };
    }
    return v.get();
}

void HostState::DropVolume(char letter) {
    if (auto it = volumes.find(letter); it != volumes.end())
        it->second->Drop();
}

// A drive in path wins over one in base, and the current drive is the last choice. When the result
// is null, r and e are untouched; otherwise e must be checked before r is used.
fat::FatVolume* HostState::Diskette(std::string_view path, std::string_view base,
                                    bool wildcardsLast, Resolved& r, Err& e) {
    char letter = current;
    if (path.size() >= 2 && path[1] == ':')
        letter = path[0];
    else if (base.size() >= 2 && base[1] == ':')
        letter = base[0];
    fat::FatVolume* v = VolumeOf(letter);
    if (!v)
        return nullptr;
    e = Resolve(path, base, wildcardsLast, r);
    // The text checks passed when only the host part refused: the volume takes it from here.
    if (e == ErrCode::NotReady && r.drive && r.drive->kind == DriveKind::Diskette)
        e = ErrCode::Ok;
    return v;
}

namespace {

bool OnDisketteDrive(HostState& s, std::string_view path, char& letter) {
    letter = path.size() >= 2 && path[1] == ':' ? FoldAscii(path[0]) : s.current;
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    return s.VolumeOf(letter) != nullptr;
}

// Compares the first count components without regard to case; a count of 0 always matches.
bool SameParts(const std::vector<std::string>& a, const std::vector<std::string>& b,
               std::size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!EqualsNoCase(a[i], b[i]))
            return false;
    return true;
}

} // namespace

// False means that neither path is on a diskette and e was not set; true means that e holds the
// outcome.
bool DisketteMove(HostState& s, std::string_view from, std::string_view to, Err& e,
                  const std::function<Err(fat::FatVolume&, std::vector<std::string>&,
                                          std::vector<std::string>&)>& call) {
    char la = 0, lb = 0;
    bool da = OnDisketteDrive(s, from, la), db = OnDisketteDrive(s, to, lb);
    if (!da && !db)
        return false;
    Resolved a, b;
    Err ea = 0, eb = 0;
    fat::FatVolume* va = s.Diskette(from, {}, false, a, ea);
    fat::FatVolume* vb = s.Diskette(to, {}, false, b, eb);
    // This catches a diskette paired with a host drive as well as two different diskettes. A
    // failure in the source path is reported first.
    if (!va || !vb || a.drive != b.drive) {
        e = ea ? ea : ErrCode::NotSameDevice;
        return true;
    }
    // The call runs only if both paths resolved.
    e = ea ? ea : eb ? eb : call(*va, a.parts, b.parts);
    return true;
}

bool DisketteInside(HostState& s, std::string_view dir, std::string_view path, bool& inside,
                    Err& e) {
    inside = false;
    char la = 0, lb = 0;
    bool da = OnDisketteDrive(s, dir, la), db = OnDisketteDrive(s, path, lb);
    if (!da && !db)
        return false;
    Resolved a, b;
    Err ea = 0, eb = 0;
    fat::FatVolume* va = s.Diskette(dir, {}, false, a, ea);
    fat::FatVolume* vb = s.Diskette(path, {}, false, b, eb);
    e = ErrCode::Ok;
    if (!va || !vb || a.drive != b.drive)
        return true; // different drives: never inside
    if ((e = ea ? ea : va->Normalize(a.parts, false)))
        return true;
    eb = eb ? eb : vb->Normalize(b.parts, false);
    // The path may name something that does not exist yet, so a missing file is no error here.
    if (eb && eb != ErrCode::FileNotFound) {
        e = eb;
        return true;
    }
    // Whole components are compared: \X holds \X\Y and \X itself, but not \XY. A root directory
    // has no components and so holds everything on its drive.
    inside = SameParts(a.parts, b.parts, a.parts.size());
    return true;
}

Err RemoveDisketteDir(HostState& s, fat::FatVolume& v, std::vector<std::string>& parts) {
    // Normalize works on a copy, leaving the caller's components alone.
    std::vector<std::string> spelled = parts;
    if (Err e = v.Normalize(spelled, false))
        return e == ErrCode::FileNotFound ? ErrCode::PathNotFound : e;
    // Removal is refused when a drive on this volume has the directory, or one below it, as its
    // current directory. The root is exempt from this test, since its empty path would match each
    // of them.
    for (auto& [letter, d] : s.drives)
        if (d.kind == DriveKind::Diskette && s.VolumeOf(letter) == &v && !spelled.empty() &&
            d.cwd.size() >= spelled.size() && SameParts(d.cwd, spelled, spelled.size()))
            return ErrCode::CurrentDirectory;
    return v.RemoveDir(spelled);
}

} // namespace platform::dos
