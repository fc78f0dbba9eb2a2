// Sorted runs of scanned entries.
#include "filemanager/windows/item_runs.h"

#include <algorithm>

namespace norp {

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

void ItemRuns::EndBatch() {
    if (batch_.empty()) return;
    SortBatch();
    // One merge a batch at most, of the newest neighbours of like size: the merges a new run
    // sets off are spread over the next batches, so no single step does a cascade of them.
    for (std::size_t i = runs_.size() - 1; i > 0; --i) {
        if (runs_[i].size() < runs_[i - 1].size()) continue;
        Run newer = std::move(runs_[i]);
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
        runs_[i - 1] = Merge(std::move(runs_[i - 1]), std::move(newer));
        break;
    }
}

ItemRuns::Run ItemRuns::Merge(Run older, Run newer) const {
    if (!less_) {
        // Reading order: simply one after the other.
        for (auto& item : newer)
            older.push_back(std::move(item));
        return older;
    }
    Run out;
    out.reserve(older.size() + newer.size());
    std::size_t i = 0, j = 0;
    while (i < older.size() && j < newer.size()) {
        // On a tie the newer entry goes first.
        if (less_(*older[i], *newer[j]))
            out.push_back(std::move(older[i++]));
        else
            out.push_back(std::move(newer[j++]));
    }
    for (; i < older.size(); ++i)
        out.push_back(std::move(older[i]));
    for (; j < newer.size(); ++j)
        out.push_back(std::move(newer[j]));
    return out;
}

bool ItemRuns::MergeOnce() {
    SortBatch();
    if (runs_.size() < 2) return true;
    Run newer = std::move(runs_.back());
    runs_.pop_back();
    runs_.back() = Merge(std::move(runs_.back()), std::move(newer));
    return false;
}

std::vector<std::unique_ptr<FileItem>> ItemRuns::Take() {
    SortBatch();
    while (runs_.size() >= 2) {
        Run newer = std::move(runs_.back());
        runs_.pop_back();
        Run older = std::move(runs_.back());
        runs_.back() = Merge(std::move(older), std::move(newer));
    }
    Run all = runs_.empty() ? Run{} : std::move(runs_.front());
    runs_.clear();
    return all;
}

void ItemRuns::Clear() {
    batch_.clear();
    runs_.clear();
}

std::size_t ItemRuns::Size() const {
    std::size_t n = batch_.size();
    for (const Run& r : runs_)
        n += r.size();
    return n;
}

} // namespace norp
