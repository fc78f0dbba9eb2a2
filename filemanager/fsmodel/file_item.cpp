// FileItem: fields, classification, paths and the small mutators.
#include "filemanager/fsmodel/file_item.h"

#include "filemanager/fsmodel/directory_node.h"
#include "kit/core/text.h"
#include "kit/dos/dos_layer.h"

#include <algorithm>
#include <array>

namespace norp {

namespace {

// Keeps the state of one directory entry and works out its kind and its paths. Construction and
// SetAttributes run Classify, which stores the kind, while a copy takes over the kind already
// stored. GetPath climbs the parent chain, GetFullPath passes that path through the kit's
// normalizer, and GetName takes the last part of the outcome. The parent pointer is not owned, so
// the parent must outlive any call that builds a path.
bool ExtensionIn(const FileItem& item, std::span<const std::string_view> list) {
    const std::string ext = kit::UpperCaseString(item.GetExtension());
    return std::find(list.begin(), list.end(), ext) != list.end();
}

constexpr std::array<std::string_view, 3> ProgramExtensions = {".EXE", ".COM", ".BAT"};
constexpr std::array<std::string_view, 4> TextExtensions = {".TXT", ".DOC", ".INI", ".SCR"};
constexpr std::array<std::string_view, 5> PictureExtensions = {".BMP", ".DIB", ".PCX", ".JPG",
                                                               ".JPEG"};

} // namespace

FileItem::FileItem(std::string_view itemName, DirectoryNode* itemParent, std::uint8_t attr,
                   std::uint64_t itemSize, std::uint32_t itemTime)
    : attributes(attr), parent(itemParent), size(itemSize), time(itemTime), name(itemName) {
    // Inside a constructor this virtual call reaches FileItem::Classify, even while a derived
    // object is being built, so a derived class must classify again itself.
    Classify();
}

FileItem::FileItem(const FileItem& source, DirectoryNode* newParent)
    : kit::Object(), tagged(source.tagged), changed(source.changed), deleted(source.deleted),
      attributes(source.attributes), kind(source.kind), parent(newParent), size(source.size),
      time(source.time), name(source.name) {}

FileItem::~FileItem() = default;

void FileItem::Classify() {
    // The order of the tests decides: a .COM file with only the system bit is a program. With
    // hidden and system set it fails the program test and becomes KindSystem, while a hidden .TXT
    // is still text.
    if (IsProgramFile(*this))
        kind = KindProgram;
    else if (attributes & FileAttr::System)
        kind = KindSystem;
    else if (IsTextFile(*this))
        kind = KindText;
    else if (IsPictureFile(*this))
        kind = KindPicture;
    else
        kind = KindOther;
}

void FileItem::MarkDeleted() {
    deleted = true;
    changed = true;
}

std::string FileItem::GetPath() const {
    if (parent == nullptr) return name;
    return parent->GetPath() + "\\" + name;
}

std::string FileItem::DosPath() const {
    if (parent == nullptr && IsDirectory()) return kit::AddTrailingBackslash(name);
    return GetPath();
}

std::string FileItem::GetName() const {
    std::string dir, base, ext;
    kit::SplitPath(GetFullPath(), dir, base, ext);
    return base + ext;
}

std::string FileItem::GetFullPath() const {
    // Normalizing a bare "C:" would yield the drive's current directory instead of its root.
    if (parent == nullptr && IsDirectory()) return name;
    // The caller's pending DOS error stays as it was.
    const kit::DosError pending = kit::LastDosError();
    std::string out;
    kit::NormalizePath(GetPath(), kit::PathTrueName | kit::PathExists | kit::PathLongDirectory,
                       out);
    kit::SetDosError(pending);
    return out;
}

std::string FileItem::GetExtension() const {
    // The last dot counts: "A.TAR.GZ" gives ".GZ", and ".profile" is all extension. The dot is
    // kept because the extension lists above include it.
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

void FileItem::SetName(std::string_view newName) {
    name = newName;
    changed = true;
}

void FileItem::SetAttributes(std::uint8_t value) {
    // Volume and directory bits keep their old value. With attributes 0x30 and value 0x11 the
    // result is 0x11: read-only is set, archive cleared, and the directory bit comes from the old
    // attributes.
    attributes =
        std::uint8_t((value & FileAttr::Changeable) | (attributes & ~FileAttr::Changeable));
    // The hidden and system bits take part in the choice of kind, so it may change here.
    Classify();
    changed = true;
}

void FileItem::SetDateTime(std::uint32_t value) {
    time = value;
    changed = true;
}

void FileItem::ToggleTag() {
    tagged = !tagged;
    changed = true;
}

bool IsProgramFile(const FileItem& item) {
    if (item.attributes & (FileAttr::Hidden | FileAttr::Volume | FileAttr::Directory)) return false;
    return ExtensionIn(item, ProgramExtensions);
}

bool IsTextFile(const FileItem& item) {
    if (item.attributes & (FileAttr::Volume | FileAttr::Directory)) return false;
    return ExtensionIn(item, TextExtensions);
}

bool IsPictureFile(const FileItem& item) {
    if (item.attributes & (FileAttr::Volume | FileAttr::Directory)) return false;
    return ExtensionIn(item, PictureExtensions);
}

} // namespace norp
