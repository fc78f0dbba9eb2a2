// Test support: a ProcessRunner that records each request and the order of hook calls, and
// answers with scripted results instead of starting anything.
#pragma once

#include "platform/dos/process.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::dos {

class RecordingRunner : public ProcessRunner {
public:
    struct Scripted {
        int exitCode = 0;
        int signal = 0;      // when not 0: the child "died" of it (exit code 128 + signal)
        int spawnErrno = 0;  // when not 0: the start "failed" with it
        std::function<void(const ExecRequest&)> sideEffect = nullptr; // what the child would do
    };

    ExecResult Run(const ExecRequest& request) override;
    void WaitForKey() override;

    // Results for the next runs, in order; when used up, exit code 0.
    void Push(Scripted result) { script_.push_back(std::move(result)); }

    // Hooks that record "suspend" and "resume" into Events(), for ExecProgram.
    ExecHooks Hooks();

    std::vector<ExecRequest> requests;
    std::vector<std::string> events; // "suspend", "run", "key", "resume" in order

private:
    std::deque<Scripted> script_;
};

} // namespace platform::dos
