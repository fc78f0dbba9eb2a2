// The shell's DOS file services over a temporary start-up directory: case-blind and ambiguous
// names, 0-byte truncation, seeks before the start, handle exhaustion, and read-only opens
// that never create a file.
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory on the host and a machine whose DOS services start there.
// Tests prepare and check files through Write() and Content(), which go round the DOS services, so
// a fault in those cannot hide itself.
class DosSubsetTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("dos-subset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run under the same name would upset the tests that check which
        // files exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        MachineConfig c;
        c.videoMemoryKb = 64;
        c.maxOpenFiles = 8; // three files after the five standard handles
        c.dosOptions.startDirectory = dir_.string();
        machine_ = std::make_unique<Machine>(c);
    }
    void TearDown() override {
        // The machine goes first, so that it does not outlive the directory it works in.
        machine_.reset();
        fs::remove_all(dir_);
    }
    // The stream is a temporary, closed at the end of the statement, so the DOS services see the
    // complete file. Binary mode keeps the bytes as given.
    void Write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Content(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    DosServices& Dos() { return machine_->Dos(); }
    // Reads from the current position to the end. The buffer of 4 bytes forces several reads: ten
    // characters arrive as 4, 4 and 2, and a fourth read returns 0.
    std::string ReadAll(FileHandle h) {
        std::string s;
        std::vector<uint8_t> buffer(4);
        for (;;) {
            DosResult<uint32_t> r = Dos().Read(h, buffer);
            EXPECT_TRUE(r.Ok());
            // Reading at the end of the file succeeds with a count of 0, and that is what ends the
            // loop.
            if (r.value == 0) return s;
            // Only r.value bytes are new; after a short read the rest of the buffer still holds
            // older data.
            s.append(buffer.begin(), buffer.begin() + r.value);
        }
    }

    fs::path dir_;
    std::unique_ptr<Machine> machine_;
};

TEST_F(DosSubsetTest, CaseBlindNamesAndSeparators) {
    Write("Settings.Dat", "abcdefghij");
    Write("sub/Pic.bmp", "BM");
    auto h = Dos().Open("SETTINGS.DAT", Access::Read);
    ASSERT_TRUE(h.Ok());
    EXPECT_GE(h.value, DosServices::FirstFileHandle);
    EXPECT_EQ(ReadAll(h.value), "abcdefghij");
    EXPECT_EQ(Dos().Close(h.value), DosError::None);
    // Either separator works, and the directory part is matched without regard to case just like
    // the file name.
    for (const char* name : {"SUB\\PIC.BMP", "sub/pic.BMP"}) {
        auto p = Dos().Open(name, Access::Read);
        ASSERT_TRUE(p.Ok()) << name;
        EXPECT_EQ(ReadAll(p.value), "BM");
        Dos().Close(p.value);
    }
}

TEST_F(DosSubsetTest, AmbiguousNameIsNotFoundButExactWins) {
    // Both files can exist side by side only where the host's file system is case-sensitive.
    Write("README", "upper");
    Write("readme", "lower");
    // "ReadMe" equals neither name exactly and matches both when case is ignored, so no file is
    // picked.
    EXPECT_EQ(Dos().Open("ReadMe", Access::Read).error, DosError::FileNotFound);
    auto h = Dos().Open("readme", Access::Read);
    ASSERT_TRUE(h.Ok());
    EXPECT_EQ(ReadAll(h.value), "lower");
    Dos().Close(h.value);
}

TEST_F(DosSubsetTest, ReadOnlyOpenOfAMissingFileCreatesNothing) {
    EXPECT_EQ(Dos().Open("MISSING.CFG", Access::Read).error, DosError::FileNotFound);
    // Write access does not create the file either; that takes Create or OpenOrCreate. The next
    // check shows that a missing directory gets an error of its own.
    EXPECT_EQ(Dos().Open("MISSING.CFG", Access::ReadWrite).error, DosError::FileNotFound);
    EXPECT_EQ(Dos().Open("NODIR\\X.CFG", Access::Read).error, DosError::PathNotFound);
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
    // The one entry is "sub", made by SetUp().
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(DosSubsetTest, CreateReplacesTheCaseBlindMatch) {
    Write("shot.bmp", "old contents");
    auto h = Dos().Create("SHOT.BMP");
    ASSERT_TRUE(h.Ok());
    std::vector<uint8_t> data = {'n', 'e', 'w'};
    EXPECT_EQ(Dos().Write(h.value, data).value, 3u);
    Dos().Close(h.value);
    // The old text was longer than the new, so this also shows that Create emptied the file. It
    // keeps its existing spelling on disk.
    EXPECT_EQ(Content("shot.bmp"), "new");
    EXPECT_FALSE(fs::exists(dir_ / "SHOT.BMP"));
}

TEST_F(DosSubsetTest, ZeroByteWriteTruncatesAtThePosition) {
    Write("data.bin", "0123456789");
    auto h = Dos().Open("DATA.BIN", Access::ReadWrite);
    ASSERT_TRUE(h.Ok());
    EXPECT_EQ(Dos().Seek(h.value, 4, Origin::Start).value, 4u);
    // In DOS a write of no bytes sets the file's length to the current position. It succeeds with
    // a count of 0, so that count is no sign of failure here.
    auto r = Dos().Write(h.value, {});
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.value, 0u);
    Dos().Close(h.value);
    EXPECT_EQ(Content("data.bin"), "0123");
}

TEST_F(DosSubsetTest, OpenOrCreateNeverTruncates) {
    Write("ems.sav", "keep me");
    auto h = Dos().OpenOrCreate("EMS.SAV");
    ASSERT_TRUE(h.Ok());
    Dos().Close(h.value);
    EXPECT_EQ(Content("ems.sav"), "keep me");
    // With no match in the directory the same call makes the file, under the name as given.
    auto n = Dos().OpenOrCreate("new.sav");
    ASSERT_TRUE(n.Ok());
    std::vector<uint8_t> data = {'x'};
    Dos().Write(n.value, data);
    Dos().Close(n.value);
    EXPECT_EQ(Content("new.sav"), "x");
}

TEST_F(DosSubsetTest, SeekOrigins) {
    Write("f", "0123456789");
    auto h = Dos().Open("F", Access::Read).value;
    struct Row {
        int64_t offset;
        Origin origin;
        DosError error;
        uint64_t position; // afterwards
    };
    // The rows share one handle and depend on their order, since each starts where the last one
    // ended: 3, then 3 + 2 = 5, then 10 - 1 = 9. From 9, moving by -10 would give -1 and is
    // refused. Position 20 is past the end of the ten bytes and is allowed.
    const Row rows[] = {
        {3, Origin::Start, DosError::None, 3},      {2, Origin::Current, DosError::None, 5},
        {-1, Origin::End, DosError::None, 9},       {-10, Origin::Current, DosError::SeekError, 9},
        {-11, Origin::End, DosError::SeekError, 9}, {-1, Origin::Start, DosError::SeekError, 9},
        {-9, Origin::Current, DosError::None, 0},   {20, Origin::Start, DosError::None, 20},
    };
    for (const Row& r : rows) {
        auto s = Dos().Seek(h, r.offset, r.origin);
        EXPECT_EQ(s.error, r.error) << r.offset;
        // A seek by 0 from the current position reports it without moving, which shows that a
        // refused seek left it alone.
        EXPECT_EQ(Dos().Seek(h, 0, Origin::Current).value, r.position) << r.offset;
    }
    Dos().Close(h);
}

TEST_F(DosSubsetTest, HandlesRunOutAndBadHandlesAreRefused) {
    Write("a", "a");
    std::vector<FileHandle> open;
    // The limit of 8 less the five standard handles leaves three, and opening the same file again
    // takes a new handle each time.
    for (int i = 0; i < 3; ++i) {
        auto h = Dos().Open("a", Access::Read);
        ASSERT_TRUE(h.Ok());
        open.push_back(h.value);
    }
    EXPECT_EQ(Dos().Open("a", Access::Read).error, DosError::TooManyOpenFiles);
    EXPECT_EQ(Dos().Create("b").error, DosError::TooManyOpenFiles);
    EXPECT_FALSE(fs::exists(dir_ / "b")) << "a refused create makes no file";
    EXPECT_EQ(Dos().Close(open[1]), DosError::None);
    // A handle is invalid as soon as it is closed, so a second close is refused.
    EXPECT_EQ(Dos().Close(open[1]), DosError::InvalidHandle);
    auto again = Dos().Open("a", Access::Read);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.value, open[1]) << "the lowest free handle is reused";
    std::vector<uint8_t> buffer(1);
    // Handle 2 is one of the standard handles, which Read refuses here, while 200 and 99 lie
    // beyond the limit of 8.
    EXPECT_EQ(Dos().Read(2, buffer).error, DosError::InvalidHandle);
    EXPECT_EQ(Dos().Read(200, buffer).error, DosError::InvalidHandle);
    EXPECT_EQ(Dos().Seek(99, 0, Origin::Start).error, DosError::InvalidHandle);
    // The count leaves out the standard handles, and the refused calls have not changed it: three
    // opened, one closed, one opened again.
    EXPECT_EQ(Dos().OpenFiles(), 3u);
}

} // namespace
} // namespace platform
