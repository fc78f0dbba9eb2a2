// Surfaces in the screen's pixel formats and their conversion to XRGB8888.
#include "platform/display/surface.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Stores pixels in indexed or packed direct formats and turns them into packed RGB rows. Both the
// stored values and the converter put the lowest byte first, so a value written by SetPixel is the
// one ConvertPixels unpacks. Direct pixels are split into channel fields, where a missing field or
// a shift of 32 or more gives 0, and indexed pixels go through a table made from the palette.
// Surface guards its own coordinates, while the converter accepts views whose memory is too short.
uint32_t Channel(uint32_t pixel, uint8_t size, uint8_t pos) {
    if (size == 0 || pos >= 32) return 0;
    return WidenChannel(pixel >> pos, size);
}

} // namespace

void ConvertPixels(const PixelView& view, const Palette& palette, RgbImage& out) {
    out.Resize(std::max(view.width, 0), std::max(view.height, 0));
    ConvertPixelsRect(view, palette, out, 0, 0, out.width, out.height);
}

void ConvertPixelsRect(const PixelView& view, const Palette& palette, RgbImage& out, int x, int y,
                       int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min({static_cast<long long>(x) + w, static_cast<long long>(view.width),
                             static_cast<long long>(out.width)});
    const int y1 = std::min({static_cast<long long>(y) + h, static_cast<long long>(view.height),
                             static_cast<long long>(out.height)});
    if (x0 >= x1 || y0 >= y1) return;
    const PixelFormat& f = view.format;
    const size_t bpp = f.indexed ? 1 : std::clamp<size_t>(f.bytesPerPixel, 1, 4);
    const size_t total = view.bytes.size();
    uint32_t lut[256];
    if (f.indexed)
        for (int i = 0; i < 256; ++i)
            lut[i] = PackRgb(palette[i]);
    auto rgb = [&f](uint32_t pixel) {
        return (Channel(pixel, f.rSize, f.rPos) << 16) | (Channel(pixel, f.gSize, f.gPos) << 8) |
               Channel(pixel, f.bSize, f.bPos);
    };
    for (int row = y0; row < y1; ++row) {
        const size_t rowStart = static_cast<size_t>(row) * view.stride + x0 * bpp;
        uint32_t* dst = &out.pixels[static_cast<size_t>(row) * out.width + x0];
        const int count = x1 - x0;
        const size_t rowBytes = static_cast<size_t>(count) * bpp;
        if (rowStart <= total && total - rowStart >= rowBytes) {
            // The whole row is in memory: no per-byte checks.
            const uint8_t* src = view.bytes.data() + rowStart;
            if (f.indexed) {
                for (int i = 0; i < count; ++i)
                    dst[i] = lut[src[i]];
                continue;
            }
            for (int i = 0; i < count; ++i, src += bpp) {
                uint32_t pixel = src[0];
                if (bpp > 1) pixel |= uint32_t{src[1]} << 8;
                if (bpp > 2) pixel |= uint32_t{src[2]} << 16;
                if (bpp > 3) pixel |= uint32_t{src[3]} << 24;
                dst[i] = rgb(pixel);
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const size_t at = rowStart + static_cast<size_t>(i) * bpp;
            uint32_t pixel = 0;
            for (size_t b = 0; b < bpp; ++b) {
                if (at + b < total) // bytes past the memory read as 0
                    pixel |= uint32_t{view.bytes[at + b]} << (8 * b);
            }
            dst[i] = f.indexed ? lut[pixel & 0xFF] : rgb(pixel);
        }
    }
}

Surface::Surface(int width, int height, PixelFormat format, size_t stride)
    : width_(width), height_(height), format_(format) {
    // Negative sizes must be refused before the casts to size_t, which would make them huge.
    if (width < 0 || height < 0) throw std::invalid_argument("surface size");
    const size_t bpp = format.indexed ? 1 : format.bytesPerPixel;
    const size_t row = static_cast<size_t>(width) * bpp;
    // A stride shorter than a row is raised to it: 10 pixels of 2 bytes need 20, so 0 and 8 both
    // give 20, while 32 stays 32.
    stride_ = stride == 0 ? row : std::max(stride, row);
    bytes_.assign(stride_ * static_cast<size_t>(height), 0);
}

// The span covers the whole stride, including padding after the last pixel.
std::span<uint8_t> Surface::Row(int y) {
    if (y < 0 || y >= height_) return {};
    return std::span<uint8_t>(bytes_).subspan(static_cast<size_t>(y) * stride_, stride_);
}

uint32_t Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const size_t bpp = format_.indexed ? 1 : format_.bytesPerPixel;
    const size_t at = static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * bpp;
    uint32_t v = 0;
    for (size_t i = 0; i < bpp; ++i)
        v |= uint32_t{bytes_[at + i]} << (8 * i);
    return v;
}

void Surface::SetPixel(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t bpp = format_.indexed ? 1 : format_.bytesPerPixel;
    const size_t at = static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * bpp;
    for (size_t i = 0; i < bpp; ++i)
        bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Surface::FillRect(int x, int y, int w, int h, uint32_t value) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sum is made in long long so that a large w cannot overflow int. With x = -3 and w = 10
    // on a wide surface, columns 0 to 6 are filled.
    const int x1 = std::min<long long>(static_cast<long long>(x) + w, width_);
    const int y1 = std::min<long long>(static_cast<long long>(y) + h, height_);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            SetPixel(xx, yy, value);
}

} // namespace platform
