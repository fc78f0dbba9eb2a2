// The directory tree's longest steps on a drive of 10,110 directories (10 x 10 x 100): Alt+=
// opening every level from a collapsed root (a rescan of each directory, the rows counted
// once), the focus moved on the fully open tree (the row walk, the announcement), '-' and
// '*' on the largest branch, and the typed-letter search over every row.
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/windows/dir_tree_view.h"
#include "kit/views/group.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

using namespace norp;

namespace {

const int Top = bench::Sized(10, 2), Middle = bench::Sized(10, 2), Leaves = bench::Sized(100, 5);
constexpr std::uint16_t AltEquals = 0x8300;

struct Fixture {
    platform::dos::ScopedDriveMap map{"C:=%T/c"};
    kit::Group desk{kit::Rect{0, 0, 640, 480}};
    DirTreeView* tree = nullptr;

    Fixture() {
        map.MakeHostDir("c");
        char name[128];
        for (int a = 0; a < Top; ++a)
            for (int b = 0; b < Middle; ++b)
                for (int c = 0; c < Leaves; ++c) {
                    std::snprintf(name, sizeof name, "c/t%02d/m%02d/leaf%03d", a, b, c);
                    map.MakeHostDir(name);
                }
        kit::DriveFactory = NewDosDrive;
        kit::InitDosLayer();
        tree =
            desk.Insert(std::make_unique<DirTreeView>(kit::Rect{0, 0, 300, 400}, nullptr, nullptr));
        // Every rescan is announced to the whole desk, as in the program.
        SetChangeNotifier(&desk,
                          [](kit::View* receiver, std::uint16_t kind, std::uint16_t command,
                             void* info) { kit::SendViewMessage(receiver, kind, command, info); });
    }
    void Collapsed() { tree->SetDrive(DosDriveFor("C:")); }
    void Key(std::uint16_t code) {
        kit::Event e = kit::Event::Key(code);
        tree->HandleKey(e);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void ExpandAllLevels(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Collapsed();
        state.ResumeTiming();
        f.Key(AltEquals);
        benchmark::DoNotOptimize(f.tree->Range);
    }
    state.counters["rows"] = f.tree->Range;
}
BENCHMARK(ExpandAllLevels)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(0.5));

void FocusMoveOnTheOpenTree(benchmark::State& state) {
    Fixture& f = TheFixture();
    f.Collapsed();
    f.Key(AltEquals);
    const std::int32_t last = f.tree->Range - 1;
    for (auto _ : state) {
        f.tree->MoveFocusTo(last);
        f.tree->MoveFocusTo(last - 1);
    }
}
BENCHMARK(FocusMoveOnTheOpenTree)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinSeconds(0.5));

void CollapseAndExpandTheLargestBranch(benchmark::State& state) {
    Fixture& f = TheFixture();
    f.Collapsed();
    f.Key(AltEquals);
    f.tree->MoveFocusTo(1); // t00 with its 1,010 directories
    for (auto _ : state) {
        f.Key('-');
        f.Key('*');
    }
}
BENCHMARK(CollapseAndExpandTheLargestBranch)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(0.5));

void TypedSearchToTheLastRow(benchmark::State& state) {
    Fixture& f = TheFixture();
    f.Collapsed();
    f.Key(AltEquals);
    for (auto _ : state) {
        f.tree->MoveFocusTo(0);
        f.Key(0x1E7A); // 'z' matches nothing: every row is walked
    }
}
BENCHMARK(TypedSearchToTheLastRow)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinSeconds(0.5));

} // namespace

BENCHMARK_MAIN();
