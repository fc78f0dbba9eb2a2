// "Format Floppy Disk..." in a headless session: the dialog over drive A: with the drive's
// capacity marked or another one chosen, a typed label, the question answered Yes and a
// format whose result the peer tools read; keys that would end the program while the
// diskette is formatted are not taken.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"
#include "tests/platform/fat/peer_tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The dialog's capacity buttons "( ) 720 KB" above "(*) 1.44 MB": the inside of each one's
// parentheses, where the mark is drawn in black.
constexpr int MarkLeft = 329, MarkRight = 337;
constexpr int Mark720Top = 176, Mark144Top = 192, MarkHeight = 8;

int MarkInk(const platform::e2e::Shot& s, int top) {
    return s.CountColor(MarkLeft, top, MarkRight, top + MarkHeight, {0, 0, 0});
}

TEST(NorpFormat, FormatsDriveAWithTheTypedLabel) {
    ASSERT_TRUE(fat_test::HavePeers()) << "mtools and dosfstools are needed";
    const struct {
        const char* what;
        std::string choose; // script steps in the dialog before its shot
        bool marked144;
        std::uintmax_t size;
        const char* geometry[4]; // what minfo reads in the boot sector
        const char* free;
    } cases[] = {
        {"the drive's 1.44 MB, marked when the dialog opens",
         "",
         true,
         1474560,
         {"small size: 2880 sectors", "sectors per track: 18", "media descriptor byte: 0xf0",
          "max available root directory slots: 224"},
         "1 457 664 bytes free"},
        {"720 KB chosen in the dialog",
         "click 360 179\nwait 200\n",
         false,
         737280,
         {"small size: 1440 sectors", "sectors per track: 9", "media descriptor byte: 0xf9",
          "max available root directory slots: 112"},
         "730 112 bytes free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const norp::e2e::ProgramFolder folder("format", "prog");
        const fs::path root = folder.Root();
        fs::create_directories(root / "c");
        const fs::path image = root / "disks" / "a.img"; // its folder is made by the format
        // The Disk menu, Format; the label line, the capacity; OK; Yes; Alt+X while
        // formatting is dropped.
        const std::string dialogSteps = "click 68 9\nwait 300\nkey f\nwait 300\n"
                                        "click 370 228\ntype my disk\n" +
                                        c.choose;
        std::ofstream(root / "script.txt")
            << "wait 300\nkey Enter\nwait 3000\n"
            << dialogSteps << "shot " << (root / "dialog.bmp").string() << "\n"
            << "click 230 335\nwait 300\nkey Enter\nwait 200\n"
            << "key Alt+X\nwait 20000\nkey Alt+X\nwait 500\n";
        platform::e2e::RunResult r = platform::e2e::RunProgram(
            {folder.Program().string()},
            {"PLATFORM_DISPLAY=headless", "TZ=UTC",
             "DOS_DRIVES=A:[1440]=" + image.string() + ";C:=" + (root / "c").string(),
             "XDG_DATA_HOME=" + (root / "prog").string(), "HOME=" + root.string(),
             "PLATFORM_SCRIPT=" + (root / "script.txt").string(), "NORP", "NORP_FIRST_MODE"},
            std::chrono::seconds(60));
        EXPECT_EQ(r.exitCode, 0) << r.err; // the second Alt+X ended it, not the end of the script

        // The dialog showed the capacity that was formatted marked, and only that one.
        platform::e2e::Shot dialog;
        ASSERT_TRUE(dialog.Load(root / "dialog.bmp"));
        EXPECT_GT(MarkInk(dialog, c.marked144 ? Mark144Top : Mark720Top), 10);
        EXPECT_EQ(MarkInk(dialog, c.marked144 ? Mark720Top : Mark144Top), 0);

        ASSERT_TRUE(fs::exists(image));
        EXPECT_EQ(fs::file_size(image), c.size);
        std::string why;
        EXPECT_TRUE(fat_test::FsckClean(image.string(), &why)) << why;
        const std::string info = fat_test::Sh("minfo -i '" + image.string() + "' ::").out;
        EXPECT_NE(info.find("sector size: 512 bytes"), std::string::npos) << info;
        for (const char* line : c.geometry)
            EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
        const std::string listing = fat_test::Sh("mdir -i '" + image.string() + "' ::").out;
        EXPECT_NE(listing.find("Volume in drive : is MY DISK"), std::string::npos) << listing;
        EXPECT_NE(listing.find(c.free), std::string::npos) << listing;
    }
}

} // namespace
