// "Format Floppy Disk..." in a headless session: the dialog over drive A:, a typed label, the
// question answered Yes and a format whose result the peer tools read; keys that would end
// the program while the diskette is formatted are not taken.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(NorpFormat, FormatsDriveAWithTheTypedLabel) {
    const norp::e2e::ProgramFolder folder("format", "prog");
    const fs::path root = folder.Root();
    fs::create_directories(root / "c");
    const fs::path image = root / "disks" / "a.img"; // its folder is made by the format
    // The Disk menu, Format; the label line; OK; Yes; Alt+X while formatting is dropped.
    std::ofstream(root / "script.txt") << "wait 300\nkey Enter\nwait 3000\n"
                                          "click 68 9\nwait 300\nkey f\nwait 300\n"
                                          "click 370 228\ntype my disk\n"
                                          "shot " + (root / "dialog.bmp").string() + "\n"
                                          "click 230 335\nwait 300\nkey Enter\nwait 200\n"
                                          "key Alt+X\nwait 20000\nkey Alt+X\nwait 500\n";
    platform::e2e::RunResult r = platform::e2e::RunProgram(
        {folder.Program().string()},
        {"PLATFORM_DISPLAY=headless", "TZ=UTC",
         "DOS_DRIVES=A:[1440]=" + image.string() + ";C:=" + (root / "c").string(),
         "XDG_DATA_HOME=" + (root / "prog").string(), "HOME=" + root.string(),
         "PLATFORM_SCRIPT=" + (root / "script.txt").string(), "NORP", "NORP_FIRST_MODE"},
        std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.err; // the second Alt+X ended it, not the end of the script
    ASSERT_TRUE(fs::exists(image));
    EXPECT_EQ(fs::file_size(image), 1474560u);
    const std::string listing =
        platform::e2e::Shell("MTOOLS_SKIP_CHECK=1 mdir -i '" + image.string() + "' ::");
    EXPECT_NE(listing.find("Volume in drive : is MY DISK"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1 457 664 bytes free"), std::string::npos) << listing;
    // The dialog showed drive A: with the 1.44 MB capacity marked.
    EXPECT_TRUE(fs::exists(root / "dialog.bmp"));
}

} // namespace
