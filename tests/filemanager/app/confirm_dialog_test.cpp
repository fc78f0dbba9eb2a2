// The confirmation options dialog as the build writes it into NORP.WKR: its title, texts,
// record and layout; and, built as the session test, the real program editing a flag through
// the dialog and writing it into its configuration file.
#include "filemanager/app/confirm_options.h"

#ifndef CONFIRM_DIALOG_SESSION

#include "filemanager/app/message_box.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/static_text.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/font_registry.h"
#include "kit/views/draw_helpers.h"
#include "kit/views/event.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace norp {
namespace {

class ConfirmDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing::ProgramTypesRegistered());
        resources = testing::OpenBuiltResources();
        ASSERT_GT(resources->Count(), 0) << "NORP.WKR missing or empty";
        dialog = resources->ReadResourceAs<kit::Dialog>(ConfirmOptionsDialogKey);
        ASSERT_TRUE(dialog);
        // The children in the order they were inserted (the order the record follows).
        const std::vector<kit::View*>& children = dialog->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (auto* c = dynamic_cast<kit::CheckBoxes*>(*it)) clusters.push_back(c);
            if (auto* l = dynamic_cast<kit::Label*>(*it)) labels.push_back(l);
            if (auto* b = dynamic_cast<kit::Button*>(*it)) buttons.push_back(b);
        }
        ASSERT_EQ(clusters.size(), 2u);
    }

    std::unique_ptr<kit::ResourceFile> resources;
    std::unique_ptr<kit::Dialog> dialog;
    std::vector<kit::CheckBoxes*> clusters;
    std::vector<kit::Label*> labels;
    std::vector<kit::Button*> buttons;
};

TEST_F(ConfirmDialog, TitleTextsLabelsAndButtons) {
    EXPECT_EQ(dialog->GetTitle(), "Confirmation Options");
    EXPECT_EQ(clusters[0]->Items,
              (std::vector<std::string>{"Delete ~s~ingle file", "Delete ~m~ultiple files",
                                        "~O~verwrite file(s)", "~C~opy or move files(s)"}));
    EXPECT_EQ(clusters[1]->Items,
              (std::vector<std::string>{"Delete d~i~rectory", "Copy or mo~v~e directory"}));

    // Each cluster has its label, linked to it.
    std::map<std::string, const kit::View*> links;
    for (const kit::Label* l : labels)
        links[l->Text()] = l->Link;
    EXPECT_EQ(links.size(), 2u);
    EXPECT_EQ(links["~F~ile operations"], clusters[0]);
    EXPECT_EQ(links["~D~irectory operations"], clusters[1]);

    std::map<std::uint16_t, const kit::Button*> byCommand;
    for (const kit::Button* b : buttons)
        byCommand[b->Command] = b;
    ASSERT_EQ(byCommand.size(), 2u);
    ASSERT_TRUE(byCommand.count(EndCommand::Ok) && byCommand.count(EndCommand::Cancel));
    EXPECT_TRUE(byCommand[EndCommand::Ok]->Flags & kit::ButtonDefault);

    // Every hot letter of the dialog leads to one control only.
    std::map<char, int> hot;
    auto count = [&](std::string_view text) {
        if (char c = kit::HotKeyOf(text)) ++hot[static_cast<char>(std::tolower(c))];
    };
    for (const kit::CheckBoxes* c : clusters)
        for (const std::string& item : c->Items)
            count(item);
    for (const kit::Label* l : labels)
        count(l->Text());
    for (const kit::Button* b : buttons)
        count(b->Title);
    for (const auto& [c, n] : hot)
        EXPECT_EQ(n, 1) << "hot letter " << c;
}

TEST_F(ConfirmDialog, RecordIsTheTwoClusterValues) {
    EXPECT_EQ(dialog->TransferData(0, nullptr), 8u);

    const ConfirmationFlags cases[] = {
        {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
        {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 0, 1},
    };
    for (const ConfirmationFlags& flags : cases) {
        ConfirmOptionsData in = MakeConfirmOptionsData(flags);
        EXPECT_EQ(dialog->TransferData(1, &in), 8u);
        // Item i of the file boxes shows flag i, item i of the directory boxes flag 4 + i.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(clusters[0]->Marked(i), flags.At(i) != 0) << "file item " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(clusters[1]->Marked(i), flags.At(4 + i) != 0) << "directory item " << i;

        ConfirmOptionsData out{0xDEADBEEF, 0xDEADBEEF};
        EXPECT_EQ(dialog->TransferData(2, &out), 8u);
        EXPECT_EQ(out.FileBits, in.FileBits);
        EXPECT_EQ(out.DirectoryBits, in.DirectoryBits);
        ConfirmationFlags back{0, 0, 0, 0, 0, 0};
        ApplyConfirmOptionsData(out, back);
        EXPECT_EQ(back, flags);
    }

    // The user unticks "~O~verwrite file(s)" and ticks "Copy or mo~v~e directory" off too:
    // exactly flags 2 and 5 change.
    ConfirmOptionsData all = MakeConfirmOptionsData(ConfirmationFlags{});
    dialog->TransferData(1, &all);
    clusters[0]->Press(2);
    clusters[1]->Press(1);
    ConfirmOptionsData out;
    dialog->TransferData(2, &out);
    ConfirmationFlags flags;
    ApplyConfirmOptionsData(out, flags);
    EXPECT_EQ(flags, (ConfirmationFlags{1, 1, 0, 1, 1, 0}));
}

// Each text fits its control in the system font the program draws dialogs in, and the
// controls lie inside the interior without overlapping.
TEST_F(ConfirmDialog, LayoutFitsTheSystemFont) {
    std::unique_ptr<kit::BitmapBundle> icons =
        resources->ReadResourceAs<kit::BitmapBundle>("Icons");
    ASSERT_TRUE(icons);
    kit::FontRegistry fonts;
    fonts.AddBundleFonts(*icons);
    const kit::Font* font = fonts.FindExact("WK System", 15);
    ASSERT_NE(font, nullptr);

    for (const kit::CheckBoxes* c : clusters) {
        const int row = font->Height() + 1;
        // One column: every item has a row of its own.
        EXPECT_GE(c->Size.Y / row, static_cast<int>(c->Items.size()));
        for (const std::string& item : c->Items) {
            const int needed = 2 + font->TextWidth(c->MarkText(true)) + font->CharWidth(' ') +
                               kit::HotTextWidth(item, *font);
            EXPECT_LE(needed, c->Size.X) << item;
        }
    }
    for (const kit::Label* l : labels) {
        EXPECT_LE(2 + kit::HotTextWidth(l->Text(), *font), l->Size.X) << l->Text();
        EXPECT_GE(l->Size.Y, font->Height()) << l->Text();
    }
    for (const kit::Button* b : buttons)
        EXPECT_LT(kit::HotTextWidth(b->Title, *font), b->Size.X) << b->Title;

    const kit::Rect interior = dialog->InteriorBounds(0);
    std::vector<const kit::View*> controls(clusters.begin(), clusters.end());
    controls.insert(controls.end(), labels.begin(), labels.end());
    controls.insert(controls.end(), buttons.begin(), buttons.end());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const kit::Rect r = controls[i]->Bounds();
        EXPECT_EQ(interior.Intersect(r), r) << "control " << i << " leaves the interior";
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_TRUE(r.Intersect(controls[j]->Bounds()).Empty())
                << "controls " << i << " and " << j << " overlap";
    }
}

} // namespace
} // namespace norp

#else // the session test

#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace norp {
namespace {

// The configuration file: the 32-byte header, the 284-byte display settings, then the flags.
constexpr std::size_t FlagsOffset = 32 + 284;

// The program and its resources copied into a folder of their own, run headless with a script.
class SessionFolder {
public:
    SessionFolder() { fs::create_directories(dir_ / "data"); }

    platform::e2e::RunResult Run(const std::string& script) const {
        std::ofstream(dir_ / "script.txt") << script;
        platform::e2e::RunResult r = platform::e2e::RunProgram(
            norp::e2e::StartIn(dir_, folder_.Program()),
            {"PLATFORM_DISPLAY=headless", norp::e2e::DriveMapIn(dir_),
             "XDG_DATA_HOME=" + (dir_ / "data").string(), "HOME=" + dir_.string(), "NORP",
             "PLATFORM_SCRIPT=" + (dir_ / "script.txt").string()},
            std::chrono::seconds(60));
        // A sanitizer build reports through standard error; nothing may be reported.
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }

    std::vector<std::uint8_t> Config() const {
        for (const char* name : {"norp.CFG", "NORP.CFG"}) {
            std::ifstream in(dir_ / name, std::ios::binary);
            if (in) return {std::istreambuf_iterator<char>(in), {}};
        }
        return {};
    }

private:
    const norp::e2e::ProgramFolder folder_{"confirm"};
    const fs::path dir_ = folder_.Root();
};

std::vector<int> Flags(const std::vector<std::uint8_t>& config) {
    std::vector<int> flags;
    for (std::size_t i = FlagsOffset; i < FlagsOffset + 6 && i < config.size(); ++i)
        flags.push_back(config[i]);
    return flags;
}

TEST(ConfirmDialogSession, HotKeyTogglesAFlagThatIsWrittenAtExit) {
    SessionFolder folder;
    // Without a configuration file the program says so first; then Options > Confirmations,
    // "Delete ~m~ultiple files" off by its hot key, OK, and leave.
    const std::string start = "wait 300\nkey Enter\nwait 3000\n";
    const std::string open = "key Alt+O\nwait 300\ntype c\nwait 500\n";
    platform::e2e::RunResult r = folder.Run(
        start + open + "key Alt+M\nwait 200\nkey Enter\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Flags(folder.Config()), (std::vector<int>{1, 0, 1, 1, 1, 1}));

    // The next run reads them back; the same change ended with Esc keeps them as they are.
    r = folder.Run("wait 3000\n" + open +
                   "key Alt+V\nwait 200\nkey Esc\nwait 300\nkey Alt+X\n"
                   "wait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Flags(folder.Config()), (std::vector<int>{1, 0, 1, 1, 1, 1}));
}

} // namespace
} // namespace norp

#endif
