// BMP writing: header, DAC colour table, and rows read from the target bottom-up and
// converted to 8-bit indices or blue, green, red bytes.
#include "shell/graphics/bmp_writer.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/picture_file.h"
#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wenlo {

namespace {

constexpr uint32_t HeaderSize = 54;
constexpr uint32_t ColourTableSize = 1024;

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// The stored pixels of `count` pixels of row y from x on; pixels outside the target are 0.
void ReadTargetRow(GraphicsCore& core, int32_t y, int32_t x, uint32_t count,
                   std::vector<uint8_t>& out) {
    out.assign(size_t(count) * core.State().BytesPerPixel, 0);
    if (y < 0 || y > INT16_MAX || x > INT16_MAX) return;
    const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, INT16_MAX);
    ReadRow(core, int16_t(y), int16_t(x), int16_t(last), out);
}

// One stored pixel as blue, green, red bytes, by pixel format index.
void ToBgr(int16_t formatIndex, const uint8_t* pixel, uint8_t* bgr) {
    const uint32_t p = pixel[0] | uint32_t{pixel[1]} << 8;
    switch (formatIndex) {
    case 1: // 15 bits
        bgr[0] = static_cast<uint8_t>((p & 0x1F) * 8);
        bgr[1] = static_cast<uint8_t>((p & 0x3E0) / 4);
        bgr[2] = static_cast<uint8_t>((p & 0x7C00) / 128);
        return;
    case 2: // 16 bits
        bgr[0] = static_cast<uint8_t>((p & 0x1F) * 8);
        bgr[1] = static_cast<uint8_t>((p & 0x7E0) / 8);
        bgr[2] = static_cast<uint8_t>((p & 0xF800) / 256);
        return;
    default: // 24 and 32 bits: the first three bytes are blue, green, red
        std::memcpy(bgr, pixel, 3);
        return;
    }
}

bool WriteBmp(Svga& svga, const std::string& file, int32_t x, int32_t y, uint32_t width,
              uint32_t height) {
    GraphicsCore& core = svga.Core();
    platform::DosServices& dos = core.Machine().Dos();
    const int16_t formatIndex = svga.PixelFormatIndex();
    const bool indexed = formatIndex == 0;
    // Each stored row holds the pixels of the width written, padded to a multiple of 4.
    const uint32_t rowLength = ((indexed ? width : 3 * width) + 3) & ~3u;
    const uint32_t dataOffset = HeaderSize + (indexed ? ColourTableSize : 0);
    const uint64_t imageSize = uint64_t{rowLength} * height;
    if (imageSize + dataOffset > UINT32_MAX) return false;

    std::vector<uint8_t> head(dataOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 2, static_cast<uint32_t>(dataOffset + imageSize));
    Put32(head, 10, dataOffset);
    Put32(head, 14, 40);
    Put32(head, 18, width);
    Put32(head, 22, height);
    Put16(head, 26, 1);
    Put16(head, 28, indexed ? 8 : 24);
    Put32(head, 34, static_cast<uint32_t>(imageSize));
    if (indexed) {
        platform::Ports& ports = core.Machine().Io();
        for (uint32_t i = 0; i < 256; ++i) {
            ports.Out8(0x3C7, static_cast<uint8_t>(i));
            uint8_t rgb[3];
            for (uint8_t& channel : rgb) // 6-bit values times 4.05, rounded: 63 gives 255
                channel = static_cast<uint8_t>(((ports.In8(0x3C9) & 63) * 405 + 50) / 100);
            const size_t at = HeaderSize + 4 * i;
            head[at] = rgb[2];
            head[at + 1] = rgb[1];
            head[at + 2] = rgb[0];
        }
    }

    const platform::DosResult<platform::FileHandle> opened = dos.OpenOrCreate(file);
    if (!opened.Ok()) return false;
    const platform::FileHandle handle = opened.value;
    auto write = [&](std::span<const uint8_t> bytes) {
        const platform::DosResult<uint32_t> written = dos.Write(handle, bytes);
        return written.Ok() && written.value == bytes.size();
    };
    bool ok = dos.Seek(handle, 0, platform::Origin::Start).Ok() && write(head);

    const uint16_t size = core.State().BytesPerPixel;
    std::vector<uint8_t> pixels, row(rowLength, 0);
    for (uint32_t r = 0; ok && r < height; ++r) {
        ReadTargetRow(core, y + static_cast<int32_t>(height - 1 - r), x, width, pixels);
        if (indexed) {
            std::memcpy(row.data(), pixels.data(), width);
        } else {
            for (uint32_t i = 0; i < width; ++i)
                ToBgr(formatIndex, pixels.data() + size_t(i) * size, row.data() + 3 * size_t(i));
        }
        ok = write(row);
    }
    // A write of no bytes ends the file here, so a longer old file loses its tail.
    if (ok) ok = dos.Write(handle, {}).Ok();
    dos.Close(handle);
    return ok;
}

} // namespace

bool SaveSurfaceBmp(Svga& svga, std::string& file) {
    if (file.empty()) return false;
    CompletePictureName(file, ".bmp");
    GraphicsCore& core = svga.Core();
    return WriteBmp(svga, file, 0, 0, uint16_t(core.ScreenWidth()), uint16_t(core.ScreenHeight()));
}

bool SaveRegionToBmp(Svga& svga, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     std::string& file) {
    bool ok = false;
    if (!file.empty()) {
        CompletePictureName(file, ".bmp");
        const uint32_t width = static_cast<uint32_t>(std::abs(int32_t{x2} - x1) + 1);
        const uint32_t height = static_cast<uint32_t>(std::abs(int32_t{y2} - y1) + 1);
        ok = WriteBmp(svga, file, x1, y1, width, height);
    }
    svga.Core().SetActivePage(0);
    return ok;
}

} // namespace wenlo
