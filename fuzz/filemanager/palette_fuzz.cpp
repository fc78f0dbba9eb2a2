// Fuzzes the palette-file reader: any bytes as a ".wkp" file. A file is either refused with a
// status or read whole; what was read writes back to bytes that read the same again.
#include "filemanager/app/palette_file.h"
#include "kit/core/memory_stream.h"
#include "kit/core/stream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kit::SystemColorSet current = kit::DefaultStandardColors16();
    kit::MemoryStream in(std::span<const std::uint8_t>(data, size));
    kit::SystemColorSet colors{};
    std::string scheme;
    const int status = norp::ParsePaletteFile(in, current, colors, scheme);
    if (status != kit::StreamOk) {
        if (!scheme.empty()) __builtin_trap(); // a refused file gives no scheme
        return 0;
    }
    if (scheme.size() > kit::ColorScheme::MaxLength) __builtin_trap();
    for (int i = 0; i < kit::SystemColorCount; ++i)
        if (colors[i].Flags != current[i].Flags) __builtin_trap();

    const std::string again = norp::MakePaletteFile(colors, scheme);
    kit::MemoryStream back(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(again.data()), again.size()));
    kit::SystemColorSet colors2{};
    std::string scheme2;
    if (norp::ParsePaletteFile(back, current, colors2, scheme2) != kit::StreamOk ||
        colors2 != colors || scheme2 != scheme)
        __builtin_trap();
    return 0;
}
