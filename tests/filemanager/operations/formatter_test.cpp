// The diskette formatter over image files: every format read back by mtools, checked by
// fsck.fat and mounted by our FAT services; drive types, bad sectors, labels, cancel, faults.
#include "filemanager/operations/formatter.h"
#include "platform/bios/diskette_bios.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "tests/platform/fat/peer_tools.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace norp;
using namespace fat_test;
using platform::bios::DisketteBios;

namespace {

// Keeps the stage and current number of each report, but just the latest drive name and total.
// Calls pile up when one recorder serves several formats, so such tests look at the last entry.
struct Recorder : FormatProgress {
    std::vector<std::pair<int, int>> calls; // (stage, current)
    std::string drive;
    std::function<bool(int, int)> cancelAt;
    bool Report(int stage, const std::string& name, int current, int total) override {
        calls.push_back({stage, current});
        drive = name;
        this->total = total;
        // Returning true asks the formatter to stop. An empty cancelAt counts as false and is not
        // called, so by default nothing is cancelled.
        return cancelAt && cancelAt(stage, current);
    }
    int total = 0;
};

// Stream buffer iterators read raw bytes and skip no white space. A file that cannot be opened
// gives an empty vector, which then fails the size checks.
std::vector<std::uint8_t> ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two 12-bit entries share three bytes, and the first FAT starts after the 512-byte boot sector.
// Cluster 2 is at offset 2 * 3 / 2 = 3 and takes the low 12 bits of the word; cluster 3 is at
// offset 4 and takes the high 12.
unsigned Fat12(const std::vector<std::uint8_t>& img, unsigned cluster) {
    std::size_t at = 512 + cluster * 3 / 2;
    unsigned w = img[at] | img[at + 1] << 8;
    return cluster & 1 ? w >> 4 : w & 0xFFF;
}

class Formatter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        // Missing tools fail the test instead of skipping it.
        ASSERT_TRUE(HavePeers()) << "mtools and dosfstools are needed (scripts/packages.txt)";
    }
    // Adding 32 turns an ASCII capital into its small letter, so 'A' gives a.img. The argument has
    // to be a capital.
    std::string Image(char letter) { return map.Host(std::string(1, char(letter + 32)) + ".img"); }
    // A: 1.44M, B: 1.2M, E: 720K, F: 360K drives.
    platform::dos::ScopedDriveMap map{
        "C:=%T/c;A:[1440]=%T/a.img;B:[1200]=%T/b.img;E:[720]=%T/e.img;F:[360]=%T/f.img"};
    // Declared after map because it is built from map's services: members are constructed in this
    // order and destroyed in reverse.
    DisketteBios bios{map.Services()};
};

TEST_F(Formatter, EveryFormatIsReadByThePeersAndByUs) {
    struct Row {
        int drive, type;
        const char* geometry;
        unsigned media, rootEntries, sectors, fatSectors;
        std::uint64_t imageBytes;
    };
    // Drive counts from 0 for A:, and type runs from 1 to 4 for 360K, 1.2M, 720K and 1.44M. The
    // second and fourth rows put a smaller format into a larger drive. The image size is sectors
    // times 512, such as 2880 * 512 = 1474560.
    for (const Row& r : std::vector<Row>{{0, 4, "sectors per track: 18", 0xF0, 224, 2880, 9, 1474560},
                                         {0, 3, "sectors per track: 9", 0xF9, 112, 1440, 3, 737280},
                                         {1, 2, "sectors per track: 15", 0xF9, 224, 2400, 7, 1228800},
                                         {1, 1, "sectors per track: 9", 0xFD, 112, 720, 2, 368640},
                                         {4, 3, "sectors per track: 9", 0xF9, 112, 1440, 3, 737280},
                                         {5, 1, "sectors per track: 9", 0xFD, 112, 720, 2, 368640}}) {
        SCOPED_TRACE(testing::Message() << "drive " << r.drive << " type " << r.type);
        Recorder progress;
        ASSERT_EQ(FormatDiskette(bios, r.drive, r.type, true, 2, "Test disk", progress), FormatOk);
        char letter = char('A' + r.drive);
        std::string img = Image(letter);
        std::vector<std::uint8_t> bytes = ReadAll(img);
        ASSERT_EQ(bytes.size(), r.imageBytes);
        // Progress: start, each cylinder then its verification, the system area, the end.
        const int cylinders = r.type == 1 ? 40 : 80;
        // With 80 cylinders there are 163 calls: the start, 80 pairs, the system area and the end.
        // Cylinder c is formatted at index 2c - 1 and verified at 2c, so cylinder 80 is at 159 and
        // 160, stage 3 at 161 and stage 4 at 162.
        ASSERT_EQ(progress.calls.size(), std::size_t(2 * cylinders + 3));
        EXPECT_EQ(progress.calls.front(), std::make_pair(0, 0));
        EXPECT_EQ(progress.calls[1], std::make_pair(1, 1));
        EXPECT_EQ(progress.calls[2], std::make_pair(2, 1));
        EXPECT_EQ(progress.calls[2 * cylinders - 1], std::make_pair(1, cylinders));
        EXPECT_EQ(progress.calls[2 * cylinders + 1].first, 3);
        EXPECT_EQ(progress.calls.back().first, 4);
        EXPECT_EQ(progress.drive, std::string(1, letter) + ":");
        EXPECT_EQ(progress.total, cylinders);
        // The boot sector and the FATs.
        EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 11), "KWIL 3.0");
        // Boot sector words are little-endian, so the low byte comes first in the two checks that
        // follow.
        EXPECT_EQ(bytes[0x15], r.media);
        EXPECT_EQ(bytes[0x11] | bytes[0x12] << 8, int(r.rootEntries));
        EXPECT_EQ(bytes[0x13] | bytes[0x14] << 8, int(r.sectors));
        EXPECT_EQ(bytes[0x1FE], 0x55);
        EXPECT_EQ(bytes[0x1FF], 0xAA);
        for (std::size_t copy = 0; copy < 2; ++copy) {
            // The second copy follows directly on the first: with 9 sectors per FAT it starts at
            // 512 + 9 * 512 = 5120. Each copy opens with the media byte and two 0xFF bytes, which
            // fill the two reserved entries.
            std::size_t fat = 512 + copy * r.fatSectors * 512;
            EXPECT_EQ(bytes[fat], r.media);
            EXPECT_EQ(bytes[fat + 1], 0xFF);
            EXPECT_EQ(bytes[fat + 2], 0xFF);
        }
        // The peers.
        std::string info = Sh("minfo -i " + img + " ::").out;
        EXPECT_NE(info.find(r.geometry), std::string::npos) << info;
        std::string listing = Sh("mdir -i " + img + " ::").out;
        EXPECT_NE(listing.find("Volume in drive : is TEST DISK"), std::string::npos) << listing;
        std::uint64_t total = 0, free = 0;
        // Free space is compared before any file is copied in, since a file would take clusters
        // and upset the sum below.
        ASSERT_EQ(map.Services().FreeSpace(letter, total, free), 0);
        EXPECT_NE(listing.find(GroupedNumber(free) + " bytes free"), std::string::npos)
            << free << "\n" << listing;
        // Sixteen 32-byte root entries fit one sector. For 1.44M that leaves 2880 - 1 - 18 - 14 =
        // 2847 data sectors. Dividing and then multiplying by the sectors per cluster at 0x0D
        // drops a last, incomplete cluster.
        EXPECT_EQ(free, std::uint64_t(r.sectors - 1 - 2 * r.fatSectors - r.rootEntries / 16) /
                            bytes[0x0D] * bytes[0x0D] * 512);
        std::string host = map.Host("round.txt");
        // The unnamed stream is destroyed at the end of this statement, so the text is written out
        // and the file closed before mcopy reads it.
        std::ofstream(host) << "round trip";
        ASSERT_EQ(Sh("mcopy -i " + img + " " + host + " ::/ROUND.TXT").code, 0);
        EXPECT_EQ(PeerRead(img, "::/ROUND.TXT"), "round trip");
        std::string why;
        EXPECT_TRUE(FsckClean(img, &why)) << why;
        // Our own services.
        std::string label;
        ASSERT_EQ(map.Services().GetLabel(letter, label), 0);
        EXPECT_EQ(label, "TEST DISK");
        platform::dos::File f;
        ASSERT_EQ(map.Services().Open(std::string(1, letter) + ":\\round.txt", 0,
                                      platform::dos::Create::OpenExisting, 0, f),
                  0);
        f.Close();
        // The parameter table carries the format's track length and gap.
        EXPECT_EQ(bios.ParameterTable()[4], r.type == 2 ? 15 : r.type == 4 ? 18 : 9);
        EXPECT_EQ(bios.ParameterTable()[7], r.type == 1 ? 0x50 : r.type == 2 ? 0x54 : 0x6C);
    }
}

TEST_F(Formatter, RefusedRequestsAndDriveTypes) {
    struct Row {
        int drive, type;
        std::uint16_t result;
        std::size_t progressCalls;
    };
    // No progress calls means the request was refused before the start was reported. Two means
    // that the drive was tried first, so the start and the end were both reported.
    for (const Row& r : std::vector<Row>{
             {8, 4, FormatBadDrive, 0}, // no drive beyond H:
             {0, 5, FormatBadMedia, 0}, // no such format
             {0, 0, FormatBadMedia, 0},
             {4, 4, FormatBadMedia, 2}, // 1.44M in a 720K drive
             {5, 2, FormatBadMedia, 2}, // 1.2M in a 360K drive
             {4, 1, FormatBadMedia, 2}, // 360K in a 720K drive
             {2, 4, FormatBadMedia, 2}, // C: is no diskette drive
         }) {
        SCOPED_TRACE(testing::Message() << "drive " << r.drive << " type " << r.type);
        Recorder progress;
        EXPECT_EQ(FormatDiskette(bios, r.drive, r.type, true, 2, "", progress), r.result);
        EXPECT_EQ(progress.calls.size(), r.progressCalls);
        struct stat st {};
        // Drive 8 and C: have no image file in the map, so there is nothing to look for.
        if (r.drive < 8 && r.drive != 2) {
            EXPECT_NE(::stat(Image(char('A' + r.drive)).c_str(), &st), 0); // nothing written
        }
    }
    Recorder progress;
    // The label is checked before the first report, so a refused one leaves the progress
    // untouched.
    EXPECT_EQ(FormatDiskette(bios, 0, 4, false, 2, "A.B", progress), FormatBadLabel);
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(Formatter, SmallerFormatOverALargerImageShrinksIt) {
    Recorder progress;
    ASSERT_EQ(FormatDiskette(bios, 0, 4, false, 2, "", progress), FormatOk);
    // The second format reuses the 1474560-byte image of the first. The exact size check would
    // catch old sectors left behind the new end.
    ASSERT_EQ(FormatDiskette(bios, 0, 3, false, 2, "", progress), FormatOk);
    EXPECT_EQ(ReadAll(Image('A')).size(), 737280u);
    std::string why;
    EXPECT_TRUE(FsckClean(Image('A'), &why)) << why;
}

TEST_F(Formatter, BadSectors) {
    // 1.44M: a bad sector on cylinder 0 makes the disk unusable.
    bios.Faults().badSectors = {20};
    Recorder progress;
    // Sector 20 lies on cylinder 0 because that cylinder holds 2 * 18 = 36 sectors, 0 to 35. The
    // end is still reported after the failure.
    EXPECT_EQ(FormatDiskette(bios, 0, 4, true, 2, "", progress), FormatTrack0Bad);
    EXPECT_EQ(progress.calls.back().first, 4);
    // A bad sector on a data track: its cluster is marked and the format goes on.
    const int lba = (10 * 2 + 1) * 18 + 5 - 1; // cylinder 10, head 1, sector 5
    bios.Faults().badSectors = {lba};
    ASSERT_EQ(FormatDiskette(bios, 0, 4, true, 2, "", progress), FormatOk);
    std::vector<std::uint8_t> img = ReadAll(Image('A'));
    // Here lba is 21 * 18 + 4 = 382. Data starts at sector 1 + 18 + 14 = 33 and its first cluster
    // has number 2, so this is cluster 351. 0xFF7 is the FAT12 mark for a bad cluster, and both
    // neighbours must stay free.
    const unsigned cluster = lba - 33 + 2;
    EXPECT_EQ(Fat12(img, cluster), 0xFF7u);
    EXPECT_EQ(Fat12(img, cluster - 1), 0u);
    EXPECT_EQ(Fat12(img, cluster + 1), 0u);
    std::string why;
    EXPECT_TRUE(FsckClean(Image('A'), &why)) << why;
    std::uint64_t total = 0, free = 0;
    ASSERT_EQ(map.Services().FreeSpace('A', total, free), 0);
    // One cluster is one sector here, so the bad sector costs exactly 512 of the 2847 * 512 bytes.
    EXPECT_EQ(free, (2847u - 1) * 512);

    // 360K (two sectors a cluster): two bad sectors of one cluster count 2 and mark it once;
    // a third in another cluster is one too many.
    const int first = (5 * 2) * 9 + 1 - 1; // cylinder 5, head 0, sector 1: data sector 89
    // The system area takes 1 + 2 * 2 + 7 = 12 sectors, so sector 90 has data index 78.
    const int dataIndex = first - 12;
    // An odd index would step back one sector to the start of its cluster. Index 78 is even, so
    // the pair is 90 and 91, both in cluster 78 / 2 + 2 = 41.
    const int pairStart = first - dataIndex % 2;
    bios.Faults().badSectors = {std::uint32_t(pairStart), std::uint32_t(pairStart + 1)};
    ASSERT_EQ(FormatDiskette(bios, 5, 1, true, 2, "", progress), FormatOk);
    img = ReadAll(Image('F'));
    EXPECT_EQ(Fat12(img, (pairStart - 12) / 2 + 2), 0xFF7u);
    // Sector 99 has data index 87 and so belongs to cluster 45, not 41.
    bios.Faults().badSectors.insert(std::uint32_t(pairStart + 9));
    EXPECT_EQ(FormatDiskette(bios, 5, 1, true, 2, "", progress), FormatTooManyBad);
    // Without verification nothing is checked.
    EXPECT_EQ(FormatDiskette(bios, 5, 1, false, 2, "", progress), FormatOk);
}

TEST_F(Formatter, LabelsInTheRootDirectory) {
    struct Row {
        const char* label;
        const char* stored; // nullptr: no entry
    };
    // Labels are cut or padded with blanks to 11 characters and put into capitals. The rows share
    // one image, so the empty label after "short" also shows that an old entry does not survive a
    // new format.
    for (const Row& r : std::vector<Row>{{"TWELVE CHARSX", "TWELVE CHAR"},
                                         {"short", "SHORT      "},
                                         {"", nullptr},
                                         {"   ", nullptr}}) {
        SCOPED_TRACE(r.label);
        Recorder progress;
        ASSERT_EQ(FormatDiskette(bios, 0, 4, false, 2, r.label, progress), FormatOk);
        std::vector<std::uint8_t> img = ReadAll(Image('A'));
        // The root directory follows the boot sector and two FATs of 9 sectors: 1 + 18 = 19.
        const std::size_t root = 19 * 512;
        if (r.stored) {
            EXPECT_EQ(std::string(img.begin() + root, img.begin() + root + 11), r.stored);
            // 0x08 is the attribute of a volume label.
            EXPECT_EQ(img[root + 11], 0x08);
            EXPECT_NE(img[root + 24] | img[root + 25] << 8, 0); // a date
        }
        // Past the 32-byte label entry, if there is one, the rest of the 14 root sectors has to be
        // zero.
        std::size_t from = r.stored ? root + 32 : root;
        EXPECT_TRUE(std::all_of(img.begin() + from, img.begin() + root + 14 * 512,
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(Formatter, CancelAndFaults) {
    Recorder progress;
    // Stage 2 is the verification, so this works only with verifying turned on. It stops after
    // cylinder 10, and the end is still reported.
    progress.cancelAt = [](int stage, int current) { return stage == 2 && current == 10; };
    EXPECT_EQ(FormatDiskette(bios, 0, 4, true, 2, "", progress), FormatCancelled);
    EXPECT_EQ(progress.calls.back().first, 4);
    progress.cancelAt = nullptr;

    // BIOS statuses come back as DOS errors with their own texts.
    bios.Faults().writeProtect = true;
    EXPECT_EQ(FormatDiskette(bios, 0, 4, false, 2, "", progress), 19);
    // Each fault is taken back before the next is set, so that a result has one cause.
    bios.Faults().writeProtect = false;
    bios.Faults().failTrack[{3, 1}] = 0x80;
    EXPECT_EQ(FormatDiskette(bios, 0, 4, false, 2, "", progress), 21);
    bios.Faults().failTrack.clear();
    // A system-area write that fails makes track 0 bad.
    bios.Faults().sectorWrites = 0;
    // The write count was set back to 0 just above, so the fifth write is counted from the start
    // of this format.
    bios.Faults().failWriteNumber = 5;
    bios.Faults().failWriteStatus = 0x04;
    EXPECT_EQ(FormatDiskette(bios, 0, 4, false, 2, "", progress), FormatTrack0Bad);
    // Status 0x04 on its own translates to 27, so the result above is the formatter's own verdict
    // on the system area and not the translated status.
    EXPECT_EQ(platform::bios::BiosStatusToDosError(0x04), 27);
    EXPECT_EQ(platform::bios::BiosStatusToDosError(0x0C), 207);
    EXPECT_EQ(platform::bios::BiosStatusToDosError(0x77), 208);
}

} // namespace
