// Parsing DOS_DRIVES.
#include "platform/dos/drive_map.h"

#include <gtest/gtest.h>

using namespace platform::dos;

// The two paths after the text are the base for relative host paths and the home directory: "src"
// lands under /start, and "~" becomes /home/u. The drive letter may be lower case in the text but
// is stored in upper case.
TEST(DriveMap, ParsesTheDocumentedExample) {
    DriveMap map;
    std::string error;
    ASSERT_TRUE(ParseDriveMap("A:[720]=~/disks/a.img;B:[1200,ro]=~/disks/b.img;C:=/;"
                              "d:[label=SRC,case]=src;;x",
                              "/start", "/home/u", map, error))
        << error;
    ASSERT_EQ(map.drives.size(), 4u);
    EXPECT_EQ(map.drives[0].hostPath, "/home/u/disks/a.img");
    EXPECT_TRUE(map.drives[0].diskette);
    EXPECT_EQ(map.drives[0].capacity, 720);
    EXPECT_TRUE(map.drives[1].readOnly);
    EXPECT_FALSE(map.drives[2].diskette);
    EXPECT_EQ(map.drives[3].letter, 'D');
    EXPECT_EQ(map.drives[3].hostPath, "/start/src;x"); // ";;" stands for ';'
    EXPECT_EQ(*map.drives[3].label, "SRC");
    EXPECT_TRUE(map.drives[3].caseSensitive);
}

// The whole message is compared, so its wording and the entry number, counted from 1, are part of
// the contract.
TEST(DriveMap, Refusals) {
    struct Row {
        const char* text;
        const char* error;
    } rows[] = {
        {"C:=/;D:[rw]=/tmp", "DOS_DRIVES: entry 2: unknown option 'rw'"},
        {"C:=/;C:=/tmp", "DOS_DRIVES: entry 2: drive C: mapped twice"},
        {"A:=/x/a.img;B:=/x/a.img", "DOS_DRIVES: entry 2: two diskette drives on one image"},
        {"1:=/", "DOS_DRIVES: entry 1: expected a drive letter and ':'"},
        {"C/", "DOS_DRIVES: entry 1: expected a drive letter and ':'"},
        {"C:/", "DOS_DRIVES: entry 1: expected '='"},
    };
    for (const auto& r : rows) {
        DriveMap map;
        std::string error;
        EXPECT_FALSE(ParseDriveMap(r.text, "/", "/home", map, error)) << r.text;
        EXPECT_EQ(error, r.error);
    }
}

// The first argument is a capacity in KB and the second an image size in bytes, -1 when there is
// none. The size decides only when the capacity is 0, and the two do not give the same type: 360
// gives DOS type 0, while an image of 360 * 1024 = 368640 bytes gives 1.
TEST(DriveMap, DisketteTypes) {
    EXPECT_EQ(DisketteTypeOf(360, -1).dosType, 0);
    EXPECT_EQ(DisketteTypeOf(0, 368640).dosType, 1);
    EXPECT_EQ(DisketteTypeOf(0, 1228800).biosType, 2);
    EXPECT_EQ(DisketteTypeOf(720, -1).dosType, 2);
    EXPECT_EQ(DisketteTypeOf(0, 737280).dosType, 7);
    EXPECT_EQ(DisketteTypeOf(0, -1).biosType, 4);
}
