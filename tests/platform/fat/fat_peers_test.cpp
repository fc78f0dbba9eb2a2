// Diskette images as drives, checked against the peer tools: what we write, mtools lists and
// extracts and fsck.fat finds sound; what mtools writes, we list and read.
#include "platform/dos/testing/scoped_drive_map.h"
#include "tests/platform/fat/peer_tools.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform::dos;
using namespace fat_test;

namespace {

class FatDrive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        ASSERT_TRUE(HavePeers()) << "mtools and dosfstools are needed (scripts/packages.txt)";
        img = map.Host("a.img");
    }
    FileServices& dos() { return map.Services(); }
    Err Put(const std::string& path, std::string_view text) {
        File f;
        if (Err e = dos().Open(path, Mode::ReadWrite, Create::CreateOrTruncate, 0, f))
            return e;
        std::size_t n = 0;
        if (Err e = f.Write(text.data(), text.size(), n))
            return e;
        return f.Close();
    }
    std::string Get(const std::string& path, Err* err = nullptr) {
        File f;
        Err e = dos().Open(path, Mode::Read, Create::OpenExisting, 0, f);
        std::string out;
        if (!e) {
            char buf[700];
            std::size_t n = 0;
            while (!(e = f.Read(buf, sizeof buf, n)) && n > 0)
                out.append(buf, n);
            f.Close();
        }
        if (err)
            *err = e;
        return out;
    }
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

const std::string OneCluster(512, 'x');

TEST_F(FatDrive, WeWritePeersReadOnEveryKindOfImage) {
    for (const std::string make : {"mkfs.fat -C -F 12 %I 1440", "mformat -C -f 1440 -i %I ::"}) {
        SCOPED_TRACE(make);
        std::remove(img.c_str());
        std::string cmd = make;
        cmd.replace(cmd.find("%I"), 2, img);
        ASSERT_EQ(Sh(cmd).code, 0);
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
        ASSERT_EQ(dos().MakeDir("A:\\LEVEL1\\level2"), 0);
        ASSERT_EQ(dos().MakeDir("A:\\level1\\LEVEL2\\Level Three"), 0);
        ASSERT_EQ(Put("A:\\Level1\\level2\\Level Three\\deep.txt", "deep"), 0);

        std::string listing = Sh("mdir -/ -a -i " + img + " ::").out;
        for (const char* name : {"UPPER    TXT", "lower.txt", "A long file name.text",
                                 "with blank", "multi.dot.name.tar.gz", "ONE      BIN", "Level1",
                                 "level2", "Level Three", "deep.txt"})
            EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
        for (const auto& [path, text] : files) {
            std::string inside = "::/" + path.substr(3);
            EXPECT_EQ(PeerRead(img, inside), text) << path;
        }
        EXPECT_EQ(PeerRead(img, "::/Level1/level2/Level Three/deep.txt"), "deep");
        EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
        // Our free space is the peers'.
        std::uint64_t total = 0, free = 0;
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
    EXPECT_EQ(root[0].attr & 0x03, 0x03);
    EXPECT_EQ(root[0].size, 14u);
    EXPECT_EQ(root[1].name, "Sub Dir");
    EXPECT_EQ(root[1].attr, 0x10);
    EXPECT_EQ(Get("a:\\peer file.TXT"), "from the peers");
    EXPECT_EQ(Get("A:\\SUBDIR~1\\inner.txt"), "from the peers"); // the alias resolves too
    std::string canonical;
    EXPECT_EQ(dos().Normalize("a:\\subdir~1\\inner.txt", 0, canonical), 0);
    EXPECT_EQ(canonical, "A:\\Sub Dir\\INNER.TXT");
    auto sub = List("A:\\Sub Dir\\*.*");
    ASSERT_EQ(sub.size(), 3u);
    EXPECT_EQ(sub[0].name, ".");
    EXPECT_EQ(sub[1].name, "..");
    // The label pseudo-entry comes alone with attribute 08h.
    auto vol = List("A:\\*.*", 0x08);
    ASSERT_EQ(vol.size(), 1u);
    EXPECT_EQ(vol[0].name, "PEERDISK");
    // A read-only file refuses writing and erasing.
    File f;
    EXPECT_EQ(dos().Open("A:\\Peer File.txt", Mode::Write, Create::OpenExisting, 0, f), 5);
    EXPECT_EQ(dos().Erase("A:\\Peer File.txt"), 5);
}

TEST_F(FatDrive, ChangesKeepTheVolumeSound) {
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 " + img + " 1440").code, 0);
    ASSERT_EQ(Put("A:\\a.txt", OneCluster + OneCluster), 0);
    ASSERT_EQ(Put("A:\\B.TXT", "b"), 0);
    ASSERT_EQ(dos().MakeDir("A:\\dir"), 0);
    EXPECT_EQ(dos().MakeDir("A:\\DIR"), 5);
    EXPECT_EQ(dos().Rename("A:\\a.txt", "A:\\dir\\Moved Name.txt"), 0);
    EXPECT_EQ(dos().Rename("A:\\B.TXT", "A:\\dir\\moved name.TXT"), 5); // never replaces
    EXPECT_EQ(dos().Rename("A:\\B.TXT", "A:\\b.txt"), 0);               // case only
    EXPECT_EQ(List("A:\\b.*")[0].name, "b.txt");
    EXPECT_EQ(dos().RemoveDir("A:\\dir"), 5); // not empty
    EXPECT_EQ(dos().Erase("A:\\dir\\Moved Name.txt"), 0);
    EXPECT_EQ(dos().RemoveDir("A:\\dir"), 0);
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
    EXPECT_EQ(List("A:\\*.*").size(), 2u);
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
    EXPECT_EQ(dos().OpenHandleCount(), 0u);
}

TEST_F(FatDrive, FullDiskAndFullRoot) {
    ASSERT_EQ(Sh("mkfs.fat -C -F 12 -r 16 " + img + " 720").code, 0);
    std::uint64_t total = 0, free = 0;
    ASSERT_EQ(dos().FreeSpace('A', total, free), 0);
    File f;
    ASSERT_EQ(dos().Open("A:\\BIG.BIN", Mode::Write, Create::CreateNew, 0, f), 0);
    std::string block(free + 1000, 'z');
    std::size_t n = 0;
    EXPECT_EQ(f.Write(block.data(), block.size(), n), 39);
    EXPECT_EQ(n, free);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(PeerRead(img, "::/BIG.BIN").size(), free);
    EXPECT_TRUE(FsckClean(img)) << Sh("fsck.fat -n -v " + img).out;
    ASSERT_EQ(dos().Erase("A:\\BIG.BIN"), 0);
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
    EXPECT_EQ(dos().SetLabel('A', "TWELVE CHARS"), 42);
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
    ASSERT_EQ(dos().Open("A:\\KEEP.TXT", Mode::Read, Create::OpenExisting, 0, f), 0);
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
    EXPECT_EQ(dos().MakeDir("A:\\X"), 21);
}

} // namespace
