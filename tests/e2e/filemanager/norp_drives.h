// The drives of a file manager run in a test: C: on the run's own temporary folder, which
// holds the program and is its start-up directory, and A: a diskette image in that folder
// (not made: the drive exists, its diskette does not). No run can reach the machine's files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace norp::e2e {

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
