// Large files between host drives, which move inside the host in pieces: failures and Cancel
// in the middle of a file lose nothing, holes stay holes, the memory held stays within the
// copy budget, and a copy killed in the middle leaves nothing behind in the target.
#include "copy_test_support.h"

#include "filemanager/app/file_error.h"
#include "filemanager/operations/copy_streams.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norp {
namespace {

namespace dos = platform::dos;
using testing::Pattern;
using testing::PeakResident;
using testing::ResetPeakResident;

constexpr std::size_t MiB = 1 << 20;
const std::string Big = "D:\\DST\\big.bin";
const std::string BigSource = "C:\\SRC\\big.bin";

// A host file of size bytes holding data only in the given (offset, length) runs.
bool SparseFile(const std::string& host, std::uint64_t size,
                const std::vector<std::pair<std::uint64_t, std::size_t>>& runs) {
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    const int fd = ::open(host.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    for (const auto& [at, length] : runs) {
        const std::string data = Pattern(length, static_cast<char>('a' + at % 7));
        ok = ok && ::pwrite(fd, data.data(), length, static_cast<off_t>(at)) ==
                       static_cast<ssize_t>(length);
    }
    return ::close(fd) == 0 && ok;
}

std::uint64_t AllocatedBytes(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

bool SameContent(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> p(MiB), q(MiB);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin()))
            return false;
    }
    return x.eof() && y.eof();
}

// C:\SRC holds big.bin (6 MiB, moved in more than one piece) and z.txt; D:\DST an older
// big.bin. The progress dialog is asked after every piece.
class DirectCopyTest : public testing::CopyTestBase {
protected:
    void SetUp() override {
        CopyTestBase::SetUp();
        CopyPollInterval = std::chrono::milliseconds(0);
        bigData = Pattern(6 * MiB, 'g');
        ASSERT_TRUE(drives.File("c/SRC/big.bin", bigData));
        ASSERT_TRUE(drives.File("c/SRC/z.txt", Pattern(3000, 'z')));
        ASSERT_TRUE(drives.File("d/DST/big.bin", "OLD"));
        src = Node('C', "SRC");
        dst = Node('D', "DST");
        ASSERT_TRUE(src && dst);
    }
    void TearDown() override {
        CopyPollInterval = std::chrono::milliseconds(25);
        CopyTestBase::TearDown();
    }
    std::string bigData;
    DirectoryNode* src = nullptr;
    DirectoryNode* dst = nullptr;
};

struct DirectRow {
    const char* what;
    std::function<void(testing::CopyTestBase&)> arrange;
    int cancelAtCopyCall; // the ProgressCopy call that answers Cancel (0: none)
    std::deque<std::uint8_t> answers;
    std::vector<std::pair<std::int16_t, std::uint16_t>> calls; // (code, operation)
    bool secondCopied;
};

TEST_F(DirectCopyTest, FailureAndCancelInTheMiddleOfAFileLoseNothing) {
    auto fault = [](dos::FaultOp op, std::string pattern, dos::Err e, std::uint64_t after) {
        return [=](testing::CopyTestBase& t) { t.Fault(op, pattern, e, after); };
    };
    auto none = [](testing::CopyTestBase&) {};
    const std::vector<DirectRow> rows = {
        // The first ProgressCopy comes before the data, the second between two pieces.
        {"cancel between two pieces", none, 2, {FileAnswer::Yes}, {{-2, FileOp::Overwrite}}, false},
        {"a read error in the middle",
         fault(dos::FaultOp::Read, BigSource, 30, 5 * MiB),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, FileOp::Overwrite}, {30, FileOp::Read}},
         true},
        {"a read error, then Cancel",
         fault(dos::FaultOp::Read, BigSource, 30, 5 * MiB),
         0,
         {FileAnswer::Yes, FileAnswer::Cancel},
         {{-2, FileOp::Overwrite}, {30, FileOp::Read}},
         false},
        {"disk full in the middle",
         fault(dos::FaultOp::Write, "D:\\DST\\*.TMP", 39, 5 * MiB),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, FileOp::Overwrite}, {39, FileOp::Write}},
         true},
        {"the time stamp fails",
         fault(dos::FaultOp::SetTime, "D:\\DST\\*.TMP", 5, 0),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, FileOp::Overwrite}, {5, FileOp::Write}},
         true},
    };
    for (bool moving : {false, true}) {
        for (const DirectRow& row : rows) {
            SCOPED_TRACE(std::string(moving ? "move: " : "copy: ") + row.what);
            drives.Map.Faults().ClearRules();
            std::filesystem::remove(drives.Map.Host("d/DST/z.txt"));
            ASSERT_TRUE(drives.File("d/DST/big.bin", "OLD"));
            ASSERT_TRUE(drives.File("c/SRC/big.bin", bigData));
            ASSERT_TRUE(drives.File("c/SRC/z.txt", Pattern(3000, 'z')));
            auto list = Files(*src);
            errors.Calls.clear();
            errors.Answers = row.answers;
            int copyCalls = 0;
            cancelAt = [&](std::uint8_t phase) {
                return phase == ProgressCopy && ++copyCalls == row.cancelAtCopyCall;
            };
            row.arrange(*this);

            dst->CopyFiles(*list, moving, progress);

            std::vector<std::pair<std::int16_t, std::uint16_t>> calls;
            for (const auto& c : errors.Calls)
                calls.emplace_back(c.Code, c.Op);
            EXPECT_EQ(calls, row.calls);
            EXPECT_TRUE(Content("d/DST/big.bin") == "OLD") << "the replaced original changed";
            EXPECT_TRUE(Content("c/SRC/big.bin") == bigData) << "the source is gone";
            EXPECT_EQ(TempFiles("d/DST"), 0) << "a partial file remains";
            EXPECT_EQ(drives.HostExists("d/DST/z.txt"), row.secondCopied);
            ExpectIdle();
        }
    }
}

TEST_F(DirectCopyTest, HolesStayHolesAndTheLengthIsKept) {
    const std::string from = drives.Map.Host("c/SPARSE/holes.bin");
    ASSERT_TRUE(SparseFile(from, 64 * MiB, {{8 * MiB, 16384}, {40 * MiB + 4096, 8192}}));
    DirectoryNode* sparse = Node('C', "SPARSE");
    ASSERT_NE(sparse, nullptr);
    auto list = Files(*sparse);
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    const std::string to = drives.Map.Host("d/DST/holes.bin");
    EXPECT_EQ(std::filesystem::file_size(to), 64 * MiB);
    EXPECT_TRUE(SameContent(from, to));
    EXPECT_LE(AllocatedBytes(to), 1 * MiB) << "the holes were written as data";
}

TEST_F(DirectCopyTest, MemoryStaysWithinTheBudgetForATwoGibibyteFile) {
    // Data in 1 MiB runs every 64 MiB: the data path runs 32 times, the disk holds 32 MiB.
    std::vector<std::pair<std::uint64_t, std::size_t>> runs;
    for (std::uint64_t at = 0; at < 2048 * MiB; at += 64 * MiB)
        runs.emplace_back(at + 4096, MiB);
    const std::string from = drives.Map.Host("c/HUGE/huge.bin");
    ASSERT_TRUE(SparseFile(from, 2048 * MiB, runs));
    DirectoryNode* huge = Node('C', "HUGE");
    ASSERT_NE(huge, nullptr);
    auto list = Files(*huge);
    CopyMemoryLimit = 0; // the program's own budget
    ResetPeakResident();
    const std::uint64_t before = PeakResident();
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    const std::uint64_t grown = PeakResident() - before;
    EXPECT_LE(grown, 64 * MiB + 16 * MiB) << "more than the 64 MiB of buffers";
    const std::string to = drives.Map.Host("d/DST/huge.bin");
    EXPECT_EQ(std::filesystem::file_size(to), 2048 * MiB);
    // Every run of data arrived; between them only holes (what is allocated is the runs).
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC),
              out = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    std::string a(MiB, '\0'), b(MiB, '\0');
    for (const auto& [at, length] : runs) {
        ASSERT_EQ(::pread(in, a.data(), length, static_cast<off_t>(at)),
                  static_cast<ssize_t>(length));
        ASSERT_EQ(::pread(out, b.data(), length, static_cast<off_t>(at)),
                  static_cast<ssize_t>(length));
        ASSERT_TRUE(a == b) << "the run at " << at;
    }
    ::close(in);
    ::close(out);
    EXPECT_LE(AllocatedBytes(to), runs.size() * MiB + 4 * MiB);
}

// A child copies the large file into D:\DST and is killed in the middle of it (at its first
// look at the progress dialog between two pieces).
TEST_F(DirectCopyTest, AKilledCopyLeavesNothingInTheTarget) {
    std::filesystem::remove(drives.Map.Host("d/DST/big.bin"));
    auto list = Files(*src);
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->tagged = list->ItemAt(i)->name == "big.bin";
    const auto before = HostNames("d/DST");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int copyCalls = 0;
        progress.Callback = [&](std::uint8_t phase, void*) {
            if (phase == ProgressCopy && ++copyCalls == 2) ::kill(::getpid(), SIGKILL);
            return false;
        };
        dst->CopyFiles(*list, false, progress);
        ::_exit(0); // not killed: the test sees it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed";
    EXPECT_FALSE(drives.HostExists("d/DST/big.bin"));
    EXPECT_EQ(HostNames("d/DST"), before) << "the killed copy left a file";
}

} // namespace
} // namespace norp
