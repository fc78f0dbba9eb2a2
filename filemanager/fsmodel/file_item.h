// FileItem: one directory entry (a file, or the directory part of a directory node) as the
// model last read it, with its tag, attributes, size, time and name, and its kind of icon.
#pragma once

#include "kit/core/object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norp {

class DirectoryNode;

// The kind of an entry; it selects the entry's icon.
enum FileKind : std::uint8_t {
    KindProgram = 0, // .EXE .COM .BAT without hidden, volume or directory bits; every node
    KindText = 1,    // .TXT .DOC .INI .SCR without volume or directory bits
    KindOther = 2,
    KindSystem = 3,  // system bit set and not a program
    KindPicture = 4, // .BMP .DIB .PCX .JPG .JPEG without volume or directory bits
};

// DOS attribute bits as the model keeps them.
namespace FileAttr {
constexpr std::uint8_t ReadOnly = 0x01;
constexpr std::uint8_t Hidden = 0x02;
constexpr std::uint8_t System = 0x04;
constexpr std::uint8_t Volume = 0x08;
constexpr std::uint8_t Directory = 0x10;
constexpr std::uint8_t Archive = 0x20;
constexpr std::uint8_t Protection = 0x07; // read-only, hidden, system: "protected"
constexpr std::uint8_t Changeable = 0x27; // the bits SetAttributes may change
} // namespace FileAttr

class FileItem : public kit::Object {
public:
    // A new entry; classifies it (a directory node classifies itself again as a program).
    FileItem(std::string_view name, DirectoryNode* parent, std::uint8_t attributes,
             std::uint64_t size, std::uint32_t time);
    // A copy of every field of source with its own name, under newParent.
    FileItem(const FileItem& source, DirectoryNode* newParent);
    ~FileItem() override;

    bool tagged = false;             // marked for the next file operation
    bool changed = false;            // set by every mutator; the file list redraws and clears it
    bool deleted = false;            // erased from disk; the entry keeps its real name
    std::uint8_t attributes = 0;     // FileAttr bits
    std::uint8_t kind = KindOther;   // a FileKind
    DirectoryNode* parent = nullptr; // the containing node; nil for a root or a detached item
    std::uint64_t size = 0;          // bytes (0 for directories)
    std::uint32_t time = 0;          // packed DOS date (high word) and time (low word)
    std::string name;                // the on-disk name; a root's is the drive text, "C:"

    // Sets kind from the extension and the attributes.
    virtual void Classify();
    // Marks the entry as erased: deleted and changed set, the name kept.
    virtual void MarkDeleted();
    // The path built from the parent chain: "C:" for a root, "C:\DOS\EDIT.COM" below.
    virtual std::string GetPath() const;
    // The canonical name and extension of the entry (from GetFullPath).
    virtual std::string GetName() const;
    // The absolute canonical path; a root's name unchanged ("C:").
    virtual std::string GetFullPath() const;

    // The path the DOS layer takes for the entry itself: a root's with its backslash ("C:\",
    // since "C:" alone names the drive's current directory), else GetPath.
    std::string DosPath() const;
    // From the last "." to the end, dot included; empty without a dot.
    std::string GetExtension() const;
    // Takes a new name; changed := true.
    void SetName(std::string_view newName);
    // Changes read-only, hidden, system and archive to those of value; re-classifies.
    void SetAttributes(std::uint8_t value);
    // Takes a new packed time; changed := true.
    void SetDateTime(std::uint32_t value);
    // Flips the tag; changed := true.
    void ToggleTag();

    bool IsDirectory() const { return (attributes & FileAttr::Directory) != 0; }
    bool IsProtected() const { return (attributes & FileAttr::Protection) != 0; }
};

// The extension tests of the kinds (case-blind), with their attribute conditions.
bool IsProgramFile(const FileItem& item);
bool IsTextFile(const FileItem& item);
bool IsPictureFile(const FileItem& item);

} // namespace norp
