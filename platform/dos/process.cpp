// Spawning programs with posix_spawn, waiting for them, waiting for a key on the terminal,
// and the run sequence with the display giving way and coming back.
#include "platform/dos/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Runs a program as a child process and blocks until it ends. ExecProgram builds the request,
// calls beforeRun even if building failed, hands a good request to the runner, and calls afterRun
// last on success and failure alike. The wait for a key falls between the two hooks, before the
// display comes back. PosixRunner changes this process's signal handling and the terminal's mode
// only for the length of a call.
extern char** environ;

namespace platform::dos {

namespace {

Err SpawnError(int e) { return ErrorFromErrno(e, ErrContext::Spawn); }

} // namespace

ExecResult PosixRunner::Run(const ExecRequest& request) {
    ExecResult result;
    if (request.argv.empty()) {
        result.error = ErrCode::InvalidParameter;
        return result;
    }
    // The child's environment: ours with the request's changes.
    std::map<std::string, std::string> env;
    // Entries without '=' are dropped, and the map keeps one value per name, the last one seen.
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq)
            env[std::string(*e, std::size_t(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : request.envChanges) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    // These arrays point into the strings of envStrings and args, so neither vector may change
    // until posix_spawn has returned. args is a copy because the call takes non-const pointers.
    std::vector<char*> envp, argv;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = request.argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.hostCwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.hostCwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals carry over into an executed program. The child gets an empty
    // mask and default actions, or it would inherit the ignored SIGINT and SIGQUIT set just below.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Set before the spawn so that Ctrl+C, which reaches the whole foreground group, can't end
    // this process while the child runs. Both outcomes of the spawn pass through the restore at
    // the end.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = 0;
    // posix_spawn (not spawnp): argv[0] is a path and no PATH search happens.
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error number directly, so rc is what gets translated, not errno.
    if (rc != 0) {
        result.error = SpawnError(rc);
    } else {
        int status = 0;
        // A signal handled here can interrupt the wait; without the retry, status would stay 0 and
        // read as a clean exit.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child that exits with 3 gives 3; one killed by SIGKILL (9) gives 137.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status) & 0xFF;
        else if (WIFSIGNALED(status))
            result.exitCode = 128 + WTERMSIG(status);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

void PosixRunner::WaitForKey() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return; // no controlling terminal
    struct termios saved {};
    if (::tcgetattr(fd, &saved) == 0) {
        struct termios raw = saved;
        // Without ICANON a single key ends the read, with no Enter needed, and without ECHO it
        // isn't shown.
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
        char c;
        while (::read(fd, &c, 1) < 0 && errno == EINTR) {
        }
        ::tcsetattr(fd, TCSANOW, &saved);
    }
    ::close(fd);
}

Err ExecProgram(FileServices& services, ProcessRunner& runner, const ExecSpec& spec,
                const ExecHooks& hooks, int& exitCode) {
    exitCode = 0;
    ExecRequest request;
    Err e = BuildRequest(services, spec, request);
    if (hooks.beforeRun)
        hooks.beforeRun();
    if (e == ErrCode::Ok) {
        ExecResult r = runner.Run(request);
        e = r.error;
        exitCode = e == ErrCode::Ok ? r.exitCode : 0;
    }
    if (e != ErrCode::Ok || spec.waitForKey)
        runner.WaitForKey();
    if (hooks.afterRun)
        hooks.afterRun();
    return e;
}

} // namespace platform::dos
