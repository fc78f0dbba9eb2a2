// NORP as a process and NORP_LASTDIR: at the end of a run the file it names holds the host
// path of the directory the program ends in (the start-up directory after a plain exit); no
// file is written without the variable or after a failed start-up, and a file that cannot be
// written does not stop the exit.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The session: the no-configuration message, the splash, then the keys that end the run.
std::string Script(const std::string& ending) {
    return "wait 300\nkey Enter\nwait 3000\n" + ending + "wait 500\n";
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A program folder with the built program and resources, a start-up directory whose name
// needs more than a short DOS name, and a folder for the directory file.
class LastDirRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Start Directory" / "sub");
        fs::create_directories(root_ / "out");
        start_ = fs::canonical(root_ / "Start Directory");
    }

    // Runs the program from the start-up directory; lastDir unset when empty.
    platform::e2e::RunResult Run(const std::string& script, const std::string& lastDir) {
        std::ofstream(root_ / "script.txt") << script;
        std::vector<std::string> env = {
            "PLATFORM_DISPLAY=headless",
            norp::e2e::DriveMapIn(root_),
            "XDG_DATA_HOME=" + (root_ / "prog").string(),
            "HOME=" + root_.string(),
            "NORP",
            "NORP_FIRST_MODE",
            "PLATFORM_SCRIPT=" + (root_ / "script.txt").string(),
        };
        env.push_back(lastDir.empty() ? "NORP_LASTDIR" : "NORP_LASTDIR=" + lastDir);
        // The shell only sets the working directory: the program starts there, as from a
        // shell prompt.
        platform::e2e::RunResult r = platform::e2e::RunProgram(
            norp::e2e::StartIn(start_, folder_.Program()), env, std::chrono::seconds(60));
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }

    bool ConfigWritten() const {
        return fs::exists(root_ / "prog" / "norp.CFG") || fs::exists(root_ / "prog" / "NORP.CFG");
    }

    const norp::e2e::ProgramFolder folder_{"lastdir", "prog"};
    const fs::path root_ = folder_.Root();
    fs::path start_;
};

// The file a shell function made beforehand (with an older, longer text in it) receives the
// directory exactly, replaced whole and with nothing left beside it; both ways of ending.
TEST_F(LastDirRun, TheFileReceivesTheDirectoryTheProgramEndsIn) {
    struct Case {
        std::string Name, Ending;
        fs::path Expected;
    } cases[] = {
        {"exit", "key Alt+X\n", start_},
        // Exit to the current directory (Alt+Z): the start-up tree window answers with the
        // directory it shows, the root of C: (the test's folder).
        {"exit-to-current", "key Alt+Z\nwait 300\nkey Alt+X\n", fs::canonical(root_)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = root_ / "out" / ("lastdir-" + c.Name);
        std::ofstream(file) << "/an/older/and/much/longer/directory/than/the/one/written\n";
        const platform::e2e::RunResult r = Run(Script(c.Ending), file.string());
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(ReadFile(file), c.Expected.string());
        EXPECT_TRUE(ConfigWritten());
    }
    // Only the two files: no temporary file stayed behind.
    EXPECT_EQ(Entries(root_ / "out"),
              (std::set<std::string>{"lastdir-exit", "lastdir-exit-to-current"}));
}

TEST_F(LastDirRun, NothingIsWrittenWithoutTheVariable) {
    const std::set<std::string> before = Entries(start_);
    const platform::e2e::RunResult r = Run(Script("key Alt+X\n"), "");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ConfigWritten());
    EXPECT_EQ(Entries(start_), before);
    EXPECT_TRUE(Entries(root_ / "out").empty());
    EXPECT_EQ(Entries(root_ / "prog"), (std::set<std::string>{"norp", "NORP.WKR", "norp.CFG"}))
        << "only the configuration is new";
}

// A file in a folder that does not exist cannot be written: the run still ends normally.
TEST_F(LastDirRun, AFileThatCannotBeWrittenDoesNotStopTheExit) {
    const fs::path file = root_ / "missing" / "lastdir";
    const platform::e2e::RunResult r = Run(Script("key Alt+X\n"), file.string());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ConfigWritten());
    EXPECT_FALSE(fs::exists(root_ / "missing"));
}

// A start-up that fails ends with 1 and leaves the file as it was (the shell stays).
TEST_F(LastDirRun, AFailedStartupWritesNothing) {
    fs::remove(root_ / "prog" / "NORP.WKR");
    const fs::path file = root_ / "out" / "lastdir";
    std::ofstream(file) << "";
    const platform::e2e::RunResult r = Run(Script("key Alt+X\n"), file.string());
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(Entries(root_ / "out"), (std::set<std::string>{"lastdir"}));
}

} // namespace
