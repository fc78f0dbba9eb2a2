// Failures of the host's mode changes reach the caller: a thread on which the mode changes
// that make a file read-only fail (a seccomp filter, which holds for that thread alone)
// creates, closes and changes files.
#include "platform/dos/testing/scoped_drive_map.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::dos;

namespace {

// Runs body on a thread of its own where every mode change that leaves the owner without
// write permission fails with EIO, and, with asOwnerOnly, without the capabilities that pass
// by file permissions (the tests run as root); false when that thread cannot be had.
bool WithFailingReadOnlyModes(bool asOwnerOnly, const std::function<void()>& body) {
#if defined(__x86_64__)
    constexpr std::uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t Arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::vector<sock_filter> code{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The call nr whose mode is argument modeArg.
    auto failWithoutWriteBit = [&](std::uint32_t nr, int modeArg) {
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 3));
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                std::uint32_t(offsetof(seccomp_data, args) + 8 * modeArg)));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, S_IWUSR, 1, 0));
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO));
    };
    failWithoutWriteBit(__NR_fchmod, 1);
#ifdef __NR_chmod
    failWithoutWriteBit(__NR_chmod, 1);
#endif
    failWithoutWriteBit(__NR_fchmodat, 2);
    failWithoutWriteBit(452, 2); // fchmodat2
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    bool installed = false;
    std::thread worker([&] {
        if (asOwnerOnly) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (::syscall(SYS_capget, &header, data) != 0) return;
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                data[cap / 32].effective &= ~(1u << (cap % 32));
                data[cap / 32].permitted &= ~(1u << (cap % 32));
            }
            if (::syscall(SYS_capset, &header, data) != 0) return;
        }
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            return;
        installed = true;
        body();
    });
    worker.join();
    return installed;
}

bool OwnerWritable(const ScopedDriveMap& map, const std::string& rel) {
    struct stat st {};
    return ::stat(map.Host(rel).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

TEST(ModeFailures, AFileCreatedReadOnlyThatStaysWritableFailsItsClose) {
    ScopedDriveMap map{"C:=%T/c"};
    ASSERT_TRUE(map.Ok()) << map.Error();
    Err created = 1, wrote = 1, closed = 0;
    const bool ran = WithFailingReadOnlyModes(false, [&] {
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
    EXPECT_TRUE(OwnerWritable(map, "c/made.ro")) << "the file really is still writable";
}

TEST(ModeFailures, AReadOnlyFileLeftWritableByAnAttributeChangeFailsTheChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the file's store is written as its owner";
    ScopedDriveMap map{"C:=%T/c"};
    ASSERT_TRUE(map.Ok()) << map.Error();
    ASSERT_TRUE(map.WriteHostFile("c/ro.txt", "keep"));
    ASSERT_EQ(map.Services().SetAttributes("C:\\ro.txt", Attr::ReadOnly), 0);
    ASSERT_FALSE(OwnerWritable(map, "c/ro.txt"));
    Err changed = 0;
    const bool ran = WithFailingReadOnlyModes(true, [&] {
        changed = map.Services().SetAttributes("C:\\ro.txt", Attr::ReadOnly | Attr::Hidden);
    });
    if (!ran) GTEST_SKIP() << "no seccomp filter or capability change on this host";
    EXPECT_TRUE(OwnerWritable(map, "c/ro.txt")) << "the mode really was not restored";
    EXPECT_EQ(changed, ErrCode::AccessDenied);
}

} // namespace
