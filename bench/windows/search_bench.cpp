// The file search over 200,000 files in 20,000 directories, against `find -iname` on the same
// tree in the same run. The search window walks step by step as the idle passes drive it;
// find lists the same files.
#include "filemanager/windows/search_window.h"
#include "kit/controls/static_text.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 200 directories of 100 subdirectories each (some with an extension, some hidden), ten
// files in every subdirectory, one of which matches "*.txt".
const int TopDirs = bench::Sized(200, 4), SubDirs = bench::Sized(100, 10), FilesPerDir = 10;
const int MatchingFiles = TopDirs * SubDirs;

platform::dos::ScopedDriveMap& Map() {
    static std::unique_ptr<platform::dos::ScopedDriveMap> map = [] {
        auto m = std::make_unique<platform::dos::ScopedDriveMap>("C:=%T/c");
        const std::string root = m->Host("c/tree");
        ::mkdir(root.c_str(), 0755);
        char path[512];
        for (int t = 0; t < TopDirs; ++t) {
            std::snprintf(path, sizeof path, "%s/top%03d", root.c_str(), t);
            ::mkdir(path, 0755);
            for (int s = 0; s < SubDirs; ++s) {
                const char* form = s % 10 == 0   ? "%s/top%03d/.sub%02d"
                                   : s % 10 == 1 ? "%s/top%03d/sub%02d.d"
                                                 : "%s/top%03d/sub%02d";
                std::snprintf(path, sizeof path, form, root.c_str(), t, s);
                ::mkdir(path, 0755);
                const std::size_t dirLength = std::strlen(path);
                for (int f = 0; f < FilesPerDir; ++f) {
                    std::snprintf(path + dirLength, sizeof path - dirLength,
                                  f == 0 ? "/Notes%d.TXT" : "/data%d.dat", f);
                    const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    if (fd >= 0) ::close(fd);
                    path[dirLength] = '\0';
                }
            }
        }
        return m;
    }();
    return *map;
}

void SearchWindowWalk(benchmark::State& state) {
    Map();
    for (auto _ : state) {
        norp::SearchWindow window(kit::Rect::FromSize(0, 0, 560, 384), "File Search");
        window.CountersText = window.Insert(std::make_unique<kit::FormattedText>(
            kit::Rect::FromSize(384, 32, 160, 36), "Files found: %d\rDirs searched: %d"));
        window.FoundList = window.Insert(std::make_unique<norp::FoundFileList>(
            kit::Rect::FromSize(16, 100, 512, 212), 1, nullptr));
        // As the search command hands it over: absolute, in the names' own spelling.
        std::string start;
        kit::NormalizePath("C:\\TREE", kit::PathExists, start);
        window.SetCriteria("*.txt", start);
        while (window.Walking())
            window.IdleWork();
        if (window.FilesFound != MatchingFiles) state.SkipWithError("wrong number of files");
        benchmark::DoNotOptimize(window.DirsSearched);
    }
    state.SetItemsProcessed(state.iterations() * TopDirs * SubDirs * FilesPerDir);
}

void FindIname(benchmark::State& state) {
    const std::string cmd =
        "find '" + Map().Host("c/tree") + "' -type f -iname '*.txt' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("find failed");
    state.SetItemsProcessed(state.iterations() * TopDirs * SubDirs * FilesPerDir);
}

} // namespace

BENCHMARK(SearchWindowWalk)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(3.0))
    ->UseRealTime();
BENCHMARK(FindIname)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(3.0))->UseRealTime();
