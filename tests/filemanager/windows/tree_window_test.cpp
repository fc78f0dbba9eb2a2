// The tree window: the default layout, its stored form through the configuration file's
// desktop part (three windows byte for byte), the checks a restored window must pass, its
// title, size limits and the busy drive.
#include "filemanager/windows/tree_window.h"

#include "filemanager/app/commands.h"
#include "filemanager/app/config_file.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/windows/dir_tree_view.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/pane_views.h"
#include "filemanager/windows/tree_drive_selector.h"
#include "kit/core/memory_stream.h"
#include "kit/views/desktop.h"
#include "kit/views/scroll_bar.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace norp {
namespace {

using testing::ModelDrives;
using testing::WindowDesk;

// These tests check how a tree window is laid out, saved, restored and titled. Each window starts
// as the default layout stored to a stream and read back, so its links and settings have already
// survived one round trip before a test touches it. The layout tests use such a window directly or
// in a desktop. The later ones open windows on a desk over small model drives, and DeskPart links
// that desk to the configuration reader and writer.
TEST(TreeWindowLayoutTest, ThirteenChildrenFrontToBackWithTheirLinks) {
    testing::RegisterProgramTypes();
    auto w = testing::LoadedTreeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size, (kit::Point{624, 272}));
    EXPECT_EQ(w->GetTitle(), " ");
    EXPECT_EQ(w->Flags, kit::WindowStandard);
    ASSERT_EQ(w->Count(), 13);
    const std::vector<const std::type_info*> types = {
        &typeid(TaggedTotalsView), &typeid(FileTotalsView), &typeid(PaneDivider),
        &typeid(FileListPane),     &typeid(kit::ScrollBar), &typeid(kit::ScrollBar),
        &typeid(DirTreeView),      &typeid(kit::ScrollBar), &typeid(kit::ScrollBar),
        &typeid(FreeSpaceView),    &typeid(kit::DriveDropDown), &typeid(TreeDriveSelector),
        &typeid(kit::Frame)};
    // Order matters because the child index is the drawing order from the front, and the link
    // checks below reuse the same indices.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(typeid(*w->At(i)), *types[std::size_t(i)]) << "child " << i + 1;
    EXPECT_EQ(w->tree, w->At(6));
    EXPECT_EQ(w->fileList, w->At(3));
    EXPECT_EQ(w->driveSelector, w->At(11));
    EXPECT_EQ(w->fileList->HScrollBar, w->At(4));
    EXPECT_EQ(w->fileList->VScrollBar, w->At(5));
    EXPECT_EQ(w->tree->HScrollBar, w->At(7));
    EXPECT_EQ(w->tree->VScrollBar, w->At(8));
    EXPECT_EQ(static_cast<kit::DriveDropDown*>(w->At(10))->Selector, w->driveSelector);
    EXPECT_EQ(w->tree->Bounds(), kit::Rect::FromSize(5, 48, 189, 206));
    EXPECT_EQ(w->fileList->FontReference, (kit::FontRef{"File Manager", 8}));
    EXPECT_EQ(w->settings, DisplaySettings{});
    // Growing the window: the list follows both edges, the tree only the bottom.
    w->BoundsChanged(kit::Rect::FromSize(0, 0, 724, 372));
    // The window grew by 100 in each direction, from 624 x 272 to 724 x 372. The tree keeps its
    // width of 189 and its height goes from 206 to 306, while the list takes up the extra width as
    // well.
    EXPECT_EQ(w->fileList->Bounds(), kit::Rect::FromSize(210, 48, 496, 257));
    EXPECT_EQ(w->tree->Bounds(), kit::Rect::FromSize(5, 48, 189, 306));
    EXPECT_EQ(w->At(0)->Bounds(), kit::Rect::FromSize(213, 340, 503, 16));
}

TEST(TreeWindowLayoutTest, TreeWindowsTakePartInTilingAndCascading) {
    testing::RegisterProgramTypes();
    kit::Desktop desktop(kit::Rect::FromSize(0, 0, 640, 440));
    TreeWindow* front = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto w = testing::LoadedTreeWindow();
        ASSERT_NE(w, nullptr);
        front = static_cast<TreeWindow*>(desktop.Insert(std::move(w)));
    }
    // Both start at (0, 0); tiled in two rows, the front one takes the top half.
    ASSERT_EQ(desktop.TileableViews().size(), 2u);
    // Two windows share a height of 440, so each gets 220 and the full width of 640. The window
    // inserted last is the front one and must come first.
    desktop.TileWindows();
    EXPECT_EQ(front->Bounds(), kit::Rect::FromSize(0, 0, 640, 220));
    EXPECT_EQ(desktop.TileableViews()[1]->Bounds(), kit::Rect::FromSize(0, 220, 640, 220));
    desktop.CascadeWindows();
    EXPECT_NE(front->Bounds().Left, desktop.TileableViews()[1]->Bounds().Left);
}

// The desktop part of the configuration over a test desk.
class DeskPart : public DesktopPart {
public:
    explicit DeskPart(kit::Group& desk) : desk_(desk) {}
    std::vector<const kit::Object*> SaveableWindows() override {
        std::vector<const kit::Object*> windows;
        // The desk decides nothing itself: a child is saved only if it answers the query. The
        // collected order is the child order, front to back, and that is the order in which the
        // windows are written.
        for (kit::View* v : desk_.Children())
            if (kit::SendViewMessage(v, kit::EvBroadcast, Broadcast::SaveableQuery, nullptr))
                windows.push_back(v);
        return windows;
    }
    TrashPosition TrashIconPosition() override { return {}; }
    bool RestoreWindow(std::unique_ptr<kit::Object> window) override {
        auto* view = dynamic_cast<kit::View*>(window.get());
        // Until this check has passed the unique_ptr still owns the object, so returning false
        // destroys a rejected window. Validate(0) is also what reports a bad setting to the user.
        if (view == nullptr || !view->Validate(0)) return false;
        // Ownership moves from the Object pointer to a View pointer. Without the release both
        // would delete the window.
        window.release();
        // A null position puts the window behind the ones already there. Windows arrive front to
        // back, so appending each one rebuilds the saved order; inserting in front would reverse
        // it.
        desk_.InsertBefore(std::unique_ptr<kit::View>(view), nullptr);
        return true;
    }
    void MoveTrashIcon(const TrashPosition&) override {}

private:
    kit::Group& desk_;
};

class TreeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"c/a/x", "c/b", "d/e"})
            ASSERT_TRUE(drives.Dir(d));
    }
    ModelDrives drives;
    // Declared after the drives and therefore destroyed before them, so no window outlives the
    // model it shows.
    WindowDesk desk;
    testing::ProgramTextsInstalled texts;
    testing::ScriptedMessageBoxes boxes;
};

TEST_F(TreeWindowTest, ThreeWindowsGoThroughTheConfigurationByteForByte) {
    TreeWindow* one = desk.Open('C');
    one->tree->SelectNode(1); // a open
    // With a open, the rows are the root, a, x and b, so row 2 is x. The restored window is
    // checked for that directory below.
    one->tree->MoveFocusTo(2);
    TreeWindow* two = desk.Open('D');
    two->settings.FileMask = "*.TXT";
    two->settings.SortKey = SortByDate;
    two->BroadcastSettings();
    TreeWindow* three = desk.Open('C');
    three->MoveTo(40, 30);
    three->tree->MoveFocusTo(3);
    kit::MemoryStream first;
    DeskPart part(desk.Desk);
    WriteDesktopPart(first, part);
    ASSERT_TRUE(first.Ok());

    // This second desk takes over the change notices from the fixture's desk, because its
    // constructor replaces the one installed notifier.
    WindowDesk restored;
    DeskPart back(restored.Desk);
    kit::MemoryStream in(first.Bytes());
    const DesktopReadResult result = ReadDesktopPart(in, back);
    EXPECT_TRUE(result.WindowsRestored);
    EXPECT_FALSE(result.Damaged);
    ASSERT_EQ(restored.Desk.Count(), 3);
    auto* r2 = dynamic_cast<TreeWindow*>(restored.Desk.At(1));
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->settings.FileMask, "*.TXT");
    EXPECT_EQ(r2->tree->GetDrive()->Letter(), 'D');
    EXPECT_EQ(r2->GetTitle(), "D:\\*.TXT");
    // Saved front to back: the last opened first.
    auto* r1 = dynamic_cast<TreeWindow*>(restored.Desk.At(2));
    EXPECT_EQ(r1->fileList->Directory->name, "x");
    auto* r3 = dynamic_cast<TreeWindow*>(restored.Desk.At(0));
    EXPECT_EQ(r3->Origin, (kit::Point{40, 30}));

    kit::MemoryStream second;
    WriteDesktopPart(second, back);
    // Comparing bytes covers what the single checks above leave out: any stored field lost on
    // reading, or a changed window order, would show up here.
    EXPECT_EQ(second.Bytes(), first.Bytes());
}

TEST_F(TreeWindowTest, ARestoredWindowWithABadSettingIsDroppedWithItsMessage) {
    TreeWindow* w = desk.Open('C');
    std::vector<std::uint8_t> bytes = testing::StoredBytes(*w);
    // The settings are the last 284 bytes; NameCase sits at offset 260.
    bytes[bytes.size() - DisplaySettingsSize + 260] = 9;
    kit::MemoryStream in(bytes);
    auto back = in.ReadObjectAs<TreeWindow>();
    // Reading succeeds in spite of the bad value. Only Validate rejects the window, so code that
    // restores one has to call it.
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Validate(0));
    ASSERT_EQ(boxes.Ids(), std::vector<std::uint16_t>{ConfigText::Invalid});
    // The sound one passes.
    kit::MemoryStream good(testing::StoredBytes(*w));
    EXPECT_TRUE(good.ReadObjectAs<TreeWindow>()->Validate(0));
}

TEST_F(TreeWindowTest, TitleSizeLimitsAndTheBusyDrive) {
    TreeWindow* w = desk.Open('C');
    w->tree->SelectNode(1);
    w->tree->MoveFocusTo(2);
    EXPECT_EQ(w->GetTitle(), "C:\\a\\x\\*.*");
    w->SetTitle("C:\\alpha\\beta\\gamma\\*.*");
    // The width allows the shortened text and one pixel more, too little for the full path. The
    // title must then keep the drive and replace leading directories with dots.
    const std::string narrow = w->Title(w->GetFont().TextWidth("C:\\...\\*.*") + 1);
    EXPECT_EQ(narrow.rfind("C:\\...\\", 0), 0u) << narrow;
    kit::Point min, max;
    w->SizeRange(min, max);
    EXPECT_GE(min.X, w->driveSelector->Bounds().Right + 30);
    // A drive that another operation holds disables the windows that show it.
    DosDrive* c = w->tree->GetDrive();
    c->Lock();
    // Nothing is called on the window between locking and asking, so its answer has to follow the
    // drive's lock by itself.
    EXPECT_TRUE(w->Disabled());
    c->Unlock();
    EXPECT_FALSE(w->Disabled());
    // Answers to the program's queries.
    EXPECT_NE(kit::SendViewMessage(w, kit::EvBroadcast, Broadcast::TreeWindowQuery, nullptr),
              nullptr);
    EXPECT_EQ(kit::SendViewMessage(w, kit::EvBroadcast, Broadcast::FileFocusQuery, nullptr),
              nullptr);
}

} // namespace
} // namespace norp
