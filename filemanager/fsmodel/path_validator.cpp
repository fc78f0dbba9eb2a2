// The path validator's check, its message and its data transfer.
#include "filemanager/fsmodel/path_validator.h"

#include "filemanager/app/stream_types.h"
#include "kit/core/type_registry.h"

#include "kit/dialogs/message_box.h"
#include "kit/dos/dos_layer.h"
#include "platform/dos/wildcard.h"

namespace norp {

namespace dos = platform::dos;

const std::array<std::string_view, 15> ValidatorMessages = {
    "",
    "\x03Invalid path or filename",
    "\x03"
    "File does not exist",
    "\x03You must specify an existing directory",
    "\x03The parent directory does not exist",
    "\x03"
    "File already exist",
    "\x03"
    "Directory already exists",
    "\x03Invalid path or filename",
    "\x03Only a drive and directory is required",
    "\x03You must specify a valid filename",
    "\x03You must specify a valid filename and extension",
    "\x03You cannot use wildcards (* and ?)",
    "\x03You can only use wildcards in the name or extension",
    "\x03Invalid drive",
    "\x03Status contains an unknown error code",
};

namespace {

constexpr std::uint8_t AttrDirectory = 0x10;
// Directories, hidden and system ones among them (a leading dot makes a name hidden).
constexpr std::uint16_t DirectorySearch = 0x16;
// Files of every kind but directories and labels, hidden ones among them.
constexpr std::uint16_t FileSearch = 0x27;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveRoot(std::string_view path) {
    return path.size() == 3 && path[1] == ':' && IsSeparator(path[2]);
}

// One search for the pattern; whether it found an entry, and whether that is a directory.
bool FindEntry(const std::string& pattern, std::uint16_t attr, bool& directory) {
    kit::SearchRecord rec;
    const bool found = kit::FindFirstEntry(pattern, attr, rec);
    directory = found && (rec.attr & AttrDirectory) != 0;
    kit::EndFind(rec);
    kit::ClearDosError();
    return found;
}

bool IsExistingDirectory(const std::string& path) {
    if (IsDriveRoot(path)) return true;
    std::uint8_t attr = 0;
    const bool dir = kit::GetFileAttributes(path, attr) == 0 && (attr & AttrDirectory) != 0;
    kit::ClearDosError();
    return dir;
}

} // namespace

PathValidator::PathValidator() : kit::FilterValidator(kit::CharRange(' ', 0xFF)) {}

PathValidator::PathValidator(std::uint16_t options) : PathValidator() {
    Options = options;
}

bool PathValidator::AcceptsText(std::string_view text) {
    Status = CheckPath(*this, text);
    return Status == PathStatus::Valid;
}

bool PathValidator::AcceptsInput(std::string& text, bool) {
    return kit::FilterValidator::AcceptsText(text);
}

void PathValidator::ReportInvalid() {
    const std::size_t index = Status < ValidatorMessages.size() ? Status : PathStatus::UnknownError;
    kit::MessageBox(kit::MessageRef(ValidatorMessages[index]), {},
                    kit::MessageError | kit::MessageOk);
}

void PathValidator::AdjustTransferText(std::string& text, int direction) {
    if (direction == kit::TransferSet && (Options & PathOption::ShowRelative)) {
        std::string absolute;
        if (kit::NormalizePath(text, kit::PathExists, absolute) == 0) {
            const std::string relative = kit::RelativeToCurrentDirExpanded(absolute);
            if (relative != absolute) text = relative;
        }
        kit::ClearDosError();
    } else if (direction == kit::TransferGet && (Options & PathOption::StoreAbsolute)) {
        std::string absolute;
        kit::NormalizePath(text, 0, absolute);
        kit::ClearDosError();
        if (!absolute.empty()) text = absolute;
    }
}

std::uint16_t CheckPath(const PathValidator& validator, std::string_view typed) {
    using namespace PathOption;
    const std::uint16_t options = validator.Options;
    const bool inDirectory = (options & EntryInDirectory) != 0;
    const bool namesFile = (options & NamesFile) != 0;
    const bool mustExist = (options & MustExist) != 0;
    const bool mustNotExist = (options & MustNotExist) != 0;

    std::string text(typed);
    if (text.empty()) return PathStatus::InvalidPath;
    if (inDirectory) {
        // The entry goes: what remains is the directory it lies in.
        if (IsSeparator(text.back())) text.pop_back();
        if (text.empty()) return PathStatus::InvalidPath;
        const std::size_t cut = text.find_last_of("\\/");
        if (cut == std::string::npos || cut == 0) return PathStatus::InvalidPath;
        // "C:\FOO" lies in the root "C:\", not in the current directory of C:.
        const bool rootSeparator = cut == 2 && text[1] == ':';
        text.resize(rootSeparator ? cut + 1 : cut);
    }

    unsigned normalize = kit::PathExists | kit::PathLongAll;
    if (inDirectory) normalize |= kit::PathLongDirectory;
    if (options & WildcardsAllowed) normalize |= kit::PathWildcards;
    std::string absolute;
    const kit::DosError error = kit::NormalizePath(text, normalize, absolute);
    kit::ClearDosError();
    std::string dir, name, ext;
    kit::SplitPath(absolute, dir, name, ext);

    switch (error) {
    case 0:
        // It exists: refused when it must not, as the file or the directory it is.
        if (mustNotExist)
            return IsExistingDirectory(absolute) ? PathStatus::DirectoryExists
                                                 : PathStatus::FileExists;
        break;
    case dos::ErrCode::FileNotFound:
        // The last part is missing. With EntryInDirectory that part is the directory itself.
        if (mustExist)
            return inDirectory ? PathStatus::ParentMissing
                   : namesFile ? PathStatus::FileMissing
                               : PathStatus::DirectoryMissing;
        break; // nothing is there: a free name
    case dos::ErrCode::PathNotFound:
        if (!mustExist) return PathStatus::InvalidPath;
        return inDirectory ? PathStatus::ParentMissing : PathStatus::DirectoryMissing;
    case dos::ErrCode::InvalidDrive:
        return PathStatus::InvalidDrive;
    case kit::WildcardsNotAllowedError:
        return PathStatus::NoWildcards;
    default:
        return PathStatus::InvalidPath;
    }

    if ((options & NeedsExtension) && ext.empty()) return PathStatus::NeedsNameAndExtension;
    if (!mustExist && !mustNotExist) return PathStatus::Valid;

    // The existence search.
    std::uint16_t status = mustNotExist ? PathStatus::FileExists : PathStatus::FileMissing;
    bool found = false;
    bool foundDirectory = false;
    if (inDirectory) {
        status += namesFile ? 1 : 2;
        found = IsExistingDirectory(absolute);
    } else if (!namesFile) {
        status += 1;
        if (name.empty() && ext.empty()) // a drive's root
            found = foundDirectory = true;
        else
            found = FindEntry(dir + name + ext, DirectorySearch, foundDirectory);
        // A file of that name is no directory; when a new one is wanted, it is in the way.
        if (found && !foundDirectory) {
            if (mustNotExist) return PathStatus::FileExists;
            found = false;
        }
    } else {
        const std::string pattern =
            (options & NeedsExtension) ? dir + name + ext : dir + name + ".*";
        // The file itself counts, also where the pattern cannot match it (".profile.*").
        found = (error == 0 && !dos::HasWildcards(name + ext) && !IsExistingDirectory(absolute)) ||
                FindEntry(pattern, FileSearch, foundDirectory);
    }
    if (mustNotExist) return found ? status : PathStatus::Valid;
    return found ? PathStatus::Valid : status;
}

bool RegisterPathValidatorType(kit::TypeRegistry& registry) {
    return registry.RegisterType<PathValidator>(StreamType::PathValidator);
}

} // namespace norp
