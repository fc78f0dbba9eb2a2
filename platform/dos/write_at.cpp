// Writing a whole buffer at an offset of a host file.
#include "platform/dos/write_at.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace platform::dos {

int WriteAllAt(int fd, const void* data, std::size_t bytes, std::uint64_t offset) {
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pwrite(fd, p + done, bytes - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return WriteMadeNoProgress;
        done += std::size_t(n);
    }
    return 0;
}

} // namespace platform::dos
