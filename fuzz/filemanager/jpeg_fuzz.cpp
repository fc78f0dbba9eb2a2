// libFuzzer target: the JPEG loader (source manager, error exit, pixel budget, quantisation)
// on arbitrary bytes must never crash, leak, read out of bounds or take more memory than the
// budget allows.
#include "filemanager/viewers/jpeg_image.h"
#include "kit/core/memory_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::MemoryBudget budget(4u << 20); // small, so the fuzzer stays fast
    kit::MemoryStream stream(std::span<const std::uint8_t>(data, size));
    auto bitmap = norp::OpenJpegStream(stream, 0x18, 0x8E, &budget);
    if (bitmap != nullptr && bitmap->Status == kit::BitmapOk) {
        // Touch every row the decoder wrote.
        volatile std::uint8_t sum = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            sum = static_cast<std::uint8_t>(sum + bitmap->Row(y)[bitmap->Width() - 1]);
    }
    return 0;
}
