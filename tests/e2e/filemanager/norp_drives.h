// The folders and drives of a file manager run in a test. ProgramFolder is a test's own
// temporary folder holding a copy of the built program; DriveMapIn maps C: on such a folder,
// which holds the program and is its start-up directory, and A: a diskette image in that
// folder (not made: the drive exists, its diskette does not). No run can reach the machine's
// files.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace norp::e2e {

// A folder made for one test with mkdtemp (no other test or run shares it) and removed with
// everything in it when the object goes (kept for a look when KEEP_E2E is set). It holds a
// copy of the built program and, unless told otherwise, of its resource file NORP.WKR, in the
// folder itself or in a subfolder.
class ProgramFolder {
public:
    enum class Resources { Copy, None };

    // `name` begins the folder's name; `programDir` is the subfolder for the program (the
    // folder itself when empty).
    explicit ProgramFolder(const std::string& name, const std::string& programDir = {},
                           Resources resources = Resources::Copy) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("norp-" + name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error(
                "mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        root_ = pattern;
        programDir_ = programDir.empty() ? root_ : root_ / programDir;
        std::filesystem::create_directories(programDir_);
        std::filesystem::copy_file(Built("norp"), Program());
        std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
        if (resources == Resources::Copy) CopyResources();
    }
    ~ProgramFolder() {
        if (std::getenv("KEEP_E2E") != nullptr) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }
    const std::filesystem::path& ProgramDir() const { return programDir_; }
    std::filesystem::path Program() const { return programDir_ / "norp"; }
    // The built resource file beside the program.
    void CopyResources() const {
        std::filesystem::copy_file(Built("NORP.WKR"), programDir_ / "NORP.WKR");
    }

private:
    static std::filesystem::path Built(const std::string& name) {
        return std::filesystem::path(BINARY_ROOT) / "bin" / name;
    }

    std::filesystem::path root_, programDir_;
};

inline std::string DriveMapIn(const std::filesystem::path& folder,
                              const std::string& cOptions = {}) {
    return "DOS_DRIVES=A:[1440]=" + (folder / "a.img").string() + ";C:" + cOptions + "=" +
           folder.string();
}

// The command line that starts the program with the folder as its working directory.
inline std::vector<std::string> StartIn(const std::filesystem::path& folder,
                                        const std::filesystem::path& program) {
    return {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", folder.string(), program.string()};
}

} // namespace norp::e2e
