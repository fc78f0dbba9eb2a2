// Fuzzes the PCX reader: the input's first bytes choose the pixel format, the drawing position
// and the screen size, the rest is the picture. A damaged picture may only draw something or
// end the program with the reader's message; it never reads or writes outside its buffers.
#include "platform/input/program_end.h"
#include "shell/graphics/pcx_reader.h"
#include "shell/graphics/platform_access.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Rig {
    std::unique_ptr<platform::Machine> Machine;
    std::unique_ptr<wenlo::GraphicsCore> Core;
    std::unique_ptr<wenlo::Svga> Modes;

    Rig() {
        platform::MachineConfig config;
        config.videoMemoryKb = 2048;
        config.emsPresent = false;
        Machine = std::make_unique<platform::Machine>(config);
        Core = std::make_unique<wenlo::GraphicsCore>(*Machine);
        Modes = std::make_unique<wenlo::Svga>(*Core);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    if (size < 4) return 0;
    static constexpr int16_t depths[] = {8, 15, 16, 24, 32};
    const auto x = static_cast<int16_t>(static_cast<int8_t>(data[1]) * 6);
    const auto y = static_cast<int16_t>(static_cast<int8_t>(data[2]) * 5);
    wenlo::MemoryPictureSource source({data + 4, size - 4});
    try {
        if ((data[3] & 1) != 0)
            rig.Modes->SetMode320x200(depths[data[0] % 5]);
        else
            rig.Modes->SetMode640x480(depths[data[0] % 5]);
        wenlo::DrawPcxPicture(*rig.Modes, source, x, y);
    } catch (const platform::ProgramEnded&) {
    }
    return 0;
}
