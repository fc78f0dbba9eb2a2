// The entries a file list scan has read, kept as sorted runs that are merged as they pile up
// (two runs of like size become one), so that no single step of a long scan sorts much and
// the commit only merges what is left: O(n log n) over the scan, O(n) at its end. Equal
// entries come out newest first, as one sorted insertion each would place them.
#pragma once

#include "filemanager/fsmodel/file_item.h"

#include <functional>
#include <memory>
#include <vector>

namespace norp {

class ItemRuns {
public:
    using Less = std::function<bool(const FileItem& a, const FileItem& b)>;

    void SetOrder(Less less) { less_ = std::move(less); }
    void Add(std::unique_ptr<FileItem> item) { batch_.push_back(std::move(item)); }
    // Sorts the entries added since the last batch into a run and merges the newest two
    // runs when they are of like size.
    void EndBatch();
    // Merges the two newest runs (the batch first made one); true when there was nothing left
    // to merge.
    bool MergeOnce();
    // Every entry in order; the runs are empty afterwards.
    std::vector<std::unique_ptr<FileItem>> Take();
    void Clear();
    std::size_t Size() const;

private:
    using Run = std::vector<std::unique_ptr<FileItem>>;
    // The batch, sorted, becomes the newest run.
    void SortBatch();
    // older before newer in reading order; ties go to newer first.
    Run Merge(Run older, Run newer) const;

    Less less_;
    Run batch_;
    std::vector<Run> runs_;
};

} // namespace norp
