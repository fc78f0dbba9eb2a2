// The file-system model over big directories: a file list of 100,000 entries in reading order
// and sorted by name (one sort against a placement for each item), and a rescan of 5,000
// subdirectories.
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace norp;

namespace {

// Four benchmarks run on one fixture, a temporary drive with a directory of files and a directory
// of subdirectories, built on first use and then kept until the program ends. Listing and
// rescanning go through the fixture's directory nodes and check the count on every pass, so a
// wrong result is reported and not just timed. The two sorting benchmarks read the list once
// before the timing and then build a sorted list from copies of its items.
const int FileCount = bench::Sized(100000, 500);
const int DirCount = bench::Sized(5000, 50);

// Members are destroyed in reverse order, so the node tree under root goes before the drive map it
// was read from. files and dirs are plain pointers found through root and are of use only while it
// lives.
struct Fixture {
    platform::dos::ScopedDriveMap map{"C:=%T/c"};
    std::unique_ptr<DirectoryNode> root;
    DirectoryNode* files = nullptr;
    DirectoryNode* dirs = nullptr;

    Fixture() {
        map.MakeHostDir("c/files");
        map.MakeHostDir("c/dirs");
        char name[64];
        // 7919 shares no factor with 100,000 or 500, so each i gives a different number and no
        // name comes twice: i = 1 gives 7919, i = 13 gives 102,947 % 100,000 = 2947. The largest
        // product, 99,999 * 7919, is about 792 million and fits an int.
        for (int i = 0; i < FileCount; ++i) {
            // Names out of order, so the sorted list has work to do.
            std::snprintf(name, sizeof name, "%s/f%06d.dat", map.Host("c/files").c_str(),
                          (i * 7919) % FileCount);
            int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        for (int i = 0; i < DirCount; ++i) {
            std::snprintf(name, sizeof name, "%s/d%05d", map.Host("c/dirs").c_str(), i);
            ::mkdir(name, 0755);
        }
        kit::DriveFactory = NewDosDrive;
        kit::InitDosLayer();
        root = DosDriveFor("C:")->NewRootDirectory(MaskAllDirectories);
        root->Rescan(true, false);
        files = root->FindChild("files");
        dirs = root->FindChild("dirs");
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void ListFilesInReadingOrder(benchmark::State& state) {
    DirectoryNode* dir = TheFixture().files;
    for (auto _ : state) {
        auto list = dir->ListFiles("*.*", AllFilesMask);
        if (!list || list->Count() != FileCount) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// The file list's way: read, then place every item by name.
void SortByNameWithOneSort(benchmark::State& state) {
    auto read = TheFixture().files->ListFiles("*.*", AllFilesMask);
    for (auto _ : state) {
        std::vector<std::unique_ptr<FileItem>> items;
        // Each pass needs items of its own, since the vector hands them over to the list. The
        // copying is inside the timing here and in the one-by-one benchmark alike.
        for (int i = 0; i < read->Count(); ++i)
            items.push_back(std::make_unique<FileItem>(*read->ItemAt(i), nullptr));
        FileItemList list(30, 10, SortByName, false);
        list.AddAll(std::move(items));
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void SortByNameOneAddEach(benchmark::State& state) {
    auto read = TheFixture().files->ListFiles("*.*", AllFilesMask);
    for (auto _ : state) {
        FileItemList list(30, 10, SortByName, false);
        for (int i = 0; i < read->Count(); ++i)
            list.Add(std::make_unique<FileItem>(*read->ItemAt(i), nullptr));
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void RescanSubdirectories(benchmark::State& state) {
    DirectoryNode* dir = TheFixture().dirs;
    for (auto _ : state) {
        dir->Rescan(true, false);
        // The same node is rescanned on every pass, so this also shows whether old children are
        // replaced: if they were kept beside the new ones, the second pass would count 10,000.
        if (dir->ChildCount() != DirCount) state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * DirCount);
}

} // namespace

BENCHMARK(ListFilesInReadingOrder)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(0.5));
BENCHMARK(SortByNameWithOneSort)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(0.5));
// One fixed pass in place of a minimum time: it already makes 100,000 separate Add calls.
BENCHMARK(SortByNameOneAddEach)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RescanSubdirectories)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(0.5));
