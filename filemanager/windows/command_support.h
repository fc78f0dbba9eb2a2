// What the directory and file commands of a tree window share: the popup menus they run,
// the copy target resolved against the source directory, and the messages they show.
#pragma once

#include "kit/core/text.h"
#include "kit/gfx/geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace norp {

class DirectoryNode;

// Texts of the commands.
namespace CommandText {
constexpr std::uint16_t RootProperties = 11441; // "Cannot change the properties of the root..."
constexpr std::uint16_t AttributesFailed = 11416;
constexpr std::uint16_t CopyOntoItself = 11417;
constexpr std::uint16_t NoTargetDrive = 11440;
constexpr std::uint16_t DeleteRoot = 20015;
constexpr std::uint16_t RenameRoot = 20016;
} // namespace CommandText

// A directory renamed by a tree view (info: the path of its parent, a std::string): the other
// windows showing that parent read it again.
constexpr std::uint16_t DirectoryRenamedNotice = 3312;

// Runs the resource menu key at a screen point and gives the command chosen (0 when it was
// left without a choice). Tests replace it; empty, it runs the menu in the application.
inline std::function<std::uint16_t(std::string_view key, kit::Point where)> PopupMenuHook;
std::uint16_t RunResourcePopup(std::string_view key, kit::Point where);

// The typed copy target made absolute and canonical, relative parts counted from the
// directory base; false for an empty target.
bool ExpandCopyTarget(std::string_view typed, const std::string& base, std::string& out);

// The node of a copy target directory, read down from its drive's root into temporaryRoot
// (missing directories made after the model's question); nil after the error box for a drive
// that does not exist, or when the model gave up with its own message.
DirectoryNode* FindCopyTargetNode(const std::string& target,
                                  std::unique_ptr<DirectoryNode>& temporaryRoot);
// Whether a directory copy or move from source to target (a full path; its last parts may not
// exist yet) would go into source itself or below it; true after the refusal's message, so
// that nothing is asked or made.
bool RefuseTargetInsideSource(const DirectoryNode& source, const std::string& target);

// An error box with an OK button.
void ShowCommandError(std::uint16_t id, std::initializer_list<kit::FormatParam> params = {});

// The record of the name and path dialogs ("CopyDirDlg", "CreateDirDlg", "RenameDirDlg",
// "Copy1FileDlg", "CopyFilesDlg", "RenameFileDlg"): a reference to the text their parameter
// line shows, then the line, a string[255].
#pragma pack(push, 1)
struct NameDialogData {
    const char* Shown = nullptr;
    std::uint8_t Line[256] = {};
};
#pragma pack(pop)

} // namespace norp
