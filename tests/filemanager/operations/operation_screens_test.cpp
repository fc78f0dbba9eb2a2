// The progress dialog and the copy dialogs of the built resource file on a headless screen:
// the progress dialog shows its captions and paths and its Cancel button, and closing it,
// its Cancel button (clicked or by Enter) and Esc only cancel the operation. The shots go to a
// folder of the test's own, removed when it ends.
#include "filemanager/app/file_error.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/app/trash_icon.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/fsmodel/progress_record.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/operations/format_dialog.h"
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/operations/copy_test_support.h"
#include "tests/filemanager/shot_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace norp {
namespace {

using testing::FontsApp;

class OperationScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        app.Init();
    }
    void Shot(const std::string& name) {
        app.FlushDrawing();
        app.Gfx.Present();
        EXPECT_EQ(presenter.WriteBmp(shots.File(name + ".bmp")), 0);
    }
    // Pixels of the rectangle (screen coordinates) that differ from its first pixel.
    int Ink(const kit::Rect& r) { return testing::InkPixels(presenter.Snapshot(), r); }
    kit::Rect Cells(const kit::View& dialog, int l, int t, int r, int b) {
        const int cw = app.Gfx.CharCellWidth(), ch = app.Gfx.CharCellHeight();
        const kit::Point o = dialog.MakeGlobal({0, 0});
        return {o.X + l * cw, o.Y + t * ch, o.X + r * cw, o.Y + b * ch};
    }

    testing::ShotFolder shots{"operation"};
    testing::ProgramTextsInstalled texts;
    testing::BuiltResourcesInstalled resources;
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    FontsApp app{pump};
};

TEST_F(OperationScreens, TheProgressDialogShowsCaptionsPathsAndCancel) {
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFiles);
    ASSERT_NE(op.dialog, nullptr);
    op.progress.FromText = "C:\\WORK\\REPORT.TXT";
    op.progress.ToText = "D:\\BACKUP\\REPORT.TXT";
    EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
    Shot("progress");
    EXPECT_EQ(op.dialog->GetTitle(), "Copying...");
    // Caption column, the two paths and the Cancel button carry ink; the gap below the box
    // holds none.
    EXPECT_GT(Ink(Cells(*op.dialog, 2, 2, 10, 3)), 30);
    EXPECT_GT(Ink(Cells(*op.dialog, 2, 3, 10, 4)), 20);
    EXPECT_GT(Ink(Cells(*op.dialog, 11, 2, 40, 3)), 60);
    EXPECT_GT(Ink(Cells(*op.dialog, 11, 3, 40, 4)), 60);
    EXPECT_EQ(Ink(Cells(*op.dialog, 2, 5, 50, 6)), 0);
    op.CloseProgress();
    EXPECT_EQ(op.dialog, nullptr);
}

TEST_F(OperationScreens, TheProgressLinesShowHostNamesInCodePage437) {
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFile);
    ASSERT_NE(op.dialog, nullptr);
    op.progress.FromText = "C:\\\xC3\x84RGER\\\xE6\x97\xA5.TXT";
    op.progress.ToText = "D:\\M\xC3\xBCLL\\\xE6\x97\xA5.TXT";
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    Shot("host-names");
    EXPECT_STREQ(op.dialogData[2], "C:\\\x8ERGER\\?.TXT");
    EXPECT_STREQ(op.dialogData[3], "D:\\M\x81LL\\?.TXT");
    op.CloseProgress();
}

TEST_F(OperationScreens, ClosingTheProgressDialogCancelsAndKeepsItOpen) {
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::DeletingFiles);
    ASSERT_NE(op.dialog, nullptr);
    ProgressDialog* dialog = op.dialog;
    // Its close box posts Close with the dialog; the next progress call handles it.
    app.PutEvent(kit::Event::MakeCommand(kit::Cmd::Close, dialog));
    EXPECT_TRUE(CallProgress(ProgressDelete, op.progress));
    EXPECT_EQ(op.dialog, dialog);
    EXPECT_EQ(app.GetDesktop()->DropTargetAt(dialog->MakeGlobal({5, 5})), dialog);
    // Once cancelled, every later call answers cancelled.
    EXPECT_TRUE(CallProgress(ProgressDelete, op.progress));
}

TEST_F(OperationScreens, CancelClickedEnterAndEscCancelWithinAFewProgressCalls) {
    // The input as it comes from the keyboard and the mouse; a click reaches the button as a
    // move, the press (the button follows the mouse to the release) and then its command.
    const struct {
        const char* what;
        std::function<void(kit::Point cancel)> input;
    } cases[] = {
        {"Cancel clicked",
         [&](kit::Point at) {
             pump.Inject(platform::HostEvent::MoveTo(at.X, at.Y));
             pump.Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, true));
             pump.Inject(platform::HostEvent::ButtonChange(platform::MouseButton::Left, false));
         }},
        {"Enter on the default button", [&](kit::Point) { pump.InjectKey(kit::KeyCode::Enter); }},
        {"Esc", [&](kit::Point) { pump.InjectKey(kit::KeyCode::Esc); }},
    };
    for (const auto& c : cases) {
        FileOperation op(nullptr, nullptr, nullptr);
        op.OpenProgress(ProgressText::CopyingFiles);
        ASSERT_NE(op.dialog, nullptr);
        app.FlushDrawing();
        kit::Button* cancel = nullptr;
        for (kit::View* v : op.dialog->Children())
            if (auto* b = dynamic_cast<kit::Button*>(v)) cancel = b;
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(CallProgress(ProgressCopy, op.progress)) << c.what;
        c.input(cancel->MakeGlobal({10, 10}));
        int calls = 1;
        while (calls <= 4 && !CallProgress(ProgressCopy, op.progress))
            ++calls;
        EXPECT_LE(calls, 3) << c.what;
        EXPECT_TRUE(op.dialog->cancelled) << c.what;
        EXPECT_EQ(op.dialog, app.GetDesktop()->DropTargetAt(op.dialog->MakeGlobal({5, 5})))
            << c.what << ": the dialog stays until the operation returns";
    }
}

TEST_F(OperationScreens, OtherWindowsCannotBeClosedNorTheProgramEnded) {
    auto* tree =
        app.AddWindowToDesktop(std::make_unique<kit::Window>(kit::Rect{0, 0, 300, 200}, "Tree"));
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFiles);
    app.PutEvent(kit::Event::MakeCommand(kit::Cmd::Close, tree));
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    app.PutEvent(kit::Event::MakeCommand(kit::Cmd::Exit));
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    EXPECT_EQ(app.GetDesktop()->DropTargetAt(tree->MakeGlobal({150, 150})), tree);
}

// Work that calls often draws the texts once the interval of work passed, not at every call;
// a question or error box, and the end, show the file the work is at, however fast it went.
TEST_F(OperationScreens, TheProgressIsDrawnAsTheWorkTakesTimeBeforeEveryBoxAndAtTheEnd) {
    // The pixels of the first text line (every progress dialog opens in the same place).
    kit::Rect lineRect;
    auto fromLine = [&] {
        const kit::Rect r = lineRect;
        const platform::RgbImage screen = presenter.Snapshot();
        std::vector<std::uint32_t> line;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                line.push_back(screen.pixels[static_cast<std::size_t>(y) * screen.width + x]);
        return line;
    };
    // How the line looks with a path: drawn by the first call of an operation.
    auto drawn = [&](const std::string& path) {
        FileOperation op(nullptr, nullptr, nullptr);
        op.OpenProgress(ProgressText::CopyingFiles);
        op.progress.FromText = path;
        CallProgress(ProgressCopy, op.progress);
        lineRect = Cells(*op.dialog, 11, 2, 68, 3);
        return fromLine();
    };
    const std::string first = "C:\\SRC\\FIRST.TXT", last = "C:\\SRC\\LAST.TXT";
    const auto firstLine = drawn(first), lastLine = drawn(last);
    ASSERT_NE(firstLine, lastLine);

    // Each run: the first file, then many without time passing, then what ends the wait.
    const struct {
        const char* what;
        std::int16_t code;
        std::uint16_t buttons;
    } boxes[] = {
        {"a question", FileErrorCode::Question, FileButtons::YesNoCancelAll},
        {"an error box", 5, FileButtons::OkCancel},
        {"the end", 0, 0},
    };
    const FileErrorFunction savedHook = FileErrorHook;
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        FileOperation op(nullptr, nullptr, nullptr);
        op.OpenProgress(ProgressText::CopyingFiles);
        ASSERT_NE(op.dialog, nullptr);
        op.progress.FromText = first;
        EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
        for (int i = 0; i < 50; ++i) {
            op.progress.FromText = "C:\\SRC\\F" + std::to_string(i) + ".TXT";
            EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
        }
        op.progress.FromText = last;
        EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
        EXPECT_EQ(fromLine(), firstLine) << "drawn at every call";
        if (box.code == 0) {
            op.CloseProgress();
            EXPECT_EQ(fromLine(), lastLine);
            continue;
        }
        std::vector<std::uint32_t> behindTheBox;
        FileErrorHook = [&](std::int16_t, std::uint16_t, std::string_view, std::uint16_t) {
            behindTheBox = fromLine();
            return FileAnswer::Yes;
        };
        ReportFileError(box.code, FileOp::Overwrite, "D:\\DST\\LAST.TXT", box.buttons);
        FileErrorHook = savedHook;
        EXPECT_EQ(behindTheBox, lastLine);
    }

    // A long piece: once the interval of work has passed since the last drawing, the next
    // call draws.
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFile);
    ASSERT_NE(op.dialog, nullptr);
    op.progress.FromText = first;
    EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
    op.progress.FromText = last;
    clock.Advance(ProgressDrawInterval / 2);
    EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
    EXPECT_EQ(fromLine(), firstLine);
    clock.Advance(ProgressDrawInterval / 2);
    EXPECT_FALSE(CallProgress(ProgressCopy, op.progress));
    EXPECT_EQ(fromLine(), lastLine);
}

TEST_F(OperationScreens, ProgressCallsNeverWaitForInput) {
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFiles);
    const std::uint32_t before = clock.TickCount();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    EXPECT_EQ(clock.TickCount(), before); // virtual time moves only while something waits
}

// A format runs as an operation: the question, then the operation's progress dialog with
// the drive busy and the stages' texts drawn as they come, then 4101.
class FormatOperation : public OperationScreens {
protected:
    void SetUp() override {
        OperationScreens::SetUp();
        ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error();
        a = drives.Drive('A');
        ASSERT_NE(a, nullptr);
        OperationMessageHook = [this](std::uint16_t id, std::span<const kit::FormatParam> params,
                                      std::uint16_t) {
            asked.push_back(std::to_string(id) + " " +
                            (params.empty() ? std::string() : std::string(params[0].Text())));
            return answer;
        };
        OperationBroadcastHook = [this](std::uint16_t command, void*) {
            broadcasts.push_back(command);
            return command == Broadcast::FormatQuery && driveInUse;
        };
    }
    void TearDown() override {
        OperationMessageHook = nullptr;
        OperationBroadcastHook = nullptr;
        FormatDisketteHook = nullptr;
    }

    testing::ModelDrives drives{"C:=%T/c;A:[1440]=%T/a.img"};
    DosDrive* a = nullptr;
    std::vector<std::string> asked;
    std::vector<std::uint16_t> broadcasts;
    std::uint16_t answer = kit::Cmd::Yes;
    bool driveInUse = false;
};

TEST_F(FormatOperation, TheStagesShowInTheOperationsDialogWhileTheDriveIsBusy) {
    FileOperation op(nullptr, nullptr, nullptr);
    int formats = 0;
    FormatDisketteHook = [&](int drive, int type, bool verify, int, std::string_view label,
                             ProgressRecord& progress) {
        ++formats;
        EXPECT_EQ(drive, 0);
        EXPECT_EQ(type, 4);
        EXPECT_TRUE(verify);
        EXPECT_EQ(label, "MY DISK");
        EXPECT_TRUE(a->IsBusy());
        EXPECT_EQ(op.kind, OpFormat);
        EXPECT_NE(op.dialog, nullptr);
        if (op.dialog == nullptr) return 0;
        EXPECT_EQ(op.dialog->GetTitle(), "Formatting Drive...");
        progress.FormatStage = 0;
        progress.FromText = "A:";
        EXPECT_FALSE(CallProgress(ProgressFormat, progress));
        progress.FormatStage = 1;
        progress.Current = 3;
        progress.Total = 80;
        EXPECT_FALSE(CallProgress(ProgressFormat, progress));
        EXPECT_EQ(op.progress.FromText, "Drive A:");
        EXPECT_EQ(op.progress.ToText, "Formating Track 3 of 80");
        EXPECT_EQ(op.progress.Caption1, " ");
        // Drawn by the progress call itself: the program waits for nothing while it formats.
        EXPECT_GT(Ink(Cells(*op.dialog, 11, 2, 40, 3)), 60);
        EXPECT_GT(Ink(Cells(*op.dialog, 11, 3, 40, 4)), 60);
        Shot("format");
        return 0;
    };
    op.FormatDisk(*a, 3, "MY DISK", 4);
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"11442 A:"}));
    EXPECT_EQ(broadcasts,
              (std::vector<std::uint16_t>{Broadcast::FormatQuery, Broadcast::FormatDone}));
    EXPECT_EQ(op.dialog, nullptr);
    EXPECT_FALSE(a->IsBusy());
}

TEST_F(FormatOperation, ADriveInUseOrANoFormatsNothing) {
    const struct {
        const char* what;
        bool inUse;
        std::uint16_t answer;
        std::vector<std::string> asked;
    } cases[] = {
        {"a view works on the drive", true, kit::Cmd::Yes, {"11443 A:"}},
        {"No to the question", false, kit::Cmd::No, {"11442 A:"}},
    };
    for (const auto& c : cases) {
        asked.clear();
        broadcasts.clear();
        driveInUse = c.inUse;
        answer = c.answer;
        bool formatted = false;
        FormatDisketteHook = [&](int, int, bool, int, std::string_view, ProgressRecord&) {
            formatted = true;
            return 0;
        };
        FileOperation op(nullptr, nullptr, nullptr);
        op.FormatDisk(*a, 3, "", 0);
        EXPECT_FALSE(formatted) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(broadcasts, (std::vector<std::uint16_t>{Broadcast::FormatQuery})) << c.what;
        EXPECT_EQ(op.kind, OpNone) << c.what;
    }
}

TEST_F(OperationScreens, TheCopyDialogsShowTheSourceDirectory) {
    for (const char* key : {"Copy1FileDlg", "CopyFilesDlg"}) {
        std::unique_ptr<kit::View> dialog = kit::TheResourceFile->ReadResourceAs<kit::View>(key);
        ASSERT_TRUE(dialog) << key;
        struct {
            const char* directory;
            std::uint8_t target[256];
        } record{"C:\\WORK", {}};
        record.target[0] = 6;
        std::memcpy(record.target + 1, "NEW.TX", 6);
        kit::View* shown = app.AddWindowToDesktop(std::move(dialog), &record);
        ASSERT_NE(shown, nullptr);
        Shot(key);
        const kit::Point o = shown->MakeGlobal({0, 0});
        EXPECT_GT(Ink(kit::Rect::FromSize(o.X + 16, o.Y + 36, 200, 18)), 60) << key;
        kit::Dispose(shown);
    }
}

TEST_F(OperationScreens, TheFormatDialogOffersTheFourDisketteCapacities) {
    ASSERT_TRUE(RegisterFormatDialogTypes(kit::TheTypeRegistry()));
    std::unique_ptr<FormatDialog> dialog =
        kit::TheResourceFile->ReadResourceAs<FormatDialog>("FormatDlg");
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->capacity, nullptr);
    // Item 0 is the 360K format (capacity 0 of the formatter).
    EXPECT_EQ(dialog->capacity->Items, (std::vector<std::string>{"~3~60 KB   ", "~1~.2 MB   ",
                                                                 "~7~20 KB   ", "~1~.44 MB  "}));
}

// Files dragged onto the desktop's trash can are deleted after the delete question; a
// window over the can takes the drop instead.
TEST_F(OperationScreens, TheTrashCanDeletesWhatIsDroppedOnIt) {
    testing::ModelDrives drives("C:=%T/c");
    ASSERT_TRUE(drives.File("c/SRC/a.txt") && drives.File("c/SRC/b.txt"));
    std::unique_ptr<TrashIcon> can =
        TrashIcon::Make(app.GetDesktop()->Extent(), DesktopDisplayOptions, DesktopPictureIndex,
                        TrashPictureIndex, app.Gfx.TheBitmapCache);
    ASSERT_TRUE(can);
    TrashIcon* trash = can.get();
    app.GetDesktop()->SetBackground(std::move(can));
    trash->KeepInCorner();
    ProgramSeams seams;
    InstallOperationSeams(seams);
    std::vector<std::uint16_t> asked;
    OperationMessageHook = [&](std::uint16_t id, std::span<const kit::FormatParam>, std::uint16_t) {
        asked.push_back(id);
        return kit::Cmd::Yes;
    };
    DirChangedProc = [](kit::View*, const std::string*) {};
    auto root = drives.Root('C');
    root->Rescan(true, false);
    DirectoryNode* src = root->FindChild("SRC");
    ASSERT_NE(src, nullptr);
    auto list = src->ListFiles("*.*", 0x27);
    ASSERT_TRUE(list);
    const kit::Rect r = trash->CanScreenRect();
    const kit::Point onCan{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};

    // A window over the can: the can is not asked, and nothing is deleted.
    auto* cover = app.AddWindowToDesktop(
        std::make_unique<kit::Window>(kit::Rect::FromSize(0, 0, 640, 480).Moved(0, 0), "Cover"));
    testing::ScriptedDrag covered({{kit::EvMouseMove, onCan}, {kit::EvMouseUp, onCan}}, 0, onCan);
    FileOperation blocked(src, list.get(), nullptr);
    blocked.DragAndDrop(covered, *app.GetDesktop());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));
    kit::Dispose(cover);

    testing::ScriptedDrag drag({{kit::EvMouseMove, onCan}, {kit::EvMouseUp, onCan}}, 0, onCan);
    FileOperation op(src, list.get(), nullptr);
    op.DragAndDrop(drag, *app.GetDesktop());
    EXPECT_EQ(drag.cursors, (std::vector<int>{CursorDragBase + DragSeveral, 0}));
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{11425}));
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt"));
    OperationMessageHook = nullptr;
    DirChangedProc = nullptr;
    TheTrashDropHandler() = {};
}

} // namespace
} // namespace norp
