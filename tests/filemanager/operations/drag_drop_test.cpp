// Drag and drop: the decision table (same or other drive, none/Ctrl/Shift, one or several
// files, busy target, the trash can, nothing under the mouse) and the drag loop over real
// windows: the front window answers, the shift state counts from the start and on every
// pass, and a drop whose own answer refuses does nothing.
#include "copy_test_support.h"

#include "filemanager/app/program_seams.h"
#include "filemanager/app/trash_icon.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "tests/kit/views/app_fixture.h"

namespace norp {
namespace {

// A view inside a window that takes drops into one directory, or marks them deletes as the
// trash can does.
class DropView : public kit::View {
public:
    DropView(const kit::Rect& bounds, DirectoryNode* dir, bool trash = false)
        : kit::View(bounds), Dir(dir), Trash(trash) {}
    DirectoryNode* Dir;
    bool Trash;
    std::vector<std::uint16_t> Seen;
    void HandleBroadcast(kit::Event& e) override {
        if (e.Command != Broadcast::DragOver && e.Command != Broadcast::Drop) return;
        Seen.push_back(e.Command);
        if (Trash) {
            TheTrashDropHandler().MarkDelete(e.Info);
        } else {
            auto* op = static_cast<FileOperation*>(static_cast<kit::Object*>(e.Info));
            op->kind = OpCopyMove;
            op->target = Dir;
        }
        ConsumeEvent(e);
    }
};

class DragDropTest : public testing::CopyTestBase {
protected:
    DragDropTest() : CopyTestBase("C:=%T/c;D:=%T/d") {}
    void SetUp() override {
        CopyTestBase::SetUp();
        app.Init();
        ASSERT_TRUE(drives.File("c/SRC/a.txt", "alpha"));
        ASSERT_TRUE(drives.File("c/SRC/b.txt", "beta"));
        ASSERT_TRUE(drives.Dir("c/NEAR"));
        ASSERT_TRUE(drives.Dir("d/FAR"));
        src = Node('C', "SRC");
        nearDir = Node('C', "NEAR");
        farDir = Node('D', "FAR");
        ASSERT_TRUE(src && nearDir && farDir);
        list = Files(*src);
        OperationMessageHook = [this](std::uint16_t id, std::span<const kit::FormatParam>,
                                      std::uint16_t) {
            asked.push_back(id);
            return kit::Cmd::Yes;
        };
        OperationBroadcastHook = [this](std::uint16_t command, void*) {
            broadcasts.push_back(command);
            return false;
        };
        EnableAllCommandHook = [](bool) {};
        DirChangedProc = [](kit::View*, const std::string*) {};
        ProgramSeams seams;
        InstallOperationSeams(seams);
    }
    void TearDown() override {
        OperationMessageHook = nullptr;
        OperationBroadcastHook = nullptr;
        EnableAllCommandHook = nullptr;
        DirChangedProc = nullptr;
        TheTrashDropHandler() = {};
        CopyTestBase::TearDown();
    }
    // A window at bounds whose interior takes drops for dir.
    DropView* AddDropWindow(const kit::Rect& bounds, DirectoryNode* dir, bool trash = false) {
        auto w = kit::testing::MakeWindow(bounds, "Tree");
        auto* view = w->Insert(std::make_unique<DropView>(w->InteriorBounds(0), dir, trash));
        app.AddWindowToDesktop(std::move(w));
        return view;
    }
    kit::Point InDesktop(int x, int y) { return app.GetDesktop()->MakeGlobal({x, y}); }
    void TagOnly(const char* name) {
        for (int i = 0; i < list->Count(); ++i)
            list->ItemAt(i)->tagged = list->ItemAt(i)->name == name;
    }

    kit::testing::Headless h;
    kit::Application app{h.pump};
    DirectoryNode* src = nullptr;
    DirectoryNode* nearDir = nullptr;
    DirectoryNode* farDir = nullptr;
    std::unique_ptr<FileItemList> list;
    std::vector<std::uint16_t> asked, broadcasts;
};

TEST_F(DragDropTest, DecisionTable) {
    constexpr std::uint8_t None = 0, Ctrl = 0x04, RightShift = 0x01, LeftShift = 0x02;
    const struct {
        bool sameDrive;
        std::uint8_t shift;
        bool several;
        std::uint8_t state;
    } rows[] = {
        {true, None, false, 0},                      // move one
        {true, Ctrl, false, DragCopy},               // copy one
        {true, LeftShift, false, 0},                 // Shift does not copy on one drive
        {true, None, true, DragSeveral},             // move several
        {true, Ctrl, true, DragCopy | DragSeveral},  // copy several
        {false, None, false, DragCopy},              // copy one
        {false, LeftShift, false, 0},                // move one
        {false, RightShift, true, DragSeveral},      // move several
        {false, Ctrl, true, DragCopy | DragSeveral}, // Ctrl does not move across
        {false, None, true, DragCopy | DragSeveral}, // copy several
    };
    for (const auto& r : rows) {
        FileOperation op(src, list.get(), nullptr);
        op.kind = OpCopyMove;
        op.target = r.sameDrive ? nearDir : farDir;
        const std::uint8_t several = r.several ? DragSeveral : 0;
        EXPECT_EQ(op.DragState(r.shift, several), r.state)
            << r.sameDrive << " " << int(r.shift) << " " << r.several;
        EXPECT_EQ(op.moving, (r.state & DragCopy) == 0);
    }
    FileOperation op(src, list.get(), nullptr);
    op.kind = OpCopyMove;
    EXPECT_EQ(op.DragState(0, 0), DragRefused); // no target
    op.target = src;
    EXPECT_EQ(op.DragState(0, 0), DragRefused); // its own directory
    op.target = farDir;
    farDir->Lock();
    EXPECT_EQ(op.DragState(0, DragSeveral), DragRefused); // busy
    farDir->Unlock();
    op.kind = OpDelete; // the trash can
    op.target = nullptr;
    EXPECT_EQ(op.DragState(Ctrl, DragSeveral), DragSeveral);
    EXPECT_EQ(op.DragState(0, 0), 0);
    op.kind = OpNone;
    EXPECT_EQ(op.DragState(0, 0), DragRefused);
    // A directory is never dropped onto its own parent or into itself.
    FileOperation dir(src, nullptr, nullptr);
    dir.kind = OpCopyMove;
    dir.target = Node('C', "");
    EXPECT_EQ(dir.DragState(0, 0), DragRefused);
    dir.target = src;
    EXPECT_EQ(dir.DragState(0x04, 0), DragRefused);
    dir.target = farDir;
    EXPECT_EQ(dir.DragState(0, 0), DragCopy);
}

TEST_F(DragDropTest, TheFrontWindowTakesTheDropNotTheOneBehindIt) {
    DropView* back = AddDropWindow({0, 0, 500, 400}, nearDir);
    DropView* front = AddDropWindow({200, 150, 450, 350}, farDir);
    const kit::Point over = InDesktop(300, 250); // inside both windows
    testing::ScriptedDrag drag({{kit::EvMouseMove, over}, {kit::EvMouseUp, over}}, 0,
                               InDesktop(10, 10));
    FileOperation op(src, list.get(), nullptr);
    op.DragAndDrop(drag, *app.GetDesktop());
    EXPECT_TRUE(back->Seen.empty());
    EXPECT_EQ(front->Seen, (std::vector<std::uint16_t>{Broadcast::DragOver, Broadcast::DragOver,
                                                       Broadcast::Drop}));
    EXPECT_TRUE(Content("d/FAR/a.txt") == "alpha"); // another drive: copied
    EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_EQ(drag.cursors, (std::vector<int>{CursorDragBase + (DragCopy | DragSeveral), 0}));
    EXPECT_EQ(broadcasts.back(), Broadcast::DragEnd);
    ExpectIdle();
}

TEST_F(DragDropTest, ShiftCountsFromTheStartAndOnEveryPass) {
    AddDropWindow({0, 0, 500, 400}, nearDir);
    const kit::Point over = InDesktop(100, 100);
    // Ctrl held when the drag starts and released only with the button: a copy.
    TagOnly("a.txt");
    testing::ScriptedDrag held({{kit::EvMouseUp, over, 0x04}}, 0x04, over);
    FileOperation copy(src, list.get(), nullptr);
    copy.DragAndDrop(held, *app.GetDesktop());
    EXPECT_TRUE(Content("c/NEAR/a.txt") == "alpha");
    EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));

    // Ctrl pressed while the mouse rests changes the cursor at once; let go before the
    // release, the drop is a move.
    TagOnly("b.txt");
    testing::ScriptedDrag rest({{kit::EvMouseMove, over, 0},
                                {kit::EvNothing, over, 0x04},
                                {kit::EvNothing, over, 0},
                                {kit::EvMouseUp, over, 0}},
                               0, over);
    FileOperation move(src, list.get(), nullptr);
    move.DragAndDrop(rest, *app.GetDesktop());
    EXPECT_EQ(rest.cursors,
              (std::vector<int>{CursorDragBase, CursorDragBase + DragCopy, CursorDragBase, 0}));
    EXPECT_EQ(rest.idles, 2);
    EXPECT_TRUE(Content("c/NEAR/b.txt") == "beta");
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt"));
}

TEST_F(DragDropTest, ADropWhoseFinalAnswerRefusesDoesNothing) {
    AddDropWindow({0, 0, 500, 400}, farDir);
    const kit::Point over = InDesktop(100, 100);
    farDir->Lock(); // busy with another operation
    testing::ScriptedDrag drag({{kit::EvMouseMove, over}, {kit::EvMouseUp, over}}, 0, over);
    FileOperation op(src, list.get(), nullptr);
    op.DragAndDrop(drag, *app.GetDesktop());
    farDir->Unlock();
    EXPECT_EQ(drag.cursors, (std::vector<int>{CursorDragBase + DragRefused, 0}));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(drives.HostExists("d/FAR/a.txt"));
    EXPECT_EQ(broadcasts, (std::vector<std::uint16_t>{Broadcast::DragEnd}));
}

TEST_F(DragDropTest, NothingUnderTheMouseOnlyEndsTheDrag) {
    const kit::Point nowhere = InDesktop(600, 450);
    testing::ScriptedDrag drag({{kit::EvMouseMove, nowhere}, {kit::EvMouseUp, nowhere}}, 0,
                               nowhere);
    FileOperation op(src, list.get(), nullptr);
    op.DragAndDrop(drag, *app.GetDesktop());
    EXPECT_EQ(drag.cursors, (std::vector<int>{CursorDragBase + DragRefused, 0}));
    EXPECT_EQ(broadcasts, (std::vector<std::uint16_t>{Broadcast::DragEnd}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(DragDropTest, TheTrashDeletesWithTheDeleteConfirmation) {
    AddDropWindow({0, 0, 300, 300}, nullptr, true);
    const kit::Point over = InDesktop(100, 100);
    testing::ScriptedDrag drag({{kit::EvMouseMove, over}, {kit::EvMouseUp, over}}, 0, over);
    FileOperation op(src, list.get(), nullptr);
    op.DragAndDrop(drag, *app.GetDesktop());
    EXPECT_EQ(drag.cursors, (std::vector<int>{CursorDragBase + DragSeveral, 0}));
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{11425}));
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt"));
    // The handler hands out the drag point of an operation.
    EXPECT_EQ(TheTrashDropHandler().DragPoint(&op), std::optional<kit::Point>(over));
}

} // namespace
} // namespace norp
