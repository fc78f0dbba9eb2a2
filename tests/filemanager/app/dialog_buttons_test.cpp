// The buttons of the built resource file's dialogs on a headless screen: OK, Cancel, Help and
// the association list's own buttons are bitmap buttons whose faces the "Icons" bundle holds,
// and each button's place on the screen shows its face. The directory commands' dialogs have
// their sizes and all three buttons.
#include "filemanager/operations/format_dialog.h"
#include "kit/controls/button.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/window.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace norp {
namespace {

class DialogButtons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources.Ok());
        // The format dialog's own types, beside the program's.
        static const bool formatTypes = RegisterFormatDialogTypes(kit::TheTypeRegistry());
        ASSERT_TRUE(formatTypes);
        app.Init();
    }

    testing::ProgramTextsInstalled texts;
    testing::BuiltResourcesInstalled resources;
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    testing::FontsApp app{pump};
};

TEST_F(DialogButtons, EveryDialogsButtonsShowTheirFaces) {
    struct Case {
        const char* key;
        std::set<std::uint16_t> commands; // the buttons' commands
        kit::Point size;                  // 0: not checked
    };
    const Case cases[] = {
        {"ExeDlg", {9, 10, 11}, {}},
        {"CustomViewerDlg", {9, 10, 11}, {}},
        {"FormatDlg", {9, 10, 11}, {}},
        {"AssocDlg", {9, 10, 11, 103, 104, 105}, {}},
        {"EditAssocDlg", {9, 10, 11}, {}},
        {"CopyDirDlg", {9, 10, 11}, {488, 128}},
        {"CreateDirDlg", {9, 10, 11}, {400, 144}},
        {"RenameDirDlg", {9, 10, 11}, {400, 144}},
        {"DisplayPref", {9, 10, 11}, {320, 416}},
    };
    const platform::Surface& screen = app.Gfx.TheScreen().Surface();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::unique_ptr<kit::View> made = kit::TheResourceFile->ReadResourceAs<kit::View>(c.key);
        ASSERT_TRUE(made);
        auto* dialog = dynamic_cast<kit::Group*>(made.get());
        ASSERT_NE(dialog, nullptr);
        if (c.size.X != 0) {
            EXPECT_EQ(dialog->Size, c.size);
        }
        kit::View* shown = app.GetDesktop()->Insert(std::move(made));
        app.FlushDrawing();
        std::set<std::uint16_t> commands;
        for (kit::View* child : dialog->Children()) {
            auto* button = dynamic_cast<kit::Button*>(child);
            if (button == nullptr || button->Command == 0) continue; // a drop-down's arrow
            commands.insert(button->Command);
            auto* bitmapButton = dynamic_cast<kit::BitmapButton*>(button);
            ASSERT_NE(bitmapButton, nullptr) << "a plain button for command " << button->Command;
            const kit::Bitmap* face = app.Gfx.TheBitmapCache.Fetch(bitmapButton->BitmapId);
            ASSERT_NE(face, nullptr) << "no face " << bitmapButton->BitmapId;
            // The face covers the button; inside its edges (the focus frame and the default
            // outline) the screen shows it pixel for pixel.
            const kit::Rect where = button->ScreenRect();
            ASSERT_EQ(where.Width(), face->Width());
            ASSERT_EQ(where.Height(), face->Height());
            for (int y = 4; y < face->Height() - 4; ++y)
                for (int x = 4; x < face->Width() - 4; ++x)
                    ASSERT_EQ(screen.GetPixel(where.Left + x, where.Top + y), face->Pixel(x, y))
                        << "face " << bitmapButton->BitmapId << " at " << x << "," << y;
        }
        EXPECT_EQ(commands, c.commands);
        kit::Dispose(shown);
        app.FlushDrawing();
    }
}

// Each face shows a picture and a word: ink of more than one colour on the grey, and no two
// faces alike.
TEST_F(DialogButtons, TheFacesAreDrawnAndDiffer) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const std::uint16_t id : {30, 31, 32, 36, 37, 38}) {
        const kit::Bitmap* face = app.Gfx.TheBitmapCache.Fetch(id);
        ASSERT_NE(face, nullptr) << id;
        std::set<std::uint8_t> colours;
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < face->Height(); ++y)
            for (int x = 0; x < face->Width(); ++x) {
                colours.insert(face->Pixel(x, y));
                pixels.push_back(face->Pixel(x, y));
            }
        EXPECT_GE(colours.size(), 3u) << id;
        EXPECT_TRUE(seen.insert(pixels).second) << id;
    }
}

} // namespace
} // namespace norp
