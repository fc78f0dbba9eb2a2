// NORP as a process starting programs: the DOS shell runs the interpreter in the current
// directory without the program's script, the screen comes back as it was with the exit code
// shown; the custom editor set through its dialog is looked up on PATH and kept, with its
// options, in the configuration file.
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rows of a 640x480 24-bit screenshot between the menu bar and the status line: the clock
// and the free-memory gadgets there change on their own between two shots.
std::string ScreenBody(const std::string& bmp) {
    constexpr std::size_t header = 54, row = 640 * 3, first = 24, last = 456;
    if (bmp.size() < header + 480 * row) return {};
    return bmp.substr(header + first * row, (last - first) * row);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class NorpLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "c" / "work dir");
        fs::create_directories(root_ / "bin");
    }

    fs::path Shot(const std::string& name) const { return root_ / (name + ".bmp"); }

    platform::e2e::RunResult Run(const std::string& script, std::vector<std::string> env) {
        std::ofstream(root_ / "script.txt") << "wait 300\nkey Enter\nwait 3000\n" << script
                                            << "key Alt+X\nwait 500\n";
        env.insert(env.end(), {"PLATFORM_DISPLAY=headless",
                               "DOS_DRIVES=C:=" + (root_ / "c").string(),
                               "XDG_DATA_HOME=" + root_.string(), "HOME=" + root_.string(),
                               "NORP", "COMSPEC",
                               "PLATFORM_SCRIPT=" + (root_ / "script.txt").string()});
        // Started in C:'s folder: C:\ is the current directory.
        return platform::e2e::RunProgram(
            {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", (root_ / "c" / "work dir").string(),
             (root_ / "prog" / "norp").string()},
            env, std::chrono::seconds(60));
    }

    const norp::e2e::ProgramFolder folder_{"launch", "prog"};
    const fs::path root_ = fs::canonical(folder_.Root());
};

TEST_F(NorpLaunch, TheShellRunsAndTheScreenComesBack) {
    const fs::path shell = root_ / "bin" / "fake shell";
    const fs::path log = root_ / "shell.log";
    std::ofstream(shell) << "#!/bin/sh\npwd > '" << log.string()
                         << "'\necho \"script=${PLATFORM_SCRIPT-none}\" >> '" << log.string()
                         << "'\nexit 3\n";
    fs::permissions(shell, fs::perms::owner_all);
    const platform::e2e::RunResult r =
        // The start-up tree window closed first: its free-space figure follows the host disk.
        Run("key Alt+F3\nwait 300\nshot " + Shot("before").string() + "\nkey Alt+D\nwait 300\nshot " +
                Shot("code").string() + "\nkey Enter\nwait 300\nshot " + Shot("after").string() +
                "\n",
            {"SHELL=" + shell.string(), "PLATFORM_CHILD_SCRIPT"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(log), (root_ / "c" / "work dir").string() + "\nscript=none\n");

    const std::string before = ScreenBody(ReadFile(Shot("before")));
    ASSERT_FALSE(before.empty());
    // The exit code's box was on the screen; once it is closed the screen is what it was.
    EXPECT_NE(ScreenBody(ReadFile(Shot("code"))), before);
    EXPECT_TRUE(ScreenBody(ReadFile(Shot("after"))) == before);
}

TEST_F(NorpLaunch, TheCustomEditorIsLookedUpOnThePathAndKept) {
    const fs::path editor = root_ / "bin" / "myedit";
    std::ofstream(editor) << "#!/bin/sh\n";
    fs::permissions(editor, fs::perms::owner_all);
    // A name that is nowhere first: the message, then the dialog again with an empty line.
    const platform::e2e::RunResult r =
        Run("key Alt+O\nwait 200\ntype i\nwait 300\ntype nothing-like-it\nkey Enter\nwait 300\n"
            "key Enter\nwait 300\ntype myedit --wait 'x'\nkey Enter\nwait 300\n",
            {"PATH=" + (root_ / "nowhere").string() + ":" + (root_ / "bin").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string config = ReadFile(root_ / "prog" / "norp.CFG");
    if (config.empty()) config = ReadFile(root_ / "prog" / "NORP.CFG");
    const std::string kept = editor.string() + " --wait 'x'";
    EXPECT_NE(config.find(static_cast<char>(kept.size()) + kept), std::string::npos);
}

} // namespace
