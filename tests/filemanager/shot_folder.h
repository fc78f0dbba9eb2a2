// A folder of one test's own for the screenshots it writes: made with mkdtemp under the test
// temporary directory and removed with the shots in it when the test ends, so no run leaves
// files behind or meets another run's.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace norp::testing {

class ShotFolder {
public:
    explicit ShotFolder(const std::string& name) {
        std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "no folder " << pattern;
    }
    ~ShotFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ShotFolder(const ShotFolder&) = delete;
    ShotFolder& operator=(const ShotFolder&) = delete;

    // The path of a shot in the folder (empty when the folder could not be made: writing
    // there fails, and the test with it).
    std::string File(const std::string& name) const {
        return path_.empty() ? std::string() : (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

} // namespace norp::testing
