// The recording runner for tests.
#include "platform/dos/testing/recording_runner.h"

namespace platform::dos {

// Answers each run from the queue of scripted results, oldest first, and logs it in the same
// events list that WaitForKey and the hooks append to, so that one list shows the order of them
// all.
ExecResult RecordingRunner::Run(const ExecRequest& request) {
    requests.push_back(request);
    events.push_back("run");
    Scripted s;
    if (!script_.empty()) {
        s = std::move(script_.front());
        script_.pop_front();
    }
    ExecResult r;
    // A scripted start failure wins: the side effect, signal and exit code are then ignored.
    if (s.spawnErrno) {
        r.error = ErrorFromErrno(s.spawnErrno, ErrContext::Spawn);
        return r;
    }
    if (s.sideEffect)
        s.sideEffect(request);
    // Exit codes keep their low 8 bits, so 256 becomes 0; signal 9 gives 137.
    r.exitCode = s.signal ? 128 + s.signal : (s.exitCode & 0xFF);
    return r;
}

void RecordingRunner::WaitForKey() { events.push_back("key"); }

ExecHooks RecordingRunner::Hooks() {
    ExecHooks h;
    // The hooks capture this, so the runner must outlive them.
    h.beforeRun = [this] { events.push_back("suspend"); };
    h.afterRun = [this] { events.push_back("resume"); };
    return h;
}

} // namespace platform::dos
