// The progress dialog and the copy dialogs of the built resource file on a headless screen:
// the progress dialog shows its captions and paths and its Cancel button, and closing it
// only cancels the operation. The shots go to the test's temporary directory
// (operation-*.bmp).
#include "filemanager/operations/file_operation.h"
#include "kit/core/resource_file.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace norp {
namespace {

class FontsApp : public kit::Application {
public:
    using kit::Application::Application;
    void LoadFonts() override {
        Gfx.TheBitmapCache.SetBundle(
            kit::TheResourceFile->ReadResourceAs<kit::BitmapBundle>("Icons"));
        if (kit::BitmapBundle* bundle = Gfx.TheBitmapCache.Bundle()) Gfx.InitFontRegistry(*bundle);
        Gfx.SystemFont = Gfx.FindFont("WK System", 15);
        Gfx.FixedFont = Gfx.FindFont("WK System Fixed", 15);
    }
};

class OperationScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        app.Init();
    }
    void Shot(const std::string& name) {
        app.FlushDrawing();
        app.Gfx.Present();
        EXPECT_EQ(presenter.WriteBmp(::testing::TempDir() + "operation-" + name + ".bmp"), 0);
    }
    // Pixels of the rectangle (screen coordinates) that differ from its first pixel.
    int Ink(const kit::Rect& r) {
        const platform::RgbImage image = presenter.Snapshot();
        const auto at = [&](int x, int y) {
            return image.pixels[static_cast<std::size_t>(y) * image.width + x];
        };
        const std::uint32_t face = at(r.Left, r.Top);
        int ink = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (at(x, y) != face) ++ink;
        return ink;
    }
    kit::Rect Cells(const kit::View& dialog, int l, int t, int r, int b) {
        const int cw = app.Gfx.CharCellWidth(), ch = app.Gfx.CharCellHeight();
        const kit::Point o = dialog.MakeGlobal({0, 0});
        return {o.X + l * cw, o.Y + t * ch, o.X + r * cw, o.Y + b * ch};
    }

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
    // Once cancelled, every later call answers cancelled; Esc is not a cancel of its own.
    app.PutEvent(kit::Event::Key(kit::KeyCode::Esc));
    EXPECT_TRUE(CallProgress(ProgressDelete, op.progress));
}

TEST_F(OperationScreens, EscDoesNotCancelAndOtherWindowsCannotBeClosed) {
    auto* tree = app.AddWindowToDesktop(
        std::make_unique<kit::Window>(kit::Rect{0, 0, 300, 200}, "Tree"));
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFiles);
    app.PutEvent(kit::Event::Key(kit::KeyCode::Esc));
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    app.PutEvent(kit::Event::MakeCommand(kit::Cmd::Close, tree));
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    app.PutEvent(kit::Event::MakeCommand(kit::Cmd::Exit));
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    EXPECT_EQ(app.GetDesktop()->DropTargetAt(tree->MakeGlobal({150, 150})), tree);
}

TEST_F(OperationScreens, ProgressCallsNeverWaitForInput) {
    FileOperation op(nullptr, nullptr, nullptr);
    op.OpenProgress(ProgressText::CopyingFiles);
    const std::uint32_t before = clock.TickCount();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    EXPECT_EQ(clock.TickCount(), before); // virtual time moves only while something waits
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

} // namespace
} // namespace norp
