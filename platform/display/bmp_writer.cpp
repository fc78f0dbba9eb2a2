// 24-bit BMP encoding and the write through a temporary file and a rename.
#include "platform/display/bmp_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Builds the whole BMP in memory, then puts it on disk in one replacing step. The Put helpers
// append low byte first, as the format requires whatever the host's byte order, and EncodeBmp24
// relies on them for its headers. WriteBmp24 checks the picture, encodes it, and keeps the first
// errno it meets while still closing the descriptor and removing the temporary file.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> EncodeBmp24(const RgbImage& image) {
    const uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16.
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * h;
    constexpr uint32_t HeaderSize = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(HeaderSize + dataSize);
    out.push_back('B');
    out.push_back('M');
    // A 2x2 picture has 8-byte rows, so 54 + 16 = 70 bytes.
    Put32(out, HeaderSize + dataSize);
    Put32(out, 0);
    Put32(out, HeaderSize);
    Put32(out, 40); // BITMAPINFOHEADER
    Put32(out, w);
    Put32(out, h); // positive: rows bottom up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, dataSize);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * w + x];
            // Low byte first turns 0x00RRGGBB into the B, G, R order BMP stores.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        for (uint32_t pad = w * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

int WriteBmp24(const RgbImage& image, const std::string& path) {
    // The encoder indexes pixels by width and height unchecked, so a mismatch must stop here.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return EINVAL;
    const std::vector<uint8_t> bytes = EncodeBmp24(image);
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the X's in place, so temp holds the real name from here on.
    const int fd = mkstemp(temp.data());
    if (fd < 0) return errno;
    int error = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        // write may accept only part of the data; the loop goes on from there.
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only.
    if (error == 0 && fchmod(fd, 0644) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    // Same folder means same file system, which rename needs to replace the target atomically.
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error;
}

} // namespace platform
