// Host drives under outside change and links: a case-only rename never replaces a twin made
// meanwhile, the name index sees twins the host made after it was built, program execution
// and attribute changes stay inside the drive's root, and a write sets a cleared archive bit.
#include "platform/dos/testing/recording_runner.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace platform::dos;
namespace fs = std::filesystem;

namespace {

// Busy work of about n steps, to move one thread's next call against another's.
void Spin(int n) {
    static std::atomic<int> sink{0};
    for (int k = 0; k < n; ++k)
        sink.fetch_add(1, std::memory_order_relaxed);
}

class HostSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        ::unsetenv("COMSPEC");
        ::setenv("SHELL", "/bin/sh", 1);
    }
    FileServices& dos() { return map.Services(); }
    std::string HostText(const std::string& rel) {
        std::ifstream in(map.Host(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Executable(const std::string& rel) {
        map.WriteHostFile(rel, "#!/bin/sh\nexit 0\n");
        ::chmod(map.Host(rel).c_str(), 0755);
    }
    ScopedDriveMap map;
};

// Another writer creates FOO.TXT at varying moments while foo.txt is renamed to it. Whenever
// its file was made, it survives with its content, and ours keeps its old name.
TEST_F(HostSafety, CaseOnlyRenameNeverReplacesATwinMadeMeanwhile) {
    const std::string lower = map.Host("c/foo.txt"), upper = map.Host("c/FOO.TXT");
    int made = 0;
    for (int i = 0; i < 400; ++i) {
        fs::remove(lower);
        fs::remove(upper);
        map.WriteHostFile("c/foo.txt", "ours");
        std::atomic<bool> ready{false}, go{false};
        bool theirs = false;
        std::thread other([&] {
            ready = true;
            while (!go.load()) {
            }
            Spin((i % 50) * 100);
            int fd = ::open(upper.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                theirs = ::write(fd, "theirs", 6) == 6;
                ::close(fd);
            }
        });
        while (!ready.load()) {
        }
        go = true;
        const Err e = dos().Rename("C:\\foo.txt", "C:\\FOO.TXT");
        other.join();
        if (theirs) {
            ++made;
            ASSERT_EQ(e, 5) << "try " << i;
            ASSERT_EQ(HostText("c/FOO.TXT"), "theirs") << "try " << i;
            ASSERT_EQ(HostText("c/foo.txt"), "ours") << "try " << i;
        } else {
            ASSERT_EQ(e, 0) << "try " << i;
            ASSERT_EQ(HostText("c/FOO.TXT"), "ours") << "try " << i;
            ASSERT_FALSE(fs::exists(lower)) << "try " << i;
        }
    }
    EXPECT_GT(made, 0) << "the other writer never got in";
}

// "notes" is found case-blind as C:\Notes; then the host makes "NOTES". Both are twins now:
// opening gives the ambiguity error, and a create-or-truncate empties neither.
TEST_F(HostSafety, TheNameIndexSeesATwinMadeAfterItWasBuilt) {
    map.WriteHostFile("c/notes", "first");
    File f;
    ASSERT_EQ(dos().Open("C:\\Notes", Mode::Read, Create::OpenExisting, 0, f), 0);
    f.Close();
    map.WriteHostFile("c/NOTES", "second");
    EXPECT_EQ(dos().Open("C:\\Notes", Mode::Read, Create::OpenExisting, 0, f), 2);
    EXPECT_EQ(dos().Open("C:\\Notes", Mode::ReadWrite, Create::CreateOrTruncate, 0, f), 5);
    EXPECT_EQ(HostText("c/notes"), "first");
    EXPECT_EQ(HostText("c/NOTES"), "second");
    // One of them gone again: the other is found.
    fs::remove(map.Host("c/NOTES"));
    ASSERT_EQ(dos().Open("C:\\Notes", Mode::Read, Create::OpenExisting, 0, f), 0);
    f.Close();
}

// Files made one after another in a directory read once for case-blind lookups: our own
// creates keep the index current, so the directory is not read again for each of them; a
// twin another process makes between two of our creates is still seen.
TEST_F(HostSafety, OwnCreatesKeepTheNameIndexAndOthersTwinsAreSeen) {
    map.MakeHostDir("c/out");
    File f;
    const std::uint64_t before = map.Dos().NameIndexBuilds();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(
            dos().Open("C:\\out\\F" + std::to_string(i), Mode::ReadWrite, Create::CreateNew, 0, f),
            0);
        f.Close();
    }
    EXPECT_LE(map.Dos().NameIndexBuilds() - before, 1u);

    map.WriteHostFile("c/out/TWIN", "theirs");
    EXPECT_EQ(dos().Open("C:\\out\\twin", Mode::ReadWrite, Create::CreateNew, 0, f), 80);
    ASSERT_EQ(dos().Open("C:\\out\\f200", Mode::ReadWrite, Create::CreateNew, 0, f), 0);
    f.Close();
    map.WriteHostFile("c/out/Other", "theirs");
    ASSERT_EQ(dos().Open("C:\\out\\OTHER", Mode::ReadWrite, Create::CreateOrTruncate, 0, f), 0);
    f.Close();
    EXPECT_FALSE(fs::exists(map.Host("c/out/twin")));
    EXPECT_FALSE(fs::exists(map.Host("c/out/OTHER")));
    EXPECT_EQ(HostText("c/out/TWIN"), "theirs");
    EXPECT_EQ(HostText("c/out/Other"), "");
}

// A working directory or a program reached through a link that leads out of the root is
// refused and nothing runs; a link to a program inside the root runs that program's file.
TEST_F(HostSafety, ProgramExecutionStaysInsideTheRoot) {
    map.MakeHostDir("c/work");
    map.MakeHostDir("outside");
    Executable("outside/tool");
    Executable("c/work/inside");
    ASSERT_EQ(::symlink("/", map.Host("c/up").c_str()), 0);
    ASSERT_EQ(::symlink(map.Host("outside").c_str(), map.Host("c/away").c_str()), 0);
    ASSERT_EQ(::symlink(map.Host("outside/tool").c_str(), map.Host("c/work/tool").c_str()), 0);
    ASSERT_EQ(::symlink("inside", map.Host("c/work/alias").c_str()), 0);

    struct Case {
        const char* what;
        std::string program, cwd;
        Err result;
    } cases[] = {
        {"working directory a link to /", "C:\\work\\inside", "C:\\up", 5},
        {"working directory a link out", "C:\\work\\inside", "C:\\away", 5},
        {"program a link out", "C:\\work\\tool", "C:\\work", 5},
        {"program a link inside", "C:\\work\\alias", "C:\\work", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRunner rr;
        ExecSpec spec;
        spec.program = c.program;
        spec.dosCwd = c.cwd;
        int code = 0;
        EXPECT_EQ(ExecProgram(dos(), rr, spec, {}, code), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(rr.requests.empty());
            continue;
        }
        ASSERT_EQ(rr.requests.size(), 1u);
        EXPECT_EQ(rr.requests[0].argv.at(0), fs::canonical(map.Host("c/work/inside")).string());
        EXPECT_EQ(rr.requests[0].hostCwd, fs::canonical(map.Host("c/work")).string());
    }
    std::string host;
    EXPECT_EQ(dos().HostPathOf("C:\\up", host), 5);
    EXPECT_EQ(dos().HostPathOf("C:\\work\\tool", host), 5);
}

// While SetAttributes works on a file, the entry keeps being swapped for a link to a file
// outside the root: the outside file's mode never changes.
TEST_F(HostSafety, SetAttributesNeverChangesAModeThroughALink) {
    map.MakeHostDir("outside");
    map.WriteHostFile("outside/secret", "s");
    const std::string secret = map.Host("outside/secret");
    ::chmod(secret.c_str(), 0644);
    map.WriteHostFile("c/file", "f");
    map.WriteHostFile("c/file.real", "f");
    ASSERT_EQ(::symlink(secret.c_str(), map.Host("c/file.link").c_str()), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string file = map.Host("c/file");
        const std::string link = map.Host("c/file.link"), real = map.Host("c/file.real");
        while (!stop.load()) {
            // The name holds the link for a while, then a regular file again.
            ::link(file.c_str(), real.c_str());
            ::rename(link.c_str(), file.c_str());
            ::symlink(secret.c_str(), link.c_str());
            Spin(2000);
            ::rename(real.c_str(), file.c_str());
            Spin(2000);
        }
    });
    int changed = 0;
    for (int i = 0; i < 20000; ++i) {
        dos().SetAttributes("C:\\file", i % 2 ? Attr::ReadOnly : 0);
        struct stat st {};
        if (::stat(secret.c_str(), &st) == 0 && (st.st_mode & 07777) != 0644) {
            ++changed;
            ::chmod(secret.c_str(), 0644);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(changed, 0);
}

// A file whose archive bit was cleared gets it back when a handle wrote to it, with the
// attribute store and with the in-memory table where there is none.
TEST_F(HostSafety, AWriteSetsAClearedArchiveBitAgain) {
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "fallback table" : "attribute store");
        map.Dos().ForceNoAttributeStore(fallback);
        const std::string path = fallback ? "C:\\fb.txt" : "C:\\st.txt";
        map.WriteHostFile(fallback ? "c/fb.txt" : "c/st.txt", "old");
        ASSERT_EQ(dos().SetAttributes(path, Attr::Hidden), 0);
        std::uint8_t a = 0;
        ASSERT_EQ(dos().GetAttributes(path, a), 0);
        ASSERT_EQ(a, Attr::Hidden);
        if (!fallback) {
            char value[16];
            const ssize_t n =
                ::getxattr(map.Host("c/st.txt").c_str(), "user.DOSATTRIB", value, sizeof value);
            if (n < 0) GTEST_SKIP() << "no user attributes here";
        }
        File f;
        ASSERT_EQ(dos().Open(path, Mode::Write, Create::OpenExisting, 0, f), 0);
        std::size_t written = 0;
        ASSERT_EQ(f.Write("new", 3, written), 0);
        ASSERT_EQ(f.Close(), 0);
        ASSERT_EQ(dos().GetAttributes(path, a), 0);
        EXPECT_EQ(a, Attr::Hidden | Attr::Archive);
        // A handle that only read leaves the bits alone.
        ASSERT_EQ(dos().SetAttributes(path, 0), 0);
        ASSERT_EQ(dos().Open(path, Mode::Read, Create::OpenExisting, 0, f), 0);
        ASSERT_EQ(f.Close(), 0);
        ASSERT_EQ(dos().GetAttributes(path, a), 0);
        EXPECT_EQ(a, 0);
    }
    map.Dos().ForceNoAttributeStore(false);
}

} // namespace

namespace {

// Replace renames only over a file: a FIFO or a link to a device stays, the temporary file
// stays for the caller; over a file, the new one takes the old one's mode.
TEST_F(HostSafety, ReplaceOnlyReplacesAFile) {
    ASSERT_EQ(::mkfifo(map.Host("c/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", map.Host("c/null").c_str()), 0);
    map.WriteHostFile("c/new.tmp", "new");
    for (const char* final : {"C:\\fifo", "C:\\null"}) {
        SCOPED_TRACE(final);
        EXPECT_EQ(dos().Replace("C:\\new.tmp", final, true), 5);
        EXPECT_TRUE(fs::exists(map.Host("c/new.tmp")));
    }
    EXPECT_TRUE(fs::is_fifo(map.Host("c/fifo")));
    EXPECT_TRUE(fs::is_symlink(map.Host("c/null")));
    map.WriteHostFile("c/old", "old");
    ::chmod(map.Host("c/old").c_str(), 0640);
    ::chmod(map.Host("c/new.tmp").c_str(), 0600);
    ASSERT_EQ(dos().Replace("C:\\new.tmp", "C:\\old", false), 0);
    EXPECT_EQ(HostText("c/old"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(map.Host("c/old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
