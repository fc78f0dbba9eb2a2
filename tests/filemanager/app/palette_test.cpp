// Palette files: the stored form read back, the table of malformed files, loading a file by
// its path with the three messages, and the palette dialog's trials, Open and Cancel.
#include "filemanager/app/palette_dialog.h"
#include "filemanager/app/palette_file.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/button.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/graphics.h"
#include "kit/views/event.h"
#include "palette_fixture.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace norp {
namespace {

// Builds a colour set from a seed so that tests can tell files apart by their colours. Red steps
// by 16 and wraps at 256: seed 120 gives entry 15 the value 120 + 240 = 360, stored as 104. Each
// entry gets the flags 0x55, so a test can see whether flags from a file leak into the result.
kit::SystemColorSet TrialColors(std::uint8_t seed) {
    kit::SystemColorSet colors{};
    for (int i = 0; i < kit::SystemColorCount; ++i)
        colors[i] = {static_cast<std::uint8_t>(seed + i * 16), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(seed ^ i), 0x55};
    return colors;
}

// Compares red, green and blue and leaves the flags out, because the flags read back differ by
// design from the 0x55 that TrialColors puts in.
bool SameRgb(const kit::SystemColorSet& a, const kit::SystemColorSet& b) {
    for (int i = 0; i < kit::SystemColorCount; ++i)
        if (!a[i].SameRgb(b[i])) return false;
    return true;
}

// Runs the parser over bytes in memory and returns its status, 0 for success. The standard colours
// stand for the colours in force, from which the parsed entries take their flags.
int Parse(std::string_view bytes, kit::SystemColorSet& colors, std::string& scheme) {
    kit::MemoryStream stream(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return ParsePaletteFile(stream, kit::DefaultStandardColors16(), colors, scheme);
}

TEST(PaletteFile, WrittenFormReadsBackWithTheCurrentFlags) {
    const std::string scheme = "\x17\x1F\x70\x4E";
    const std::string bytes = MakePaletteFile(TrialColors(3), scheme);
    // 81 is the 16-byte header, 16 entries of 4 bytes each and the scheme's length byte; the
    // scheme follows at offset 81.
    ASSERT_EQ(bytes.size(), 81 + scheme.size());
    // The length byte 0x0f counts the 14 characters and the closing NUL. The view needs its
    // explicit size 16, as one built from the bare literal would stop before the NUL.
    EXPECT_EQ(bytes.substr(0, 16), std::string_view("\x0fWKP palette 14\0", 16));
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[16]), 3); // red of entry 0
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[80]), scheme.size());

    kit::SystemColorSet colors{};
    std::string back;
    ASSERT_EQ(Parse(bytes, colors, back), 0);
    EXPECT_TRUE(SameRgb(colors, TrialColors(3)));
    EXPECT_EQ(back, scheme);
    // The flags of the file are not used: each entry keeps the flags of the colour in force.
    for (const kit::ColorEntry& c : colors)
        EXPECT_EQ(c.Flags, kit::SystemColorFlags);

    // The longest scheme a length byte holds.
    const std::string longest(255, '\x1E');
    ASSERT_EQ(Parse(MakePaletteFile(TrialColors(1), longest), colors, back), 0);
    EXPECT_EQ(back, longest);
}

TEST(PaletteFile, MalformedFilesAreRefusedAndChangeNothing) {
    const std::string good = MakePaletteFile(TrialColors(9), "\x12\x34");
    std::string wrongCase = good;
    // Replaces just the 14 characters, so that the length byte and the NUL stay right and the case
    // of the letters is the sole difference.
    wrongCase.replace(1, 14, "wkp palette 14");
    std::string noNul = good;
    noNul[15] = ' ';
    std::string wrongLength = good;
    wrongLength[0] = 14;
    // Cuts the file before its length byte and adds a new one that promises 16 bytes of scheme, of
    // which three follow.
    std::string longScheme = good.substr(0, 80) + '\x10' + "\x12\x34\x56";

    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string scheme;
    } cases[] = {
        {"wrong header case", wrongCase, PaletteNotValid, ""},
        {"no NUL after the header", noNul, PaletteNotValid, ""},
        {"length byte not 15", wrongLength, PaletteNotValid, ""},
        {"empty", "", kit::StreamReadError, ""},
        {"shorter than the header", good.substr(0, 9), kit::StreamReadError, ""},
        {"header alone", good.substr(0, 16), kit::StreamReadError, ""},
        {"colours cut short", good.substr(0, 47), kit::StreamReadError, ""},
        {"scheme longer than the file", longScheme, kit::StreamReadError, ""},
        {"scheme cut short", good.substr(0, good.size() - 1), kit::StreamReadError, ""},
        // Ends right after the colours: no scheme, the colours still count.
        {"colours only", good.substr(0, 80), 0, ""},
        {"empty scheme", good.substr(0, 80) + '\0', 0, ""},
        // What follows the scheme is not read.
        {"bytes after the scheme", good + "trailing", 0, "\x12\x34"},
    };
    for (const Case& c : cases) {
        kit::SystemColorSet colors{};
        // Starts with text in the output so that the check below shows it being emptied: the
        // failing cases expect an empty scheme, not "old".
        std::string scheme = "old";
        EXPECT_EQ(Parse(c.bytes, colors, scheme), c.status) << c.name;
        EXPECT_EQ(scheme, c.scheme) << c.name;

        // Applied to the graphics state only after a complete read.
        kit::Graphics gfx;
        const kit::SystemColorSet before = gfx.SystemColors();
        kit::MemoryStream stream(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
        ReadPaletteFile(stream, gfx, scheme);
        // After success just the RGB values are compared, since the flags come from the state.
        // After a failure whole entries must be equal, flags included.
        if (c.status == 0)
            EXPECT_TRUE(SameRgb(gfx.SystemColors(), TrialColors(9))) << c.name;
        else
            EXPECT_EQ(gfx.SystemColors(), before) << c.name;
    }
}

class PaletteLoad : public testing::AppOnDrives {
protected:
    // Puts five palette files in one directory: three that load, one with a bad header and one cut
    // short. The dialog tests rely on these names and on their number.
    void SetUp() override {
        AppOnDrives::SetUp();
        ASSERT_TRUE(WriteFile("c/prog/GREEN.WKP", MakePaletteFile(TrialColors(40), "\x2A\x2B")));
        ASSERT_TRUE(WriteFile("c/prog/BLUE.WKP", MakePaletteFile(TrialColors(80), "\x1F")));
        ASSERT_TRUE(WriteFile("c/prog/COLOURS.WKP", MakePaletteFile(TrialColors(120), "")));
        std::string bad = MakePaletteFile(TrialColors(1), "");
        // Skips the length byte at offset 0 and changes the case of the first three header
        // letters, which is enough for the file to be refused as not valid.
        bad.replace(1, 3, "wkp");
        ASSERT_TRUE(WriteFile("c/prog/FOREIGN.WKP", bad));
        // 50 bytes are the header and 34 of the 64 colour bytes, so reading stops halfway through
        // the ninth entry.
        ASSERT_TRUE(WriteFile("c/prog/CUT.WKP", MakePaletteFile(TrialColors(1), "").substr(0, 50)));
        // A known scheme to start from, distinct from those in the files; the tests of failure and
        // of Cancel expect to find it again.
        App().Gfx.AppColors.Set("\x01\x02\x03");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : boxes.Shown)
            out.push_back(m.Text);
        return out;
    }
};

TEST_F(PaletteLoad, AFileReplacesTheColoursAndANonEmptyScheme) {
    // The lower-case name finds GREEN.WKP, so the case of the path does not matter.
    EXPECT_TRUE(LoadPaletteFile(App(), "C:\\prog\\green.wkp"));
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(40)));
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x2A\x2B");
    // The palette's screen entries follow, with the system flags kept.
    EXPECT_EQ(App().Gfx.Palettes().Entry(5).R, TrialColors(40)[5].R);
    // The file holds 0x55 here, so this fails if its flags reach the screen palette.
    EXPECT_EQ(App().Gfx.Palettes().Entry(5).Flags, kit::SystemColorFlags);

    // An empty scheme changes the colours only.
    EXPECT_TRUE(LoadPaletteFile(App(), "C:\\prog\\COLOURS.WKP"));
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(120)));
    // Still the scheme of GREEN.WKP from the load above, not an empty one.
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x2A\x2B");
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(PaletteLoad, EachFailureSaysWhyAndChangesNothing) {
    const kit::SystemColorSet before = App().Gfx.SystemColors();
    EXPECT_FALSE(LoadPaletteFile(App(), "C:\\prog\\MISSING.WKP"));
    EXPECT_FALSE(LoadPaletteFile(App(), "C:\\prog\\FOREIGN.WKP"));
    EXPECT_FALSE(LoadPaletteFile(App(), "C:\\prog\\CUT.WKP"));
    // The messages come in the order of the three calls. The last literal is split because E is a
    // hexadecimal digit: "\x03E" in one piece would be the single character 0x3E.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"\x03Unable to open palette file",
                                                 "\x03This is not a valid palette file",
                                                 "\x03"
                                                 "Error Reading palette file"}));
    // The centring bit is masked out, so the check holds whether or not it is set.
    for (const auto& m : boxes.Shown)
        EXPECT_EQ(m.Options & ~kit::MessageCentred, 0x401);
    EXPECT_EQ(App().Gfx.SystemColors(), before);
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x01\x02\x03");
}

class PaletteDialogTest : public PaletteLoad {
protected:
    // Changes the directory before the dialog is built, because the constructor is given no path
    // and the list shows the current directory. A failure is reported with EXPECT, as the ASSERT
    // macros need a function returning void.
    std::unique_ptr<PaletteDialog> Open() {
        EXPECT_EQ(kit::ChangeDir("C:\\prog"), 0);
        auto d = std::make_unique<PaletteDialog>("Select a Colour Scheme", "~P~alette Name");
        return d;
    }
    // Hands the command straight to the dialog's handler, so a trial runs without an event loop.
    void Command(PaletteDialog& d, std::uint16_t command) {
        kit::Event e = kit::Event::MakeCommand(command);
        d.HandleEvent(e);
    }
};

TEST_F(PaletteDialogTest, ListsThePaletteFilesAndCancelUndoesEveryTrial) {
    // Taken before the dialog opens and changes anything; two trials follow, so Cancel must go
    // back to this and not to the colours before the last trial.
    const kit::SystemColorSet original = App().Gfx.SystemColors();
    auto d = Open();
    std::vector<std::string> files;
    for (std::int32_t i = 0; i < d->FileList->Range; ++i)
        files.push_back(d->FileList->ItemText(i));
    // FOREIGN.WKP and CUT.WKP are listed too: the list goes by name, and the contents matter first
    // when a file is loaded.
    EXPECT_EQ(files, (std::vector<std::string>{"BLUE.WKP", "COLOURS.WKP", "CUT.WKP", "FOREIGN.WKP",
                                               "GREEN.WKP"}));

    // Typed without an extension, yet GREEN.WKP is loaded.
    d->FileName->SetText("GREEN");
    Command(*d, kit::CmdFileReplace);
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(40)));
    d->FileName->SetText("blue.wkp");
    Command(*d, kit::CmdFileReplace);
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(80)));
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x1F");

    // A mask typed only changes the list; nothing is loaded.
    d->FileName->SetText("G*.WKP");
    Command(*d, kit::CmdFileReplace);
    EXPECT_EQ(d->FileList->Range, 1);
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(80)));

    // The true result lets the dialog close; the same call puts back both the colours and the
    // scheme.
    EXPECT_TRUE(d->Validate(kit::Cmd::Cancel));
    EXPECT_EQ(App().Gfx.SystemColors(), original);
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x01\x02\x03");
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(PaletteDialogTest, OpenStaysWhenTheFileCannotBeLoadedAndEndsOnceItIs) {
    auto d = Open();
    d->FileName->SetText("FOREIGN.WKP");
    // False keeps the dialog open, and the same dialog then accepts another name below.
    EXPECT_FALSE(d->Validate(kit::CmdFileOpen));
    // ASSERT, because the next line indexes the first message.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03This is not a valid palette file");

    d->FileName->SetText("GREEN.WKP");
    EXPECT_TRUE(d->Validate(kit::CmdFileOpen));
    EXPECT_TRUE(SameRgb(App().Gfx.SystemColors(), TrialColors(40)));
    EXPECT_EQ(App().Gfx.AppColors.Get(), "\x2A\x2B");
}

TEST_F(PaletteDialogTest, TheBuiltResourceIsAPaletteDialogOverPaletteFiles) {
    // The types must be registered before the stream can rebuild the dialog and its controls from
    // the resource.
    ASSERT_TRUE(testing::ProgramTypesRegistered());
    std::unique_ptr<kit::ResourceFile> resources = testing::OpenBuiltResources();
    ASSERT_EQ(kit::ChangeDir("C:\\prog"), 0);
    // Differs from the scheme of SetUp and is set before the dialog is read, so SavedScheme below
    // shows the state at the time of loading.
    App().Gfx.AppColors.Set("\x05\x06");
    std::unique_ptr<PaletteDialog> d = resources->ReadResourceAs<PaletteDialog>(PaletteDialogKey);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetTitle(), "Select a Colour Scheme");
    EXPECT_EQ(d->WildCard, "*.wkp");
    EXPECT_EQ(d->FileList->Range, 5);
    // Loading took the colours in force.
    EXPECT_EQ(d->SavedScheme, "\x05\x06");
    EXPECT_EQ(d->SavedColors, App().Gfx.SystemColors());

    // Indexes the titled buttons by their command, so the checks do not depend on the order of the
    // child views.
    std::map<std::uint16_t, const kit::Button*> buttons;
    bool nameLabel = false;
    for (const kit::View* v : d->Children()) {
        auto* b = dynamic_cast<const kit::Button*>(v);
        if (b != nullptr && !b->Title.empty()) buttons[b->Command] = b;
        // One label with both the right text and a link to the name field is enough; the |= keeps
        // a match found earlier.
        if (auto* l = dynamic_cast<const kit::Label*>(v))
            nameLabel |= l->Text() == "~P~alette Name" && l->Link == d->FileName;
    }
    EXPECT_TRUE(nameLabel);
    // Stops the test if either button is absent, since operator[] below would insert a null
    // pointer and then dereference it.
    ASSERT_TRUE(buttons.count(kit::CmdFileOpen) && buttons.count(kit::CmdFileReplace));
    EXPECT_EQ(buttons[kit::CmdFileOpen]->Title, "~O~pen");
    EXPECT_TRUE(buttons[kit::CmdFileOpen]->Flags & kit::ButtonDefault);
    EXPECT_EQ(buttons[kit::CmdFileReplace]->Title, "~R~eplace");
    EXPECT_TRUE(buttons.count(kit::Cmd::Cancel) && buttons.count(kit::Cmd::Help));
}

} // namespace
} // namespace norp
