#include "platform/dos/host_text_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::dos {

namespace {

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReplaceHostTextFile(const std::string& fileName, std::string_view text) {
    if (fileName.empty()) return false;
    std::string temp = fileName + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
        bool ok = WriteAll(fd, text);
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), fileName.c_str()) == 0;
        if (ok) return true;
        ::unlink(temp.c_str());
    }
    // A folder we may not create in: the file itself (never through a link) if it is there.
    const int existing = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (existing < 0) return false;
    bool ok = WriteAll(existing, text);
    ok = ::close(existing) == 0 && ok;
    return ok;
}

} // namespace platform::dos
