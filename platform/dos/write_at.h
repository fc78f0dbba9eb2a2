// Writing a whole buffer at an offset of a host file, through interrupted and short writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::dos {

// What WriteAllAt returns when a write took no byte without an error (a full device).
constexpr int WriteMadeNoProgress = -1;

// Writes bytes of data at offset of fd, retrying interrupted and short writes: 0 when all were
// written, else the errno of the failed write or WriteMadeNoProgress.
int WriteAllAt(int fd, const void* data, std::size_t bytes, std::uint64_t offset);

} // namespace platform::dos
