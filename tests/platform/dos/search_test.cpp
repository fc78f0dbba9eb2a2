// Directory search: admission by attribute word, label and dot entries, outcomes.
#include "platform/dos/listing_pool.h"
#include "platform/dos/packed_time.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <map>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace platform::dos;

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        map.WriteHostFile("c/plain.txt", "12345");
        map.WriteHostFile("c/.hidden", "");
        map.WriteHostFile("c/sys.bin", "");
        map.MakeHostDir("c/dir");
        map.MakeHostDir("c/.hdir");
        map.WriteHostFile("c/dir/inner.txt", "");
        map.WriteHostFile("c/bad*name", "");
        map.WriteHostFile("c/a.tar.gz", "");
        ASSERT_EQ(dos().SetAttributes("C:\\sys.bin", Attr::System), 0);
    }
    FileServices& dos() { return map.Services(); }

    std::vector<std::string> List(const std::string& pattern, std::uint16_t attr,
                                  Err* first = nullptr, std::uint64_t* skipped = nullptr) {
        std::vector<std::string> names;
        Search s;
        SearchRec r;
        Err e = dos().FindFirst(pattern, attr, s, r);
        if (first)
            *first = e;
        while (e == 0) {
            names.push_back(r.name);
            e = dos().FindNext(s, r);
        }
        if (skipped)
            *skipped = s.skipped;
        EXPECT_TRUE(e == 2 || e == 18) << e;
        EXPECT_FALSE(s.IsOpen());
        std::sort(names.begin(), names.end());
        return names;
    }
    ScopedDriveMap map{"C:=%T/c;D:[label=SRC]=%T/d"};
};

using Names = std::vector<std::string>;

TEST_F(SearchTest, AdmissionTable) {
    struct Row {
        std::uint16_t attr;
        Names names;
    } rows[] = {
        {0x00, {"a.tar.gz", "plain.txt"}},
        {0x02, {".hidden", "a.tar.gz", "plain.txt"}},
        {0x04, {"a.tar.gz", "plain.txt", "sys.bin"}},
        {0x10, {"a.tar.gz", "dir", "plain.txt"}},
        {0x27, {".hidden", "a.tar.gz", "plain.txt", "sys.bin"}},
        {0x37, {".hdir", ".hidden", "a.tar.gz", "dir", "plain.txt", "sys.bin"}},
        {0x1000, {"dir"}},
        {0x1037, {".hdir", "dir"}},
        {0x0400, {"sys.bin"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(List("C:\\*.*", r.attr), r.names) << std::hex << r.attr;
}

TEST_F(SearchTest, DotsLabelsAndSkippedNames) {
    // "." and ".." come first in a subdirectory when directories are admitted.
    Search s;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\DIR\\*.*", 0x10, s, r), 0);
    EXPECT_EQ(r.name, ".");
    EXPECT_EQ(r.attr, Attr::Directory);
    ASSERT_EQ(dos().FindNext(s, r), 0);
    EXPECT_EQ(r.name, "..");
    ASSERT_EQ(dos().FindNext(s, r), 0);
    EXPECT_EQ(r.name, "inner.txt");
    EXPECT_EQ(dos().FindNext(s, r), 18);
    EXPECT_EQ(dos().FindNext(s, r), 18);
    dos().FindClose(s);
    dos().FindClose(s); // idempotent
    EXPECT_EQ(List("C:\\DIR\\*.*", 0), Names{"inner.txt"});
    // The label comes first, only in a root; with 08h alone it is the only entry.
    EXPECT_EQ(List("D:\\*.*", 0x08), Names{"SRC"});
    ASSERT_EQ(dos().FindFirst("D:\\*.*", 0x08, s, r), 0);
    EXPECT_EQ(r.attr, Attr::Volume);
    EXPECT_EQ(r.size, 0u);
    Err first = 0;
    EXPECT_TRUE(List("C:\\DIR\\*.*", 0x08, &first).empty());
    EXPECT_EQ(first, 2);
    // Names no DOS path can address are left out and counted.
    std::uint64_t skipped = 0;
    List("C:\\*", 0x37, nullptr, &skipped);
    EXPECT_EQ(skipped, 1u);
}

TEST_F(SearchTest, RecordAndDirectLookup) {
    Search s;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\PLAIN.TXT", 0x27, s, r), 0);
    EXPECT_EQ(r.name, "plain.txt");
    EXPECT_EQ(r.size, 5u);
    EXPECT_EQ(r.attr, Attr::Archive);
    EXPECT_NE(r.id.ino, 0u);
    EXPECT_GE(r.time, PackedTimeMin);
    EXPECT_EQ(dos().FindFirst("C:\\nothing", 0x37, s, r), 2);
    EXPECT_EQ(dos().FindFirst("C:\\*.none", 0x37, s, r), 2);
    EXPECT_EQ(dos().FindFirst("C:\\nodir\\*.*", 0x37, s, r), 3);
    EXPECT_EQ(dos().FindFirst("Q:\\*.*", 0x37, s, r), 15);
    EXPECT_EQ(dos().FindFirst("C:\\*.gz", 0, s, r), 0);
    EXPECT_EQ(r.name, "a.tar.gz");
    EXPECT_EQ(dos().FindFirst("C:\\DIR", 0x10, s, r), 0); // direct lookup of a directory
    EXPECT_EQ(r.attr & Attr::Directory, Attr::Directory);
    EXPECT_EQ(r.size, 0u);
    EXPECT_EQ(dos().FindFirst("C:\\DIR", 0x00, s, r), 2);
    dos().FindClose(s);
    EXPECT_EQ(dos().OpenSearchCount(), 0u);
}

// Runs `check` in a child process that holds no capability to pass by file permissions
// (CI runs as root), and gives its exit code.
template <class Check> int InChildWithoutOverride(Check check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(100);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            data[cap / 32].effective &= ~(1u << (cap % 32));
            data[cap / 32].permitted &= ~(1u << (cap % 32));
        }
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(101);
        ::_exit(check());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(SearchTest, UnreadableDirectoryIsARealError) {
    std::filesystem::permissions(map.Host("c/dir"), std::filesystem::perms::none);
    const int found = InChildWithoutOverride([&] {
        Search s;
        SearchRec r;
        return int(dos().FindFirst("C:\\DIR\\*.*", 0, s, r));
    });
    std::filesystem::permissions(map.Host("c/dir"), std::filesystem::perms::owner_all);
    EXPECT_EQ(found, 5);
}

} // namespace

namespace {

// Below the root: the kinds a search admits, directories on the way typed in another case,
// and a link on the way, which is never followed.
TEST_F(SearchTest, DeepDirectoriesAdmitByKindResolveCaseBlindAndRefuseLinksOnTheWay) {
    map.WriteHostFile("c/dir/sub/deep/f.txt", "");
    map.WriteHostFile("c/dir/sub/deep/.dot", "");
    map.MakeHostDir("c/dir/sub/deep/inner.d");
    map.MakeHostDir("c/dir/sub/deep/.hid");
    std::filesystem::create_directory_symlink("dir", map.Host("c/link"));
    const Names dirs{".", "..", ".hid", "inner.d"}, files{".dot", "f.txt"};
    EXPECT_EQ(List("C:\\dir\\sub\\deep\\*.*", 0x1037), dirs);
    EXPECT_EQ(List("C:\\DIR\\Sub\\DEEP\\*.*", 0x1037), dirs);
    EXPECT_EQ(List("C:\\dir\\sub\\deep\\*.*", 0x27), files);
    EXPECT_EQ(List("C:\\dir\\SUB\\deep\\*.*", 0x27), files);
    Search s;
    SearchRec r;
    EXPECT_EQ(dos().FindFirst("C:\\link\\sub\\deep\\*.*", 0x37, s, r), 3);
    EXPECT_EQ(dos().FindFirst("C:\\dir\\nosub\\deep\\*.*", 0x37, s, r), 3);
    EXPECT_EQ(dos().OpenSearchCount(), 0u);
}

} // namespace

namespace {

// A directory searched again takes its entries from the listing read before only while
// nothing changed in it: entries added or removed since show at once, and every entry's
// record is read afresh.
TEST_F(SearchTest, ADirectorySearchedAgainShowsEveryChange) {
    map.WriteHostFile("c/old/one.txt", "1");
    map.WriteHostFile("c/old/two.txt", "22");
    map.MakeHostDir("c/old/sub");
    // Old enough to be remembered (its times over 1 s old when it is read).
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(List("C:\\old\\*.*", 0x27), (Names{"one.txt", "two.txt"}));
    EXPECT_EQ(List("C:\\old\\*.*", 0x1037), (Names{".", "..", "sub"}));
    EXPECT_EQ(List("C:\\old\\*.txt", 0x27), (Names{"one.txt", "two.txt"}));
    // A changed entry is described as it is now.
    map.WriteHostFile("c/old/two.txt", "22222");
    Search s;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\old\\two.*", 0x27, s, r), 0);
    EXPECT_EQ(r.size, 5u);
    dos().FindClose(s);
    // Entries added and removed.
    map.WriteHostFile("c/old/three.txt", "");
    std::filesystem::remove(map.Host("c/old/one.txt"));
    EXPECT_EQ(List("C:\\old\\*.*", 0x27), (Names{"three.txt", "two.txt"}));
    map.MakeHostDir("c/old/sub2");
    EXPECT_EQ(List("C:\\old\\*.*", 0x1037), (Names{".", "..", "sub", "sub2"}));
}

} // namespace

namespace {

// A directory big enough that its entries are prepared in chunks on several threads: each
// entry comes back once, in the directory's own order, with its own size and stored bits.
TEST_F(SearchTest, BigDirectoriesListEveryEntryOnceWithItsOwnAttributes) {
    constexpr int Files = 3000, Dirs = 300;
    map.MakeHostDir("c/big");
    for (int i = 0; i < Files; ++i)
        ASSERT_TRUE(map.WriteHostFile("c/big/f" + std::to_string(i), std::string(i % 7, 'x')));
    for (int i = 0; i < Dirs; ++i)
        ASSERT_TRUE(map.MakeHostDir("c/big/d" + std::to_string(i)));
    for (int i = 0; i < Files; i += 100)
        ASSERT_EQ(dos().SetAttributes("C:\\BIG\\f" + std::to_string(i), Attr::Hidden), 0);

    // The host's own order, as readdir gives it.
    std::vector<std::string> hostOrder;
    for (const auto& e : std::filesystem::directory_iterator(map.Host("c/big")))
        hostOrder.push_back(e.path().filename().string());

    Search s;
    SearchRec r;
    std::vector<std::string> seen;
    int hidden = 0;
    for (Err e = dos().FindFirst("C:\\BIG\\*.*", 0x37, s, r); e == 0; e = dos().FindNext(s, r)) {
        if (r.name == "." || r.name == "..") continue;
        seen.push_back(r.name);
        if (r.name[0] == 'f') {
            const int i = std::stoi(r.name.substr(1));
            EXPECT_EQ(r.size, std::uint64_t(i % 7)) << r.name;
            EXPECT_EQ((r.attr & Attr::Hidden) != 0, i % 100 == 0) << r.name;
            hidden += (r.attr & Attr::Hidden) != 0;
        } else {
            EXPECT_EQ(r.attr & Attr::Directory, Attr::Directory) << r.name;
        }
    }
    EXPECT_EQ(seen, hostOrder);
    EXPECT_EQ(hidden, Files / 100);
    // Directories only: none of the files, every directory.
    EXPECT_EQ(List("C:\\BIG\\*.*", 0x1000).size(), std::size_t(Dirs) + 2);
    EXPECT_EQ(dos().OpenSearchCount(), 0u);
}

} // namespace

namespace {

// The ids of this process's threads.
std::set<std::string> ThreadIds() {
    std::set<std::string> ids;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(e.path().filename().string());
    return ids;
}

// Big directories are read on worker threads that live with the services: every listing, two
// searches open at once and a search given up half-way are served by the same few threads,
// and each listing still gives every entry once.
TEST_F(SearchTest, BigListingsShareTheServicesWorkers) {
    constexpr int Files = 5000;
    for (const char* dir : {"c/one", "c/two"}) {
        map.MakeHostDir(dir);
        for (int i = 0; i < Files; ++i)
            ASSERT_TRUE(map.WriteHostFile(std::string(dir) + "/f" + std::to_string(i), ""));
    }
    const std::size_t before = ThreadIds().size();
    std::set<std::string> seen = ThreadIds();
    auto listAll = [&](const char* pattern) {
        Search s;
        SearchRec r;
        std::set<std::string> names;
        int n = 0;
        for (Err e = dos().FindFirst(pattern, 0x27, s, r); e == 0; e = dos().FindNext(s, r)) {
            names.insert(r.name);
            if (++n % 20 == 0) seen.merge(ThreadIds());
        }
        EXPECT_EQ(names.size(), std::size_t(n)) << pattern;
        return names.size();
    };
    EXPECT_EQ(listAll("C:\\ONE\\*.*"), std::size_t(Files));
    // A search left open while another reads to its end, then given up.
    Search open;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\ONE\\*.*", 0x27, open, r), 0);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(dos().FindNext(open, r), 0);
    EXPECT_EQ(listAll("C:\\TWO\\*.*"), std::size_t(Files));
    ASSERT_EQ(dos().FindNext(open, r), 0);
    dos().FindClose(open);
    EXPECT_EQ(dos().OpenSearchCount(), 0u);
    EXPECT_EQ(listAll("C:\\ONE\\*.*"), std::size_t(Files));
    // The threads there were and the pool's workers, nothing started per listing or per run.
    EXPECT_LE(seen.size(), before + ListingPool::DefaultWorkers());
}

// A directory listed again takes what the memo of store reads answers only for entries
// unchanged since: bits stored since, by the services or by another program, show at once.
TEST_F(SearchTest, AListingAgainShowsStoredBitsChangedSince) {
    constexpr int Files = 700;
    map.MakeHostDir("c/memo");
    for (int i = 0; i < Files; ++i)
        ASSERT_TRUE(map.WriteHostFile("c/memo/f" + std::to_string(i), ""));
    ASSERT_EQ(dos().SetAttributes("C:\\MEMO\\f1", Attr::System), 0);
    // Old enough for the reads to be remembered (over 1 s old when read).
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    auto listing = [&] {
        std::map<std::string, std::uint8_t> attrs;
        Search s;
        SearchRec r;
        for (Err e = dos().FindFirst("C:\\MEMO\\*.*", 0x27, s, r); e == 0; e = dos().FindNext(s, r))
            attrs[r.name] = r.attr;
        return attrs;
    };
    auto expected = listing();
    ASSERT_EQ(expected.size(), std::size_t(Files));
    EXPECT_EQ(expected["f1"], Attr::System);
    EXPECT_EQ(expected["f2"], Attr::Archive);
    EXPECT_EQ(listing(), expected);
    // Another program stores a value, one is removed, the services store one.
    for (const auto& [file, value] : {std::pair{"f2", "0x02"}, {"f300", "0x06"}, {"f699", "0x20"}})
        ASSERT_EQ(::setxattr(map.Host("c/memo/" + std::string(file)).c_str(), "user.DOSATTRIB",
                             value, 4, 0),
                  0);
    ASSERT_EQ(::removexattr(map.Host("c/memo/f1").c_str(), "user.DOSATTRIB"), 0);
    ASSERT_EQ(dos().SetAttributes("C:\\MEMO\\f500", Attr::Hidden | Attr::Archive), 0);
    expected["f1"] = Attr::Archive;
    expected["f2"] = Attr::Hidden;
    expected["f300"] = Attr::Hidden | Attr::System;
    expected["f699"] = Attr::Archive;
    expected["f500"] = Attr::Hidden | Attr::Archive;
    EXPECT_EQ(listing(), expected);
}

} // namespace
