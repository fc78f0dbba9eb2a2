// The directory file the program leaves for the shell that started it: its content replaced
// whole, a link in its place replaced rather than written through, nothing made where the
// file cannot be written.
#include "filemanager/app/application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace norp {
namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class LastDirectoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("norp-lastdir-file-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LastDirectoryFile, ReplacesTheContentWhole) {
    const fs::path file = dir_ / "last";
    std::ofstream(file) << "/a/much/longer/directory/written/by/an/earlier/run\n";
    ASSERT_TRUE(WriteLastDirectoryFile(file.string(), "/home/user/My Files"));
    EXPECT_EQ(ReadFile(file), "/home/user/My Files");
    // A file that was not there is made.
    ASSERT_TRUE(WriteLastDirectoryFile((dir_ / "new").string(), "/"));
    EXPECT_EQ(ReadFile(dir_ / "new"), "/");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(LastDirectoryFile, ALinkIsReplacedNotWrittenThrough) {
    const fs::path target = dir_ / "elsewhere";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, dir_ / "last");
    ASSERT_TRUE(WriteLastDirectoryFile((dir_ / "last").string(), "/tmp"));
    EXPECT_EQ(ReadFile(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir_ / "last"));
    EXPECT_EQ(ReadFile(dir_ / "last"), "/tmp");
}

TEST_F(LastDirectoryFile, FailsWithoutLeavingAnything) {
    EXPECT_FALSE(WriteLastDirectoryFile("", "/tmp"));
    EXPECT_FALSE(WriteLastDirectoryFile((dir_ / "missing" / "last").string(), "/tmp"));
    // A directory in the file's place is not replaced.
    fs::create_directories(dir_ / "adir" / "inside");
    EXPECT_FALSE(WriteLastDirectoryFile((dir_ / "adir").string(), "/tmp"));
    EXPECT_TRUE(fs::exists(dir_ / "adir" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

} // namespace
} // namespace norp
