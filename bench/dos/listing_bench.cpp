// A directory of 100,000 entries read through find first/next, against `ls -f` on the same
// directory in the same run.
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

void FindFirstNext(benchmark::State& state) {
    FileServices& dos = Map().Services();
    for (auto _ : state) {
        Search s;
        SearchRec r;
        std::size_t n = 0;
        for (Err e = dos.FindFirst("C:\\BIG\\*.*", 0x37, s, r); e == 0; e = dos.FindNext(s, r))
            ++n;
        if (n != std::size_t(EntryCount) + 2) // with "." and ".."
            state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(n);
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

BENCHMARK(FindFirstNext)->Unit(benchmark::kMillisecond);
BENCHMARK(LsF)->Unit(benchmark::kMillisecond);
