// JPEG fixtures: cjpeg and djpeg run on files in a scratch directory.
#include "jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <jpeglib.h>

namespace norp::testing {

// mkdtemp replaces the X's in the string itself and creates the directory. If it fails, Path stays
// empty, so callers must not take it for a usable directory.
ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "viewers-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) Path = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor, and an empty
// Path means nothing was created.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The seed is fixed, so the same size and mode always give the same bytes and tests can be
// repeated. The header is P5 for grey or P6 for colour with a maximum value of 255, followed by
// raw samples from the top row down.
Bytes MakeSourcePicture(int width, int height, bool grey) {
    const std::string header = std::string(grey ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                               std::to_string(height) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Takes noise from 0 to 15 out of the higher bits of the generator.
            const int n = static_cast<int>((noise >> 16) & 15);
            // The max guards a picture one pixel wide against division by zero. The mask wraps
            // instead of clamping: at the right edge 255 + 15 becomes 14, which adds sharp jumps
            // to the gradient.
            const int r = (x * 255 / std::max(width - 1, 1) + n) & 255;
            const int g = (y * 255 / std::max(height - 1, 1) + ((x / 7) & 1) * 40) & 255;
            const int b = ((x + y) * 3 + n * 2) & 255;
            if (grey) {
                bytes.push_back(static_cast<std::uint8_t>((r + g + b) / 3));
            } else {
                bytes.push_back(static_cast<std::uint8_t>(r));
                bytes.push_back(static_cast<std::uint8_t>(g));
                bytes.push_back(static_cast<std::uint8_t>(b));
            }
        }
    return bytes;
}

Bytes MakeJpeg(const ScratchDir& dir, int width, int height, bool grey,
               const std::string& options) {
    const auto source = dir.Path / (grey ? "source.pgm" : "source.ppm");
    const auto target = dir.Path / "picture.jpg";
    WriteFileBytes(source, MakeSourcePicture(width, height, grey));
    // A picture left by an earlier call in the same directory must not pass for the result of this
    // one.
    std::filesystem::remove(target);
    // The options go in unquoted so that one string can carry several switches; the paths are
    // quoted.
    const std::string command = "cjpeg " + options + " -outfile '" + target.string() + "' '" +
                                source.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return ReadFileBytes(target);
}

namespace {
// Little-endian, as BMP headers are. The top byte is widened to unsigned before its shift so that
// it cannot run into an int's sign bit. The caller must make sure that four bytes exist at the
// offset.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
} // namespace

// Width, Height and the arrays are filled only once the BMP has been accepted, so each early
// return leaves Width 0 as the sign of failure.
IndexedPicture DjpegQuantised(const ScratchDir& dir, const Bytes& jpeg) {
    IndexedPicture out;
    const auto source = dir.Path / "compare.jpg";
    const auto target = dir.Path / "compare.bmp";
    WriteFileBytes(source, jpeg);
    std::filesystem::remove(target);
    const std::string command = "djpeg -colors 239 -bmp -outfile '" + target.string() + "' '" +
                                source.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return out;
    const Bytes bmp = ReadFileBytes(target);
    // 54 bytes are the 14-byte file header and a 40-byte info header; offset 28 holds the bits per
    // pixel, and only 8-bit palette pictures are read.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || U16(bmp, 28) != 8) return out;
    const std::uint32_t dataOffset = U32(bmp, 10);
    const std::uint32_t headerSize = U32(bmp, 14);
    const int width = static_cast<int>(U32(bmp, 18));
    const int height = static_cast<int>(U32(bmp, 22));
    std::uint32_t colours = U32(bmp, 46);
    // In a BMP a colour count of 0 stands for the full 256 entries of 8 bits.
    if (colours == 0) colours = 256;
    for (std::uint32_t i = 0; i < colours; ++i) {
        // The palette follows the info header, at 54 when that is 40 bytes long. Entries are blue,
        // green, red and a filler byte, so they are turned round into r, g, b.
        const std::size_t at = 14 + headerSize + 4 * i;
        out.Palette.push_back(bmp[at + 2]);
        out.Palette.push_back(bmp[at + 1]);
        out.Palette.push_back(bmp[at]);
    }
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8, a width of 8 stays 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    out.Pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom up, so with height 3 the top row y = 0 is read from stored row 2.
        const std::size_t row = dataOffset + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            out.Pixels[static_cast<std::size_t>(y) * width + x] = bmp[row + x];
    }
    out.Width = width;
    out.Height = height;
    return out;
}

// Compresses in memory, one scanline at a time. The standard error manager ends the process on a
// fatal libjpeg error, so there is no failure result to check for.
Bytes MakeCmykJpeg(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and shifts the pattern
    // from row to row.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] =
                    static_cast<JSAMPLE>((x * 16 + c * 60 + cinfo.next_scanline) & 255);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer and
    // jpeg_destroy_compress does not release it, so it is copied here and freed below.
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

} // namespace norp::testing
