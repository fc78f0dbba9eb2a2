// DirectoryNode: construction, the child list, rescans and masks, busy marks, searches and
// file lists.
#include "filemanager/fsmodel/directory_node.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "kit/core/text.h"

#include <algorithm>

namespace norp {

namespace dos = platform::dos;

namespace {

// Directory (10h) plus read-only (01h) gives 11h. Make gives a root this value because a root has
// no parent in which its entry could be searched.
constexpr std::uint8_t RootAttributes = FileAttr::Directory | FileAttr::ReadOnly;

// A search that ended without trouble: nothing found (2) or the end reached (18).
bool CleanEnd(kit::DosError error) {
    return error == 0 || error == dos::ErrCode::FileNotFound || error == dos::ErrCode::NoMoreFiles;
}

// Whether the child's name sorts before name (the chain's order).
bool NameBefore(const std::unique_ptr<DirectoryNode>& child, std::string_view name) {
    // Case-blind on every drive, unlike SameName, so two names can tie here and still be different
    // names on a case-sensitive drive.
    return kit::CompareTextNoCase(child->name, name) < 0;
}

} // namespace

bool IsDotEntry(std::string_view name) {
    // Only the two exact names match; "..." or ".x" are ordinary entries. Taking these two in as
    // children would lead a tree walk back to the directory itself or its parent.
    return name == "." || name == "..";
}

DirectoryNode::DirectoryNode(std::string_view nodeName, DirectoryNode* nodeParent,
                             std::uint8_t attr, std::uint32_t nodeTime, DosDrive* nodeDrive,
                             std::uint16_t mask)
    : FileItem(nodeName, nodeParent, attr, 0, nodeTime), drive(nodeDrive), attributeMask(mask) {
    Classify();
}

// The copy starts idle because the holds counted in the source's busyCount will be given back to
// the source, not to the copy. Each copied child gets this new node as parent, so the copied
// subtree never points back into the source.
DirectoryNode::DirectoryNode(const DirectoryNode& source, DirectoryNode* newParent,
                             bool withChildren)
    : FileItem(source, newParent), hasSubdirectories(source.hasSubdirectories), busyCount(0),
      drive(source.drive), lastChange(source.lastChange), attributeMask(source.attributeMask) {
    if (!withChildren) return;
    children_.reserve(source.children_.size());
    // The source's chain is already in order: appending keeps it.
    for (const auto& child : source.children_)
        children_.push_back(std::unique_ptr<DirectoryNode>(new DirectoryNode(*child, this, true)));
}

DirectoryNode::~DirectoryNode() = default;

// A root is built without touching the parent search: fixed attributes, time 0. Otherwise the
// parent is searched with hidden and system directories admitted, whatever mask says, so mask
// affects only the subdirectory test. The node keeps the caller's spelling of the name, not the
// one found on disk.
std::unique_ptr<DirectoryNode> DirectoryNode::Make(std::string_view nodeName,
                                                   DirectoryNode* nodeParent, DosDrive* nodeDrive,
                                                   std::uint16_t mask) {
    std::uint8_t attr = RootAttributes;
    std::uint32_t nodeTime = 0;
    if (nodeParent != nullptr) {
        kit::SearchRecord rec;
        if (!nodeParent->FindFirst(nodeName, SubdirectoriesOnly | MaskAllDirectories, rec)) {
            // A missing name is an ordinary answer here, so its error must not linger for a later
            // LastDosError.
            kit::ClearDosError();
            return nullptr;
        }
        attr = rec.attr;
        nodeTime = rec.time;
        nodeParent->FindClose(rec);
    }
    std::unique_ptr<DirectoryNode> node(
        new DirectoryNode(nodeName, nodeParent, attr, nodeTime, nodeDrive, mask));
    node->hasSubdirectories = node->TestForSubdirectories(mask);
    return node;
}

void DirectoryNode::Classify() {
    kind = KindProgram;
}

// Stops at the first entry that is not a dot entry, which means the search has to be closed by
// hand. The error is cleared either way, so a directory that cannot be read counts as having no
// subdirectories.
bool DirectoryNode::TestForSubdirectories(std::uint16_t mask) {
    kit::SearchRecord rec;
    bool found = false;
    for (bool more = FindFirst("*.*", SubdirectoriesOnly | mask, rec); more; more = FindNext(rec)) {
        if (!IsDotEntry(rec.name)) {
            found = true;
            FindClose(rec);
            break;
        }
    }
    kit::ClearDosError();
    return found;
}

std::unique_ptr<DirectoryNode> DirectoryNode::Clone(DirectoryNode* newParent,
                                                    bool withChildren) const {
    return std::unique_ptr<DirectoryNode>(new DirectoryNode(*this, newParent, withChildren));
}

std::unique_ptr<DirectoryNode> DirectoryNode::NewChild(std::string_view childName) {
    auto child = Make(childName, this, drive, attributeMask);
    if (!child)
        ReportFileError(FileErrorCode::NameFirst, FileOp::CorruptFat, GetPath(), FileButtons::Ok);
    return child;
}

// The lower bound puts a new child before those with an equal name: "c" put into A, C, E lands at
// index 1, ahead of C.
DirectoryNode* DirectoryNode::InsertChild(std::unique_ptr<DirectoryNode> child) {
    if (!child) {
        lastChange = 0;
        return nullptr;
    }
    auto at = std::lower_bound(children_.begin(), children_.end(), child->name, NameBefore);
    lastChange = static_cast<int>(at - children_.begin());
    child->parent = this;
    return children_.insert(at, std::move(child))->get();
}

// A pointer that is not a child, nil included, gives index -1 and is refused before it is
// dereferenced. After true the caller's pointer is dangling.
bool DirectoryNode::RemoveChild(DirectoryNode* child, std::uint16_t command) {
    const int index = IndexOfChild(child);
    if (index < 0 || child->IsBusy()) return false;
    // Ownership moves to a local first, so erasing the slot does not free the node and the notice
    // can still carry it. It is freed when the method returns.
    std::unique_ptr<DirectoryNode> owned = std::move(children_[std::size_t(index)]);
    children_.erase(children_.begin() + index);
    hasSubdirectories = !children_.empty();
    // Receivers see the node still linked to its parent but out of the chain.
    if (command != 0) owned->Notify(command);
    return true;
}

// Lock passes a node's first hold up to its parent, so an idle child has no held node below it and
// its whole subtree can go. An idle child with three nodes below it counts as 4.
int DirectoryNode::DropIdleChildren() {
    int dropped = 0;
    std::erase_if(children_, [&dropped](const std::unique_ptr<DirectoryNode>& child) {
        if (child->IsBusy()) return false;
        dropped += 1 + CountTreeNodes(*child);
        return true;
    });
    return dropped;
}

// Idle children go even when read is false, which leaves the level unread apart from busy ones.
// For lastChange, take 6 nodes before, of which a busy child and its subtree make 3: if the scan
// brings in 3 new ones, the total is 6 again and the change is 0.
bool DirectoryNode::Rescan(bool read, bool notify, std::uint16_t searchMask) {
    const int before = CountTreeNodes(*this);
    DropIdleChildren();
    bool complete = true;
    if (read) {
        const std::uint16_t mask = searchMask != 0 ? searchMask : attributeMask;
        // Busy children stayed; every other subdirectory comes in anew. The chain's order
        // puts equal names newest first, so the entries are sorted in reverse reading order.
        std::vector<std::unique_ptr<DirectoryNode>> found;
        kit::SearchRecord rec;
        for (bool more = FindFirst("*.*", SubdirectoriesOnly | mask, rec); more;
             more = FindNext(rec)) {
            if (IsDotEntry(rec.name) || !(rec.attr & FileAttr::Directory)) continue;
            // New nodes gather in found, so this compares only with the busy children that
            // survived the drop.
            if (!children_.empty() && FindChild(rec.name) != nullptr) continue;
            std::unique_ptr<DirectoryNode> child(
                new DirectoryNode(rec.name, this, rec.attr, rec.time, drive, attributeMask));
            child->hasSubdirectories = child->TestForSubdirectories(attributeMask);
            found.push_back(std::move(child));
        }
        // A clean end is not enough: entries the search had to skip also make the scan incomplete.
        complete = CleanEnd(kit::LastDosError()) && rec.search.skipped == 0;
        // Reading B, a, b gives b, a, B when reversed, and the stable sort then yields a, b, B:
        // the later of two equal names comes first, as repeated InsertChild calls would leave it.
        // Busy children are appended after the new ones, so they follow them on a tie.
        std::reverse(found.begin(), found.end());
        for (auto& child : children_)
            found.push_back(std::move(child));
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return kit::CompareTextNoCase(a->name, b->name) < 0;
        });
        children_ = std::move(found);
        hasSubdirectories = !children_.empty();
    }
    lastChange = CountTreeNodes(*this) - before;
    if (notify) Notify(CmdNodeRescanned);
    return complete;
}

// Works in two passes: the search under newMask brings in directories the old mask hid, then the
// loop over the children drops those newMask hides and recurses into the rest. Busy children stay
// even when the new mask would hide them.
bool DirectoryNode::ApplyMask(std::uint16_t newMask) {
    if (newMask == attributeMask) return false;
    const std::uint16_t oldMask = attributeMask;
    hasSubdirectories = false;
    lastChange = 0;
    kit::SearchRecord rec;
    for (bool more = FindFirst("*.*", SubdirectoriesOnly | newMask, rec); more;
         more = FindNext(rec)) {
        if (IsDotEntry(rec.name)) continue;
        hasSubdirectories = true;
        // No children is taken as an unread level: one real entry settles the flag, and nothing is
        // inserted.
        if (children_.empty()) {
            FindClose(rec);
            break;
        }
        // Not shown under the old mask: it comes in now.
        if ((rec.attr & oldMask) != rec.attr && FindChild(rec.name) == nullptr) {
            // The node is made with oldMask on purpose. With newMask, the recursive ApplyMask
            // below would see an equal mask and return at once.
            std::unique_ptr<DirectoryNode> child(
                new DirectoryNode(rec.name, this, rec.attr, rec.time, drive, oldMask));
            child->hasSubdirectories = child->TestForSubdirectories(oldMask);
            InsertChild(std::move(child));
        }
    }
    kit::ClearDosError();
    attributeMask = newMask;
    for (std::size_t i = 0; i < children_.size();) {
        DirectoryNode* child = children_[i].get();
        // A hidden directory (12h) under mask 31h gives 33h, which differs from 31h, so it goes;
        // under 37h it stays.
        if ((child->attributes | newMask) != newMask && !child->IsBusy()) {
            RemoveChild(child, 0);
            // The removal moved the next child into position i, so i must not advance.
            continue;
        }
        child->ApplyMask(newMask);
        ++i;
    }
    // RemoveChild overwrites the flag with whether children remain, and a busy child kept outside
    // the mask still counts.
    hasSubdirectories = hasSubdirectories || !children_.empty();
    lastChange = 0;
    Classify();
    return true;
}

DirectoryNode* DirectoryNode::FindChild(std::string_view childName) const {
    for (const auto& child : children_)
        if (SameName(child->name, childName)) return child.get();
    return nullptr;
}

DirectoryNode* DirectoryNode::ChildAt(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[std::size_t(index)].get();
}

int DirectoryNode::IndexOfChild(const DirectoryNode* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

// Only the step from 0 to 1 reaches the parent, so a node locked twice adds one hold to its
// parent, and that one is given back when the node's count returns to 0.
void DirectoryNode::Lock() {
    if (++busyCount == 1 && parent != nullptr) parent->Lock();
}

void DirectoryNode::Unlock() {
    // Without this, a surplus call would wrap the unsigned count to 65535 and leave the node busy.
    if (busyCount == 0) return;
    if (--busyCount == 0 && parent != nullptr) parent->Unlock();
}

void DirectoryNode::Notify(std::uint16_t command) {
    SendChangeNotice(command, this);
}

// The search state travels in rec, so a scan can run another search inside its loop as long as
// each has its own record.
bool DirectoryNode::FindFirst(std::string_view pattern, std::uint16_t attrWord,
                              kit::SearchRecord& rec) {
    return kit::FindFirstEntry(GetPath() + "\\" + std::string(pattern), attrWord, rec);
}

bool DirectoryNode::FindNext(kit::SearchRecord& rec) {
    return kit::FindNextEntry(rec);
}

void DirectoryNode::FindClose(kit::SearchRecord& rec) {
    kit::EndFind(rec);
}

// The result is the whole list or nil. A directory with no match ends with a clean error and gives
// an empty list, which callers must tell apart from nil.
std::unique_ptr<FileItemList> DirectoryNode::ListFiles(std::string_view pattern,
                                                       std::uint16_t attrWord) {
    auto list = std::make_unique<FileItemList>(64, 64, SortUnsorted, false);
    kit::SearchRecord rec;
    for (bool more = FindFirst(pattern, attrWord, rec); more; more = FindNext(rec)) {
        if (rec.attr & (FileAttr::Directory | FileAttr::Volume)) continue;
        auto item = std::make_unique<FileItem>(rec.name, this, rec.attr, rec.size, rec.time);
        item->tagged = true;
        if (!list->Add(std::move(item))) {
            FindClose(rec);
            ReportFileError(FileErrorCode::Question, FileOp::NoMemory, "", FileButtons::Ok);
            return nullptr;
        }
    }
    const kit::DosError error = kit::LastDosError();
    if (!CleanEnd(error) || rec.search.skipped != 0) {
        // A short list would let a delete or copy claim a whole directory it never saw.
        const kit::DosError shown = CleanEnd(error) ? dos::ErrCode::AccessDenied : error;
        ReportFileError(static_cast<std::int16_t>(shown), FileOp::Read, GetPath(), FileButtons::Ok);
        return nullptr;
    }
    return list;
}

std::unique_ptr<FileItem> DirectoryNode::GetEntry(std::string_view entryName) {
    kit::SearchRecord rec;
    if (!FindFirst(entryName, MaskAllDirectories, rec)) {
        kit::ClearDosError();
        return nullptr;
    }
    FindClose(rec);
    if (rec.attr & FileAttr::Directory) {
        // Built straight from the record already found; going through Make would search the parent
        // a second time.
        std::unique_ptr<DirectoryNode> node(
            new DirectoryNode(rec.name, this, rec.attr, rec.time, drive, attributeMask));
        node->hasSubdirectories = node->TestForSubdirectories(attributeMask);
        return node;
    }
    return std::make_unique<FileItem>(rec.name, this, rec.attr, rec.size, rec.time);
}

kit::DosError DirectoryNode::GetAttributes(const FileItem& item, std::uint8_t& attr) {
    return kit::GetFileAttributes(item.DosPath(), attr);
}

bool DirectoryNode::Exists(const FileItem& item, std::uint8_t& attr) {
    // Any other failure, such as access denied, counts as existing, so true does not promise that
    // attr was read.
    return GetAttributes(item, attr) != dos::ErrCode::FileNotFound;
}

bool DirectoryNode::SameName(std::string_view a, std::string_view b) const {
    // A node without a drive compares case-blind.
    if (drive != nullptr && (drive->flags & kit::DriveCaseSensitive)) return a == b;
    return kit::CompareTextNoCase(a, b) == 0;
}

// The node itself is not counted: two children, one of them with three nodes below, give 5.
int CountTreeNodes(const DirectoryNode& node) {
    int count = 0;
    for (int i = 0; i < node.ChildCount(); ++i)
        count += 1 + CountTreeNodes(*node.ChildAt(i));
    return count;
}

bool IsInsidePath(const DirectoryNode& a, const DirectoryNode& b) {
    const std::string pa = a.GetFullPath(), pb = b.GetFullPath();
    // The backslash test keeps C:\DOCS from counting as inside C:\DO. The size test comes first,
    // which rules out equal paths and keeps the index in range. Letter case matters here.
    return pa.size() > pb.size() && pa.compare(0, pb.size(), pb) == 0 && pa[pb.size()] == '\\';
}

namespace {

// The host identity of a DOS path; a drive alone ("C:") stands for its root here.
bool IdentityOf(std::string_view path, dos::HostId& id) {
    if (!dos::HaveServices()) return false;
    std::string full(path);
    if (full.size() == 2 && full[1] == ':') full += '\\';
    return dos::Services().Identity(full, id) == 0;
}

} // namespace

bool SameHostDirectory(const DirectoryNode& a, const DirectoryNode& b) {
    if (&a == &b || (a.drive == b.drive && a.GetPath() == b.GetPath())) return true;
    dos::HostId ia, ib;
    return IdentityOf(a.DosPath(), ia) && IdentityOf(b.DosPath(), ib) && ia == ib;
}

bool PathNamesDirectory(std::string_view path, const DirectoryNode& node) {
    if (path == node.GetPath()) return true;
    dos::HostId ia, ib;
    return IdentityOf(path, ia) && IdentityOf(node.DosPath(), ib) && ia == ib;
}

bool IsChildOf(const DirectoryNode& a, const DirectoryNode& b) {
    // Compares paths rather than node addresses, so a clone of the parent or a node from another
    // tree matches too.
    return a.parent != nullptr && a.parent->GetPath() == b.GetPath();
}

} // namespace norp
