// Copying whole trees with the copy engine against `cp -r --preserve=timestamps` in the same
// run: 10,000 files of 4 KiB, and 100 files of 10 MiB. Each iteration copies into a fresh
// target directory, which is removed outside the timing.
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "filemanager/operations/copy_streams.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares the copy engine with cp on identical source trees. A Tree gives the shape of a source,
// which Fixture creates under C: the first time it is asked for and reuses afterwards. Each pass
// then empties and recreates the directory OUT with the clock stopped, and copies the source into
// it with the clock running. The engine reaches OUT through directory nodes on D: or E:, while cp
// is given host paths, and all report bytes processed so that their throughput can be compared.
struct Tree {
    int files;
    std::size_t size;
};

// One drive map for the whole run, with the source trees made once.
class Fixture {
public:
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    // E: is D: taken case-sensitively: no case-blind name lookups on the target.
    norp::testing::ModelDrives drives{"C:=%T/c;D:=%T/d;E:[case]=%T/d"};
    norp::testing::ScriptedFileErrors errors;

    // Returns the host path of the tree and builds it only if that directory does not exist yet,
    // so repeated calls are cheap. The reference stays valid when other trees are added, because
    // std::map does not move its elements.
    const std::string& Source(const Tree& tree) {
        std::string name = "T" + std::to_string(tree.files) + "x" + std::to_string(tree.size);
        std::string host = drives.Map.Host("c/" + name);
        if (!fs::exists(host)) {
            fs::create_directories(host);
            std::vector<char> data(tree.size);
            // 131 is odd, so the low byte runs through all 256 values before repeating, beginning
            // 7, 138, 13. Every file of a tree gets this same content.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<char>(i * 131 + 7);
            for (int i = 0; i < tree.files; ++i) {
                // Ten subdirectories, so the walk goes down and back up.
                fs::path dir = fs::path(host) / ("D" + std::to_string(i % 10));
                fs::create_directories(dir);
                std::ofstream out(dir / ("F" + std::to_string(i) + ".BIN"), std::ios::binary);
                out.write(data.data(), static_cast<std::streamsize>(data.size()));
            }
        }
        names_[name] = host;
        return names_[name];
    }
    // Must build the name exactly as Source does, for example T10000x4096, because the engine
    // benchmark looks up the source node by it.
    std::string Name(const Tree& tree) {
        return "T" + std::to_string(tree.files) + "x" + std::to_string(tree.size);
    }

private:
    std::map<std::string, std::string> names_;
};

const Tree Small{10000, 4096};
const Tree Large{100, 10u << 20};

void CopyWithEngineOn(benchmark::State& state, const Tree& tree, char letter) {
    Fixture& f = Fixture::Get();
    // Called for its effect on the disk: the tree has to exist before the rescan of C: below can
    // list it.
    f.Source(tree);
    const std::string name = f.Name(tree);
    // Kept alive through the whole loop, since source is a plain pointer obtained from this root.
    auto sourceRoot = f.drives.Root('C');
    sourceRoot->Rescan(true, false);
    norp::DirectoryNode* source = sourceRoot->FindChild(name);
    // D: and E: are mapped to the same host directory, so this one path serves either letter.
    const std::string out = f.drives.Map.Host("d/OUT");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        // OUT has just been deleted and made again, so each pass takes a new root and rescans it
        // before looking up the target.
        auto targetRoot = f.drives.Root(letter);
        targetRoot->Rescan(true, false);
        norp::DirectoryNode* target = targetRoot->FindChild("OUT");
        norp::ProgressRecord progress;
        state.ResumeTiming();
        if (!target->CopyTree(source, false, progress)) state.SkipWithError("copy failed");
    }
    // The product is formed in 64 bits: three passes over the large tree come to 3,145,728,000
    // bytes, too many for a 32-bit int.
    state.SetBytesProcessed(state.iterations() * tree.files * static_cast<std::int64_t>(tree.size));
}

void CopyWithEngine(benchmark::State& state, const Tree& tree) {
    CopyWithEngineOn(state, tree, 'D');
}

void CopyWithEngineCaseTarget(benchmark::State& state, const Tree& tree) {
    CopyWithEngineOn(state, tree, 'E');
}

void CopyWithCp(benchmark::State& state, const Tree& tree) {
    Fixture& f = Fixture::Get();
    const std::string source = f.Source(tree);
    const std::string out = f.drives.Map.Host("d/OUT");
    // OUT already exists when this runs, so cp creates the source directory inside it. The
    // measured time includes starting the shell and cp.
    const std::string command = "cp -r --preserve=timestamps '" + source + "' '" + out + "/'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * tree.files * static_cast<std::int64_t>(tree.size));
}

BENCHMARK_CAPTURE(CopyWithEngine, files10000x4KiB, Small)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(CopyWithEngineCaseTarget, files10000x4KiB, Small)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(CopyWithCp, files10000x4KiB, Small)->Unit(benchmark::kMillisecond)->Iterations(5);
// Each pass moves 1,000 MiB, against about 39 MiB for the small tree, hence fewer passes.
BENCHMARK_CAPTURE(CopyWithEngine, files100x10MiB, Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(CopyWithEngineCaseTarget, files100x10MiB, Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(CopyWithCp, files100x10MiB, Large)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
