// A directory of 100,000 entries read through find first/next, against its peers in the same
// run: the same work done in plain C (getdents64, then fstatat and the attribute-store read of
// every entry on as many threads as the services use) for a first listing by services made
// afresh, and `ls -f` for a listing again by the same services. Run it pinned, for example
// `taskset -c 0-7 build/bench/dos_listing_bench`; the pairs report the median and minimum of
// the ratios ours/peer.
#include "bench/bench_size.h"
#include "bench/paired_figures.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace platform::dos;

namespace {

const int EntryCount = bench::Sized(100000, 300);
const int Pairs = bench::Sized(15, 1);

ScopedDriveMap& Map() {
    static std::unique_ptr<ScopedDriveMap> map = [] {
        auto m = std::make_unique<ScopedDriveMap>("C:=%T/c");
        std::string dir = m->Host("c/big");
        m->MakeHostDir("c/big");
        for (int i = 0; i < EntryCount; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/file%06d.dat", dir.c_str(), i);
            int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        // The services remember only what was over 1 s old when they read it.
        std::this_thread::sleep_for(std::chrono::milliseconds(bench::Sized(2100, 0)));
        return m;
    }();
    return *map;
}

// The threads the services read entries on: one for each processor this program may run on,
// at most 8 (as the services count them).
unsigned Workers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned n = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : 1;
    return std::clamp(n, 1u, 8u);
}

bool ListOnce(FileServices& dos) {
    Search s;
    SearchRec r;
    std::size_t n = 0;
    for (Err e = dos.FindFirst("C:\\BIG\\*.*", 0x37, s, r); e == 0; e = dos.FindNext(s, r))
        ++n;
    benchmark::DoNotOptimize(n);
    return n == std::size_t(EntryCount) + 2; // with "." and ".."
}

std::unique_ptr<DosServices> FreshServices() {
    DriveMap map;
    std::string error;
    if (!ParseDriveMap("C:=" + Map().Host("c"), "/", "/", map, error)) return nullptr;
    return std::make_unique<DosServices>(std::move(map));
}

// ---- The peers ------------------------------------------------------------------------------

// The same system calls in C: the names by getdents64, then the lstat and the attribute-store
// read of every entry spread over `threads` threads. False when the directory cannot be read.
bool PlainListing(const std::string& dir, unsigned threads) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> names; // NUL-ended names one after the other
    std::vector<std::size_t> starts;
    char buffer[32768];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* de = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += de->d_reclen;
            const std::size_t length = std::strlen(de->d_name);
            starts.push_back(names.size());
            names.insert(names.end(), de->d_name, de->d_name + length + 1);
        }
    }
    struct XattrArgs {
        std::uint64_t value;
        std::uint32_t size, flags;
    };
    auto work = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const char* name = names.data() + starts[i];
            struct stat st;
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            char value[16];
            XattrArgs args{std::uint64_t(reinterpret_cast<std::uintptr_t>(value)), sizeof value, 0};
            ::syscall(464 /* getxattrat */, fd, name, AT_SYMLINK_NOFOLLOW, "user.DOSATTRIB", &args,
                      sizeof args);
        }
    };
    std::vector<std::thread> pool;
    const std::size_t share = (starts.size() + threads - 1) / threads;
    for (unsigned t = 0; t < threads; ++t) {
        const std::size_t from = std::min(starts.size(), t * share);
        pool.emplace_back(work, from, std::min(starts.size(), from + share));
    }
    for (std::thread& t : pool)
        t.join();
    ::close(fd);
    return true;
}

// `ls -f DIR` with its output to /dev/null, started without a shell.
bool LsF(const std::string& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "ls", flag = "-f", path = dir;
    char* argv[] = {program.data(), flag.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return r == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// ---- Pairs ----------------------------------------------------------------------------------

// A first listing by services made afresh (nothing known of the directory; making and ending
// the services stays outside the figure) against the same work in C.
void FirstListingAgainstC(benchmark::State& state) {
    const std::string dir = Map().Host("c/big");
    const unsigned threads = Workers();
    bench::RunPairs(
        state, Pairs,
        [&] {
            auto dos = FreshServices();
            if (!dos) return -1.0;
            bool ok = true;
            const double t = bench::SecondsOf([&] { ok = ListOnce(*dos); });
            return ok ? t : -1.0;
        },
        [&] {
            bool ok = true;
            const double t = bench::SecondsOf([&] { ok = PlainListing(dir, threads); });
            return ok ? t : -1.0;
        });
    state.counters["threads"] = threads;
}

// A listing again by the same services, as the file manager rereads a directory, against
// `ls -f`.
void SecondListingAgainstLs(benchmark::State& state) {
    const std::string dir = Map().Host("c/big");
    auto dos = FreshServices();
    if (!dos || !ListOnce(*dos)) {
        state.SkipWithError("the first listing failed");
        return;
    }
    bench::RunPairs(
        state, Pairs,
        [&] {
            bool ok = true;
            const double t = bench::SecondsOf([&] { ok = ListOnce(*dos); });
            return ok ? t : -1.0;
        },
        [&] {
            bool ok = true;
            const double t = bench::SecondsOf([&] { ok = LsF(dir); });
            return ok ? t : -1.0;
        });
}

// Each on its own, repeated: the same services for every listing; services made afresh for
// every listing; the C peer; `ls -f`.
void FindFirstNext(benchmark::State& state) {
    FileServices& dos = Map().Services();
    for (auto _ : state)
        if (!ListOnce(dos)) state.SkipWithError("wrong entry count");
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void FindFirstNextFresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto dos = FreshServices();
        state.ResumeTiming();
        if (!dos || !ListOnce(*dos)) state.SkipWithError("wrong entry count");
        state.PauseTiming();
        dos.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void PlainC(benchmark::State& state) {
    const std::string dir = Map().Host("c/big");
    const unsigned threads = Workers();
    for (auto _ : state)
        if (!PlainListing(dir, threads)) state.SkipWithError("cannot read the directory");
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void LsFAlone(benchmark::State& state) {
    const std::string dir = Map().Host("c/big");
    for (auto _ : state)
        if (!LsF(dir)) state.SkipWithError("ls failed");
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

} // namespace

BENCHMARK(FirstListingAgainstC)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SecondListingAgainstLs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindFirstNext)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(1.0))
    ->UseRealTime();
BENCHMARK(FindFirstNextFresh)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(1.0))
    ->UseRealTime();
BENCHMARK(PlainC)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(1.0))->UseRealTime();
BENCHMARK(LsFAlone)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(1.0))->UseRealTime();
