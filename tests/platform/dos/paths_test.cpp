// DOS paths: the normal form, roots that are never left, case-blind resolution and checks.
#include "platform/dos/testing/scoped_drive_map.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace platform::dos;

namespace {

// Exercises path resolution on a host tree that the fixture builds anew for each test, with C and
// D as host directories and A as a diskette image that is not created here. Setup lays out names
// differing only in case and links leading in and out of the drive, then enters C:\WORK, which
// relative paths in the tests build on. Most checks pair an error number with the resolved text,
// since a failed lookup can still give a path. The alias test uses a map of its own, and the name
// check needs no drive at all.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        map.MakeHostDir("c/WORK/Sub");
        map.MakeHostDir("c/A/B");
        map.WriteHostFile("c/WORK/Letter.TXT", "x");
        map.WriteHostFile("c/WORK/twin", "1");
        // Needs a host file system that tells case apart: the two spellings must stay two files
        // for the ambiguous rows to mean anything.
        map.WriteHostFile("c/WORK/TWIN", "2");
        map.MakeHostDir("c/pair");
        map.MakeHostDir("c/PAIR");
        map.MakeHostDir("outside");
        map.WriteHostFile("outside/secret", "s");
        std::filesystem::create_symlink(map.Host("outside/secret"), map.Host("c/WORK/out"));
        // The target is relative and stays inside the drive, so a refusal on this link comes from
        // its being a link, not from leaving the root.
        std::filesystem::create_directory_symlink("Sub", map.Host("c/WORK/dirlink"));
        std::filesystem::create_symlink("Letter.TXT", map.Host("c/WORK/inlink"));
        // Comes last because WORK must exist before it can be entered.
        ASSERT_EQ(dos().ChangeDirectory("C:\\WORK", true), 0);
    }
    FileServices& dos() { return map.Services(); }
    ScopedDriveMap map{"C:=%T/c;D:=%T/d;A:[1440]=%T/a.img"};
};

// Dots are worked out on the text before the disk is asked. From C:\WORK, sub\..\..\..\work drops
// sub, then WORK, stays at the root for the third "..", and enters WORK again. Likewise A\.\B\..
// becomes C:\WORK\A, where just the last part is missing, so the answer is 2 and not 3.
TEST_F(Paths, Table) {
    std::string long300(300, 'x');
    std::string deep = "C:\\";
    // Ends at 3 + 467 * 9 = 4206 characters. Each part is just 8 long, so the total length alone
    // is at fault and gives 44, while the single 300-character part gives 42.
    while (deep.size() < 4200)
        deep += "abcdefgh\\";
    struct Row {
        std::string in;
        Err err;
        std::string out;
    } rows[] = {
        {"C:\\A\\B", 0, "C:\\A\\B"},
        {"C:", 0, "C:\\WORK"},
        {"c:a", 2, "C:\\WORK\\a"},
        {"C:\\..\\..", 0, "C:\\"},
        {"\\A", 0, "C:\\A"},
        {"C://a//b/", 0, "C:\\A\\B"}, // '/' separates; spelt as on disk
        {"A\\.\\B\\..", 2, "C:\\WORK\\A"},
        {"letter.txt", 0, "C:\\WORK\\Letter.TXT"},
        {"sub\\..\\..\\..\\work\\LETTER.txt", 0, "C:\\WORK\\Letter.TXT"},
        {"C:\\missing\\x", 3, "C:\\missing\\x"},
        {"C:\\WORK\\Letter.TXT\\x", 3, ""},     // a file on the way
        {"C:\\WORK\\dirlink\\x", 3, ""},        // a link on the way
        {"C:\\WORK\\twin", 0, "C:\\WORK\\twin"}, // the exact name wins
        {"C:\\WORK\\Twin", 2, ""},              // ambiguous last part
        {"C:\\Pair\\x", 3, ""},                 // ambiguous directory part
        {"\\\\srv\\x", 3, ""},
        {"", 3, ""},
        {"C:\\A*\\B", 46, ""},
        {"C:\\A\\B?", 46, ""},
        {"1:\\x", 15, ""},
        {"Q:\\", 15, ""},
        {"A:\\", 21, ""},
        {"C:\\" + long300, 42, ""},
        {deep, 44, ""},
    };
    for (const auto& r : rows) {
        std::string out;
        EXPECT_EQ(dos().Normalize(r.in, 0, out), r.err) << r.in;
        // An empty expected text means that the row checks the error alone, not that the result
        // must be empty.
        if (!r.out.empty()) {
            EXPECT_EQ(out, r.out) << r.in;
        }
    }
}

TEST_F(Paths, WildcardsInTheLastPartWithFlag8AndBase) {
    std::string out;
    EXPECT_EQ(dos().Normalize("c:\\work\\*.txt", PathFlag::Wildcards, out), 0);
    EXPECT_EQ(out, "C:\\WORK\\*.txt");
    // The flag admits wildcards in the last part alone; in a directory part they still give 46.
    EXPECT_EQ(dos().Normalize("c:\\wo*\\x", PathFlag::Wildcards, out), 46);
    // A base stands in for the current directory; nobody changes directory to resolve.
    EXPECT_EQ(dos().Normalize("B", 0, out, "C:\\A"), 0);
    EXPECT_EQ(out, "C:\\A\\B");
    // The base lies on C, so it has no say for a path on D: that one starts from D's own current
    // directory, the root.
    EXPECT_EQ(dos().Normalize("D:x", 0, out, "C:\\A"), 2);
    EXPECT_EQ(out, "D:\\x");
    std::string cwd;
    dos().CurrentDirectory(0, cwd);
    EXPECT_EQ(cwd, "C:\\WORK");
}

TEST_F(Paths, LinksOutOfTheDriveAreNotFollowed) {
    File f;
    // The link's target exists and is readable, so 5 shows a refusal to leave the drive and not a
    // missing file.
    EXPECT_EQ(dos().Open("C:\\WORK\\out", Mode::Read, Create::OpenExisting, 0, f), 5);
    EXPECT_EQ(dos().Open("C:\\WORK\\dirlink", Mode::Read, Create::OpenExisting, 0, f), 5);
    ASSERT_EQ(dos().Open("C:\\WORK\\inlink", Mode::Read, Create::OpenExisting, 0, f), 0);
    char c = 0;
    std::size_t n = 0;
    EXPECT_EQ(f.Read(&c, 1, n), 0);
    EXPECT_EQ(c, 'x');
    f.Close();
    // Erasing a link removes the link, never the target.
    EXPECT_EQ(dos().Erase("C:\\WORK\\out"), 0);
    EXPECT_TRUE(std::filesystem::exists(map.Host("outside/secret")));
    // ".." never leaves the root, even through many levels.
    std::string out;
    // The first ".." drops WORK and the other two stay at C:\. The host does have outside/secret
    // beside the drive's directory, so a walk that climbed out would find it and give 0 instead of
    // 3.
    EXPECT_EQ(dos().Normalize("C:\\WORK\\..\\..\\..\\outside\\secret", 0, out), 3);
    EXPECT_EQ(out, "C:\\outside\\secret");
}

// The kernel refuses a walk beneath the root through ".." with EAGAIN whenever anything on
// the machine is renamed meanwhile: a link that climbs ("../x") is followed all the same.
TEST_F(Paths, LinksThatClimbAreFollowedWhileRenamesGoOn) {
    map.MakeHostDir("c/LINKS");
    std::filesystem::create_symlink("../WORK/Letter.TXT", map.Host("c/LINKS/up"));
    HostId target;
    // Taken by the direct path before the renames start, as the value the link must lead to in
    // each round.
    ASSERT_EQ(dos().Identity("C:\\WORK\\Letter.TXT", target), 0);
    // Lies beside the drive's directory: renames need not touch the path being resolved to disturb
    // the walk.
    map.WriteHostFile("spin", "");
    std::atomic<bool> stop{false};
    std::thread renamer([&] {
        const std::string a = map.Host("spin"), b = map.Host("spun");
        while (!stop) {
            ::rename(a.c_str(), b.c_str());
            ::rename(b.c_str(), a.c_str());
        }
    });
    // Failures are counted, not asserted in the loop: a fatal assertion would return while the
    // thread is still joinable, and destroying such a thread ends the program.
    int otherIdentity = 0, notOpened = 0;
    for (int i = 0; i < 2000; ++i) {
        HostId id;
        if (dos().Identity("C:\\LINKS\\up", id) != 0 || id != target) ++otherIdentity;
        File f;
        if (dos().Open("C:\\LINKS\\up", Mode::Read, Create::OpenExisting, 0, f) != 0) ++notOpened;
        f.Close();
    }
    // The thread holds references to stop and map, so it must be stopped and joined before either
    // goes out of scope.
    stop = true;
    renamer.join();
    EXPECT_EQ(otherIdentity, 0);
    EXPECT_EQ(notOpened, 0);
}

TEST_F(Paths, CurrentDirectories) {
    EXPECT_EQ(dos().ChangeDirectory("D:\\", false), 0);
    // With false as the second argument the call sets D's directory and leaves C as the current
    // drive.
    EXPECT_EQ(dos().CurrentDrive(), 'C');
    EXPECT_EQ(dos().ChangeDirectory("c:\\a\\b", true), 0);
    std::string cwd;
    dos().CurrentDirectory('C', cwd);
    EXPECT_EQ(cwd, "C:\\A\\B");
    EXPECT_EQ(dos().ChangeDirectory("C:\\nothere", true), 3);
    // A file in place of the directory gives 3, the same as a missing one.
    EXPECT_EQ(dos().ChangeDirectory("C:\\WORK\\Letter.TXT", true), 3);
    EXPECT_EQ(dos().ChangeDirectory("Q:\\", true), 15);
    EXPECT_EQ(dos().ChangeDirectory("A:\\", true), 21);
    // A current directory that vanished stays as text; relative paths on it give 3.
    ASSERT_EQ(dos().ChangeDirectory("C:\\A\\B", true), 0);
    ::rmdir(map.Host("c/A/B").c_str());
    dos().CurrentDirectory('C', cwd);
    EXPECT_EQ(cwd, "C:\\A\\B");
    std::string out;
    EXPECT_EQ(dos().Normalize("x", 0, out), 3);
    // Succeeds because the current directory is elsewhere; the same call at the end gives 16 once
    // Sub is current, although it was entered as SUB.
    EXPECT_EQ(dos().RemoveDir("C:\\WORK\\Sub"), 0);
    ASSERT_EQ(dos().ChangeDirectory("C:\\WORK", true), 0);
    EXPECT_EQ(dos().MakeDir("C:\\WORK\\Sub"), 0);
    ASSERT_EQ(dos().ChangeDirectory("C:\\WORK\\SUB", true), 0);
    EXPECT_EQ(dos().RemoveDir("C:\\WORK\\Sub"), 16);
}

TEST_F(Paths, CheckNewName) {
    // Names are single parts, so separators and the colon give 41. A wildcard has its own error,
    // 46, and 256 characters give 42. Blank and dot-only names are refused as well.
    struct Row {
        std::string name;
        Err err;
    } rows[] = {
        {"ok name.txt", 0}, {"a\\b", 41}, {"a/b", 41}, {"a:b", 41}, {"a\"b", 41},
        {"a<b", 41}, {"a>b", 41}, {"a|b", 41}, {std::string("a\x01"), 41}, {"", 41},
        {"   ", 41}, {".", 41}, {"..", 41}, {"a*", 46}, {std::string(256, 'n'), 42},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CheckNewName(r.name), r.err) << r.name;
}

TEST_F(Paths, AliasedDrivesMeetInIdentity) {
    std::unique_ptr<ScopedDriveMap> holder;
    ScopedDriveMap& m = *MakeAliasingMap(holder);
    ASSERT_TRUE(m.Ok());
    FileServices& s = m.Services();
    m.WriteHostFile("c/sub/f", "f");
    HostId a, b;
    ASSERT_EQ(s.Identity("C:\\sub\\f", a), 0);
    // E has the host directory c/sub as its root, so E:\F and C:\sub\f are one file reached
    // through two drives and two spellings.
    ASSERT_EQ(s.Identity("E:\\F", b), 0);
    EXPECT_EQ(a, b);
    bool inside = false;
    EXPECT_EQ(s.IsSameOrInside("D:\\", "E:\\f", inside), 0);
    EXPECT_TRUE(inside);
    EXPECT_EQ(s.IsSameOrInside("E:\\", "C:\\README", inside), 0);
    EXPECT_FALSE(inside);
    // The second path may lack its last part, as a target about to be created does, but not a
    // directory on the way: new\x gives 3, while new alone is judged by the directory it would go
    // into.
    EXPECT_EQ(s.IsSameOrInside("C:\\SUB", "D:\\sub\\new\\x", inside), 3);
    EXPECT_EQ(s.IsSameOrInside("C:\\SUB", "D:\\sub\\new", inside), 0);
    EXPECT_TRUE(inside);
    std::string out;
    EXPECT_EQ(s.Normalize("C:\\ReadMe", 0, out), 2); // README and readme: ambiguous
    EXPECT_EQ(s.Normalize("C:\\LINK\\f", 0, out), 3); // a link on the way
    // Gives 17 although both names lie in the same host directory: sharing it does not make a
    // rename between two drive letters acceptable.
    EXPECT_EQ(s.Rename("C:\\sub\\f", "D:\\sub\\g"), 17);
}

} // namespace
