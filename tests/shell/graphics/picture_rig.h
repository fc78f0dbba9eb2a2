// Support for the PCX, GIF and BMP-writer tests: a machine in a mode with the mode-selection
// module's pixel format set, a temporary start-up directory for picture files, the fixtures,
// and ImageMagick as the peer reader of pictures.
#pragma once

#include "test_rig.h"

#include "platform/input/program_end.h"
#include "shell/graphics/mode_select.h"
#include "shell/graphics/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace wenlo::testing {

namespace fs = std::filesystem;

inline fs::path FixturePath(const std::string& name) {
    return fs::path(SOURCE_ROOT) / "tests/shell/graphics/fixtures" / name;
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A directory of its own for each test, removed at the end.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("pictures-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A machine whose start-up directory is `dir`, in a mode of `bits`, with the module's pixel
// format selected as the shell selects it.
struct PictureRig {
    Rig Base;
    Svga Module;

    PictureRig(const fs::path& dir, uint8_t bits) : PictureRig(dir, bits, {}, Rig::ModeFor(bits)) {}
    PictureRig(const fs::path& dir, uint8_t bits, std::vector<platform::VbeModeEntry> modes,
               uint16_t mode)
        : Base(Config(dir, std::move(modes)), mode, bits), Module(Base.Core) {
        Module.SelectPixelFormat(bits);
    }
    GraphicsCore& Core() { return Base.Core; }
    platform::Machine& Machine() { return Base.Machine; }
    uint32_t Pixel(int x, int y) { return Base.Pixel(x, y); }
    PixelFormat Format() { return Base.Core.Format(); }

    static platform::MachineConfig Config(const fs::path& dir,
                                          std::vector<platform::VbeModeEntry> modes) {
        platform::MachineConfig config;
        if (!modes.empty()) config.modes = std::move(modes);
        config.videoMemoryKb = 4096;
        config.dosOptions.startDirectory = dir.string();
        return config;
    }
};

// Runs `call`; the exit code when it ended the program, -1 when it returned.
template <class Call> int ExitCodeOf(Call&& call) {
    try {
        call();
    } catch (const platform::ProgramEnded& ended) {
        return ended.code;
    }
    return -1;
}

// Output of a shell command (stdout only); empty when it cannot run.
inline std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}

// The first frame of a picture as ImageMagick reads it: 8-bit red, green, blue per pixel.
inline std::vector<uint8_t> ImageMagickRgb(const fs::path& picture) {
    const std::string out =
        CommandOutput("convert '" + picture.string() + "[0]' -depth 8 rgb:- 2>/dev/null");
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Writes a binary PPM of width x height red, green, blue triples.
inline void WritePpm(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

// ImageMagick's count of differing pixels between two pictures; -1 when it cannot compare.
inline long ImageMagickDifference(const fs::path& a, const fs::path& b) {
    const std::string out =
        CommandOutput("compare -metric AE '" + a.string() + "' '" + b.string() + "' null: 2>&1");
    try {
        size_t used = 0;
        const long count = std::stol(out, &used);
        return used > 0 ? count : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace wenlo::testing
