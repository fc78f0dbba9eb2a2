// Copies with the copy engine against the host's own `cp` in the same run: both pinned to the
// same core, in interleaved pairs (the order alternating), each into a fresh target removed
// outside the timing. For each row: the median and the minimum of the pair ratios (engine time
// over cp time), the median times, and for the sparse row the peak resident memory and the
// bytes the copy took on disk.
//
//   operations_copy_compare [--pairs=N] [--scale=F] [--rows=small,case,large,sparse] [--cpu=N]
//
// --scale multiplies the file counts and sizes. With BENCH_SMOKE=1 every row runs once at
// 0.01 of its size (the smoke run of CI, whose Google Benchmark options are ignored).
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// main reads the options, pins the process to one core and hands each row name to Bench, which
// makes the source on C: and compares the two copies of it. The engine copies inside this process
// through directory nodes, while cp runs as a child process that inherits the pinning; both fill
// in the same kind of record. The ratios are formed pair by pair, so a slow spell of the machine
// tends to touch both sides of a ratio. A failed copy ends its row without figures, and the next
// row still runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int pairs = 15;
    double scale = 1.0;
    std::vector<std::string> rows{"small", "case", "large", "sparse"};
    int cpu = -1; // -1: the last one this process may use
};

struct Run {
    double seconds = 0;
    std::uint64_t peakResident = 0; // bytes
    std::uint64_t onDisk = 0;       // bytes the target takes
};

// st_blocks counts units of 512 bytes whatever the block size of the file system, and holes take
// none. A copy that keeps the hole therefore shows about 16 KiB here, and one that writes it out
// shows the full 5 GiB.
std::uint64_t OnDisk(const fs::path& root) {
    std::uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    return total;
}

// Runs argv, pinned as this process is; its time and peak memory.
bool Spawn(const std::vector<std::string>& args, Run& run) {
    // The pointers lead into the strings of args, which outlive the call. The cast is needed
    // because posix_spawnp takes pointers to non-const char; the list must end with a null
    // pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, where getrusage for children would give the largest
    // of all those waited for so far. Linux states ru_maxrss in KiB, hence the factor 1024. The
    // time runs from before the start of the process to its end.
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakResident = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Owns the drives for the whole run, so a source made for one row is still there for a later one.
// The constructor's body runs after the members are built, so the services it installs come after
// anything they set up.
class Bench {
public:
    explicit Bench(const Options& options) : options_(options) {
        platform::dos::InstallServices(&drives_.Map.Dos()); // no fault injection in the way
    }

    void Row(const std::string& row) {
        const double s = options_.scale;
        if (row == "small" || row == "case") {
            // Both rows use the source "small" and differ only in the target's drive letter. At a
            // scale of 0.01 this gives 100 files, and never fewer than one.
            const int files = std::max(1, static_cast<int>(10000 * s));
            const std::string source = Files("small", files, 4096);
            Compare(row == "small" ? "10,000 x 4 KiB, case-blind"
                                   : "10,000 x 4 KiB, case-sensitive",
                    source, row == "small" ? 'D' : 'E', true);
        } else if (row == "large") {
            // The scale acts on the count and on the size, so the total shrinks with its square:
            // 0.01 gives one file of 104,857 bytes.
            const int files = std::max(1, static_cast<int>(100 * s));
            const std::string source =
                Files("large", files,
                      std::max<std::size_t>(4096, static_cast<std::size_t>(10485760 * s)));
            Compare("100 x 10 MiB", source, 'D', true);
        } else if (row == "sparse") {
            // The floor of 1 MiB keeps the data inside the file: written at the half, it covers
            // 524,288 to 540,672, so the length stays as set.
            const std::uint64_t size =
                std::max<std::uint64_t>(1 << 20, static_cast<std::uint64_t>(5368709120.0 * s));
            Compare("5 GiB sparse, 16 KiB data", Sparse(size), 'D', false);
        } else {
            std::fprintf(stderr, "unknown row '%s'\n", row.c_str());
        }
    }

private:
    // A source directory of count files of size bytes (made once).
    std::string Files(const std::string& name, int count, std::size_t size) {
        const std::string dir = drives_.Map.Host("c/" + name);
        if (fs::exists(dir)) return name;
        fs::create_directories(dir);
        std::vector<char> data(size);
        // 131 is odd, so the bytes run through all 256 values before repeating (7, 138, 13, ...).
        // No block is all zeros, which a copy could turn into a hole.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 131 + 7);
        for (int i = 0; i < count; ++i) {
            std::ofstream out(dir + "/F" + std::to_string(i) + ".BIN", std::ios::binary);
            out.write(data.data(), static_cast<std::streamsize>(size));
        }
        return name;
    }

    // A directory holding one sparse file: 16 KiB of data in the middle.
    std::string Sparse(std::uint64_t size) {
        const std::string dir = drives_.Map.Host("c/sparse");
        fs::create_directories(dir);
        const int fd = ::open((dir + "/SPARSE.BIN").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        std::vector<char> data(16384, 'd');
        // ftruncate sets the length without writing anything, which leaves the hole; pwrite then
        // fills 16 KiB at the half. The tests stop at the first failure, so nothing is tried on a
        // descriptor that did not open.
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
            ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(size / 2)) < 0)
            std::fprintf(stderr, "cannot make the sparse file\n");
        ::close(fd);
        return "sparse";
    }

    bool Engine(const std::string& source, char letter, Run& run) {
        const std::string out = drives_.Map.Host("d/OUT");
        // The nodes are made and rescanned anew on each call, because Compare has just removed and
        // recreated OUT. All of this stays outside the timing.
        auto sourceRoot = drives_.Root('C');
        sourceRoot->Rescan(true, false);
        norp::DirectoryNode* from = sourceRoot->FindChild(source);
        auto targetRoot = drives_.Root(letter);
        targetRoot->Rescan(true, false);
        norp::DirectoryNode* target = targetRoot->FindChild("OUT");
        if (from == nullptr || target == nullptr) return false;
        norp::ProgressRecord progress;
        // Reset directly before the copy, so that memory used earlier, such as the buffer the
        // source files were written from, does not count as the engine's peak.
        norp::testing::ResetPeakResident();
        const Clock::time_point start = Clock::now();
        const bool ok = target->CopyTree(from, false, progress);
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        run.peakResident = norp::testing::PeakResident();
        return ok;
    }

    void Compare(const char* what, const std::string& source, char letter, bool tree) {
        const std::string from = drives_.Map.Host("c/" + source);
        // D: and E: lead to the same host directory, so this one path serves both letters.
        const std::string out = drives_.Map.Host("d/OUT");
        std::vector<std::string> cp = {"cp"};
        if (tree) {
            // The "/." makes cp copy what is in the source into OUT, and not the directory itself
            // as a level below it.
            cp.insert(cp.end(), {"-r", "--preserve=timestamps", from + "/.", out + "/"});
        } else {
            cp.insert(cp.end(), {from + "/SPARSE.BIN", out + "/"});
        }
        std::vector<double> ratios, engineTimes, cpTimes;
        Run lastEngine, lastCp;
        for (int pair = 0; pair < options_.pairs; ++pair) {
            Run engine, peer;
            for (int turn = 0; turn < 2; ++turn) {
                // Each side gets one turn in every pair: in pair 0 the engine goes first, in pair
                // 1 cp does, and so on, so neither always gains from what the other left in the
                // caches.
                const bool engineTurn = (turn == 0) == (pair % 2 == 0);
                // Both sides start from an empty directory. The sync writes out what the previous
                // copy and the removal left pending, which would otherwise be charged to the next
                // copy.
                fs::remove_all(out);
                fs::create_directories(out);
                ::sync();
                const bool ok = engineTurn ? Engine(source, letter, engine) : Spawn(cp, peer);
                if (!ok) {
                    std::fprintf(stderr, "%s: the %s copy failed\n", what,
                                 engineTurn ? "engine's" : "cp");
                    return;
                }
                (engineTurn ? engine : peer).onDisk = OnDisk(out);
            }
            ratios.push_back(engine.seconds / peer.seconds);
            engineTimes.push_back(engine.seconds);
            cpTimes.push_back(peer.seconds);
            lastEngine = engine;
            lastCp = peer;
        }
        fs::remove_all(out);
        // Takes the vector by value, so sorting leaves the caller's order alone. An even count
        // takes the mean of the middle two: 1, 2, 4, 9 gives 3. It needs at least one value, which
        // main ensures by its lower limit on pairs.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::printf("%-32s pairs %2d  ratio median %.3f min %.3f  engine %.4f s  cp %.4f s", what,
                    options_.pairs, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    median(engineTimes), median(cpTimes));
        if (!tree)
            std::printf("  peak RSS engine %.1f MiB cp %.1f MiB  on disk engine %llu B cp %llu B",
                        lastEngine.peakResident / 1048576.0, lastCp.peakResident / 1048576.0,
                        static_cast<unsigned long long>(lastEngine.onDisk),
                        static_cast<unsigned long long>(lastCp.onDisk));
        std::printf("\n");
        std::fflush(stdout);
    }

    Options options_;
    // E: is D: taken case-sensitively: no case-blind name lookups on the target.
    norp::testing::ModelDrives drives_{"C:=%T/c;D:=%T/d;E:[case]=%T/d"};
    norp::testing::ScriptedFileErrors errors_;
};

bool Pin(int cpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    // No break, so the highest allowed processor wins: with 0 to 7 allowed, cpu ends as 7.
    if (cpu < 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed)) cpu = i;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Set before the arguments are read, so --pairs and --scale still override it. Here the value
    // must begin with 1.
    if (const char* smoke = std::getenv("BENCH_SMOKE"); smoke != nullptr && *smoke == '1') {
        options.pairs = 1;
        options.scale = 0.01;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_", 0) == 0) continue;
        // Gives the text after the key, or null when the argument does not begin with it.
        // "--pairs=" gives an empty string, which atoi reads as 0 and the limit below raises to 1.
        auto value = [&](const char* key) -> const char* {
            const std::size_t n = std::strlen(key);
            return arg.compare(0, n, key) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("--pairs=")) {
            options.pairs = std::max(1, std::atoi(v));
        } else if (const char* v = value("--scale=")) {
            options.scale = std::atof(v);
        } else if (const char* v = value("--cpu=")) {
            options.cpu = std::atoi(v);
        } else if (const char* v = value("--rows=")) {
            options.rows.clear();
            std::string list = v;
            // For "small,case" the first comma is at 5 and at becomes 6; then none is found, the
            // end at 10 stands in for it, and at becomes 11, which ends the loop. An empty list
            // gives one empty name, which Row reports as unknown.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                options.rows.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--pairs=N] [--scale=F] [--rows=...] [--cpu=N]\n",
                         argv[0]);
            return 2;
        }
    }
    // Done before Bench exists, since threads and processes take over the affinity of the thread
    // that starts them.
    if (!Pin(options.cpu)) std::fprintf(stderr, "cannot pin to one core; running unpinned\n");
    Bench bench(options);
    for (const std::string& row : options.rows)
        bench.Row(row);
    return 0;
}
