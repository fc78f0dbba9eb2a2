// A tree window's file list over a directory of 100,000 files: read step by step and sorted
// by name into the pane, against `ls -l` on the same directory in the same run; and the pane's
// longest single idle step while it lists (counter "longest_step_ms"), which includes the
// commit that sorts and measures the rows.
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/windows/file_list_pane.h"
#include "filemanager/windows/window_notices.h"
#include "kit/dos/drive.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace norp;

namespace {

const int FileCount = bench::Sized(100000, 500);

struct Fixture {
    platform::dos::ScopedDriveMap map{"C:=%T/c"};
    std::unique_ptr<DirectoryNode> root;
    std::unique_ptr<DirectoryNode> big;

    Fixture() {
        map.MakeHostDir("c/big");
        char name[96];
        for (int i = 0; i < FileCount; ++i) {
            // Names out of order, so the sort has work to do; sizes of every width.
            std::snprintf(name, sizeof name, "%s/f%06d.dat", map.Host("c/big").c_str(),
                          (i * 7919) % FileCount);
            const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (i % 10 == 0) (void)::ftruncate(fd, i);
                ::close(fd);
            }
        }
        kit::DriveFactory = NewDosDrive;
        kit::InitDosLayer();
        root = DosDriveFor("C:")->NewRootDirectory(MaskAllDirectories);
        big = DirectoryNode::Make("big", root.get(), DosDriveFor("C:"), MaskAllDirectories);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void PaneListsBigDirectory(benchmark::State& state) {
    Fixture& f = TheFixture();
    double longest = 0;
    for (auto _ : state) {
        FileListPane pane(kit::Rect{0, 0, 400, 300}, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        pane.StartScan(f.big.get());
        bool more = true;
        while (more) {
            const auto before = std::chrono::steady_clock::now();
            more = pane.ScanStep();
            const std::chrono::duration<double, std::milli> step =
                std::chrono::steady_clock::now() - before;
            longest = std::max(longest, step.count());
        }
        benchmark::DoNotOptimize(start);
        if (pane.Range != FileCount) state.SkipWithError("wrong row count");
    }
    state.counters["longest_step_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void LsL(benchmark::State& state) {
    const std::string cmd = "ls -l '" + TheFixture().map.Host("c/big") + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ls failed");
    state.SetItemsProcessed(state.iterations() * FileCount);
}

} // namespace

BENCHMARK(PaneListsBigDirectory)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(2.0))
    ->UseRealTime();
BENCHMARK(LsL)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(2.0))->UseRealTime();
