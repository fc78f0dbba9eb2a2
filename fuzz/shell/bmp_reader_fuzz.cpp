// Fuzzes the BMP, ICO and CUR reader: the input's first bytes choose the pixel format, the kind
// of name and the drawing position, the rest is the picture file. A damaged picture may only
// draw something or end the program with the reader's message.
#include "platform/input/program_end.h"
#include "shell/graphics/bmp_reader.h"
#include "shell/graphics/platform_access.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Rig {
    std::filesystem::path Directory;
    std::unique_ptr<platform::Machine> Machine;
    std::unique_ptr<wenlo::GraphicsCore> Core;
    std::unique_ptr<wenlo::Svga> Modes;

    Rig() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bmp-reader-fuzz-XXXXXX").string();
        Directory = ::mkdtemp(pattern.data());
        platform::MachineConfig config;
        config.videoMemoryKb = 1024;
        config.emsPresent = false;
        config.dosOptions.startDirectory = Directory.string();
        Machine = std::make_unique<platform::Machine>(config);
        Core = std::make_unique<wenlo::GraphicsCore>(*Machine);
        Modes = std::make_unique<wenlo::Svga>(*Core);
    }
    ~Rig() { std::filesystem::remove_all(Directory); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    if (size < 4) return 0;
    static constexpr int16_t depths[] = {8, 15, 16, 24, 32};
    static constexpr const char* names[] = {"p.bmp", "p.ico", "p.cur", "P.BMP"};
    const std::string name = names[data[1] & 3];
    {
        std::ofstream out(rig.Directory / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 4), std::streamsize(size - 4));
    }
    const auto x = static_cast<int16_t>(static_cast<int8_t>(data[2]) * 6);
    const auto y = static_cast<int16_t>(static_cast<int8_t>(data[3]) * 5);
    try {
        rig.Modes->SetMode640x480(depths[data[0] % 5]);
        std::string file = name;
        wenlo::DrawImageFile(*rig.Modes, file, x, y);
    } catch (const platform::ProgramEnded&) {
    }
    std::filesystem::remove(rig.Directory / name);
    return 0;
}
