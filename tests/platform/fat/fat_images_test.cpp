// Malformed diskette images: every broken boot record or chain gives an error, never a
// crash or a hang; and the name and label rules of the FAT services.
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/fat/fat_layout.h"
#include "platform/fat/volume_label.h"
#include "tests/platform/fat/peer_tools.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

using namespace platform::dos;
using namespace fat_test;

namespace {

// Damages a sound diskette image in one way at a time and checks which error the drive services
// give, then tests the name and label functions directly. Each case starts from the same good
// bytes, overwrites the image file, lists the root and reads one file to its end. One drive map
// serves all the cases, so the services have to notice that the image was rewritten under them.
TEST(FatImages, MalformedImagesFailCleanly) {
    ScopedDriveMap map{"C:=%T/c;A:[1440]=%T/a.img"};
    ASSERT_TRUE(map.Ok());
    ASSERT_TRUE(HavePeers());
    std::string img = map.Host("a.img");
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    std::string host = map.Host("f.txt");
    // 3000 bytes take six clusters of 512, enough for a chain that can be looped or cut short. The
    // temporary stream closes at the end of the statement, so mcopy sees the whole file.
    std::ofstream(host) << std::string(3000, 'q');
    ASSERT_EQ(Sh("mcopy -i " + img + " " + host + " ::/FILE.TXT").code, 0);
    const std::vector<std::uint8_t> good = ReadAll(img);
    // FILE.TXT's first cluster and the FAT's byte offset.
    const std::size_t fat = 512;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        Err listing; // FindFirst of A:\*.*
        Err reading; // reading FILE.TXT to its end
    };
    // Writes a 12-bit entry into both FAT copies, which are 9 sectors each. Two entries share a
    // byte: cluster 2 starts at byte 3 and takes the low 12 bits, cluster 3 starts at byte 4 and
    // takes the high 12. The mask keeps the neighbour's four bits.
    auto set12 = [&](std::vector<std::uint8_t>& b, unsigned c, unsigned v) {
        for (std::size_t copy = 0; copy < 2; ++copy) {
            std::size_t at = fat + copy * 9 * 512 + c * 3 / 2;
            unsigned w = b[at] | b[at + 1] << 8;
            w = c & 1 ? (w & 0xF) | v << 4 : (w & 0xF000) | v;
            b[at] = std::uint8_t(w);
            b[at + 1] = std::uint8_t(w >> 8);
        }
    };
    // Boot record damage fails both calls. Chain damage spares the listing, because the root
    // directory has a fixed place outside the chains. The value 0xFF0 - 16 is 4064, above the
    // diskette's last cluster, 2848, yet below the end marks. A chain ending after 512 of 3000
    // bytes is an error, not a short read.
    const std::vector<Case> cases = {
        {"sound", [](auto&) {}, 0, 0},
        {"truncated", [](auto& b) { b.resize(100); }, 31, 31},
        {"empty", [](auto& b) { b.clear(); }, 31, 31},
        {"sector size 0", [](auto& b) { b[0x0B] = b[0x0C] = 0; }, 31, 31},
        {"cluster size 3", [](auto& b) { b[0x0D] = 3; }, 31, 31},
        {"no FAT", [](auto& b) { b[0x10] = 0; }, 31, 31},
        {"root entries 17", [](auto& b) { b[0x11] = 17; }, 31, 31},
        {"beyond the image", [](auto& b) { b[0x13] = 0xFF; b[0x14] = 0xFF; }, 31, 31},
        {"FAT too small", [](auto& b) { b[0x16] = 1; b[0x17] = 0; }, 31, 31},
        {"chain loops", [&](auto& b) { set12(b, 2, 3); set12(b, 3, 2); }, 0, 31},
        {"chain out of range", [&](auto& b) { set12(b, 2, 0xFF0 - 16); }, 0, 31},
        {"chain ends early", [&](auto& b) { set12(b, 2, 0xFFF); }, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        WriteAll(img, bytes);
        Search s;
        SearchRec r;
        EXPECT_EQ(map.Services().FindFirst("A:\\*.*", 0x37, s, r), c.listing);
        File f;
        // One variable carries the error of the open or of the first failing read, so a case
        // passes wherever the damage is noticed.
        Err e = map.Services().Open("A:\\FILE.TXT", Mode::Read, Create::OpenExisting, 0, f);
        if (!e) {
            char buf[512];
            std::size_t n = 0;
            do
                e = f.Read(buf, sizeof buf, n);
            while (!e && n > 0);
        }
        EXPECT_EQ(e, c.reading);
    }
}

TEST(FatNames, ShortNamesAndLabels) {
    using namespace platform::fat;
    // The two answers are independent: readme.txt is a valid name, but not an upper-case short
    // one.
    struct N {
        const char* name;
        bool upperShort;
        Err check;
    };
    for (const N& n : std::vector<N>{{"README.TXT", true, 0},
                                     {"readme.txt", false, 0},
                                     {"LONGERNAME.TXT", false, 0},
                                     {"A.B.C", false, 0},
                                     {"A+B", false, 0},
                                     {"WITH SPACE", false, 0},
                                     {"a*b", false, 41},
                                     {"a:b", false, 41},
                                     {"\xFF\xFE", false, 41},
                                     {"...", false, 41}}) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(IsUpperShortName(n.name), n.upperShort);
        EXPECT_EQ(CheckFatName(n.name), n.check);
    }
    EXPECT_EQ(CheckFatName(std::string(256, 'a')), 42);
    std::array<std::uint8_t, 11> stored;
    // Labels are stored in upper case and padded with spaces to 11 bytes.
    ASSERT_EQ(EncodeVolumeLabel("disk 1", stored), 0);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), "DISK 1     ");
    // A first byte of 0xE5 marks a deleted directory entry, so it is stored as 0x05 and turned
    // back on decoding. The literal is split because A, B and C would otherwise be read as more
    // hex digits.
    ASSERT_EQ(EncodeVolumeLabel("\xE5" "ABC", stored), 0);
    EXPECT_EQ(stored[0], 0x05);
    EXPECT_EQ(DecodeVolumeLabel(stored.data()), "\xE5" "ABC");
    for (const char* bad : {"A.B", "A*", "X=Y", "[", "tab\t"})
        EXPECT_EQ(EncodeVolumeLabel(bad, stored), 41) << bad;
    // Twelve valid characters: too long gives 42, where a forbidden character gives 41.
    EXPECT_EQ(EncodeVolumeLabel("TWELVE CHARS", stored), 42);
}

} // namespace
