// Diskette images as drives, checked against the peer tools: what we write, mtools lists and
// extracts and fsck.fat finds sound; what mtools writes, we list and read.
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/fat/fat_layout.h"
#include "tests/platform/fat/peer_tools.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform::dos;
using namespace fat_test;

namespace {

// Runs against an image the test itself must make first: SetUp only fills in the path, and A: has
// nothing behind it until mkfs.fat or mformat has created the file. The drive services and the
// peers then work on the same host file, so a test can write through one side and check through
// the other.
class FatDrive : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so missing tools show up as a failed
    // test with the hint, not as a skipped one.
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        ASSERT_TRUE(HavePeers()) << "mtools and dosfstools are needed (scripts/packages.txt)";
        img = map.Host("a.img");
    }
    FileServices& dos() { return map.Services(); }
    // Hands back the first error of open, write or close. The close result counts too, so a
    // failure reported that late still reaches the caller.
    Err Put(const std::string& path, std::string_view text) {
        File f;
        if (Err e = dos().Open(path, Mode::ReadWrite, Create::CreateOrTruncate, 0, f))
            return e;
        std::size_t n = 0;
        if (Err e = f.Write(text.data(), text.size(), n))
            return e;
        return f.Close();
    }
    // Returns the bytes read before the end or an error; err tells the two apart and also carries
    // a failed open, as in the media change test, where it is 2.
    std::string Get(const std::string& path, Err* err = nullptr) {
        File f;
        Err e = dos().Open(path, Mode::Read, Create::OpenExisting, 0, f);
        std::string out;
        if (!e) {
            char buf[700];
            std::size_t n = 0;
            // The 700-byte buffer is no multiple of the 512-byte sector, so reads of longer files
            // start and end inside sectors. The assignment in the condition keeps the read's error
            // for err; an end of file leaves it 0 with n at 0.
            while (!(e = f.Read(buf, sizeof buf, n)) && n > 0)
                out.append(buf, n);
            f.Close();
        }
        if (err)
            *err = e;
        return out;
    }
    // The default mask 0x37 takes in read-only, hidden, system, directory and archive entries but
    // leaves out 08h, the label. An error of whatever kind ends the loop, so a search that fails
    // at once gives an empty list.
    std::vector<SearchRec> List(const std::string& pattern, std::uint16_t attr = 0x37) {
        std::vector<SearchRec> out;
        Search s;
        SearchRec r;
        for (Err e = dos().FindFirst(pattern, attr, s, r); !e; e = dos().FindNext(s, r))
            out.push_back(r);
        return out;
    }
    ScopedDriveMap map{"C:=%T/c;A:[1440]=%T/a.img"};
    std::string img;
};

// On the 1440 KB images a cluster is one 512-byte sector, so this text fills a cluster exactly and
// one byte more needs a chain of two.
const std::string OneCluster(512, 'x');

TEST_F(FatDrive, WeWritePeersReadOnEveryKindOfImage) {
    for (const std::string make : {"mkfs.fat -C -F 12 %I 1440", "mformat -C -f 1440 -i %I ::"}) {
        SCOPED_TRACE(make);
        // mkfs.fat -C refuses a file that exists, and the second round must not inherit the first
        // round's files. In the first round there is nothing to remove, and the result is ignored.
        std::remove(img.c_str());
        std::string cmd = make;
        cmd.replace(cmd.find("%I"), 2, img);
        ASSERT_EQ(Sh(cmd).code, 0);
        // The contents cover both sides of a cluster boundary, 512 and 513 bytes. The names mix
        // plain upper-case eight-three ones with ones that need a long entry for their case,
        // blanks, length or extra dots.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"A:\\UPPER.TXT", "eight-three"},
            {"A:\\lower.txt", "lower case"},
            {"A:\\A long file name.text", "long"},
            {"A:\\with blank", ""},
            {"A:\\multi.dot.name.tar.gz", OneCluster},
            {"A:\\ONE.BIN", OneCluster + "y"},
        };
        for (const auto& [path, text] : files)
            ASSERT_EQ(Put(path, text), 0) << path;
        ASSERT_EQ(dos().MakeDir("A:\\Level1"), 0);
        // The parent is spelled differently from how it was made, so the lookup has to ignore
        // case, while the new last part must keep its own spelling; the listing below looks for
        // Level1, level2 and Level Three.
        ASSERT_EQ(dos().MakeDir("A:\\LEVEL1\\level2"), 0);
        ASSERT_EQ(dos().MakeDir("A:\\level1\\LEVEL2\\Level Three"), 0);
        ASSERT_EQ(Put("A:\\Level1\\level2\\Level Three\\deep.txt", "deep"), 0);

        // Taken after the last write of the round, as the free space compared further down must
        // describe the same state. -/ descends into the directories and -a includes hidden files.
        std::string listing = Sh("mdir -/ -a -i " + img + " ::").out;
        // Upper-case eight-three names appear in mdir's padded columns, the name filled to eight
        // and a blank before the extension; the others are found by their long names.
        for (const char* name : {"UPPER    TXT", "lower.txt", "A long file name.text",
                                 "with blank", "multi.dot.name.tar.gz", "ONE      BIN", "Level1",
                                 "level2", "Level Three", "deep.txt"})
            EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
        for (const auto& [path, text] : files) {
            // Cuts off the three characters of "A:\\", so "A:\\lower.txt" becomes "::/lower.txt".
            // Backslashes further in are not turned, which is why the nested file is read
            // separately below.
            std::string inside = "::/" + path.substr(3);
            EXPECT_EQ(PeerRead(img, inside), text) << path;
        }
        EXPECT_EQ(PeerRead(img, "::/Level1/level2/Level Three/deep.txt"), "deep");
        EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
        // Our free space is the peers'.
        std::uint64_t total = 0, free = 0;
        // mdir ends its listing with the free bytes in groups of three digits, so our count is put
        // in that form and searched for there.
        ASSERT_EQ(dos().FreeSpace('A', total, free), 0);
        EXPECT_NE(Sh("minfo -i " + img + " ::").out.find("sectors per track: 18"), std::string::npos);
        EXPECT_NE(listing.find(GroupedNumber(free)), std::string::npos)
            << free << "\n" << listing;
    }
}

TEST_F(FatDrive, PeersWriteWeRead) {
    ASSERT_EQ(Sh("mformat -C -f 1440 -v PEERDISK -i " + img + " ::").code, 0);
    std::string host = map.Host("src.txt");
    std::ofstream(host) << "from the peers";
    // The order of the copies matters: GONE.TXT gets its directory slot between Peer File.txt and
    // Sub Dir, so deleting it later leaves a deleted entry in the middle that our search must step
    // over.
    ASSERT_EQ(Sh("mcopy -i " + img + " " + host + " '::/Peer File.txt'").code, 0);
    ASSERT_EQ(Sh("mcopy -i " + img + " " + host + " ::/GONE.TXT").code, 0);
    ASSERT_EQ(Sh("mmd -i " + img + " '::/Sub Dir'").code, 0);
    ASSERT_EQ(Sh("mcopy -i " + img + " " + host + " '::/Sub Dir/INNER.TXT'").code, 0);
    ASSERT_EQ(Sh("mattrib -i " + img + " +r +h '::/Peer File.txt'").code, 0);
    ASSERT_EQ(Sh("mdel -i " + img + " ::/GONE.TXT").code, 0);

    std::string label;
    ASSERT_EQ(dos().GetLabel('A', label), 0);
    EXPECT_EQ(label, "PEERDISK");
    auto root = List("A:\\*.*");
    ASSERT_EQ(root.size(), 2u); // the deleted file is gone
    EXPECT_EQ(root[0].name, "Peer File.txt");
    // Bits 01h and 02h are the read-only and hidden flags mattrib set. The mask leaves the archive
    // bit open. The file is listed at all because List asks for hidden entries.
    EXPECT_EQ(root[0].attr & 0x03, 0x03);
    // "from the peers" is 14 characters, written without a line end.
    EXPECT_EQ(root[0].size, 14u);
    EXPECT_EQ(root[1].name, "Sub Dir");
    EXPECT_EQ(root[1].attr, 0x10);
    EXPECT_EQ(Get("a:\\peer file.TXT"), "from the peers");
    // The alias of "Sub Dir" drops the blank, goes to upper case, keeps six characters and adds
    // ~1.
    EXPECT_EQ(Get("A:\\SUBDIR~1\\inner.txt"), "from the peers"); // the alias resolves too
    std::string canonical;
    // Normalizing swaps the alias and the typed case for the stored names, so SUBDIR~1 comes back
    // as its long name and inner.txt as INNER.TXT.
    EXPECT_EQ(dos().Normalize("a:\\subdir~1\\inner.txt", 0, canonical), 0);
    EXPECT_EQ(canonical, "A:\\Sub Dir\\INNER.TXT");
    auto sub = List("A:\\Sub Dir\\*.*");
    // A subdirectory holds the two dot entries besides INNER.TXT; the root has none, hence its
    // count of 2 above.
    ASSERT_EQ(sub.size(), 3u);
    EXPECT_EQ(sub[0].name, ".");
    EXPECT_EQ(sub[1].name, "..");
    // The label pseudo-entry comes alone with attribute 08h.
    auto vol = List("A:\\*.*", 0x08);
    ASSERT_EQ(vol.size(), 1u);
    EXPECT_EQ(vol[0].name, "PEERDISK");
    // A read-only file refuses writing and erasing.
    File f;
    // Error 5 is access denied; it rests on the read-only flag set through mattrib above.
    EXPECT_EQ(dos().Open("A:\\Peer File.txt", Mode::Write, Create::OpenExisting, 0, f), 5);
    EXPECT_EQ(dos().Erase("A:\\Peer File.txt"), 5);
}

// mdir's line for a short name: "NAME     EXT" and the size, then the long name if there is one.
std::string MdirLine(const std::string& listing, const std::string& shortName) {
    // The line feed in front ties the match to the start of a line, and the blank behind stops a
    // name from matching a longer one that begins with it. The very first line of a listing can
    // therefore not be found.
    std::size_t at = listing.find("\n" + shortName + " ");
    if (at == std::string::npos) return "";
    // Without a closing line feed find gives npos, the length becomes huge, and substr cuts it to
    // the end of the listing.
    return listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

TEST_F(FatDrive, NamesThatFitEightThreeOnceUpperCasedAreTheirOwnShortNames) {
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    struct Row {
        const char* name;
        const char* shortName; // as mdir shows it
        bool longEntry;
    };
    // Lower case alone costs a long entry but no numbered alias. A numbered one comes from names
    // that do not fit: longername keeps six characters as LONGER~1, a.b.c loses its inner dot and
    // becomes AB~1 with extension C.
    const std::vector<Row> rows = {
        {"alpha.txt", "ALPHA    TXT", true},
        {"ALPHA.TXT", "ALPHA    TXT", false},
        {"Mixed.Txt", "MIXED    TXT", true},
        {"a.b.c", "AB~1     C", true},
        {"longername.txt", "LONGER~1 TXT", true},
        {"two words.txt", "TWOWOR~1 TXT", true},
        {"NOEXT", "NOEXT", false},
        {"noext", "NOEXT", true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        // Each name in a directory of its own: several of them are one name case-blind.
        std::string dir = "D" + std::to_string(i);
        ASSERT_EQ(dos().MakeDir("A:\\" + dir), 0);
        std::string text = std::string("contents of ") + r.name;
        ASSERT_EQ(Put("A:\\" + dir + "\\" + r.name, text), 0);
        std::string listing = Sh("mdir -/ -a -i " + img + " ::/" + dir).out;
        std::string line = MdirLine(listing, r.shortName);
        ASSERT_FALSE(line.empty()) << listing;
        // With a long entry mdir ends the line with the long name, else with the time.
        std::string tail = " " + std::string(r.name);
        // The size test comes first because the subtraction would wrap on a line shorter than the
        // name. A plain short name does not match by accident: mdir shows ALPHA.TXT in columns,
        // without the dot, and NOEXT stands at the front of the line.
        bool shownLong = line.size() > tail.size() &&
                         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_EQ(shownLong, r.longEntry) << line;
        std::string shortPath = r.shortName;
        // Turns mdir's columns back into a path: "AB~1     C" is cut at its first blank and after
        // its last one, giving AB~1.C. NOEXT has no blank and stays as it is.
        if (auto blank = shortPath.find(' '); blank != std::string::npos)
            shortPath =
                shortPath.substr(0, blank) + "." + shortPath.substr(shortPath.rfind(' ') + 1);
        EXPECT_EQ(PeerRead(img, "::/" + dir + "/" + shortPath), text);
        EXPECT_EQ(PeerRead(img, "::/" + dir + "/" + r.name), text);
        // 0x27 lacks the directory bit 10h, so the two dot entries stay out and the one file
        // remains.
        auto found = List("A:\\" + dir + "\\*.*", 0x27);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, r.name); // the case the name was given in
        EXPECT_EQ(Get("A:\\" + dir + "\\" + shortPath), text);
    }
    // A case-only rename to upper case drops the long entry; back to lower case brings it again.
    ASSERT_EQ(dos().Rename("A:\\D0\\alpha.txt", "A:\\D0\\ALPHA.TXT"), 0);
    EXPECT_EQ(MdirLine(Sh("mdir -/ -a -i " + img + " ::/D0").out, "ALPHA    TXT").find("ALPHA.TXT"),
              std::string::npos);
    ASSERT_EQ(dos().Rename("A:\\D0\\ALPHA.TXT", "A:\\D0\\Alpha.txt"), 0);
    EXPECT_NE(MdirLine(Sh("mdir -/ -a -i " + img + " ::/D0").out, "ALPHA    TXT").find("Alpha.txt"),
              std::string::npos);
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
}

// Adds entries straight to the layout in memory, then writes the image back for the peers to
// judge.
TEST(FatNames, ATakenShortNameGivesTheNameAnAlias) {
    ASSERT_TRUE(HavePeers()) << "mtools and dosfstools are needed (scripts/packages.txt)";
    ScopedDriveMap map{"C:=%T/c"};
    std::string img = map.Host("b.img");
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    std::ifstream in(img, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    platform::fat::Layout layout;
    ASSERT_EQ(layout.Mount(bytes), 0);
    // A raw 32-byte directory entry: byte 11 holds the attributes, 20h being archive. Start
    // cluster and size stay zero, so the entry is an empty file that owns no chain and fsck.fat
    // finds nothing lost.
    std::uint8_t raw[32] = {};
    raw[11] = 0x20;
    struct Row {
        const char* name;
        const char* shortName;
    };
    // The directory's entries are not checked for equal long names here: that is the
    // volume's part, and it is what lets a taken short name be reached at all.
    for (const Row& r : std::vector<Row>{{"ALPHA.TXT", "ALPHA.TXT"},
                                         {"alpha.txt", "ALPHA~1.TXT"},
                                         {"Alpha.Txt", "ALPHA~2.TXT"},
                                         {"ALPHA~1.TXT", "ALPHA~~1.TXT"}}) {
        SCOPED_TRACE(r.name);
        platform::fat::Entry made;
        ASSERT_EQ(layout.AddEntry(platform::fat::RootDir, r.name, raw, made), 0);
        EXPECT_EQ(made.shortName, r.shortName);
        EXPECT_EQ(made.name, r.name);
    }
    // The temporary stream closes at the end of this statement, so the whole image is on disk
    // before mdir reads it.
    std::ofstream(img, std::ios::binary)
        .write(reinterpret_cast<const char*>(layout.image.data()),
               std::streamsize(layout.image.size()));
    std::string listing = Sh("mdir -/ -a -i " + img + " ::").out;
    EXPECT_EQ(MdirLine(listing, "ALPHA    TXT").find("ALPHA.TXT"), std::string::npos) << listing;
    EXPECT_NE(MdirLine(listing, "ALPHA~1  TXT").find("alpha.txt"), std::string::npos) << listing;
    EXPECT_NE(MdirLine(listing, "ALPHA~2  TXT").find("Alpha.Txt"), std::string::npos) << listing;
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
}

TEST_F(FatDrive, ChangesKeepTheVolumeSound) {
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    ASSERT_EQ(Put("A:\\a.txt", OneCluster + OneCluster), 0);
    ASSERT_EQ(Put("A:\\B.TXT", "b"), 0);
    ASSERT_EQ(dos().MakeDir("A:\\dir"), 0);
    EXPECT_EQ(dos().MakeDir("A:\\DIR"), 5);
    EXPECT_EQ(dos().Rename("A:\\a.txt", "A:\\dir\\Moved Name.txt"), 0);
    // B.TXT cannot take a name that differs from Moved Name.txt by case alone, so the error is 5
    // and B.TXT stays for the next rename.
    EXPECT_EQ(dos().Rename("A:\\B.TXT", "A:\\dir\\moved name.TXT"), 5); // never replaces
    EXPECT_EQ(dos().Rename("A:\\B.TXT", "A:\\b.txt"), 0);               // case only
    EXPECT_EQ(List("A:\\b.*")[0].name, "b.txt");
    EXPECT_EQ(dos().RemoveDir("A:\\dir"), 5); // not empty
    EXPECT_EQ(dos().Erase("A:\\dir\\Moved Name.txt"), 0);
    EXPECT_EQ(dos().RemoveDir("A:\\dir"), 0);
    // 17 is the error for a rename across drives; b.txt stays on A: and is counted further down.
    EXPECT_EQ(dos().Rename("A:\\b.txt", "C:\\b.txt"), 17);
    // Replace: the final name keeps its spelling and takes the new data.
    ASSERT_EQ(Put("A:\\Final.txt", "old"), 0);
    File t;
    std::string temp;
    ASSERT_EQ(dos().CreateTemp("A:\\", "~NRP", t, temp), 0);
    EXPECT_EQ(temp.substr(0, 7), "A:\\~NRP");
    std::size_t n = 0;
    ASSERT_EQ(t.Write("new data", 8, n), 0);
    ASSERT_EQ(t.Close(), 0);
    EXPECT_EQ(dos().Replace(temp, "A:\\final.TXT", false), 0);
    EXPECT_EQ(Get("A:\\Final.txt"), "new data");
    // What is left is b.txt and Final.txt: the temporary name went away with the replace, and no
    // second spelling of the final name appeared.
    EXPECT_EQ(List("A:\\*.*").size(), 2u);
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
    EXPECT_EQ(dos().OpenHandleCount(), 0u);
}

TEST_F(FatDrive, FullDiskAndFullRoot) {
    // -r 16 gives a root of sixteen 32-byte entries, one sector, small enough to fill by hand.
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 -r 16 " + img + " 720").code, 0);
    std::uint64_t total = 0, free = 0;
    ASSERT_EQ(dos().FreeSpace('A', total, free), 0);
    File f;
    ASSERT_EQ(dos().Open("A:\\BIG.BIN", Mode::Write, Create::CreateNew, 0, f), 0);
    std::string block(free + 1000, 'z');
    std::size_t n = 0;
    // A write that runs out of space stores what fits and says so in n while returning 39, disk
    // full. Here 1000 bytes too many are offered, so n ends at exactly the free count and the file
    // keeps that size.
    EXPECT_EQ(f.Write(block.data(), block.size(), n), 39);
    EXPECT_EQ(n, free);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(PeerRead(img, "::/BIG.BIN").size(), free);
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
    // Gives back the directory slot as well as the clusters; without its reuse only fifteen of the
    // names below would fit.
    ASSERT_EQ(dos().Erase("A:\\BIG.BIN"), 0);
    // F0 to F15 are upper-case eight-three names and take one slot each. A lower-case name would
    // need further slots for its long entry and fill the root sooner.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(Put("A:\\F" + std::to_string(i), ""), 0) << i;
    EXPECT_EQ(Put("A:\\ONEMORE", ""), 5); // the root is full
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
}

TEST_F(FatDrive, LabelsAndMediaChange) {
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    EXPECT_EQ(dos().SetLabel('A', "my disk"), 0);
    std::string label;
    ASSERT_EQ(dos().GetLabel('A', label), 0);
    EXPECT_EQ(label, "MY DISK");
    EXPECT_NE(Sh("mlabel -s -i " + img + " ::").out.find("MY DISK"), std::string::npos);
    EXPECT_EQ(dos().SetLabel('A', "A.B"), 41);
    // The text has 12 characters and a label holds 11.
    EXPECT_EQ(dos().SetLabel('A', "TWELVE CHARS"), 42);
    // E5h as the first byte of a directory entry marks it deleted, so FAT stores 05h in its place.
    // The label must come back with its E5h.
    EXPECT_EQ(dos().SetLabel('A', "\xE5XYZ"), 0);
    ASSERT_EQ(dos().GetLabel('A', label), 0);
    EXPECT_EQ(label, "\xE5XYZ");
    EXPECT_EQ(dos().SetLabel('A', ""), 0);
    ASSERT_EQ(dos().GetLabel('A', label), 0);
    EXPECT_EQ(label, "");
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;

    // Our own writes are no media change; a peer's are.
    ASSERT_EQ(Put("A:\\KEEP.TXT", "keep"), 0);
    EXPECT_EQ(dos().ChangeState('A'), Change::Unchanged);
    File f;
    // Opened before the swap on purpose: the handle belongs to the old diskette and its read must
    // fail with 34, wrong disk, not deliver bytes from the new one.
    ASSERT_EQ(dos().Open("A:\\KEEP.TXT", Mode::Read, Create::OpenExisting, 0, f), 0);
    // The new image is built aside and moved over the old path, so the drive finds a complete,
    // different diskette there.
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + map.Host("b.img") + " 1440 && mv " + map.Host("b.img") +
                 " " + img)
                  .code,
              0);
    EXPECT_EQ(dos().ChangeState('A'), Change::Changed);
    char c;
    std::size_t n = 0;
    EXPECT_EQ(f.Read(&c, 1, n), 34);
    f.Close();
    Err e = 0;
    Get("A:\\KEEP.TXT", &e);
    EXPECT_EQ(e, 2);
    std::remove(img.c_str());
    // With the image file gone the drive answers 21, not ready, like one without a diskette.
    EXPECT_EQ(dos().MakeDir("A:\\X"), 21);
}

} // namespace
