// The launching and association dialogs of the built resource file on a headless screen:
// each opens with its record's texts, and the association list shows one row an association.
// The shots go to a folder of the test's own, removed when it ends. The display preferences
// dialog of the same file shows every cluster in one column, clear of the others.
#include "filemanager/app/association_dialog.h"
#include "filemanager/app/associations.h"
#include "filemanager/app/launcher.h"
#include "kit/controls/cluster.h"
#include "kit/core/resource_file.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"
#include "tests/filemanager/shot_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace norp {
namespace {

using testing::FontsApp;

// Puts the dialogs of the built resource file into a headless application and judges them by the
// pixels they leave and by the state their commands change. Show is the common path: it reads a
// dialog by key, hands it to the desktop with its record, draws, writes the picture and returns
// the dialog's screen rectangle. Tests add their offsets to that rectangle and count pixels there
// with Ink. A test that needs the dialog itself takes it from Shown, so Show has to run first.
class AssociationScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        app.Init();
    }

    // Opens the dialog with the record, draws the screen and writes the shot; the dialog's
    // place on the screen.
    kit::Rect Show(std::string_view key, void* record, const std::string& shot) {
        std::unique_ptr<kit::View> dialog = kit::TheResourceFile->ReadResourceAs<kit::View>(key);
        EXPECT_TRUE(dialog) << key;
        if (!dialog) return {};
        kit::View* shown = app.AddWindowToDesktop(std::move(dialog), record);
        Shown = shown;
        EXPECT_NE(shown, nullptr);
        // Drawing has to be flushed before Present, and Present has to come before WriteBmp and
        // Ink, since both read the presenter and not the application.
        app.FlushDrawing();
        app.Gfx.Present();
        EXPECT_EQ(presenter.WriteBmp(shots.File(shot + ".bmp")), 0);
        // The view's own (0, 0) turned into screen coordinates. With it a test can add offsets
        // within the dialog straight to Left and Top, wherever the desktop has placed the window.
        const kit::Point origin = shown->MakeGlobal({0, 0});
        return kit::Rect::FromSize(origin.X, origin.Y, shown->Size.X, shown->Size.Y);
    }

    int Ink(const kit::Rect& r) { return testing::InkPixels(presenter.Snapshot(), r); }

    kit::View* Shown = nullptr;
    testing::ShotFolder shots{"association"};
    testing::ProgramTextsInstalled texts;
    testing::ScriptedMessageBoxes boxes;
    testing::BuiltResourcesInstalled resources;
    // Members are destroyed in the reverse of this order: the application goes first, then the
    // pump it was given, then the presenter and clock the pump was made from. Moving app up would
    // break that.
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    FontsApp app{pump};
};

TEST_F(AssociationScreens, TheListShowsARowPerAssociation) {
    AssociationList list;
    list.Append(std::make_unique<Association>(".txt", "/usr/bin/vi -R", true, false));
    list.Append(std::make_unique<Association>(".averyverylongextension", "/usr/bin/view",
                                              false, true));
    AssociationListData data{&list, 0};
    const kit::Rect d = Show("AssocDlg", &data, "list");
    // Rows of the list box at (16, 48), 480 wide: two with text, the third empty.
    const int row = app.Gfx.CharCellHeight();
    // With a character cell of height row, row i of the box starts at 48 + i * row. The rectangle
    // skips its first 2 pixels and ends at its lower edge, so neighbouring rows don't count
    // towards one another.
    const auto rowRect = [&](int i) {
        return kit::Rect::FromSize(d.Left + 20, d.Top + 48 + i * row + 2, 470, row - 2);
    };
    EXPECT_GT(Ink(rowRect(0)), 40);
    EXPECT_GT(Ink(rowRect(1)), 40);
    EXPECT_EQ(Ink(rowRect(2)), 0);
}

TEST_F(AssociationScreens, AddAndDeleteFromTheDialog) {
    platform::dos::ScopedDriveMap drives("C:=%T/c");
    ASSERT_TRUE(drives.Ok());
    kit::DriveFactory = nullptr;
    kit::InitDosLayer();
    AssociationList list;
    AssociationListData data{&list, 0};
    Show("AssocDlg", &data, "empty");
    auto* dialog = dynamic_cast<AssociationDialog*>(Shown);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->EntryList, nullptr);
    // Nothing to change or delete in an empty list.
    EXPECT_FALSE(app.CommandEnabled(AssociationCommand::Change));
    EXPECT_FALSE(app.CommandEnabled(AssociationCommand::Delete));

    dialog->SetDefaultExtension(".Md");
    std::string offered;
    kit::ModalDialogHook() = [&](kit::View&, void* record) {
        auto* edit = static_cast<AssociationEditData*>(record);
        // The field is a length byte followed by the text: ".Md" arrives as 3, '.', 'M', 'd'. The
        // answer below is written back the same way, 5 and then "sh -x".
        offered.assign(reinterpret_cast<const char*>(edit->Extension + 1), edit->Extension[0]);
        const std::string command = "sh -x";
        edit->Command[0] = static_cast<std::uint8_t>(command.size());
        std::memcpy(edit->Command + 1, command.data(), command.size());
        return EndCommand::Ok;
    };
    kit::Event add = kit::Event::MakeCommand(AssociationCommand::Add);
    dialog->HandleEvent(add);
    kit::ModalDialogHook() = nullptr;
    EXPECT_EQ(add.What, kit::EvNothing);
    EXPECT_EQ(offered, ".Md");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Extension, ".md");
    // The first word was looked up on the PATH of the machine running the test, so the folder
    // isn't known here and the tail alone is compared: "/usr/bin/sh -x" and "/bin/sh -x" both
    // pass.
    EXPECT_TRUE(list.At(0)->Command.ends_with("/sh -x")) << list.At(0)->Command;
    EXPECT_EQ(dialog->EntryList->Range, 1);
    EXPECT_TRUE(app.CommandEnabled(AssociationCommand::Change));
    EXPECT_TRUE(app.CommandEnabled(AssociationCommand::Delete));
    app.FlushDrawing();
    app.Gfx.Present();
    presenter.WriteBmp(shots.File("added.bmp"));

    // The reply must be waiting before the command is handled, because the confirmation is asked
    // inside HandleEvent.
    boxes.Replies = {EndCommand::Yes};
    kit::Event remove = kit::Event::MakeCommand(AssociationCommand::Delete);
    dialog->HandleEvent(remove);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(dialog->EntryList->Range, 0);
    EXPECT_FALSE(app.CommandEnabled(AssociationCommand::Delete));
    kit::DoneDosLayer();
}

TEST_F(AssociationScreens, EditAndParameterDialogsShowTheirRecords) {
    AssociationEditData edit;
    const std::string extension = ".txt", command = "/usr/bin/vi -R";
    edit.Extension[0] = static_cast<std::uint8_t>(extension.size());
    std::memcpy(edit.Extension + 1, extension.data(), extension.size());
    edit.Command[0] = static_cast<std::uint8_t>(command.size());
    std::memcpy(edit.Command + 1, command.data(), command.size());
    edit.Flags = 2;
    const kit::Rect e = Show("EditAssocDlg", &edit, "edit");
    // The command line at (112, 80) holds the command.
    EXPECT_GT(Ink(kit::Rect::FromSize(e.Left + 116, e.Top + 82, 200, 12)), 40);

    const std::string program = "/usr/bin/vi";
    ExecuteDialogData exec;
    // The record keeps a pointer to the program name, so the string must still exist when Show
    // draws. The parameters are stored in the record itself, as length byte and text.
    exec.Program = program.c_str();
    const std::string parameters = "-R 'my notes.txt'";
    exec.Parameters[0] = static_cast<std::uint8_t>(parameters.size());
    std::memcpy(exec.Parameters + 1, parameters.data(), parameters.size());
    const kit::Rect x = Show("ExeDlg", &exec, "execute");
    // "Executing: /usr/bin/vi" at (16, 32); the parameter line at (120, 64).
    EXPECT_GT(Ink(kit::Rect::FromSize(x.Left + 16, x.Top + 33, 200, 14)), 40);
    EXPECT_GT(Ink(kit::Rect::FromSize(x.Left + 124, x.Top + 67, 150, 16)), 40);
}

TEST_F(AssociationScreens, DisplayPreferencesShowEachClusterInOneColumnClearOfTheOthers) {
    std::vector<std::uint8_t> record(284, 0);
    Show("DisplayPref", record.data(), "display-prefs");
    auto* dialog = dynamic_cast<kit::Group*>(Shown);
    ASSERT_NE(dialog, nullptr);
    std::vector<kit::Rect> boxes;
    for (kit::View* v : dialog->Children()) {
        auto* cluster = dynamic_cast<kit::Cluster*>(v);
        if (cluster == nullptr) continue;
        // A cluster with more items than rows needs a second column: 5 items in 3 rows would fail
        // here.
        EXPECT_GE(cluster->Rows(), static_cast<int>(cluster->Items.size())) << cluster->Items[0];
        // Comparing with the clusters met before is enough to test each pair once; 7 clusters make
        // 21 comparisons. The bounds can be compared directly because the children share one
        // owner.
        for (const kit::Rect& other : boxes)
            EXPECT_TRUE(other.Intersect(cluster->Bounds()).Empty()) << cluster->Items[0];
        boxes.push_back(cluster->Bounds());
    }
    // Guards against a pass with nothing checked, should the casts above find no clusters.
    EXPECT_EQ(boxes.size(), 7u);
}

} // namespace
} // namespace norp
