// Where start-up and the global commands reach parts of the program that are built on their
// own: the trash icon, the status gadgets, tree windows, the search, the custom viewer, the
// palette dialog, the screen dump, the diskette formatter, associations, the change notifier
// and the drive factory. The parts lie in the folders above the application layer, which may
// not call them directly; main installs every seam before the application starts, and
// start-up refuses to go on when one is missing.
#pragma once

#include "kit/dos/drive.h"
#include "kit/gfx/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {
class View;
class Desktop;
} // namespace kit

namespace norp {

class AssociationPart;

struct ProgramSeams {
    // The desktop's background view with the desktop picture and the trash can, over the
    // desktop's local rectangle (bitmaps 21 and 20), its validity and its trash-can moves.
    std::function<std::unique_ptr<kit::View>(const kit::Rect& desktopExtent)> MakeTrashIcon;
    std::function<void(kit::View& trash, int x, int y)> MoveTrashIcon;
    std::function<kit::Point(kit::View& trash)> TrashIconPosition;
    // The clock over the menu bar's local rectangle and the free-memory display over the
    // status line's rectangle in application coordinates.
    std::function<std::unique_ptr<kit::View>(const kit::Rect& bounds)> MakeClock;
    std::function<std::unique_ptr<kit::View>(const kit::Rect& bounds)> MakeHeapView;
    // Opens a tree window on a directory (command 100, and at start-up).
    std::function<void(const std::string& directory)> OpenTreeWindow;
    std::function<void()> StartSearch;      // 122
    std::function<void()> EditCustomViewer; // 134
    std::function<void()> ChoosePalette;    // 138
    std::function<void()> DumpScreen;       // 143 and Ctrl+PrtSc
    std::function<void()> FormatFloppy;     // 127
    // The association list's life.
    std::function<void()> InitAssociations;
    std::function<void()> DoneAssociations;
    // The association list's part of the configuration file (empty: the list read is kept
    // and written back as it was).
    std::function<std::unique_ptr<AssociationPart>()> MakeAssociationPart;
    // Points the file-system model's change notifications at the desktop.
    std::function<void(kit::Desktop* desktop)> SetChangeNotifier;
    // The program's drive records; the kit's own factory stays while it is empty.
    kit::DriveFactoryFunction NewDosDrive;
    // The parent directory and the name of the file item a file list answered query 121
    // with (the Run dialog's directory and pre-filled command line).
    std::function<void(void* item, std::string& parentDirectory, std::string& name)>
        FocusedItemPath;
    // The viewers (commands 108, 107, 109): a window on the file at the DOS path; the hex
    // viewer also takes the size the file list shows (negative: the file's size now).
    std::function<void(const std::string& path)> ViewAsText;
    std::function<void(const std::string& path, std::int64_t size)> ViewAsHex;
    std::function<void(const std::string& path)> ViewAsImage;
    // Tells every tree window and file list that directories changed (nil path: all).
    std::function<void(const std::string* path)> BroadcastDirChanged;

    // True when every seam is installed.
    bool Complete() const {
        return MakeTrashIcon && MoveTrashIcon && TrashIconPosition && MakeClock && MakeHeapView &&
               OpenTreeWindow && StartSearch && EditCustomViewer && ChoosePalette && DumpScreen &&
               FormatFloppy && InitAssociations && DoneAssociations && MakeAssociationPart &&
               SetChangeNotifier && NewDosDrive && FocusedItemPath && ViewAsText && ViewAsHex &&
               ViewAsImage && BroadcastDirChanged;
    }
};

} // namespace norp
