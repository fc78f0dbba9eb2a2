// The default tree window, as the resource "TreeWindow" holds it: 624 x 272 pixels, the drive
// selector and its drop-down, the free space, the tree with its bars, the divider, the file
// list with its bars and the two totals views, each with the way it follows the window's size.
#include "filemanager/windows/tree_window.h"

#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/pane_views.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "kit/views/scroll_bar.h"

namespace norp {

namespace {

using kit::Rect;

const kit::FontRef SmallFont{"WK System", 12};
const kit::FontRef ListFont{"File Manager", 8};

template <class V> V* Place(kit::Group& g, std::unique_ptr<V> view, std::uint8_t grow,
                            const kit::FontRef& font) {
    view->GrowMode = grow;
    view->FontReference = font;
    return g.Insert(std::move(view));
}

} // namespace

std::unique_ptr<TreeWindow> BuildTreeWindowLayout() {
    auto w = std::make_unique<TreeWindow>(Rect::FromSize(0, 0, 624, 272), " ");
    w->Flags = kit::WindowStandard;
    // Window > Tile and Cascade arrange the tree windows with the viewers.
    w->Options |= kit::OptionTileable;
    w->FontReference = SmallFont;
    w->WindowFrame->GrowMode = kit::GrowRight | kit::GrowBottom;
    // Inserted back to front: the frame is the last child, the tagged totals the first.
    auto* selector = Place(*w, std::make_unique<TreeDriveSelector>(Rect::FromSize(8, 24, 192, 19)),
                           0, SmallFont);
    Place(*w, std::make_unique<kit::DriveDropDown>(Rect::FromSize(200, 24, 14, 19), selector), 0,
          SmallFont);
    Place(*w, std::make_unique<FreeSpaceView>(Rect::FromSize(222, 24, 394, 19)), kit::GrowRight,
          SmallFont);
    auto* treeV = Place(*w, std::make_unique<kit::ScrollBar>(Rect::FromSize(194, 48, 14, 208)),
                        kit::GrowBottom, SmallFont);
    auto* treeH = Place(*w, std::make_unique<kit::ScrollBar>(Rect::FromSize(4, 254, 191, 14)),
                        kit::GrowTop | kit::GrowBottom, SmallFont);
    auto* tree = Place(*w, std::make_unique<DirTreeView>(Rect::FromSize(5, 48, 189, 206), treeH,
                                                         treeV),
                       kit::GrowBottom, ListFont);
    auto* paneV = Place(*w, std::make_unique<kit::ScrollBar>(Rect::FromSize(606, 48, 14, 158)),
                        kit::GrowLeft | kit::GrowRight | kit::GrowBottom, SmallFont);
    auto* paneH = Place(*w, std::make_unique<kit::ScrollBar>(Rect::FromSize(209, 205, 398, 15)),
                        kit::GrowTop | kit::GrowRight | kit::GrowBottom, SmallFont);
    auto* pane = Place(*w, std::make_unique<FileListPane>(Rect::FromSize(210, 48, 396, 157), paneH,
                                                          paneV),
                       kit::GrowRight | kit::GrowBottom, ListFont);
    Place(*w, std::make_unique<PaneDivider>(Rect::FromSize(207, 48, 3, 157), tree, pane),
          kit::GrowBottom, SmallFont);
    Place(*w, std::make_unique<FileTotalsView>(Rect::FromSize(213, 224, 403, 16)),
          kit::GrowTop | kit::GrowRight | kit::GrowBottom, ListFont);
    Place(*w, std::make_unique<TaggedTotalsView>(Rect::FromSize(213, 240, 403, 16)),
          kit::GrowTop | kit::GrowRight | kit::GrowBottom, ListFont);
    w->tree = tree;
    w->fileList = pane;
    w->driveSelector = selector;
    tree->Select(); // the tree takes the keys first
    return w;
}

} // namespace norp
