// Parsing DOS_DRIVES into the drive map.
#include "platform/dos/drive_map.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace platform::dos {

// Turns the text of DOS_DRIVES into a list of DriveSpec entries and answers lookups by letter.
// ParseDriveMap cuts the text with SplitEntries, reads the letter, the options and the host path
// of each piece in that order, makes the path absolute with Expand, then asks the host what is
// there to tell a diskette image from a host drive. Parsing stops at the first malformed entry.
// Find compares letters exactly, and the parser stores capitals, so callers must pass a capital.
const DriveSpec* DriveMap::Find(char letter) const {
    for (const auto& d : drives)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

// Only an absolute XDG_DATA_HOME is used. The "~/" of the other choice is left in the text,
// because ParseDriveMap expands it with the home it is given.
std::string DefaultDriveMapText() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string data;
    if (xdg && *xdg == '/')
        data = xdg;
    else
        data = "~/.local/share";
    return "A:[1440]=" + data + "/norp/a.img;C:=/";
}

namespace {

// Splits at ';' where ";;" stands for a literal ';'.
std::vector<std::string> SplitEntries(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "C:=/a;;b;D:=/c" gives the two entries "C:=/a;b" and "D:=/c".
        if (text[i] == ';') {
            if (i + 1 < text.size() && text[i + 1] == ';') {
                cur += ';';
                ++i;
                continue;
            }
            out.push_back(cur);
            cur.clear();
        } else {
            cur += text[i];
        }
    }
    // The last piece is added even when empty, so the result has at least one entry.
    out.push_back(cur);
    return out;
}

// Only "~" and "~/" mean the home; "~name/x" is taken as a path relative to base.
std::string Expand(std::string_view path, std::string_view base, std::string_view home) {
    if (path.size() >= 2 && path.substr(0, 2) == "~/")
        return std::string(home) + std::string(path.substr(1));
    if (path == "~")
        return std::string(home);
    if (!path.empty() && path[0] == '/')
        return std::string(path);
    std::string b(base);
    if (b.empty() || b.back() != '/')
        b += '/';
    return b + std::string(path);
}

bool EndsWithImage(const std::string& p) {
    if (p.size() < 4)
        return false;
    std::string ext = p.substr(p.size() - 4);
    for (auto& c : ext)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".img" || ext == ".ima";
}

} // namespace

bool ParseDriveMap(std::string_view text, std::string_view relativeBase, std::string_view home,
                   DriveMap& map, std::string& error) {
    // After a failure the map still holds the entries accepted before the bad one.
    map.drives.clear();
    std::set<char> letters;
    std::set<std::string> images;
    auto entries = SplitEntries(text);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        std::string where = "DOS_DRIVES: entry " + std::to_string(i + 1) + ": ";
        // The size test keeps a wholly empty value from ending here; it fails the next check
        // instead.
        if (e.empty() && entries.size() > 1 && i + 1 == entries.size())
            break; // a trailing ';'
        if (e.size() < 3 || e[1] != ':' || !std::isalpha(static_cast<unsigned char>(e[0]))) {
            error = where + "expected a drive letter and ':'";
            return false;
        }
        DriveSpec spec;
        spec.letter = char(std::toupper(static_cast<unsigned char>(e[0])));
        std::size_t pos = 2;
        if (e[pos] == '[') {
            auto close = e.find(']', pos);
            if (close == std::string::npos) {
                error = where + "missing ']'";
                return false;
            }
            std::string opts = e.substr(pos + 1, close - pos - 1);
            std::size_t start = 0;
            // The "<=" lets an empty last option be seen: "[ro,]" comes round with start 3 and
            // size 3, and is refused as unknown option ''.
            while (start <= opts.size()) {
                auto comma = opts.find(',', start);
                std::string opt = opts.substr(start, comma == std::string::npos
                                                         ? std::string::npos
                                                         : comma - start);
                if (opt == "ro")
                    spec.readOnly = true;
                else if (opt == "case")
                    spec.caseSensitive = true;
                else if (opt == "360" || opt == "1200" || opt == "720" || opt == "1440")
                    spec.capacity = std::atoi(opt.c_str());
                else if (opt.rfind("label=", 0) == 0)
                    spec.label = opt.substr(6);
                else {
                    error = where + "unknown option '" + opt + "'";
                    return false;
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            pos = close + 1;
        }
        if (pos >= e.size() || e[pos] != '=') {
            error = where + "expected '='";
            return false;
        }
        std::string host = e.substr(pos + 1);
        if (host.empty()) {
            error = where + "empty host path";
            return false;
        }
        spec.hostPath = Expand(host, relativeBase, home);
        // The size test keeps the root "/" from being stripped to nothing.
        while (spec.hostPath.size() > 1 && spec.hostPath.back() == '/')
            spec.hostPath.pop_back();
        struct stat st {};
        bool exists = ::stat(spec.hostPath.c_str(), &st) == 0;
        // A capacity option decides first, then what exists on the host, and the extension only
        // when nothing exists. A missing "/d/new.img" is a diskette, but a directory of that name
        // is a host drive.
        if (spec.capacity != 0)
            spec.diskette = true;
        else if (exists)
            spec.diskette = S_ISREG(st.st_mode);
        else
            spec.diskette = EndsWithImage(spec.hostPath);
        if (spec.diskette && spec.caseSensitive) {
            error = where + "option 'case' is for host drives only";
            return false;
        }
        if (!letters.insert(spec.letter).second) {
            error = where + "drive " + std::string(1, spec.letter) + ": mapped twice";
            return false;
        }
        if (spec.diskette) {
            std::string key = spec.hostPath;
            // Device and inode catch one image reached by two names or links; a missing image can
            // only be compared by its path text.
            if (exists)
                key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
            if (!images.insert(key).second) {
                error = where + "two diskette drives on one image";
                return false;
            }
        }
        map.drives.push_back(std::move(spec));
    }
    return true;
}

// The option outranks the image size. Without one, a 360K image (368640 bytes) gets the 1.2M drive
// type, as such drives also read 360K diskettes, and sizes not listed get 1.44M.
DisketteType DisketteTypeOf(int capacityOption, std::int64_t imageSize) {
    switch (capacityOption) {
    case 360: return {1, 0};
    case 1200: return {2, 1};
    case 720: return {3, 2};
    case 1440: return {4, 7};
    default: break;
    }
    if (imageSize == 368640 || imageSize == 1228800)
        return {2, 1};
    return {4, 7};
}

} // namespace platform::dos
