// libFuzzer target: the PCX reader on arbitrary bytes must never crash, read out of bounds
// or take more memory than the pixel budget allows; whatever it accepts is also drawn.
#include "kit/core/memory_stream.h"
#include "kit/gfx/draw_context.h"
#include "kit/gfx/pcx_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::MemoryBudget budget(4u << 20); // small, so the fuzzer stays fast
    kit::MemoryStream stream(std::span<const std::uint8_t>(data, size));
    auto bitmap = kit::OpenBitmapStream(stream, [&budget] {
        return std::unique_ptr<kit::Bitmap>(std::make_unique<kit::PcxBitmap>(&budget));
    });
    if (bitmap != nullptr && bitmap->Status == kit::BitmapOk) {
        kit::Bitmap target;
        if (target.Allocate(64, 48) == kit::BitmapOk) {
            kit::DrawContext ctx(target);
            ctx.DrawImage({-3, -2}, *bitmap, kit::ImageTransparent);
        }
    }
    return 0;
}
