// Failures of the host's mode changes reach the caller: a thread on which every fchmod fails
// (a seccomp filter, which holds for that thread alone) creates and closes files.
#include "platform/dos/testing/scoped_drive_map.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace platform::dos;

namespace {

// Runs body on a thread where fchmod fails with EIO; false when the filter cannot be set.
bool WithFailingFchmod(const std::function<void()>& body) {
#if defined(__x86_64__)
    constexpr std::uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t Arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    bool installed = false;
    std::thread worker([&] {
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            return;
        installed = true;
        body();
    });
    worker.join();
    return installed;
}

TEST(ModeFailures, AFileCreatedReadOnlyThatStaysWritableFailsItsClose) {
    ScopedDriveMap map{"C:=%T/c"};
    ASSERT_TRUE(map.Ok()) << map.Error();
    Err created = 1, wrote = 1, closed = 0;
    const bool ran = WithFailingFchmod([&] {
        File f;
        created = map.Services().Open("C:\\made.ro", Mode::ReadWrite, Create::CreateNew,
                                      Attr::ReadOnly, f);
        std::size_t n = 0;
        wrote = f.Write("ab", 2, n);
        closed = f.Close();
    });
    if (!ran) GTEST_SKIP() << "no seccomp filter on this host";
    ASSERT_EQ(created, 0);
    ASSERT_EQ(wrote, 0);
    EXPECT_EQ(closed, ErrCode::WriteFault);
    struct stat st {};
    ASSERT_EQ(::stat(map.Host("c/made.ro").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u) << "the file really is still writable";
}

} // namespace
