// A directory of 100,000 entries read through find first/next, against `ls -f` on the same
// directory in the same run: once with the services' memory of earlier listings, once with
// services made afresh for every listing.
#include "platform/dos/testing/scoped_drive_map.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace platform::dos;

namespace {

constexpr int EntryCount = 100000;

ScopedDriveMap& Map() {
    static std::unique_ptr<ScopedDriveMap> map = [] {
        auto m = std::make_unique<ScopedDriveMap>("C:=%T/c");
        std::string dir = m->Host("c/big");
        m->MakeHostDir("c/big");
        for (int i = 0; i < EntryCount; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/file%06d.dat", dir.c_str(), i);
            int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        return m;
    }();
    return *map;
}

void ListOnce(benchmark::State& state, FileServices& dos) {
    Search s;
    SearchRec r;
    std::size_t n = 0;
    for (Err e = dos.FindFirst("C:\\BIG\\*.*", 0x37, s, r); e == 0; e = dos.FindNext(s, r))
        ++n;
    if (n != std::size_t(EntryCount) + 2) // with "." and ".."
        state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(n);
}

// The same services for every listing, as the file manager rereads a directory.
void FindFirstNext(benchmark::State& state) {
    FileServices& dos = Map().Services();
    for (auto _ : state)
        ListOnce(state, dos);
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

// New services for every listing: nothing is known of the directory beforehand.
void FindFirstNextFresh(benchmark::State& state) {
    std::string root = Map().Host("c");
    for (auto _ : state) {
        state.PauseTiming();
        DriveMap map;
        std::string error;
        if (!ParseDriveMap("C:=" + root, "/", "/", map, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        auto dos = std::make_unique<DosServices>(std::move(map));
        state.ResumeTiming();
        ListOnce(state, *dos);
        state.PauseTiming();
        dos.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void LsF(benchmark::State& state) {
    std::string cmd = "ls -f '" + Map().Host("c/big") + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ls failed");
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

} // namespace

BENCHMARK(FindFirstNext)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(FindFirstNextFresh)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(LsF)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
