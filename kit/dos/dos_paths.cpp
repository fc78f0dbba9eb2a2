// Paths and current directories of the kit's DOS layer.
#include "kit/dos/dos_layer.h"

#include "platform/dos/wildcard.h"

namespace kit {

namespace dos = platform::dos;

// Leaves the last DOS error unchanged, so callers must use the returned code. Without services,
// out receives the path exactly as given, not made absolute.
DosError NormalizePath(std::string_view path, unsigned options, std::string& out,
                       std::string_view base) {
    if (!dos::HaveServices()) {
        out = std::string(path);
        return dos::ErrCode::InvalidDrive;
    }
    unsigned flags = (options & PathWildcards) ? dos::PathFlag::Wildcards : 0;
    DosError e = dos::Services().Normalize(path, flags, out, base);
    if (e == dos::ErrCode::WildcardsNotAllowed)
        e = WildcardsNotAllowedError; // the code the path validator expects
    return e;
}

// Cuts after the last backslash, slash or colon, then at the last dot: "C:\A\B.TAR.GZ" gives
// "C:\A\", "B.TAR" and ".GZ", and "C:B.TXT" gives "C:" as the directory. A leading dot starts no
// extension, so ".PROFILE" is all name. ".." needs its own test because its last dot isn't at
// position 0.
void SplitPath(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
    auto sep = path.find_last_of("\\/:");
    std::string_view d = sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1);
    std::string_view rest = sep == std::string_view::npos ? path : path.substr(sep + 1);
    auto dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || rest == "..") {
        name = std::string(rest);
        ext.clear();
    } else {
        name = std::string(rest.substr(0, dot));
        ext = std::string(rest.substr(dot));
    }
    dir = std::string(d);
}

// An empty path becomes "\" and a bare "C:" becomes the root "C:\".
std::string AddTrailingBackslash(std::string_view path) {
    std::string p(path);
    if (p.empty() || (p.back() != '\\' && p.back() != '/' && !(p.size() == 2 && p[1] == ':')))
        p += '\\';
    else if (p.size() == 2 && p[1] == ':')
        p += '\\';
    return p;
}

std::string StripTrailingBackslash(std::string_view path) {
    std::string p(path);
    // Three characters is the length of "C:\", so longer paths lose one separator and a drive root
    // keeps its own.
    if (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    return p;
}

std::string RelativeToCurrentDirExpanded(std::string_view path) {
    std::string full;
    NormalizePath(path, 0, full);
    // The trailing backslash makes the match end at a whole directory name: with "C:\WORK\"
    // current, "C:\WORK\A.TXT" gives "A.TXT" but "C:\WORKS\A.TXT" doesn't match. The current
    // directory itself isn't longer than the prefix and comes back unchanged.
    std::string cur = AddTrailingBackslash(CurrentDirOfDrive(0));
    if (full.size() > cur.size() && dos::EqualsNoCase(std::string_view(full).substr(0, cur.size()), cur))
        return full.substr(cur.size());
    return std::string(path);
}

std::string CurrentDirOfDrive(char drive) {
    std::string dir;
    if (dos::HaveServices())
        dos::Services().CurrentDirectory(drive, dir);
    return dir;
}

DosError ChangeDir(std::string_view path) {
    if (!dos::HaveServices())
        return dos::ErrCode::InvalidDrive;
    std::string p(path);
    if (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    // Passes true so that the drive is selected as well; Drive::ChangeDirectory passes false.
    DosError e = dos::Services().ChangeDirectory(p, true);
    SetDosError(e);
    return e;
}

} // namespace kit
