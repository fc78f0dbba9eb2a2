// Running the peer tools (mtools, dosfstools) on images from tests, and reading and writing the images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fat_test {

struct ShResult {
    int code = -1;
    std::string out; // standard output and error
};

// Runs a shell line (the tests' own, with paths under their temporary directory).
inline ShResult Sh(const std::string& line) {
    ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
    ShResult r;
    FILE* p = ::popen((line + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool HavePeers() {
    return Sh("command -v mdir && command -v mcopy && command -v minfo && command -v fsck.fat")
               .code == 0;
}

// The bytes of a file in an image, through mcopy.
inline std::string PeerRead(const std::string& image, const std::string& inside) {
    return Sh("mcopy -n -i '" + image + "' '" + inside + "' - 2>/dev/null").out;
}

// fsck.fat -n finds nothing wrong: exit 0, or exit 1 when every line besides the banner,
// "Checking...", "Leaving filesystem unchanged." and the summary is one of its two notices
// about the boot sector's label (a layout without an extended boot record has none there).
inline bool FsckClean(const std::string& image, std::string* why = nullptr) {
    ShResult r = Sh("fsck.fat -n '" + image + "'");
    if (why)
        *why = r.out;
    if (r.code == 0)
        return true;
    if (r.code != 1)
        return false;
    std::istringstream lines(r.out);
    std::string line;
    bool complained = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Checking", 0) == 0 ||
            line == "Leaving filesystem unchanged." ||
            (line.find(" files, ") != std::string::npos &&
             line.find(" clusters") != std::string::npos))
            continue;
        if ((line.rfind("Volume label '", 0) == 0 &&
             line.find("stored in boot sector and different.") != std::string::npos) ||
            line == "  Auto-copying volume label from root directory to boot sector." ||
            (line.rfind("Label '", 0) == 0 &&
             line.find("stored in boot sector is not valid.") != std::string::npos) ||
            line == "  Auto-removing label from boot sector.") {
            complained = true;
            continue;
        }
        return false;
    }
    return complained;
}

// 1455616 as mdir shows it: "1 455 616".
inline std::string GroupedNumber(std::uint64_t v) {
    std::string digits = std::to_string(v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

// A host file's bytes, and a host file written with bytes.
inline std::vector<std::uint8_t> ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void WriteAll(const std::string& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

} // namespace fat_test
