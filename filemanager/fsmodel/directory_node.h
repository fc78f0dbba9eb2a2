// DirectoryNode: one directory of a drive's lazily read tree, over the DOS layer. It knows its
// subdirectories (kept sorted case-blind), whether it has any, how many operations hold it
// or a node below it, its drive and the attribute mask that decides which subdirectories
// count; and it lists, searches, deletes, renames, makes directories and sets attributes and
// times. Every question and failure goes through FileErrorHook, every change out as a notice.
#pragma once

#include "filemanager/fsmodel/file_item.h"
#include "filemanager/fsmodel/file_item_list.h"
#include "kit/core/dos_file_stream.h"
#include "kit/dos/dos_layer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norp {

class DosDrive;
struct ProgressRecord;

// Search attributes of subdirectory scans: hidden and system left out, or all of them.
constexpr std::uint16_t MaskVisibleDirectories = 0x31;
constexpr std::uint16_t MaskAllDirectories = 0x37;
// Tree walks for copy, move and delete read every subdirectory, whatever a view shows.
constexpr std::uint16_t WalkMask = 0x37;
// Added to a mask, only directories are returned.
constexpr std::uint16_t SubdirectoriesOnly = 0x1000;
// Every file of a directory, hidden and system ones included.
constexpr std::uint16_t AllFilesMask = 0x27;
// The attribute value that takes read-only, hidden and system away.
constexpr std::uint8_t UnprotectedAttributes = 0;

class DirectoryNode : public FileItem {
public:
    // A node for the subdirectory name of parent (nil parent: the root of drive, named
    // after it, attributes 11h). Nil when parent has no subdirectory of that name. Tests
    // whether the new node has subdirectories under mask; its children are not read.
    static std::unique_ptr<DirectoryNode> Make(std::string_view name, DirectoryNode* parent,
                                               DosDrive* drive, std::uint16_t mask);
    ~DirectoryNode() override;
    DirectoryNode(const DirectoryNode&) = delete;
    DirectoryNode& operator=(const DirectoryNode&) = delete;

    bool hasSubdirectories = false; // the last search under attributeMask found one
    std::uint16_t busyCount = 0;    // operations holding this node or one below it
    DosDrive* drive = nullptr;      // not owned
    int lastChange = 0;             // index of the last insertion, or net change of a rescan
    std::uint16_t attributeMask = MaskVisibleDirectories;

    // --- The tree --------------------------------------------------------------------------
    // A copy under newParent: fields, own name, idle; with its subtree when withChildren.
    std::unique_ptr<DirectoryNode> Clone(DirectoryNode* newParent, bool withChildren) const;
    // The node for subdirectory name of this node, not inserted (reports op 29 when the
    // directory cannot be found again as one).
    std::unique_ptr<DirectoryNode> NewChild(std::string_view name);
    // Links a child in at its sorted place (before the first name >= its own); lastChange
    // := its index. Returns the child, nil (lastChange 0) for a nil child.
    DirectoryNode* InsertChild(std::unique_ptr<DirectoryNode> child);
    // Unlinks and frees a child, sending command (when not 0) with it first. A busy child
    // is never freed: false, nothing changed. hasSubdirectories := children remain.
    bool RemoveChild(DirectoryNode* child, std::uint16_t command);
    // Rebuilds the children: the idle ones are freed; with read, the subdirectories found
    // under searchMask (attributeMask when 0) come in (busy children kept, not doubled).
    // lastChange := net change of the nodes below; CmdNodeRescanned when notify. False when
    // the directory could not be read whole (the children read so far stay).
    bool Rescan(bool read, bool notify, std::uint16_t searchMask = 0);
    // Changes the mask of this node and its subtree, keeping read levels read and unread ones
    // unread; false when the mask already was that value.
    bool ApplyMask(std::uint16_t newMask);
    // The first child whose name is the same under SameName, nil when none.
    DirectoryNode* FindChild(std::string_view childName) const;
    bool HasChildren() const { return !children_.empty(); }
    // The children in chain order.
    std::span<const std::unique_ptr<DirectoryNode>> Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // The child at a 0-based position, nil past the end.
    DirectoryNode* ChildAt(int index) const;
    // The position of a child, -1 when it is not one.
    int IndexOfChild(const DirectoryNode* child) const;
    bool IsRoot() const { return parent == nullptr; }

    // --- Busy marks ------------------------------------------------------------------------
    // busyCount += 1; at 0 -> 1 the parent is locked too.
    void Lock();
    // busyCount -= 1 (nothing at 0); at 1 -> 0 the parent is unlocked too.
    void Unlock();
    bool IsBusy() const { return busyCount != 0; }

    // --- Searching and listing -------------------------------------------------------------
    // Starts a search of "this path\pattern" with the attribute word (low byte admits, high
    // byte requires); true when an entry was found.
    bool FindFirst(std::string_view pattern, std::uint16_t attrWord, kit::SearchRecord& rec);
    // The next entry; false at the end, where the search is over.
    bool FindNext(kit::SearchRecord& rec);
    // Ends a search left before its end.
    void FindClose(kit::SearchRecord& rec);
    // Every file (no directories) matching pattern, tagged, in reading order. Nil after a
    // report: op 13 when the list overflows, op 5 with this path when the directory could
    // not be read whole.
    std::unique_ptr<FileItemList> ListFiles(std::string_view pattern, std::uint16_t attrWord);
    // The entry named name (a node for a directory, not inserted), nil when none.
    std::unique_ptr<FileItem> GetEntry(std::string_view entryName);
    // Reads the attributes of an entry of this directory.
    kit::DosError GetAttributes(const FileItem& item, std::uint8_t& attr);
    // True unless the attribute read says file not found (2).
    bool Exists(const FileItem& item, std::uint8_t& attr);
    // Names compare exactly on a case-sensitive drive, else case-blind.
    bool SameName(std::string_view a, std::string_view b) const;

    // --- Changing entries ------------------------------------------------------------------
    // Erases a file (then marks it deleted) or removes an empty child directory (then
    // RemoveChild with CmdDirectoryRemoved: the node is gone afterwards).
    kit::DosError DeleteEntry(FileItem& item);
    // Deletes the tagged items (entries of this directory), asking for protected ones
    // (ops 22-24) and reporting failures (op 6). False when nothing was tagged, on Cancel
    // or when the user refused every item.
    bool DeleteFiles(FileItemList& list, ProgressRecord& progress);
    // Deletes child with everything below it (read from disk with WalkMask).
    bool DeleteTree(DirectoryNode* child, ProgressRecord& progress);
    // Takes read-only, hidden and system away from a protected item; 0 otherwise.
    kit::DosError Unprotect(FileItem& item);
    // Renames an entry of this directory in place (never moves, never replaces silently).
    kit::DosError RenameEntry(FileItem& item, std::string_view newName);
    // Makes subdirectory name on disk and inserts its node (CmdDirectoryCreated); nil after
    // a report (op 14).
    DirectoryNode* MakeSubdirectory(std::string_view childName);
    // Sets read-only, hidden, system and archive; the old ones come back on a failure.
    kit::DosError SetAttributes(FileItem& item, std::uint8_t attr);
    // Sets the packed time of a file; its attributes stay as they were.
    kit::DosError SetTime(FileItem& item, std::uint32_t packedTime);
    // Both, the time first for files (a directory's time is left alone); on a failure the
    // old attributes come back.
    kit::DosError SetAttributesAndTime(FileItem& item, std::uint8_t attr, std::uint32_t time);

    // --- Running ---------------------------------------------------------------------------
    // Starts a program entry with the parameter text.
    kit::DosError RunEntry(const FileItem& item, std::string_view parameters);
    // Optionally makes this directory current on its drive; path := the item's path
    // relative to the current directory.
    kit::DosError PrepareRun(const FileItem& item, std::string& path, bool changeDirectory);
    kit::DosError FinishRun(const FileItem& item, const std::string& path);

    // --- Streams (the caller owns the stream; failures reported, nil stream) ----------------
    // Create a file (deny all), open for reading (deny write), open for writing (deny write).
    int CreateStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);
    int OpenReadStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);
    int OpenWriteStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);
    // The buffered forms the text viewer reads through: create (deny write), read (deny
    // read), write (deny write).
    int CreateBufferedStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);
    int OpenReadBufferedStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);
    int OpenWriteBufferedStream(const FileItem& item, std::unique_ptr<kit::DosFileStream>& stream);

    // --- The copy engine (built by the operations library, called on the target) ---------
    // Copies or moves the tagged items of list (entries of one source directory) into this
    // directory, in batches read into memory. True when the walk reached the end of the list
    // and the last batch was not cancelled.
    bool CopyFiles(FileItemList& list, bool moving, ProgressRecord& progress);
    // Copies one file into this directory under newName. True when an open, read or memory
    // error stopped it.
    bool CopyFileAs(FileItem& item, std::string_view newName, ProgressRecord& progress);
    // Copies or moves the files and subdirectories of source into this directory; a source
    // that is this directory or lies above it is refused before anything is made. True when
    // everything went through.
    bool CopyTree(DirectoryNode* source, bool moving, ProgressRecord& progress);

    // --- Drops -----------------------------------------------------------------------------
    // Whether files dragged from source may be dropped here: not while either node or drive
    // is busy, not onto the same directory (host identity).
    bool AcceptsFiles(const DirectoryNode& source) const;
    // Whether the directory source may be dropped here: not while busy, not onto source
    // itself or a directory below it (host identity), not a root to be moved, not onto
    // source's own parent.
    bool AcceptsDirectory(const DirectoryNode& source, bool moving) const;

    // One notice with this node as info.
    void Notify(std::uint16_t command);

    void Classify() override; // always KindProgram

protected:
    DirectoryNode(std::string_view name, DirectoryNode* parent, std::uint8_t attributes,
                  std::uint32_t time, DosDrive* drive, std::uint16_t mask);
    DirectoryNode(const DirectoryNode& source, DirectoryNode* newParent, bool withChildren);

private:
    // Frees the idle children; returns the number of nodes freed.
    int DropIdleChildren();
    // Whether a search under mask finds a subdirectory.
    bool TestForSubdirectories(std::uint16_t mask);
    kit::DosError SetAttributesOnDisk(FileItem& item, std::uint8_t attr);
    kit::DosError RenameOntoExisting(FileItem& item, const std::string& from, const std::string& to,
                                     std::string_view newName);
    int OpenStream(const FileItem& item, std::uint16_t mode, int openFailedResult,
                   bool useStreamError, std::uint16_t op,
                   std::unique_ptr<kit::DosFileStream>& stream);

    std::vector<std::unique_ptr<DirectoryNode>> children_;
};

// The one concrete directory class over the DOS layer.
using DosDirectory = DirectoryNode;

// Nodes below node: children, their children and so on.
int CountTreeNodes(const DirectoryNode& node);
// a's full path begins with b's and a backslash follows.
bool IsInsidePath(const DirectoryNode& a, const DirectoryNode& b);
// a is not a root and its parent's path equals b's.
bool IsChildOf(const DirectoryNode& a, const DirectoryNode& b);
// Whether a and b are one host directory: the same drive and path, else the same device and
// inode (two letters on one directory, a link); false when either cannot be read.
bool SameHostDirectory(const DirectoryNode& a, const DirectoryNode& b);
// Whether the DOS path names the directory of node, by the same rule.
bool PathNamesDirectory(std::string_view path, const DirectoryNode& node);
// Whether the entry names ".", "..": the only names a directory scan skips.
bool IsDotEntry(std::string_view name);

} // namespace norp
