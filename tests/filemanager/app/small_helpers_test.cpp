// The small helpers of the application layer: the wildcard test, popup placement, the
// properties dialog's attribute bits, the status line's hints and the information records.
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/app/popup_menu.h"
#include "filemanager/app/system_info.h"
#include "filemanager/app/wildcard.h"
#include "kit/core/string_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace norp {
namespace {

TEST(MatchWildcard, FollowsTheOneMatcher) {
    struct Case {
        const char* Name;
        const char* Mask;
        bool Match;
    } cases[] = {
        {"readme.txt", "*.TXT", true},
        {"readme.doc", "*.TXT", false},
        {"README", "*.*", true},
        {"AXYZ.C", "A*B.C", true},
        {"a.b", "*.?", true},
        {"a", "*.?", true},
        {"a", "??", true},
        {"ab", "??", true},
        {"abc", "??", false},
        {"A", "A?", true},
        {"archive.tar.gz", "*.gz", true}, // the extension follows the last dot
        {"archive.tar.gz", "*.tar", false},
        {"x.tar.gz", "x.tar.*", true},
        {"Notes.Txt", "notes.txt", true},
        {"notes", "notes.txt", false},
        {"notes.txt", "notes", false},
        {"", "*.*", true},
        {"b.txt", "a*.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.Name, c.Mask), c.Match) << c.Name << " / " << c.Mask;
}

TEST(PlacePopup, StaysInsideTheApplication) {
    const kit::Rect app{0, 0, 640, 480};
    const kit::Point size{100, 80};
    struct Case {
        kit::Point Where;
        kit::Rect Expected;
    } cases[] = {
        {{10, 10}, {10, 10, 110, 90}},      // room everywhere: at the point
        {{600, 10}, {540, 10, 640, 90}},    // right edge: moved left
        {{10, 450}, {10, 370, 110, 450}},   // bottom edge: opens above the point
        {{630, 470}, {540, 390, 640, 470}}, // bottom-right corner: above and to the left
        {{-20, -30}, {0, 0, 100, 80}},      // outside at the top-left: pushed back in
        {{10, 50}, {10, 50, 110, 130}},
    };
    for (const Case& c : cases) {
        const kit::Rect r = PlacePopup(size, c.Where, app);
        EXPECT_EQ(r, c.Expected) << c.Where.X << "," << c.Where.Y;
    }
    // A menu taller than the room above the point still ends inside, top edge first.
    const kit::Rect tall = PlacePopup({100, 400}, {10, 300}, app);
    EXPECT_GE(tall.Top, 0);
    EXPECT_LE(tall.Bottom, 480);
    // A menu larger than the application keeps its top-left corner visible.
    const kit::Rect huge = PlacePopup({800, 600}, {50, 50}, app);
    EXPECT_EQ(huge.TopLeft().X, 0);
    EXPECT_EQ(huge.TopLeft().Y, 0);
}

TEST(PropertiesBits, AttributesAndCheckBoxesRoundTrip) {
    // Read-only and hidden: "~R~ead-Only" and "~H~idden" marked, "~A~rchive" not.
    EXPECT_EQ(AttributesToCheckBits(0x03), 2u | 8u);
    EXPECT_EQ(AttributesToCheckBits(0x20), 1u);
    EXPECT_EQ(AttributesToCheckBits(0x04), 4u);
    // Unmarking hidden gives read-only alone; bits that are no box are dropped.
    EXPECT_EQ(CheckBitsToAttributes(2u), 0x01u);
    EXPECT_EQ(CheckBitsToAttributes(0xFFFFFFF0u), 0u);
    for (std::uint32_t a = 0; a < 0x40; ++a)
        EXPECT_EQ(CheckBitsToAttributes(AttributesToCheckBits(a)), a & 0x27u) << a;
}

TEST(HintStatusBar, HintIsTheTextOfTheContext) {
    auto list = std::make_unique<kit::StringList>();
    list->Put(10020, "Exit this program");
    list->Put(10021, "Exit to the currently highlighted directory");
    kit::InstallStringList(std::move(list));
    HintStatusBar bar;
    EXPECT_EQ(bar.Hint(0), "");
    EXPECT_EQ(bar.Hint(10020), "Exit this program");
    EXPECT_EQ(bar.Hint(10021), "Exit to the currently highlighted directory");
    EXPECT_EQ(bar.Hint(10020), "Exit this program");
    EXPECT_EQ(bar.Hint(0), "");
    EXPECT_EQ(bar.Hint(12345), ""); // no text with that id
    kit::InstallStringList(nullptr);
}

TEST(SystemInfo, ProcessorTexts) {
    struct Case {
        std::uint8_t Type;
        std::uint16_t Id;
    } cases[] = {{2, 11308}, {3, 11309}, {5, 11311}, {8, 11314},
                 {9, 11314}, {1, 11314}, {0, 11314}};
    for (const Case& c : cases)
        EXPECT_EQ(ProcessorTextId(c.Type), c.Id) << int(c.Type);
}

TEST(SystemInfo, VideoRecordFollowsTheDriver) {
    auto list = std::make_unique<kit::StringList>();
    list->Put(63, "No");
    list->Put(64, "Yes");
    list->Put(11246, "Not applicable");
    kit::InstallStringList(std::move(list));
    kit::DriverInfo d;
    d.VbeMajor = 3;
    d.VbeMinor = 1;
    d.OemText = "Test card";
    d.MemoryBytes = 4u << 20;
    // 16 colours in 4 layers: one screen fits 64 KB per layer.
    d.Width = 640, d.Height = 480, d.BitsPerPixel = 4, d.Layers = 4;
    VideoInfoTexts texts;
    VideoInfoData v = MakeVideoInfo(d, texts);
    EXPECT_EQ(v.VbeMajor, 3u);
    EXPECT_EQ(v.VbeMinor, 1u);
    EXPECT_STREQ(v.OemText, "Test card");
    EXPECT_EQ(v.MemoryKb, 4096u);
    EXPECT_STREQ(v.LinearFrameBuffer, "No");
    EXPECT_STREQ(v.FastBankSwitching, "Not applicable");
    // 256 colours at 800 x 600 need banks: the driver's flag decides.
    d.Width = 800, d.Height = 600, d.BitsPerPixel = 8, d.Layers = 1;
    d.FastBankSwitching = false;
    v = MakeVideoInfo(d, texts);
    EXPECT_STREQ(v.FastBankSwitching, "No");
    d.ModeAttributes = 0x80; // linear: no banks at all
    v = MakeVideoInfo(d, texts);
    EXPECT_STREQ(v.LinearFrameBuffer, "Yes");
    EXPECT_STREQ(v.FastBankSwitching, "Not applicable");
    kit::InstallStringList(nullptr);
}

TEST(SystemInfo, DpmiRecordDescribesTheHost) {
    const HostProcessor host = ProbeHostProcessor();
    // A program like this one runs in user mode of a protected, paged system.
    EXPECT_EQ(host.PrivilegeLevel, 3u);
    EXPECT_EQ(host.Iopl, 0u);
    EXPECT_TRUE(host.Flags & 0x1);
    EXPECT_FALSE(host.Flags & 0x2);
    EXPECT_TRUE(host.Flags & 0x4);
    EXPECT_GE(host.ProcessorType, 6);
    kit::DriverInfo d;
    std::string text;
    const DpmiInfoData data = MakeDpmiInfo(d, host, text);
    EXPECT_EQ(data.DpmiMajor, d.DpmiMajor);
    EXPECT_EQ(data.DpmiMinor, d.DpmiMinor);
    EXPECT_EQ(data.Flags, host.Flags);
    EXPECT_EQ(data.Processor, text.c_str());
}

} // namespace
} // namespace norp
