// Files and entries: access and sharing, read-only, creating, writing, stamping, attributes,
// rename and replace, temporary files.
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/dos/packed_time.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace platform::dos;

namespace {

// Exercises the DOS-style file services on real host directories: a test acts through drive paths
// such as C:\new.txt, then looks at the same files from the host side to see what reached the
// disk. Each call returns an Err, with 0 for success and otherwise a DOS error number that the
// tests compare literally. The Files fixture works by path; HeldDirectories works through a held
// directory, where a file is created unnamed, written, linked to a name and closed, in that order.
// GoogleTest builds a new fixture for each test, so every test starts with its own drive map.
class Files : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a drive map
    // that did not come up.
    void SetUp() override { ASSERT_TRUE(map.Ok()) << map.Error(); }
    FileServices& dos() { return map.Services(); }
    // Reads the host file directly, past the services and their sharing rules, so it works while a
    // handle is still open. A file that cannot be opened gives "", the same as an empty one.
    std::string HostText(const std::string& rel) {
        std::ifstream in(map.Host(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Returns the first error met, or the result of Close. An existing file is truncated, and its
    // name may match in another case.
    Err Put(const std::string& path, std::string_view text) {
        File f;
        if (Err e = dos().Open(path, Mode::ReadWrite, Create::CreateOrTruncate, 0, f))
            return e;
        std::size_t n = 0;
        if (Err e = f.Write(text.data(), text.size(), n))
            return e;
        return f.Close();
    }
    // R: is mapped read-only, so files wanted on it have to be planted from the host side.
    ScopedDriveMap map{"C:=%T/c;D:=%T/d;R:[ro]=%T/r"};
};

TEST_F(Files, CreateReadWriteSeek) {
    File f;
    // A missing file in a directory that exists gives 2; a missing directory on the way to it, as
    // in the next call, gives 3.
    EXPECT_EQ(dos().Open("C:\\x.txt", Mode::Read, Create::OpenExisting, 0, f), 2);
    EXPECT_EQ(dos().Open("C:\\no\\x.txt", Mode::Read, Create::OpenExisting, 0, f), 3);
    // The access part of a DOS open mode is 0, 1 or 2, so 3 is invalid. x.txt does not exist
    // either, so getting 12 and not 2 shows that the mode is checked before the file is looked up.
    EXPECT_EQ(dos().Open("C:\\x.txt", 0x03, Create::OpenExisting, 0, f), 12);
    ASSERT_EQ(Put("C:\\new.txt", "hello world"), 0);
    // CreateNew compares names without regard to case, so new.txt already takes NEW.TXT.
    EXPECT_EQ(dos().Open("C:\\NEW.TXT", Mode::Read, Create::CreateNew, 0, f), 80);
    // NEW.TXT over new.txt truncates new.txt and keeps its spelling.
    ASSERT_EQ(Put("C:\\NEW.TXT", "abc"), 0);
    EXPECT_EQ(HostText("c/new.txt"), "abc");
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/NEW.TXT")));
    ASSERT_EQ(dos().Open("C:\\new.txt", Mode::ReadWrite, Create::OpenExisting, 0, f), 0);
    std::uint64_t pos = 0;
    // A position before the start of the file is refused with 87. The next seek moves to 1,
    // between the "a" and the "b" of "abc".
    EXPECT_EQ(f.Seek(-1, Whence::Begin, pos), 87);
    EXPECT_EQ(f.Seek(1, Whence::Begin, pos), 0);
    std::size_t n = 0;
    EXPECT_EQ(f.Write("", 0, n), 0); // a write of 0 bytes truncates here
    std::uint64_t size = 0;
    f.Size(size);
    EXPECT_EQ(size, 1u);
    // Seeking past the end is allowed: the size is 1, so 5 from the end is position 6. The write
    // there makes the file 7 bytes long, and the gap at 1 to 5 reads as zeros.
    EXPECT_EQ(f.Seek(5, Whence::End, pos), 0);
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(f.Write("z", 1, n), 0);
    char buf[16];
    f.Seek(0);
    EXPECT_EQ(f.Read(buf, sizeof buf, n), 0);
    // The explicit length 7 is needed because the expected text holds zero bytes, which would
    // otherwise end it after the "a".
    EXPECT_EQ(std::string(buf, n), std::string("a\0\0\0\0\0z", 7));
    EXPECT_EQ(f.Read(buf, sizeof buf, n), 0);
    EXPECT_EQ(n, 0u); // a read at the end returns 0 bytes
    EXPECT_EQ(f.Close(), 0);
    // Closing is not repeatable: a second Close reports 6, an invalid handle.
    EXPECT_EQ(f.Close(), 6);
    // The count also covers the refused opens above; none of them may leave a handle behind.
    EXPECT_EQ(dos().OpenHandleCount(), 0u);
}

// Path() must give one canonical name, with the case found on disk, however the caller spelled the
// path. Code that compares open files by name depends on this.
TEST_F(Files, AFileOpenedByAnySpellingOfItsPathIsNamedOneWay) {
    std::filesystem::create_directories(map.Host("c/DIR"));
    ASSERT_EQ(Put("C:\\DIR\\A.TXT", "text"), 0);
    // The spellings vary the drive letter's case, the slash direction, doubled separators, "." and
    // ".." parts and the case of the names. X is never created, so "X\.." has to be resolved
    // without needing X on disk.
    for (const char* spelling : {"C:\\DIR\\A.TXT", "c:\\DIR\\A.TXT", "C:/DIR/A.TXT",
                                 "C:\\DIR\\\\A.TXT", "C:\\.\\DIR\\A.TXT", "C:\\X\\..\\DIR\\A.TXT",
                                 "C:\\dir\\a.txt"}) {
        SCOPED_TRACE(spelling);
        File f;
        ASSERT_EQ(dos().Open(spelling, Mode::Read, Create::OpenExisting, 0, f), 0);
        EXPECT_EQ(f.Path(), "C:\\DIR\\A.TXT");
        char buf[8];
        std::size_t n = 0;
        EXPECT_EQ(f.Read(buf, sizeof buf, n), 0);
        EXPECT_EQ(std::string(buf, n), "text");
    }
    File f;
    EXPECT_EQ(dos().Open("C:\\DIR\\B.TXT", Mode::Read, Create::OpenExisting, 0, f), 2);
    // A wildcard in a path to open gives 46, even though A*.TXT would match A.TXT.
    EXPECT_EQ(dos().Open("C:\\DIR\\A*.TXT", Mode::Read, Create::OpenExisting, 0, f), 46);
    EXPECT_EQ(dos().Open("C:\\" + std::string(300, 'x'), Mode::Read, Create::OpenExisting, 0, f),
              42);
    // Each pass adds 201 characters to the initial 2, so the loop ends after 21 passes at 4223.
    // The single parts stay at 200, so it is the total length that is refused with 44, unlike the
    // one 300-character name above, which gives 42.
    std::string deep = "C:";
    while (deep.size() < 4100) deep += "\\" + std::string(200, 'd');
    EXPECT_EQ(dos().Open(deep, Mode::Read, Create::OpenExisting, 0, f), 44);
    EXPECT_EQ(dos().OpenHandleCount(), 0u);
}

TEST_F(Files, SharingModes) {
    ASSERT_EQ(Put("C:\\s.dat", "data"), 0);
    // The first open is held while the second is tried. The check runs both ways: the second's
    // access against what the first denies, and the first's access against what the second denies.
    // In the fifth row the first denies nothing, yet the second is refused because it denies
    // writing to a file already open for writing.
    struct Row {
        std::uint8_t first, second;
        Err err;
    } rows[] = {
        {Mode::Read | Mode::DenyWrite, Mode::Read | Mode::DenyNone, 0},
        {Mode::Read | Mode::DenyWrite, Mode::Write | Mode::DenyNone, 32},
        {Mode::Read | Mode::DenyAll, Mode::Read | Mode::DenyNone, 32},
        {Mode::Write | Mode::DenyRead, Mode::Read, 32},
        {Mode::Write | Mode::DenyNone, Mode::Read | Mode::DenyWrite, 32},
        {Mode::Read | Mode::Compatibility, Mode::ReadWrite | Mode::Compatibility, 0},
    };
    for (const auto& r : rows) {
        // Both handles must be released at the end of each pass; the deny-all open of the third
        // row would otherwise make the fourth row's first open fail.
        File a, b;
        ASSERT_EQ(dos().Open("C:\\s.dat", r.first, Create::OpenExisting, 0, a), 0);
        // The second open uses another spelling, so sharing must be tracked by file and not by the
        // text of the path.
        EXPECT_EQ(dos().Open("c:\\S.DAT", r.second, Create::OpenExisting, 0, b), r.err)
            << int(r.first) << " " << int(r.second);
    }
    // A source opened deny-write and a target created deny-all are never one file, even
    // through an aliased spelling.
    File src, dst;
    ASSERT_EQ(dos().Open("C:\\s.dat", Mode::Read | Mode::DenyWrite, Create::OpenExisting, 0, src),
              0);
    // The refusal has to come before the truncation, or the source would be emptied. The last
    // check of this test finds "data" still there.
    EXPECT_EQ(dos().Open("C:\\S.dat", Mode::Read | Mode::DenyAll, Create::CreateOrTruncate, 0, dst),
              32);
    // Erasing and renaming count as conflicts too while any handle denies them, as src does here.
    EXPECT_EQ(dos().Erase("C:\\s.dat"), 32);
    EXPECT_EQ(dos().Rename("C:\\s.dat", "C:\\t.dat"), 32);
    src.Close();
    EXPECT_EQ(HostText("c/s.dat"), "data");
}

TEST_F(Files, ReadOnlyAndWriteProtection) {
    ASSERT_EQ(Put("C:\\ro.txt", "keep"), 0);
    ASSERT_EQ(dos().SetAttributes("C:\\ro.txt", Attr::ReadOnly), 0);
    struct stat st {};
    ::stat(map.Host("c/ro.txt").c_str(), &st);
    // The read-only attribute shows on the host as the loss of all three write permission bits.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    File f;
    EXPECT_EQ(dos().Open("C:\\ro.txt", Mode::Write, Create::OpenExisting, 0, f), 5);
    // Asking only for read access does not help: CreateOrTruncate would change the contents, so it
    // is refused like a write.
    EXPECT_EQ(dos().Open("C:\\ro.txt", Mode::Read, Create::CreateOrTruncate, 0, f), 5);
    EXPECT_EQ(dos().Erase("C:\\ro.txt"), 5);
    EXPECT_EQ(dos().Open("C:\\ro.txt", Mode::Read, Create::OpenExisting, 0, f), 0);
    f.Close();
    EXPECT_EQ(dos().Rename("C:\\ro.txt", "C:\\ro2.txt"), 0); // a read-only file may be renamed
    EXPECT_EQ(HostText("c/ro2.txt"), "keep");
    // Created read-only: the creating handle can still write.
    File g;
    ASSERT_EQ(dos().Open("C:\\made.ro", Mode::ReadWrite, Create::CreateNew, Attr::ReadOnly, g), 0);
    std::size_t n = 0;
    EXPECT_EQ(g.Write("ab", 2, n), 0);
    EXPECT_EQ(g.Close(), 0);
    std::uint8_t a = 0;
    EXPECT_EQ(dos().GetAttributes("C:\\made.ro", a), 0);
    // Only the read-only bit is compared, since a new file can carry the archive bit as well.
    EXPECT_EQ(a & Attr::ReadOnly, Attr::ReadOnly);
    // An `ro` drive refuses every write-class call with 19.
    map.MakeHostDir("r");
    // Written from the host, because the drive itself accepts no writes.
    map.WriteHostFile("r/f", "f");
    // Error 19 means that the drive is protected, while 5 above came from the attribute of a
    // single file. Creating with read access still counts as a write.
    EXPECT_EQ(dos().Open("R:\\f", Mode::Write, Create::OpenExisting, 0, f), 19);
    EXPECT_EQ(dos().Open("R:\\g", Mode::Read, Create::CreateNew, 0, f), 19);
    EXPECT_EQ(dos().Erase("R:\\f"), 19);
    EXPECT_EQ(dos().MakeDir("R:\\d"), 19);
    EXPECT_EQ(dos().SetAttributes("R:\\f", 0), 19);
    EXPECT_EQ(dos().Open("R:\\f", Mode::Read, Create::OpenExisting, 0, f), 0);
}

TEST_F(Files, AttributeRoundTripWithStoreAndFallback) {
    // The same steps run once with the attribute store and once with it forced off. Each pass
    // makes its own file, so nothing stored by the first can answer for the second.
    for (bool fallback : {false, true}) {
        map.Dos().ForceNoAttributeStore(fallback);
        std::string p = fallback ? "C:\\fb.txt" : "C:\\st.txt";
        ASSERT_EQ(Put(p, "x"), 0);
        std::uint8_t a = 0;
        ASSERT_EQ(dos().GetAttributes(p, a), 0);
        EXPECT_EQ(a, Attr::Archive);
        // The values combine read-only 01h, hidden 02h, system 04h and archive 20h; 27h is all
        // four. 21h and 27h make the file read-only, and the following SetAttributes must still
        // succeed. Going from 27h to 20h checks that bits are cleared and not just added.
        for (std::uint8_t want : {std::uint8_t(0x00), std::uint8_t(0x02), std::uint8_t(0x04),
                                  std::uint8_t(0x21), std::uint8_t(0x27), std::uint8_t(0x20)}) {
            ASSERT_EQ(dos().SetAttributes(p, want), 0) << int(want);
            ASSERT_EQ(dos().GetAttributes(p, a), 0);
            EXPECT_EQ(a, want) << "fallback " << fallback << " want " << int(want);
        }
        // Directory and volume describe what an entry is, so a caller cannot set them on a file.
        EXPECT_EQ(dos().SetAttributes(p, Attr::Directory), 5);
        EXPECT_EQ(dos().SetAttributes(p, Attr::Volume), 5);
    }
    // Switched back so that the remaining checks use the store again.
    map.Dos().ForceNoAttributeStore(false);
    // A leading dot is always hidden; clearing has no effect. Directories carry 10h.
    ASSERT_EQ(Put("C:\\.dot", ""), 0);
    std::uint8_t a = 0;
    ASSERT_EQ(dos().SetAttributes("C:\\.dot", 0), 0);
    dos().GetAttributes("C:\\.dot", a);
    EXPECT_EQ(a & Attr::Hidden, Attr::Hidden);
    ASSERT_EQ(dos().MakeDir("C:\\dir"), 0);
    dos().GetAttributes("C:\\dir", a);
    // The exact comparison also shows that a new directory, unlike a new file, has no archive bit.
    EXPECT_EQ(a, Attr::Directory);
    ASSERT_EQ(dos().SetAttributes("C:\\dir", Attr::Hidden), 0);
    dos().GetAttributes("C:\\dir", a);
    // The directory bit comes back although the call passed only Hidden.
    EXPECT_EQ(a, Attr::Directory | Attr::Hidden);
}

TEST_F(Files, ForeignStoreValueIsNeverOverwritten) {
    ASSERT_EQ(Put("C:\\foreign", "x"), 0);
    std::string host = map.Host("c/foreign");
    // Replaces whatever the attribute holds with three bytes that the layer did not write. Host
    // file systems without user attributes cannot run this test, so it is skipped there.
    if (::setxattr(host.c_str(), "user.DOSATTRIB", "\x01\x02\x03", 3, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
    ASSERT_EQ(dos().SetAttributes("C:\\foreign", Attr::Hidden), 0);
    char buf[8];
    // The length is still 3, so the foreign value was left in place, while Hidden is nevertheless
    // reported below: the attribute has to be kept elsewhere in this case.
    EXPECT_EQ(::getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf), 3);
    std::uint8_t a = 0;
    dos().GetAttributes("C:\\foreign", a);
    EXPECT_EQ(a, Attr::Hidden);
}

TEST_F(Files, TimesAreAppliedAtClose) {
    // Packed DOS times count in steps of two seconds, so the even 58 survives the round trip
    // exactly.
    std::uint32_t stamp = MakePackedTime(1999, 12, 31, 23, 59, 58);
    File f;
    ASSERT_EQ(dos().Open("C:\\t.txt", Mode::ReadWrite, Create::CreateNew, 0, f), 0);
    EXPECT_EQ(f.SetTime(stamp), 0);
    // February 2000 has 29 days. The refused date must not disturb the stamp set just before it.
    EXPECT_EQ(f.SetTime(MakePackedTime(2000, 2, 30, 0, 0, 0)), 87);
    std::size_t n;
    f.Write("late", 4, n); // written after SetTime: the stamp still wins
    ASSERT_EQ(f.Close(), 0);
    Search s;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\T.TXT", 0, s, r), 0);
    EXPECT_EQ(r.time, stamp);
    struct stat st {};
    ::stat(map.Host("c/t.txt").c_str(), &st);
    // This is two seconds before 2000-01-01 00:00:00 UTC, the Unix time 946684800, and so matches
    // 23:59:58.
    EXPECT_EQ(st.st_mtime, 946684798);
    // A read-only file can be stamped.
    dos().SetAttributes("C:\\t.txt", Attr::ReadOnly);
    // The handle has read access only, yet setting the time through it works.
    ASSERT_EQ(dos().Open("C:\\t.txt", Mode::Read, Create::OpenExisting, 0, f), 0);
    EXPECT_EQ(f.SetTime(PackedTimeMin), 0);
    EXPECT_EQ(f.Close(), 0);
    ASSERT_EQ(dos().FindFirst("C:\\T.TXT", 1, s, r), 0);
    EXPECT_EQ(r.time, PackedTimeMin);
}

TEST_F(Files, RenameNeverReplaces) {
    ASSERT_EQ(Put("C:\\a.txt", "a"), 0);
    ASSERT_EQ(Put("C:\\b.txt", "b"), 0);
    ASSERT_EQ(dos().MakeDir("C:\\sub"), 0);
    ASSERT_EQ(dos().MakeDir("C:\\other"), 0);
    // B.TXT matches b.txt without regard to case, so it counts as an existing target and both
    // files stay as they were.
    EXPECT_EQ(dos().Rename("C:\\a.txt", "C:\\B.TXT"), 5);
    EXPECT_EQ(HostText("c/b.txt"), "b");
    EXPECT_EQ(dos().Rename("C:\\a.txt", "C:\\A.TXT"), 0); // case only, in place
    EXPECT_TRUE(std::filesystem::exists(map.Host("c/A.TXT")));
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/a.txt")));
    EXPECT_EQ(dos().Rename("C:\\A.TXT", "C:\\sub\\moved.txt"), 0); // files may move
    EXPECT_EQ(dos().Rename("C:\\sub", "C:\\other\\sub"), 5);      // directories may not
    EXPECT_EQ(dos().Rename("C:\\sub", "C:\\SUB2"), 0);
    EXPECT_EQ(dos().Rename("C:\\missing", "C:\\x"), 2);
    // A rename cannot cross drives and gives 17; the file is not copied instead.
    EXPECT_EQ(dos().Rename("C:\\b.txt", "D:\\b.txt"), 17);
    // The name is taken by "other" in a different case.
    EXPECT_EQ(dos().MakeDir("C:\\Other"), 5);
    EXPECT_EQ(dos().MakeDir("C:\\no\\x"), 3);
    EXPECT_EQ(dos().RemoveDir("C:\\"), 5);
    // With a file inside, the directory is no longer empty, which is why RemoveDir refuses it.
    ASSERT_EQ(Put("C:\\other\\f", ""), 0);
    EXPECT_EQ(dos().RemoveDir("C:\\other"), 5);
    EXPECT_EQ(dos().Erase("C:\\other"), 5);
    EXPECT_EQ(dos().Erase("C:\\*.txt"), 46);
}

TEST_F(Files, ReplaceAndTemporaryFiles) {
    ASSERT_EQ(Put("C:\\Final.txt", "old"), 0);
    File t;
    std::string temp;
    ASSERT_EQ(dos().CreateTemp("C:\\", "~NRP", t, temp, Attr::Hidden), 0);
    // The prefix of four characters is filled up with four more, giving a base name of eight. The
    // five-character prefix further down gets three digits and comes to eight as well.
    EXPECT_EQ(temp.size(), std::string("C:\\~NRPxxxx.TMP").size());
    std::uint8_t a = 0;
    dos().GetAttributes(temp, a);
    EXPECT_EQ(a & Attr::Hidden, Attr::Hidden);
    std::size_t n;
    t.Write("new", 3, n);
    ASSERT_EQ(t.Close(), 0);
    // Makes the target read-only to test the last argument of Replace: false refuses such a target
    // with 5, true replaces it. The refused call must leave the temporary file in place, as the
    // next one uses it.
    ASSERT_EQ(dos().SetAttributes("C:\\final.txt", Attr::ReadOnly), 0);
    EXPECT_EQ(dos().Replace(temp, "C:\\FINAL.TXT", false), 5);
    EXPECT_EQ(dos().Replace(temp, "C:\\FINAL.TXT", true), 0);
    EXPECT_EQ(HostText("c/Final.txt"), "new"); // keeps its on-disk spelling
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/FINAL.TXT")));
    // NORP-nnn.TMP files: three digits, made exclusively, mode 0600.
    File u;
    std::string up;
    ASSERT_EQ(dos().CreateTemp("D:\\", "NORP-", u, up), 0);
    EXPECT_EQ(up.size(), std::string("D:\\NORP-123.TMP").size());
    u.Close();
    // substr(3) drops "D:\" and leaves the file name, which lies directly under the host directory
    // d.
    struct stat st {};
    ::stat(map.Host("d/" + up.substr(3)).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // With every name taken, 5.
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        // The numbers 000 to 999 use up all that three digits can give, so CreateTemp has to give
        // up and not search forever.
        std::snprintf(name, sizeof name, "d/full2/NORP-%03d.TMP", i);
        map.WriteHostFile(name, "");
    }
    EXPECT_EQ(dos().CreateTemp("D:\\full2", "NORP-", u, up), 5);
}

TEST_F(Files, SpecialFilesNeverBlock) {
    ASSERT_EQ(::mkfifo(map.Host("c/fifo").c_str(), 0644), 0);
    File f;
    // On the host, a plain blocking open of a FIFO for reading waits until a writer appears. None
    // ever does here, so without a refusal the test would hang.
    EXPECT_EQ(dos().Open("C:\\fifo", Mode::Read, Create::OpenExisting, 0, f), 5);
    std::uint8_t a = 0;
    dos().GetAttributes("C:\\fifo", a);
    EXPECT_EQ(a & Attr::System, Attr::System);
}

TEST_F(Files, FreeSpaceAndLabels) {
    std::uint64_t total = 0, free = 0;
    EXPECT_EQ(dos().FreeSpace('C', total, free), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    // No drive Q: is mapped, which gives 15.
    EXPECT_EQ(dos().FreeSpace('Q', total, free), 15);
    std::string label;
    EXPECT_EQ(dos().SetLabel('C', "WORKDISK"), 0);
    EXPECT_EQ(dos().GetLabel('C', label), 0);
    EXPECT_EQ(label, "WORKDISK");
    // A DOS volume label holds at most 11 characters and this one has 12. The next call fails on
    // its wildcard character instead.
    EXPECT_EQ(dos().SetLabel('C', "TWELVECHARSX"), 42);
    EXPECT_EQ(dos().SetLabel('C', "A*B"), 41);
    EXPECT_EQ(dos().SetLabel('R', "X"), 19);
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/WORKDISK"))); // never inside the drive
    // An empty label removes the one set before.
    EXPECT_EQ(dos().SetLabel('C', ""), 0);
    dos().GetLabel('C', label);
    EXPECT_EQ(label, "");
}


// New files made without a name in a held directory: the name checked when made, nothing seen
// until linked, and the directory held wherever it is moved.
class HeldDirectories : public ::testing::Test {
protected:
    // OUT is made on the host, where both C: and E: find it, since the two letters map the same
    // directory.
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        std::filesystem::create_directories(map.Host("c/OUT"));
    }
    FileServices& dos() { return map.Services(); }
    // Makes name in held with text and links it; the first error.
    Err Make(HeldDirectory& held, std::string_view name, std::string_view text) {
        File f;
        // Linking has to come before closing: until LinkAs succeeds the file has no name, and
        // closing it then leaves nothing in the directory.
        if (Err e = dos().CreateUnnamed(held, name, f)) return e;
        std::size_t n = 0;
        if (Err e = f.Write(text.data(), text.size(), n)) return e;
        if (Err e = f.LinkAs(name, Attr::Archive)) return e;
        return f.Close();
    }
    std::string HostText(const std::string& rel) {
        std::ifstream in(map.Host(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // E: is C: taken case-sensitively.
    ScopedDriveMap map{"C:=%T/c;E:[case]=%T/c;R:[ro]=%T/r;A:[1440]=%T/a.img"};
};

TEST_F(HeldDirectories, NamesTakenAreRefusedBeforeAnythingIsMade) {
    std::ofstream(map.Host("c/OUT/Taken.txt")) << "old";
    HeldDirectory blind, exact;
    // Held as "out" but reported as OUT, the spelling on disk. The case-sensitive E: is given the
    // exact spelling.
    ASSERT_EQ(dos().HoldDirectory("C:\\out", blind), 0);
    ASSERT_EQ(dos().HoldDirectory("E:\\OUT", exact), 0);
    EXPECT_EQ(blind.directory, "C:\\OUT");
    // One directory is held twice, by a case-blind and by a case-sensitive drive, so the same name
    // can give different answers. The last two rows show that a name must be a single part: ".."
    // and a path with a separator both give 3.
    struct Row {
        HeldDirectory* held;
        const char* name;
        Err expected;
    } rows[] = {
        {&blind, "Taken.txt", 80}, // the exact name
        {&blind, "TAKEN.TXT", 80}, // a case-blind match
        {&exact, "Taken.txt", 80},
        {&exact, "TAKEN.TXT", 0},  // another name on a case-sensitive drive
        {&blind, "new.txt", 0},
        {&blind, "a*.txt", 46},
        {&blind, "..", 3},
        {&blind, "sub\\x.txt", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        File f;
        EXPECT_EQ(dos().CreateUnnamed(*row.held, row.name, f), row.expected);
        // A refused call must leave the File closed.
        EXPECT_EQ(f.IsOpen(), row.expected == 0);
    }
    EXPECT_EQ(HostText("c/OUT/Taken.txt"), "old");
    // Only Taken.txt remains. The two rows that succeeded made files that were never linked, and
    // these vanish when f goes out of scope.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(map.Host("c/OUT")), {}), 1)
        << "a refused or unlinked file was left in the directory";
    EXPECT_EQ(dos().OpenHandleCount(), 0u);
}

TEST_F(HeldDirectories, FilesAreSeenOnlyOnceLinkedAndTheLinkStillChecksTheName) {
    HeldDirectory held;
    ASSERT_EQ(dos().HoldDirectory("C:\\OUT", held), 0);
    File f;
    ASSERT_EQ(dos().CreateUnnamed(held, "a.txt", f), 0);
    std::size_t n = 0;
    ASSERT_EQ(f.Write("data", 4, n), 0);
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/OUT/a.txt")));
    // Another process makes a twin meanwhile: the link refuses it and the file stays unnamed.
    std::ofstream(map.Host("c/OUT/A.TXT")) << "theirs";
    // A refused link does not spoil the file: it keeps its data and can be linked under another
    // name, which need not be the one given to CreateUnnamed.
    EXPECT_EQ(f.LinkAs("a.txt", Attr::Archive), 80);
    ASSERT_EQ(f.LinkAs("b.txt", Attr::Archive), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(HostText("c/OUT/b.txt"), "data");
    EXPECT_EQ(HostText("c/OUT/A.TXT"), "theirs");
    // Files made after the hold is given up still take their names.
    ASSERT_EQ(dos().CreateUnnamed(held, "c.txt", f), 0);
    // The unnamed file does not depend on the hold staying open, so it can still be written and
    // linked afterwards.
    held.Close();
    ASSERT_EQ(f.Write("late", 4, n), 0);
    EXPECT_EQ(f.LinkAs("c.txt", Attr::Archive), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(HostText("c/OUT/c.txt"), "late");
}

TEST_F(HeldDirectories, InADirectoryHeldEmptyANameIsKnownBeforeTheWriteOnlyWhenMadeHere) {
    // Both holds must be taken while OUT is still empty, before either file below is made; the
    // expected results depend on that order.
    HeldDirectory blind, exact;
    ASSERT_EQ(dos().HoldDirectory("C:\\OUT", blind), 0);
    ASSERT_EQ(dos().HoldDirectory("E:\\OUT", exact), 0);
    ASSERT_EQ(Make(blind, "mine.txt", "mine"), 0);
    std::ofstream(map.Host("c/OUT/theirs.txt")) << "theirs";
    // When made is not 0 the linked column is not used. The mine.txt rows differ by hold: blind,
    // which made the file, refuses it at once, while exact learns of it only at the link.
    // THEIRS.TXT on exact comes last because it adds a file that would also match the earlier
    // case-blind row.
    struct Row {
        HeldDirectory* held;
        const char* name;
        Err made;   // CreateUnnamed
        Err linked; // LinkAs, once made
    } rows[] = {
        {&blind, "MINE.TXT", 80, 0}, // made through the layer: refused before the write
        {&blind, "mine.txt", 80, 0},
        {&blind, "THEIRS.TXT", 0, 80}, // made by another process: the link refuses it
        {&exact, "mine.txt", 0, 80},
        {&exact, "theirs.txt", 0, 80},
        {&exact, "THEIRS.TXT", 0, 0}, // another name on a case-sensitive drive
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        File f;
        ASSERT_EQ(dos().CreateUnnamed(*row.held, row.name, f), row.made);
        if (row.made != 0) continue;
        std::size_t n = 0;
        ASSERT_EQ(f.Write("new", 3, n), 0);
        EXPECT_EQ(f.LinkAs(row.name, Attr::Archive), row.linked);
        // Close succeeds even after a refused link, and the unnamed file is dropped with its data.
        EXPECT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(HostText("c/OUT/mine.txt"), "mine");
    EXPECT_EQ(HostText("c/OUT/theirs.txt"), "theirs");
    EXPECT_EQ(HostText("c/OUT/THEIRS.TXT"), "new");
    // The three are mine.txt, theirs.txt and THEIRS.TXT.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(map.Host("c/OUT")), {}), 3)
        << "a refused file was left in the directory";
}

TEST_F(HeldDirectories, ANamedFileStillOpenKeepsItsSharing) {
    HeldDirectory held;
    ASSERT_EQ(dos().HoldDirectory("C:\\OUT", held), 0);
    File made;
    ASSERT_EQ(dos().CreateUnnamed(held, "open.txt", made), 0);
    std::size_t n = 0;
    ASSERT_EQ(made.Write("data", 4, n), 0);
    ASSERT_EQ(made.LinkAs("open.txt", Attr::Archive), 0);
    // The made file is open for writing: an open denying writers is refused, and so is
    // erasing it, until it is closed.
    File other;
    EXPECT_EQ(dos().Open("C:\\OUT\\OPEN.TXT", Mode::Read | Mode::DenyWrite, Create::OpenExisting, 0,
                         other),
              32);
    // Linking gives the file a name but does not end its open handle, so the usual sharing rules
    // apply to it at once. After Close the same open succeeds.
    EXPECT_EQ(dos().Erase("C:\\OUT\\open.txt"), 32);
    EXPECT_EQ(made.Close(), 0);
    EXPECT_EQ(dos().Open("C:\\OUT\\OPEN.TXT", Mode::Read | Mode::DenyWrite, Create::OpenExisting, 0,
                         other),
              0);
}

TEST_F(HeldDirectories, AHeldDirectoryIsFollowedWhereItIsMoved) {
    HeldDirectory held;
    ASSERT_EQ(dos().HoldDirectory("C:\\OUT", held), 0);
    // Renamed on the host, without the services knowing. The hold must therefore refer to the
    // directory itself and not look up C:\OUT again.
    std::filesystem::rename(map.Host("c/OUT"), map.Host("c/MOVED"));
    ASSERT_EQ(Make(held, "x.txt", "here"), 0);
    EXPECT_EQ(HostText("c/MOVED/x.txt"), "here");
}

TEST_F(HeldDirectories, WhatCannotBeHeld) {
    HeldDirectory held;
    EXPECT_EQ(dos().HoldDirectory("C:\\NONE", held), 3);
    EXPECT_EQ(dos().HoldDirectory("C:\\NONE\\DEEPER", held), 3);
    // The directory has to exist, so that 19 can only come from the drive's protection and not
    // from a missing path.
    std::filesystem::create_directories(map.Host("r"));
    EXPECT_EQ(dos().HoldDirectory("R:\\", held), 19);
    EXPECT_EQ(dos().HoldDirectory("A:\\", held), 1); // a diskette: temporary names serve
    // None of the refused calls may leave the hold open.
    EXPECT_FALSE(held.IsOpen());
    // The root is held as any directory.
    ASSERT_EQ(dos().HoldDirectory("C:\\", held), 0);
    // The root keeps its trailing backslash, unlike C:\OUT.
    EXPECT_EQ(held.directory, "C:\\");
    ASSERT_EQ(Make(held, "top.txt", "t"), 0);
    EXPECT_EQ(HostText("c/top.txt"), "t");
}

} // namespace
