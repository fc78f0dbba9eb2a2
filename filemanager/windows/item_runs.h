// The entries a file list scan has read, kept as sorted runs that are merged as they pile up
// (neighbours of like size become one), a bounded slice of merging at a time, so that no
// single step of a long scan sorts or merges much and the commit only takes the result:
// O(n log n) over the scan. Equal entries come out newest first, as one sorted insertion
// each would place them.
#pragma once

#include "filemanager/fsmodel/file_item.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace norp {

class ItemRuns {
public:
    using Less = std::function<bool(const FileItem& a, const FileItem& b)>;
    // Entries one slice of merging moves at most.
    static constexpr std::size_t MergeSlice = 8192;

    void SetOrder(Less less) { less_ = std::move(less); }
    void Add(std::unique_ptr<FileItem> item) { batch_.push_back(std::move(item)); }
    // Sorts the entries added since the last batch into a run, then one slice of merging.
    void EndBatch();
    // One slice of merging what is left (the batch first made a run); true when one run or
    // none is left and nothing is being merged.
    bool MergeOnce();
    // Every entry in order; the runs are empty afterwards.
    std::vector<std::unique_ptr<FileItem>> Take();
    void Clear();
    std::size_t Size() const;

private:
    using Run = std::vector<std::unique_ptr<FileItem>>;
    // A merge of two neighbouring runs, done a slice at a time; its result goes back to the
    // place of the older one.
    struct Merging {
        Run older, newer, out;
        std::size_t i = 0, j = 0, at = 0;
    };
    // The batch, sorted, becomes the newest run.
    void SortBatch();
    // Starts merging the newest neighbours of like size (any two when all is read).
    bool StartMerge(bool all);
    // Moves up to limit entries of the running merge; true when it is done.
    bool Advance(std::size_t limit);

    Less less_;
    Run batch_;
    std::vector<Run> runs_;
    std::optional<Merging> merging_;
};

} // namespace norp
