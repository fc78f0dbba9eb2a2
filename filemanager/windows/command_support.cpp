// The popup menus, copy targets, messages and record strings of the tree window's commands.
#include "filemanager/windows/command_support.h"

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/popup_menu.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "kit/core/resource_file.h"
#include "kit/dos/dos_layer.h"
#include "kit/menus/menu_view.h"
#include "kit/views/application.h"
#include "platform/dos/errors.h"
#include "platform/dos/file_services.h"

#include <algorithm>
#include <cstring>

namespace norp {

// Carries the steps that the tree window's commands have in common, from the popup menu to the
// checks on a typed copy target. For a copy the order matters: ExpandCopyTarget makes the path
// absolute, RefuseTargetInsideSource tests it, and FindCopyTargetNode looks up its node last,
// since that may create directories. Errors met on the way are shown here, so callers just stop on
// a null node or a refusal.
std::uint16_t RunResourcePopup(std::string_view key, kit::Point where) {
    if (PopupMenuHook) return PopupMenuHook(key, where);
    kit::Application* app = kit::TheApplication();
    if (app == nullptr || !kit::TheResourceFile) return 0;
    std::unique_ptr<kit::MenuBox> menu = kit::TheResourceFile->ReadResourceAs<kit::MenuBox>(key);
    if (!menu) return 0;
    return RunPopupMenu(*app, std::move(menu), app->MakeLocal(where));
}

// Outer blanks are cut before the path is resolved: with base C:\WORK, a typed "  ..\OLD " becomes
// C:\OLD. Text of blanks alone returns false and leaves out untouched.
bool ExpandCopyTarget(std::string_view typed, const std::string& base, std::string& out) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const auto last = typed.find_last_not_of(' ');
    typed = typed.substr(first, last - first + 1);
    kit::NormalizePath(typed, kit::PathLongAll, out, kit::AddTrailingBackslash(base));
    // Resolving the path may leave a DOS error set; it is cleared so that later code does not take
    // it for its own.
    kit::ClearDosError();
    return !out.empty();
}

DirectoryNode* FindCopyTargetNode(const std::string& target,
                                  std::unique_ptr<DirectoryNode>& temporaryRoot) {
    DosDrive* drive = DosDriveFor(target);
    if (drive == nullptr) {
        ShowCommandError(CommandText::NoTargetDrive);
        return nullptr;
    }
    return drive->FindDirectory(target, temporaryRoot);
}

// With source C:\A and target C:\A\X\Y, where X does not exist, the loop tries C:\A\X\Y, then
// C:\A\X, then C:\A, which exists and is the source, so the copy is refused.
bool RefuseTargetInsideSource(const DirectoryNode& source, const std::string& target) {
    namespace dos = platform::dos;
    if (!dos::HaveServices()) return false;
    // Up from the target to the first part that exists: a missing last part counts as inside
    // when its parent is.
    std::string path = kit::StripTrailingBackslash(target);
    for (;;) {
        bool inside = false;
        const int e = dos::Services().IsSameOrInside(source.DosPath(), path, inside);
        if (e == 0) {
            if (!inside) return false;
            ReportFileError(dos::ErrCode::AccessDenied, FileOp::CopyMoveMemory, source.GetPath(),
                            FileButtons::Ok);
            return true;
        }
        // Just the two not-found errors lead on to the parent; another error ends the test without
        // a refusal.
        if (e != dos::ErrCode::FileNotFound && e != dos::ErrCode::PathNotFound) return false;
        std::string dir, name, ext;
        kit::SplitPath(path, dir, name, ext);
        dir = kit::StripTrailingBackslash(dir);
        // An empty or unchanged parent means the top of the path is reached; without this test the
        // loop would not end.
        if (dir.empty() || dir == path) return false;
        path = dir;
    }
}

void ShowCommandError(std::uint16_t id, std::initializer_list<kit::FormatParam> params) {
    ShowMessage(MessageText::ById(id), params, MessageOption::Error | MessageOption::Ok);
}

} // namespace norp
