// Runs a program with extra environment, its output caught in files, with a time limit; and
// a shell command's output. For the platform's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform::e2e {

struct RunResult {
    int exitCode = -1; // -1: killed at the time limit, or did not start
    std::string out, err;
};

// Fails the test when the run's standard error holds a sanitizer or undefined-behaviour report
// (a sanitizer build of the program writes them there).
inline void ExpectNoSanitizerReport(const RunResult& r) {
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

// Starts `argv` with the environment `env` ("NAME=value", replacing the test's own for those
// names; "NAME" alone removes it); waits at most `limit`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     std::chrono::seconds limit);

// A process left running until Stop (or the destructor) kills it.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Background(); // kills the process if it still runs, removes the output files
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    int Pid() const { return pid_; }
    // Waits at most `limit` for the exit; -1 when it did not end.
    int Wait(std::chrono::milliseconds limit);
    void Stop();
    std::string Out() const;
    std::string Err() const;

private:
    int pid_ = -1;
    int exitCode_ = -1;
    std::string outFile_, errFile_;
};

// The standard output of `/bin/sh -c command`.
std::string Shell(const std::string& command);
std::string DemoPath();

} // namespace platform::e2e
