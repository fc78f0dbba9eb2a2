// Sorted runs of scanned entries, merged a slice at a time.
#include "filemanager/windows/item_runs.h"

#include <algorithm>
#include <limits>

namespace norp {

// Builds one sorted list out of entries that arrive in batches, doing the work in small steps.
// EndBatch sorts a batch into a run and spends one slice on merging; MergeOnce continues after the
// last batch, and Take finishes at once whatever is left. The order of runs_ is oldest to newest,
// and ties are settled by it, so a merged run goes back to the index of its older half. While a
// merge is open its two runs live in merging_ and not in runs_, so Size, Take and Clear must look
// there too.
void ItemRuns::SortBatch() {
    if (batch_.empty()) return;
    Run run = std::move(batch_);
    batch_.clear();
    if (less_) {
        // Reversed before a stable sort: among equals the newest comes first.
        std::reverse(run.begin(), run.end());
        std::stable_sort(run.begin(), run.end(),
                         [this](const auto& a, const auto& b) { return less_(*a, *b); });
    }
    runs_.push_back(std::move(run));
}

bool ItemRuns::StartMerge(bool all) {
    for (std::size_t k = runs_.size(); k-- > 1;) {
        // Sizes 100, 40, 30 start nothing; 100, 40, 40 merge the last two into 80, which then
        // waits behind the 100.
        if (!all && runs_[k].size() < runs_[k - 1].size()) continue;
        Merging m;
        m.older = std::move(runs_[k - 1]);
        m.newer = std::move(runs_[k]);
        m.out.reserve(m.older.size() + m.newer.size());
        m.at = k - 1;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k - 1),
                    runs_.begin() + static_cast<std::ptrdiff_t>(k + 1));
        merging_ = std::move(m);
        return true;
    }
    return false;
}

bool ItemRuns::Advance(std::size_t limit) {
    Merging& m = *merging_;
    std::size_t moved = 0;
    while (moved < limit && m.i < m.older.size() && m.j < m.newer.size()) {
        // On a tie the newer entry goes first; reading order keeps the older first.
        if (!less_ || less_(*m.older[m.i], *m.newer[m.j]))
            m.out.push_back(std::move(m.older[m.i++]));
        else
            m.out.push_back(std::move(m.newer[m.j++]));
        ++moved;
    }
    for (; moved < limit && m.i < m.older.size(); ++moved)
        m.out.push_back(std::move(m.older[m.i++]));
    for (; moved < limit && m.j < m.newer.size(); ++moved)
        m.out.push_back(std::move(m.newer[m.j++]));
    if (m.i < m.older.size() || m.j < m.newer.size()) return false;
    // The index still holds after several slices, because runs added meanwhile go to the end.
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(m.at), std::move(m.out));
    merging_.reset();
    return true;
}

void ItemRuns::EndBatch() {
    SortBatch();
    if (!merging_ && !StartMerge(false)) return;
    Advance(MergeSlice);
}

bool ItemRuns::MergeOnce() {
    SortBatch();
    // The slice that finishes the last merge still returns false; the next call finds nothing to
    // start and returns true.
    if (!merging_ && !StartMerge(true)) return true;
    Advance(MergeSlice);
    return false;
}

std::vector<std::unique_ptr<FileItem>> ItemRuns::Take() {
    SortBatch();
    while (merging_ || StartMerge(true))
        Advance(std::numeric_limits<std::size_t>::max());
    Run all = runs_.empty() ? Run{} : std::move(runs_.front());
    runs_.clear();
    return all;
}

void ItemRuns::Clear() {
    batch_.clear();
    runs_.clear();
    merging_.reset();
}

std::size_t ItemRuns::Size() const {
    std::size_t n = batch_.size();
    for (const Run& r : runs_)
        n += r.size();
    // Slots before i and j are already moved out: 4 in out, 5 older with i at 3 and 4 newer with j
    // at 1 make 4 + 2 + 3 = 9.
    if (merging_)
        n += merging_->out.size() + (merging_->older.size() - merging_->i) +
             (merging_->newer.size() - merging_->j);
    return n;
}

} // namespace norp
