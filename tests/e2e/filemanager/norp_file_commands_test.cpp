// NORP run headless from scripts over a folder of its own: files tagged by clicks, keys, the
// reverse and clear commands and "Tag per wildcard" and copied into the directory another
// tree window shows (the files arrive, that window's totals follow); a file dragged onto the
// trash can and gone after the confirmation; a rename and a new directory with invalid names
// refused with their error boxes and nothing changed; the text, hex and picture viewers
// showing a file's rows and a picture's pixels.
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/font.h"
#include "kit/gfx/font_registry.h"
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::e2e::RunResult;
using platform::e2e::Shell;

namespace {

// Where the start-up window (C:\, the test's folder) shows its rows: the tree's "docs" and
// "work" rows, and the file list's rows of C:\docs (alpha, beta, delta, gamma, notes).
constexpr int TreeX = 58, DocsY = 95, WorkY = 103;
constexpr int ListX = 250, FirstFileY = 71, FileStep = 8;
// A point of a file row right of its texts, where a tag shows as the halftone.
constexpr int RowSampleX = 560;

// The session's start: the no-configuration notice, then the splash.
const std::string Start = "wait 300\nkey Enter\nwait 3000\n";

class NorpFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"docs", "dest", "work", "data"})
            fs::create_directories(dir / d);
        for (const char* f : {"alpha.txt", "beta.txt", "delta.exe", "gamma.doc", "notes.txt"})
            std::ofstream(dir / "docs" / f) << "content of " << f << "\n";
    }

    RunResult Run(const std::string& script, const std::string& faults = {}) {
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> env = {"PLATFORM_DISPLAY=headless",
                                        norp::e2e::DriveMapIn(dir),
                                        "XDG_DATA_HOME=" + (dir / "data").string(),
                                        "HOME=" + dir.string(),
                                        "NORP",
                                        "PLATFORM_SCRIPT=" + (dir / "script.txt").string()};
        if (!faults.empty()) env.push_back("DOS_FAULTS=" + faults);
        RunResult r = platform::e2e::RunProgram(norp::e2e::StartIn(dir, folder.Program()), env,
                                                std::chrono::seconds(60));
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }
    std::string Shot(const std::string& name) const {
        return "shot " + (dir / name).string() + "\n";
    }
    std::string Pixel(const std::string& shot, int x, int y) const {
        return Shell("convert '" + (dir / shot).string() + "' -format '%[pixel:p{" +
                     std::to_string(x) + "," + std::to_string(y) + "}]' info: 2>&1");
    }
    // Whether file row i of the start-up window shows a tag: the halftone leaves no white
    // in two neighbouring pixels.
    bool RowTagged(const std::string& shot, int row) const {
        const int y = FirstFileY + row * FileStep;
        const std::string white = "srgb(255,255,255)";
        return Pixel(shot, RowSampleX, y) != white || Pixel(shot, RowSampleX + 1, y) != white;
    }
    static std::string Click(int x, int y) {
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
    }

    const norp::e2e::ProgramFolder folder{"files"};
    const fs::path dir = folder.Root();
};

TEST_F(NorpFileCommands, TaggedFilesCopiedIntoAnotherWindowArriveAndItsTotalsFollow) {
    const std::string menuTags = "key Alt+F\nwait 200\ntype t\nwait 200\n";
    const RunResult r =
        Run(Start +
            // A second window, moved down, on C:\dest; then the first one on C:\docs.
            "key F3\nwait 300\ndrag 300 40 300 208\nwait 300\n" + Click(TreeX, 263) +
            Click(TreeX, DocsY) +
            // A click tags alpha; Down moves the tag to beta; Ctrl+Down moves the focus alone,
            // the next Ctrl+Down tags gamma as well.
            Click(ListX, FirstFileY) + "key Down\nkey Ctrl+Down\nkey Ctrl+Down\nwait 200\n" +
            Shot("keys.bmp") + menuTags + "type r\nwait 300\n" + Shot("reversed.bmp") + menuTags +
            "type c\nwait 300\n" + Shot("cleared.bmp") + menuTags + "type w\nwait 300\n" +
            "type *.TXT\nkey Enter\nwait 300\n" + Shot("wildcard.bmp") +
            // Copy: "Copy Tagged Files", the target, the confirmation.
            "key Ins\nwait 300\ntype C:\\dest\nkey Enter\nwait 300\nkey Enter\nwait 1000\n" +
            Shot("copied.bmp") + "key Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const bool keys[] = {false, true, false, true, false};
    const bool reversed[] = {true, false, true, false, true};
    const bool wildcard[] = {true, true, false, false, true};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowTagged("keys.bmp", row), keys[row]) << row;
        EXPECT_EQ(RowTagged("reversed.bmp", row), reversed[row]) << row;
        EXPECT_FALSE(RowTagged("cleared.bmp", row)) << row;
        EXPECT_EQ(RowTagged("wildcard.bmp", row), wildcard[row]) << row;
    }
    for (const char* f : {"alpha.txt", "beta.txt", "notes.txt"})
        EXPECT_TRUE(fs::exists(dir / "dest" / f)) << f;
    for (const char* f : {"delta.exe", "gamma.doc"})
        EXPECT_FALSE(fs::exists(dir / "dest" / f)) << f;
    // The second window's totals line changed from "0 bytes in 0 files".
    EXPECT_NE(Shell("convert '" + (dir / "wildcard.bmp").string() +
                    "' -crop 150x10+222+422 +repage -format '%#' info: 2>&1"),
              Shell("convert '" + (dir / "copied.bmp").string() +
                    "' -crop 150x10+222+422 +repage -format '%#' info: 2>&1"));
}

// DOS_FAULTS makes the copy's read of alpha fail after 4 bytes: the error box shows, the copy
// leaves nothing in the target, the source stays.
TEST_F(NorpFileCommands, ACopyThatMeetsAReadErrorReportsItAndLeavesNothingBehind) {
    const RunResult r =
        Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                "key Ins\nwait 300\ntype C:\\dest\\alpha.txt\nkey Enter\nwait 1000\n" +
                Shot("failed.bmp") + "key Enter\nwait 500\nkey Alt+X\nwait 500\n",
            "read,31,4,0,C:\\DOCS\\ALPHA.TXT");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Pixel("failed.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_FALSE(fs::exists(dir / "dest" / "alpha.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "dest"));
    EXPECT_TRUE(fs::exists(dir / "docs" / "alpha.txt"));
}

// Drive A: over a diskette image that cannot be read: choosing it reports the error once (its
// box, gone after one Enter) instead of showing an empty disk.
TEST_F(NorpFileCommands, AnUnreadableDisketteIsReportedOnceWhenChosen) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& img) { std::ofstream(img, std::ios::binary); }},
        {"truncated", [](const fs::path& img) { std::ofstream(img) << std::string(100, 'x'); }},
        {"boot record zeros",
         [](const fs::path& img) { std::ofstream(img) << std::string(1474560, '\0'); }},
        {"FIFO", [](const fs::path& img) { ASSERT_EQ(::mkfifo(img.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "a.img");
        c.make(dir / "a.img");
        const RunResult r =
            Run(Start + "click 60 54\ntype a\nwait 500\n" + Shot("chosen.bmp") +
                "key Enter\nwait 300\n" + Shot("after.bmp") + "key Alt+X\nwait 500\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(Pixel("chosen.bmp", 200, 173), "srgb(0,0,170)");
        EXPECT_NE(Pixel("after.bmp", 200, 173), "srgb(0,0,170)");
        fs::remove(dir / "norp.CFG");
    }
    fs::remove(dir / "a.img");
}

// A rule the program cannot read ends the start with its message.
TEST_F(NorpFileCommands, AMalformedFaultRuleStopsTheStart) {
    const RunResult r = Run(Start, "read,31,4");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("DOS_FAULTS: rule 1"), std::string::npos) << r.err;
}

TEST_F(NorpFileCommands, AFileDraggedOntoTheTrashIsGoneAfterTheConfirmation) {
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "wait 1500\ndrag 250 71 605 420\nwait 500\n" + Shot("asked.bmp") +
                            "key Enter\nwait 1000\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The question's title bar.
    EXPECT_EQ(Pixel("asked.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_FALSE(fs::exists(dir / "docs" / "alpha.txt"));
    for (const char* f : {"beta.txt", "delta.exe", "gamma.doc", "notes.txt"})
        EXPECT_TRUE(fs::exists(dir / "docs" / f)) << f;
}

TEST_F(NorpFileCommands, InvalidNamesForRenameAndNewDirectoriesAreRefusedWithTheirMessages) {
    const RunResult r =
        Run(Start + Click(TreeX, WorkY) + "key Alt+R\nwait 300\nkey End\ntype *x\nkey Enter\n" +
            "wait 300\n" + Shot("rename.bmp") + "key Enter\nwait 300\n" +
            "key Alt+Ins\nwait 300\ntype a?b\nkey Enter\nwait 300\n" + Shot("create.bmp") +
            "key Enter\nwait 300\n" + Click(TreeX, DocsY) +
            "key Alt+R\nwait 300\nkey End\ntype 2\nkey Enter\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Each refusal shows its error box (its title bar over the window).
    EXPECT_EQ(Pixel("rename.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_EQ(Pixel("create.bmp", 200, 173), "srgb(0,0,170)");
    EXPECT_TRUE(fs::exists(dir / "work"));
    EXPECT_TRUE(fs::is_empty(dir / "work"));
    // A valid name goes through.
    EXPECT_TRUE(fs::exists(dir / "docs2" / "alpha.txt"));
    EXPECT_FALSE(fs::exists(dir / "docs"));
}

TEST_F(NorpFileCommands, TheFocusedTaggedRowStaysReadableWhileADialogHasTheFocus) {
    // beta and gamma tagged, the focus on gamma; then the delete question takes the focus.
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "key Down\nkey Ctrl+Down\nkey Ctrl+Down\nwait 300\n" +
                            "key Del\nwait 300\n" + Shot("asked.bmp") +
                            "key Esc\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Pixel("asked.bmp", 200, 173), "srgb(0,0,170)");
    // Inside the focus frame of gamma's row, the name's pixels are dark on the light halftone
    // (both rows tagged: the other one reads the same way).
    for (int row : {1, 3}) {
        const int top = FirstFileY + row * FileStep - 3;
        EXPECT_EQ(Shell("convert '" + (dir / "asked.bmp").string() + "' -crop 60x5+222+" +
                        std::to_string(top) + " +repage -format '%[min]' info: 2>&1"),
                  "0")
            << row;
    }
    EXPECT_TRUE(fs::exists(dir / "docs" / "gamma.doc"));
}

// The viewers' rows as drawn: every pixel of a band of rows is the text colour where a glyph
// of the fixed font the viewers use has ink and the background colour everywhere else.
// `pitch` is the distance of the character cells; a space draws nothing.
struct ViewerRows {
    const kit::Font& Font;
    int Left, Top, Right, Pitch;

    void Expect(const platform::e2e::Shot& shot, const std::vector<std::string>& rows,
                const std::string& what) const {
        constexpr platform::e2e::Colour Text = {170, 170, 170}, Background = {85, 85, 85};
        const int height = Font.Height();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int top = Top + static_cast<int>(r) * height;
            std::vector<bool> ink(static_cast<std::size_t>((Right - Left) * height), false);
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const auto ch = static_cast<std::uint8_t>(rows[r][c]);
                const int cell = static_cast<int>(c) * Pitch;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < Font.CharWidth(ch) && cell + x < Right - Left; ++x)
                        if (Font.GlyphRow(ch, y) & (0x80000000u >> x))
                            ink[static_cast<std::size_t>(y * (Right - Left) + cell + x)] = true;
            }
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < height; ++y)
                for (int x = Left; x < Right; ++x) {
                    const bool inked = ink[static_cast<std::size_t>(y * (Right - Left) + x - Left)];
                    if (shot.At(x, top + y) == (inked ? Text : Background)) continue;
                    if (wrong++ == 0) firstX = x, firstY = top + y;
                }
            EXPECT_EQ(wrong, 0) << what << " row " << r << ": first wrong pixel at " << firstX
                                << "," << firstY;
        }
    }
};

// The fixed font as the build stored it in the resource file.
const kit::Font* ViewerFont() {
    static const std::unique_ptr<kit::BitmapBundle> icons =
        norp::testing::OpenBuiltResources()->ReadResourceAs<kit::BitmapBundle>("Icons");
    static kit::FontRegistry fonts;
    if (!icons) return nullptr;
    if (fonts.Count() == 0) fonts.AddBundleFonts(*icons);
    return fonts.FindExact("WK System Fixed", 15);
}

TEST_F(NorpFileCommands, TheTextAndHexViewersKeepTheirLeftEdgeOnTheScreen) {
    // Their 71 columns of the fixed font are wider than the screen: the windows take the
    // desktop's width, their frame at the left edge, the first column readable.
    std::ofstream(dir / "docs" / "alpha.txt") << "The first line\nand 0123456789 +-*/\n";
    const RunResult r = Run(Start + Click(TreeX, DocsY) + Click(ListX, FirstFileY) +
                            "key Ctrl+F4\nwait 800\n" + Shot("text.bmp") +
                            "key Alt+F3\nwait 300\nkey Alt+F4\nwait 800\n" + Shot("hex.bmp") +
                            "key Alt+F3\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* shot : {"text.bmp", "hex.bmp"})
        EXPECT_EQ(Pixel(shot, 0, 200), "srgb(255,255,255)") << shot;

    const kit::Font* font = ViewerFont();
    ASSERT_NE(font, nullptr);
    platform::e2e::Shot text, hex;
    ASSERT_TRUE(text.Load(dir / "text.bmp"));
    ASSERT_TRUE(hex.Load(dir / "hex.bmp"));
    // The text starts 6 pixels in, its first row below the title bar; the rows end at the
    // vertical scroll bar. The text viewer sets the characters at the font's own widths; the
    // hex viewer's row of 71 cells is narrowed by a pixel a cell to fit the screen.
    constexpr int Left = 6, Top = 129, Right = 618;
    ViewerRows{*font, Left, Top, Right, font->CharWidth('0')}.Expect(
        text, {"The first line", "and 0123456789 +-*/", ""}, "text viewer");
    // Each row: the offset, sixteen bytes in hex, the bar and the bytes as characters (the
    // line ends as their glyph); the bar goes on below the last row.
    ViewerRows{*font, Left, Top, Right, font->CharWidth('0') - 1}.Expect(
        hex,
        {"0000: 54 68 65 20 66 69 72 73 74 20 6C 69 6E 65 0A 61 \xB3The first line\x0A"
         "a",
         "0010: 6E 64 20 30 31 32 33 34 35 36 37 38 39 20 2B 2D \xB3nd 0123456789 +-",
         "0020: 2A 2F 0A                                        \xB3*/\x0A",
         std::string(54, ' ') + "\xB3"},
        "hex viewer");
}

// A picture written as a 24-bit BMP: blocks of 8 x 6 pixels in four of the screen's colours,
// in an order that tells a shifted, mirrored or upside-down picture from the right one.
constexpr int PictureWidth = 80, PictureHeight = 60;
constexpr platform::e2e::Colour PictureColours[] = {
    {170, 0, 0}, {0, 170, 0}, {0, 0, 170}, {255, 255, 85}};
platform::e2e::Colour PictureColour(int x, int y) {
    return PictureColours[(x / 8 + 2 * (y / 6)) % 4];
}
void WritePicture(const fs::path& file) {
    std::string bmp = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        bmp += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    const std::uint32_t pixels = PictureWidth * 3 * PictureHeight; // rows of 240 bytes, unpadded
    u32(54 + pixels);
    u32(0);
    u32(54);
    u32(40);
    u32(PictureWidth);
    u32(PictureHeight);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    for (int y = PictureHeight - 1; y >= 0; --y) // bottom up
        for (int x = 0; x < PictureWidth; ++x) {
            const platform::e2e::Colour c = PictureColour(x, y);
            bmp += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
        }
    std::ofstream(file, std::ios::binary) << bmp;
}

TEST_F(NorpFileCommands, ThePictureViewerShowsThePicturesPixels) {
    WritePicture(dir / "work" / "blocks.bmp");
    const RunResult r =
        Run(Start + Click(TreeX, WorkY) + Click(ListX, FirstFileY) + "key Shift+F4\nwait 800\n" +
            Shot("picture.bmp") + "key Alt+F3\nwait 300\nkey Alt+X\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    platform::e2e::Shot s;
    ASSERT_TRUE(s.Load(dir / "picture.bmp"));
    // The window, centred on the desktop, shows the whole picture at its top-left corner
    // from (264, 220), pixel for pixel.
    constexpr int Left = 264, Top = 220;
    int wrong = 0;
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            if (s.At(Left + x, Top + y) != PictureColour(x, y) && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

} // namespace
