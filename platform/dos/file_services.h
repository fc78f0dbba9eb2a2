// The DOS file services: paths, directory search, files and handles, attributes, labels and
// free space, all answering DOS error codes. Callers never see a host path, errno or descriptor.
#pragma once

#include "platform/dos/errors.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// The host identity of an entry: device and inode (key 0 on host drives).
struct HostId {
    std::uint64_t dev = 0, ino = 0, key = 0;
    auto operator<=>(const HostId&) const = default;
};

// A hash of host identities, for unordered containers.
struct HostIdHash {
    std::size_t operator()(const HostId& id) const noexcept {
        return std::size_t((id.ino ^ (id.dev << 40) ^ (id.dev >> 24) ^ (id.key << 20)) *
                           0x9E3779B97F4A7C15ull);
    }
};

// Attribute bits as DOS reports them.
namespace Attr {
constexpr std::uint8_t ReadOnly = 0x01;
constexpr std::uint8_t Hidden = 0x02;
constexpr std::uint8_t System = 0x04;
constexpr std::uint8_t Volume = 0x08;
constexpr std::uint8_t Directory = 0x10;
constexpr std::uint8_t Archive = 0x20;
} // namespace Attr

// One entry found by a directory search.
struct SearchRec {
    std::uint8_t attr = 0;
    std::uint32_t time = 0; // packed local time, date in the high word
    std::uint64_t size = 0; // 0 for directories
    std::string name;       // the on-disk bytes, long form
    HostId id;
    bool link = false; // a link that is not followed (leads out, dangles or names a directory)
};

enum class Create { OpenExisting, CreateOrTruncate, CreateNew };
enum class Whence { Begin, Current, End };

// Open-mode byte: bits 0-2 access, bits 4-6 sharing.
namespace Mode {
constexpr std::uint8_t Read = 0x00;
constexpr std::uint8_t Write = 0x01;
constexpr std::uint8_t ReadWrite = 0x02;
constexpr std::uint8_t Compatibility = 0x00;
constexpr std::uint8_t DenyAll = 0x10;
constexpr std::uint8_t DenyWrite = 0x20;
constexpr std::uint8_t DenyRead = 0x30;
constexpr std::uint8_t DenyNone = 0x40;
} // namespace Mode

// Path options of Normalize.
namespace PathFlag {
constexpr unsigned LongDirectory = 0x002; // accepted; results are always long and canonical
constexpr unsigned LongAll = 0x004;       // accepted; results are always long and canonical
constexpr unsigned Wildcards = 0x008;     // wildcards allowed in the last component
constexpr unsigned Exists = 0x100;        // accepted; the result code always tells existence
constexpr unsigned TrueName = 0x200;      // accepted; the result is always the true name
} // namespace PathFlag

// Search attribute word: low byte admits, high byte requires.
constexpr std::uint16_t SubdirectoriesOnly = 0x1000;

// The backend side of an open file; File forwards to it. Backends and wrappers implement it.
class FileHandle {
public:
    virtual ~FileHandle() = default;
    virtual Err Read(void* buffer, std::size_t count, std::size_t& done) = 0;
    virtual Err Write(const void* buffer, std::size_t count, std::size_t& done) = 0;
    virtual Err Seek(std::int64_t offset, Whence from, std::uint64_t& position) = 0;
    virtual Err Size(std::uint64_t& size) = 0;
    virtual Err SetSize(std::uint64_t size) = 0;
    virtual Err GetTime(std::uint32_t& packed) = 0;
    virtual Err SetTime(std::uint32_t packed) = 0;
    virtual Err Commit() = 0;
    virtual Err Close() = 0;
    virtual std::string Path() const = 0; // the DOS path it was opened by, normalised
    // Moves up to count bytes of source, from its position to this file's position, inside
    // the host, holes kept: at most dataLimit bytes of data, while holes cost nothing. done is
    // how far both positions moved; a failure sets sourceFailed when reading failed. A count
    // of 0 tells whether the two files can be copied so: 1 (invalid function) when they
    // cannot, and the caller moves the bytes itself.
    virtual Err CopyFrom(FileHandle& source, std::uint64_t count, std::uint64_t dataLimit,
                         std::uint64_t& done, bool& sourceFailed) {
        (void)source, (void)count, (void)dataLimit, (void)sourceFailed;
        done = 0;
        return ErrCode::InvalidFunction;
    }
    // Gives a file made by CreateUnnamed its name in its directory, once it is complete:
    // attr's bits are stored on it first (nothing when they are what a new file shows
    // anyway), then the time set is applied. 80 when the name (or a case-blind match) exists;
    // the file stays unnamed then. 1 for any other file.
    virtual Err LinkAs(std::string_view name, std::uint8_t attr) {
        (void)name, (void)attr;
        return ErrCode::InvalidFunction;
    }
};

// An open file. Move-only; a file still open when destroyed is closed (errors dropped).
class File {
public:
    File() = default;
    explicit File(std::unique_ptr<FileHandle> handle) : handle_(std::move(handle)) {}
    File(File&&) noexcept = default;
    File& operator=(File&& other) noexcept;
    ~File();

    bool IsOpen() const { return handle_ != nullptr; }
    // Reads up to count bytes; 0 bytes at the end of the file is not an error.
    Err Read(void* buffer, std::size_t count, std::size_t& done);
    // Writes all bytes or returns the count written and the error (39 when the disk is full).
    // A write of 0 bytes sets the file's size to the current position, as DOS does.
    Err Write(const void* buffer, std::size_t count, std::size_t& done);
    Err Seek(std::int64_t offset, Whence from, std::uint64_t& position);
    Err Seek(std::uint64_t position); // from the beginning
    Err Size(std::uint64_t& size);
    Err SetSize(std::uint64_t size);
    Err GetTime(std::uint32_t& packed);
    Err SetTime(std::uint32_t packed); // applied at Close, after the last write
    Err Commit();
    Err LinkAs(std::string_view name, std::uint8_t attr); // FileHandle::LinkAs
    // Copies from source inside the host (FileHandle::CopyFrom); 1 when the two cannot.
    Err CopyFrom(File& source, std::uint64_t count, std::uint64_t dataLimit, std::uint64_t& done,
                 bool& sourceFailed);
    // Closes; the handle is gone whatever the result. Closing a closed File gives 6.
    Err Close();
    std::string Path() const;

    // For wrappers (the fault injector) that interpose on an open handle.
    std::unique_ptr<FileHandle> Release() { return std::move(handle_); }

private:
    std::unique_ptr<FileHandle> handle_;
};

// Backend state of one open search.
class SearchState {
public:
    virtual ~SearchState() = default;
};

// One open directory search. Closes in its destructor.
class Search {
public:
    Search() = default;
    Search(Search&&) noexcept = default;
    Search& operator=(Search&&) noexcept = default;
    ~Search() = default;

    bool IsOpen() const { return state != nullptr; }
    void Close() { state.reset(); }

    // Host names no DOS path can address (holding '\', '*' or '?'), left out of this search.
    std::uint64_t skipped = 0;
    std::unique_ptr<SearchState> state; // the backend's; nobody else touches it
    std::string directory;              // the searched directory, normalised
};

// Backend state of a held directory.
class HeldDirectoryState {
public:
    virtual ~HeldDirectoryState() = default;
};

// A directory resolved once and held for making new files in it (FileServices::HoldDirectory),
// for the length of one operation: while held it stays that directory, wherever it is moved.
// Released by Close or in its destructor; files made in it may outlive it.
class HeldDirectory {
public:
    HeldDirectory() = default;
    HeldDirectory(HeldDirectory&&) noexcept = default;
    HeldDirectory& operator=(HeldDirectory&&) noexcept = default;
    ~HeldDirectory() = default;

    bool IsOpen() const { return state != nullptr; }
    void Close() { state.reset(); }

    std::shared_ptr<HeldDirectoryState> state; // the backend's; nobody else touches it
    std::string directory;                     // the held directory, normalised
};

// Kinds of drive the map gives.
enum class DriveKind { None, Host, Diskette };

// Drive flags.
namespace DriveFlag {
constexpr std::uint16_t CaseSensitive = 0x0001;
constexpr std::uint16_t Removable = 0x0200;
constexpr std::uint16_t ChangeLine = 0x0400;
constexpr std::uint16_t Stale = 0x0800;
} // namespace DriveFlag

// What the services know of a drive letter.
struct DriveStatus {
    char letter = 0;
    DriveKind kind = DriveKind::None;
    std::uint8_t deviceType = 0; // DOS device type: 5 host drive; 0, 1, 2, 7 diskettes
    std::uint16_t flags = 0;     // DriveFlag bits (Stale is the kit's)
    bool ready = false;          // the host root or the image exists
    bool readOnly = false;       // mapped with `ro`
    std::string hostPath;        // the configured host path (root directory or image)
};

// Media change states.
namespace Change {
constexpr int Unchanged = 0;
constexpr int Unknown = 1;
constexpr int Changed = 2;
} // namespace Change

class FileServices {
public:
    using P = std::string_view;
    virtual ~FileServices() = default;

    // Paths. out is the absolute canonical long form, also on errors where one can be made.
    virtual Err Normalize(P path, unsigned flags, std::string& out, P base = {}) = 0;

    // Directory search.
    virtual Err FindFirst(P pattern, std::uint16_t attrWord, Search& search, SearchRec& rec) = 0;
    virtual Err FindNext(Search& search, SearchRec& rec) = 0;
    virtual void FindClose(Search& search) = 0;

    // Files and directories.
    virtual Err Open(P path, std::uint8_t mode, Create how, std::uint8_t attr, File& file) = 0;
    virtual Err Erase(P path) = 0;
    virtual Err Rename(P from, P to) = 0;
    // Renames temp over final. Only a file is replaced (a link to a file beneath the root is
    // replaced itself); anything else in the way gives 5. The new file takes the old one's
    // mode and, where allowed, its owner; its data reaches the disk before the rename, the
    // directory after it.
    virtual Err Replace(P temp, P final, bool overProtected) = 0;
    virtual Err MakeDir(P path) = 0;
    virtual Err RemoveDir(P path) = 0;
    virtual Err GetAttributes(P path, std::uint8_t& attr) = 0;
    virtual Err SetAttributes(P path, std::uint8_t attr) = 0;
    virtual Err Identity(P path, HostId& id) = 0;
    virtual Err IsSameOrInside(P dir, P path, bool& inside) = 0;
    virtual Err FreeSpace(char drive, std::uint64_t& total, std::uint64_t& free) = 0;
    virtual Err GetLabel(char drive, std::string& label) = 0;
    virtual Err SetLabel(char drive, P label) = 0;
    // A new file made exclusively in dir: prefix, then digits filling the base name to eight
    // (4 hex digits after a 4-byte prefix, 3 decimal digits after a 5-byte one), then ".TMP".
    // attr's hidden, system and archive bits are stored on it.
    virtual Err CreateTemp(P dir, P prefix, File& file, std::string& path,
                           std::uint8_t attr = 0) = 0;
    // Holds dir for making new files in it by CreateUnnamed. 1 where the host cannot make a
    // file without a name there (diskettes): CreateTemp serves then.
    virtual Err HoldDirectory(P dir, HeldDirectory& held) {
        (void)dir;
        held.Close();
        return ErrCode::InvalidFunction;
    }
    // A new file for name in a held directory, without a name, open for reading and writing,
    // that nobody sees until File::LinkAs names it; closed unnamed, it is gone, even when the
    // program is killed. 80 when an entry of that name (or, on a case-blind drive, a
    // case-blind match) is there, and nothing is made. In a directory that was empty when
    // held, only the names made in it through the layer are known here: one another process
    // made since is found by LinkAs. 1 where the file system cannot make one: CreateTemp
    // serves then.
    virtual Err CreateUnnamed(HeldDirectory& dir, P name, File& file) {
        (void)dir, (void)name;
        file.Close();
        return ErrCode::InvalidFunction;
    }

    // Drives and current directories (the process working directory never changes).
    virtual std::vector<char> MappedDrives() = 0;         // letters in order
    virtual Err GetDriveStatus(char drive, DriveStatus& status) = 0; // 15 when unmapped
    virtual char CurrentDrive() = 0;                      // 'A'..'Z'
    virtual Err SetCurrentDrive(char drive) = 0;
    // The current directory of a drive (0 = the current drive), "C:\WORK" form.
    virtual Err CurrentDirectory(char drive, std::string& dir) = 0;
    // Makes path the current directory of its drive; selectDrive also makes its drive current.
    virtual Err ChangeDirectory(P path, bool selectDrive) = 0;
    virtual int ChangeState(char drive) = 0;
    // When the change state reaches threshold: drop the medium's state, reset the current
    // directory to the root, re-read the label and set changed.
    virtual Err RefreshIfChanged(char drive, int threshold, bool& changed) = 0;
    // Re-checks readiness of every drive (a root or image that appeared or vanished).
    virtual void RescanDrives() = 0;

    // Host paths, for starting programs only: the host path of a DOS path on a host drive
    // (3 when it cannot be resolved, 5 inside a diskette image or for a link that leads out
    // of the root, dangles or names a directory; a link to a regular file beneath the root
    // gives that file's path), and the DOS path of a host
    // path through the host drive with the longest root prefix (when none covers it: 15 for a
    // path that exists on the host or whose directory does, else 3).
    virtual Err HostPathOf(P dosPath, std::string& hostPath) = 0;
    virtual Err DosPathOfHost(P hostPath, std::string& dosPath) = 0;

    // The host path of the running program the services were set up for (its folder is
    // always a DOS path): the one given to the services, else /proc/self/exe.
    virtual std::string ProgramHostPath() = 0;

    // Leak checks.
    virtual std::size_t OpenHandleCount() = 0;
    virtual std::size_t OpenSearchCount() = 0;
};

// The services the process uses, installed once at start-up (and by ScopedDriveMap in tests).
// Returns the previous one. Services() must not be called before one is installed.
FileServices* InstallServices(FileServices* services);
FileServices& Services();
bool HaveServices();

// Whether a text holds '*' or '?'.
bool HasWildcards(std::string_view text);

// A name typed for a new entry: 41 for '\ / : " < > |', a byte below 20h, empty, only blanks,
// "." or ".."; 42 over 255 bytes; 46 for wildcards. 0 when acceptable.
Err CheckNewName(std::string_view name);

} // namespace platform::dos
