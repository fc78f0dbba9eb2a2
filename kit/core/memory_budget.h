// A memory budget: how many bytes the kit's growable buffers may take. Tests shrink it to
// drive the "out of memory" paths; a request past the limit fails, it never aborts.
#pragma once

#include <cstdint>
#include <limits>

namespace kit {

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit = std::numeric_limits<std::uint64_t>::max())
        : limit_(limit) {}

    // Takes bytes from the budget; false (nothing taken) when they do not fit.
    bool Reserve(std::uint64_t bytes);
    void Release(std::uint64_t bytes);

    void SetLimit(std::uint64_t limit) { limit_ = limit; }
    std::uint64_t Limit() const { return limit_; }
    std::uint64_t Used() const { return used_; }

private:
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
};

// The budget the kit uses unless it is given another one.
MemoryBudget& TheMemoryBudget();

} // namespace kit
