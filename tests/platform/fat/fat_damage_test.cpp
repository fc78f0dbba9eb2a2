// Damaged directories on a diskette: two entries of one name, directories that lead back to
// one on their own path.
#include "platform/dos/testing/scoped_drive_map.h"
#include "tests/platform/fat/peer_tools.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

using namespace platform::dos;
using namespace fat_test;

namespace {

// The layout mkfs.fat gives a 1440 KB diskette: the root at sector 19, data at sector 33.
constexpr std::size_t RootOffset = 19 * 512;
std::size_t ClusterOffset(unsigned cluster) { return (33 + cluster - 2) * 512; }

// The byte offset of the short entry named name11 in the 512-byte area at base.
std::size_t SlotOf(const std::vector<std::uint8_t>& b, std::size_t base, const char* name11) {
    for (std::size_t at = base; at < base + 512; at += 32)
        if (std::memcmp(&b[at], name11, 11) == 0)
            return at;
    return 0;
}
std::size_t FreeSlot(const std::vector<std::uint8_t>& b, std::size_t base) {
    for (std::size_t at = base; at < base + 512; at += 32)
        if (b[at] == 0)
            return at;
    return 0;
}
unsigned ClusterOf(const std::vector<std::uint8_t>& b, std::size_t slot) {
    return b[slot + 26] | b[slot + 27] << 8;
}
// A short entry named name11 at slot: attributes, first cluster, size.
void PutEntry(std::vector<std::uint8_t>& b, std::size_t slot, const char* name11,
              std::uint8_t attr, unsigned cluster, std::uint32_t size) {
    std::memset(&b[slot], 0, 32);
    std::memcpy(&b[slot], name11, 11);
    b[slot + 11] = attr;
    b[slot + 26] = std::uint8_t(cluster);
    b[slot + 27] = std::uint8_t(cluster >> 8);
    for (int i = 0; i < 4; ++i)
        b[slot + 28 + i] = std::uint8_t(size >> (8 * i));
}

struct Diskette {
    ScopedDriveMap map{"C:=%T/c;A:[1440]=%T/a.img"};
    std::string img = map.Host("a.img");

    // A fresh image holding HELLO.TXT (25 bytes) and the directory SUB.
    bool Make() {
        if (!map.Ok() || !HavePeers())
            return false;
        std::string host = map.Host("hello.txt");
        std::ofstream(host) << "the real file, 25 bytes.\n";
        return Sh("mkfs.fat -C -F 12 " + img + " 1440").code == 0 &&
               Sh("mcopy -i " + img + " " + host + " ::/HELLO.TXT").code == 0 &&
               Sh("mmd -i " + img + " ::/SUB").code == 0;
    }
};

// A second root entry HELLO.TXT (0 bytes, no cluster) beside the real one: every call that
// names it refuses with 5, and nothing on the image changes.
TEST(FatDamage, TwoEntriesOfOneNameAreNeverTaken) {
    Diskette d;
    ASSERT_TRUE(d.Make());
    std::vector<std::uint8_t> bytes = ReadAll(d.img);
    ASSERT_NE(SlotOf(bytes, RootOffset, "HELLO   TXT"), 0u);
    PutEntry(bytes, FreeSlot(bytes, RootOffset), "HELLO   TXT", 0x20, 0, 0);
    WriteAll(d.img, bytes);
    FileServices& s = d.map.Services();
    struct Case {
        const char* what;
        std::function<Err()> call;
    };
    const std::vector<Case> cases = {
        {"open", [&] { File f; return s.Open("A:\\HELLO.TXT", Mode::Read, Create::OpenExisting, 0, f); }},
        {"truncate", [&] { File f; return s.Open("A:\\hello.txt", Mode::Write, Create::CreateOrTruncate, 0, f); }},
        {"erase", [&] { return s.Erase("A:\\HELLO.TXT"); }},
        {"rename", [&] { return s.Rename("A:\\HELLO.TXT", "A:\\OTHER.TXT"); }},
        {"rename onto", [&] { return s.Rename("A:\\SUB", "A:\\HELLO.TXT"); }},
        {"attributes", [&] { std::uint8_t a = 0; return s.GetAttributes("A:\\HELLO.TXT", a); }},
        {"set attributes", [&] { return s.SetAttributes("A:\\HELLO.TXT", 0x01); }},
        {"identity", [&] { HostId id; return s.Identity("A:\\HELLO.TXT", id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 5);
        EXPECT_TRUE(ReadAll(d.img) == bytes) << "the image changed";
    }
    // The listing still shows both rows.
    Search search;
    SearchRec r;
    int rows = 0;
    for (Err e = s.FindFirst("A:\\HELLO.TXT", 0x37, search, r); !e; e = s.FindNext(search, r))
        ++rows;
    EXPECT_EQ(rows, 2);
}

// SUB holds directories that lead back: LOOP to SUB itself, ROOT to the root (cluster 0).
TEST(FatDamage, DirectoriesLeadingBackAreNotEntered) {
    Diskette d;
    ASSERT_TRUE(d.Make());
    std::vector<std::uint8_t> bytes = ReadAll(d.img);
    const std::size_t subSlot = SlotOf(bytes, RootOffset, "SUB        ");
    ASSERT_NE(subSlot, 0u);
    const unsigned sub = ClusterOf(bytes, subSlot);
    const std::size_t subArea = ClusterOffset(sub);
    PutEntry(bytes, FreeSlot(bytes, subArea), "LOOP       ", 0x10, sub, 0);
    PutEntry(bytes, FreeSlot(bytes, subArea), "ROOT       ", 0x10, 0, 0);
    WriteAll(d.img, bytes);
    FileServices& s = d.map.Services();
    struct Case {
        const char* pattern;
        Err listing;
    };
    for (const Case& c : std::vector<Case>{{"A:\\SUB\\*.*", 0},
                                           {"A:\\SUB\\LOOP\\*.*", 31},
                                           {"A:\\SUB\\LOOP\\LOOP\\*.*", 31},
                                           {"A:\\SUB\\ROOT\\*.*", 31},
                                           {"A:\\SUB\\ROOT\\SUB\\*.*", 31}}) {
        SCOPED_TRACE(c.pattern);
        Search search;
        SearchRec r;
        EXPECT_EQ(s.FindFirst(c.pattern, 0x37, search, r), c.listing);
    }
    File f;
    EXPECT_EQ(s.Open("A:\\SUB\\LOOP\\NEW.TXT", Mode::Write, Create::CreateNew, 0, f), 31);
    EXPECT_EQ(s.MakeDir("A:\\SUB\\LOOP\\DEEPER"), 31);
    EXPECT_TRUE(ReadAll(d.img) == bytes) << "the image changed";
}

} // namespace
