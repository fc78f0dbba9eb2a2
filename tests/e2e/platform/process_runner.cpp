// Process helpers of the platform's end-to-end tests.
#include "tests/e2e/platform/process_runner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs child programs for the tests with their output going to files rather than pipes, so a child
// cannot block on a full pipe and its text can be read at any time. RunProgram is a scoped
// Background: start, wait up to the limit, kill what is left, read both files, and only then let
// the destructor remove them. A positive pid_ means a child still has to be reaped; Wait and Stop
// set it to -1 once they have done so. Shell takes a separate path through popen.
extern char** environ;

namespace platform::e2e {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drops inherited entries whose name occurs in the changes, then appends the changes that contain
// '='. With HOME=/a inherited, {"HOME=/b", "NORP"} yields HOME=/b and no NORP at all.
std::vector<std::string> MergeEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& c : changes)
            replaced = replaced || nameOf(c) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    for (const auto& c : changes)
        if (c.find('=') != std::string::npos) env.push_back(c);
    return env;
}

int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Both arrays only borrow the characters of argv and merged, so those strings must outlive the
    // spawn call.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto merged = MergeEnvironment(env);
    for (const auto& e : merged)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A new file in the temporary directory (TMPDIR, else /tmp) for one stream of a child.
std::string TempName(const char* what) {
    std::string t =
        (std::filesystem::temp_directory_path() / ("platform-e2e-" + std::string(what) + "-XXXXXX"))
            .string();
    // mkstemp fills in the X's inside t and creates the file, which reserves the name until Spawn
    // opens it again by path.
    const int fd = mkstemp(t.data());
    if (fd >= 0) close(fd);
    return t;
}

} // namespace

Background::Background(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    : outFile_(TempName("out")), errFile_(TempName("err")) {
    pid_ = Spawn(argv, env, outFile_, errFile_);
}

int Background::Wait(std::chrono::milliseconds limit) {
    // Covers a child already reaped and one that never started: a second Wait repeats the first
    // result.
    if (pid_ <= 0) return exitCode_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Death by a signal becomes 128 plus its number, as shells report it: SIGABRT (6)
            // gives 134.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
            return exitCode_;
        }
        // Tested after waitpid, so even a zero limit polls once. The child is left running.
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Background::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

Background::~Background() {
    Stop();
    unlink(outFile_.c_str());
    unlink(errFile_.c_str());
}

std::string Background::Out() const {
    return ReadFile(outFile_);
}
std::string Background::Err() const {
    return ReadFile(errFile_);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     std::chrono::seconds limit) {
    RunResult result;
    {
        Background process(argv, env);
        result.exitCode = process.Wait(limit);
        // Does nothing if Wait reaped the child; after a timeout it ends the child before its
        // files are read, and the code stays -1.
        process.Stop();
        result.out = process.Out();
        result.err = process.Err();
    }
    return result;
}

std::string Shell(const std::string& command) {
    std::string out;
    // The deleter waits for the command and drops its exit status, so callers can judge only by
    // the text.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

std::string DemoPath() {
    return std::string(BINARY_ROOT) + "/bin/platform-demo";
}

} // namespace platform::e2e
