// A memory budget for the kit's growable buffers.
#include "kit/core/memory_budget.h"

namespace kit {

bool MemoryBudget::Reserve(std::uint64_t bytes) {
    if (bytes > limit_ || used_ > limit_ - bytes) return false;
    used_ += bytes;
    return true;
}

void MemoryBudget::Release(std::uint64_t bytes) {
    used_ = bytes > used_ ? 0 : used_ - bytes;
}

MemoryBudget& TheMemoryBudget() {
    static MemoryBudget budget;
    return budget;
}

} // namespace kit
