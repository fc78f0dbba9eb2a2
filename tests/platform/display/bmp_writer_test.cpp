// Screenshots: the BMP's bytes, and the file as ImageMagick reads it.
#include "platform/display/bmp_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Builds the value from four bytes, lowest first. The top byte is widened to uint32_t before its
// shift, because a byte promotes to int and a shift by 24 can reach the sign bit. Nothing checks
// the range, so at + 3 must lie inside the buffer.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Runs the command through the shell and returns its standard output; error text arrives only if
// the command itself redirects it. The exit status is dropped with the pipe, and a pipe that
// cannot open gives the same empty string as a silent command.
std::string Command(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

// mkdtemp fills in the X's in place, so it needs a writable string. The destructor removes the
// whole tree, also when an ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "bmp-test-XXXXXX").string();
        path = mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// Red grows with x, green with y, and blue falls with x, so swapped channels or flipped rows
// change the samples: (2, 1) is (100, 100, 235).
RgbImage TestImage() {
    RgbImage image;
    image.Resize(5, 3); // 15 bytes a row, padded to 16
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.At(x, y) = PackRgb(static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 100),
                                     static_cast<uint8_t>(255 - x * 10));
    image.At(4, 2) = 0xFF0000;
    return image;
}

} // namespace

TEST(BmpWriterTest, EncodesA24BitBottomUpFileWithPaddedRows) {
    const auto bytes = EncodeBmp24(TestImage());
    // The 14-byte file header and 40-byte info header make 54, so the total is 102. A shorter
    // buffer must stop the test here, before the indexing below.
    ASSERT_EQ(bytes.size(), 54u + 3 * 16);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    EXPECT_EQ(Le32(bytes, 10), 54u); // pixel data offset
    EXPECT_EQ(Le32(bytes, 14), 40u);
    EXPECT_EQ(Le32(bytes, 18), 5u);
    EXPECT_EQ(Le32(bytes, 22), 3u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(Le32(bytes, 30), 0u);  // no compression
    EXPECT_EQ(Le32(bytes, 34), 48u); // image size
    // The first stored row is the bottom one, bytes B, G, R; (4, 2) is red.
    EXPECT_EQ(bytes[54 + 4 * 3 + 0], 0x00);
    EXPECT_EQ(bytes[54 + 4 * 3 + 1], 0x00);
    EXPECT_EQ(bytes[54 + 4 * 3 + 2], 0xFF);
    EXPECT_EQ(bytes[54 + 15], 0); // padding
    // The top row comes last: (1, 0) = (50, 0, 245).
    EXPECT_EQ(bytes[54 + 32 + 3], 245);
    // 32 skips two stored rows of 16 bytes, 3 skips pixel (0, 0), and red is the last byte of its
    // pixel.
    EXPECT_EQ(bytes[54 + 32 + 5], 50);
}

TEST(BmpWriterTest, ImageMagickReadsTheSizeAndThePixels) {
    TempDir dir;
    const std::string file = (dir.path / "shot.bmp").string();
    ASSERT_EQ(WriteBmp24(TestImage(), file), 0);
    const std::string identify = Command("identify -format '%w %h %m %z' '" + file + "' 2>&1");
    // The shell's complaint about a missing program reaches this string through 2>&1.
    if (identify.find("not found") != std::string::npos)
        GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_EQ(identify, "5 3 BMP3 8"); // BMP3: the BITMAPINFOHEADER form
    struct Sample {
        int x, y;
        const char* pixel;
    };
    const Sample samples[] = {
        {0, 0, "srgb(0,0,255)"}, {4, 2, "srgb(255,0,0)"}, {2, 1, "srgb(100,100,235)"}};
    for (const Sample& s : samples) {
        const std::string got =
            Command("convert '" + file + "' -format '%[pixel:p{" + std::to_string(s.x) + "," +
                    std::to_string(s.y) + "}]' info: 2>&1");
        EXPECT_EQ(got, s.pixel) << s.x << "," << s.y;
    }
}

TEST(BmpWriterTest, AFailedWriteLeavesNothingBehind) {
    TempDir dir;
    EXPECT_EQ(WriteBmp24(TestImage(), (dir.path / "missing" / "shot.bmp").string()), ENOENT);
    RgbImage empty;
    EXPECT_EQ(WriteBmp24(empty, (dir.path / "empty.bmp").string()), EINVAL);
    // Replacing an existing file leaves no temporary file.
    const std::string file = (dir.path / "shot.bmp").string();
    { std::ofstream(file) << "old"; }
    ASSERT_EQ(WriteBmp24(TestImage(), file), 0);
    EXPECT_EQ(fs::file_size(file), 54u + 48);
    // One entry, shot.bmp, also shows that the refused empty.bmp was never left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}
