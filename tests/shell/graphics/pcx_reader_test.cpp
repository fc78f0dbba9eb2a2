// The PCX reader: ImageMagick's pictures drawn in every pixel format, hand-made layouts
// (padding, runs across lines and across the three-plane line buffer, empty runs, pictures
// taller than the screen), the DAC in 8-bit modes, and a table of damaged headers.
#include "picture_rig.h"

#include "shell/graphics/pcx_reader.h"

#include <gtest/gtest.h>

namespace wenlo {
namespace {

using testing::PictureRig;
using testing::TempDir;

// The stored depths that the picture tests run through, one for each pixel format.
constexpr uint8_t Depths[] = {8, 15, 16, 24, 32};

// A PCX file: header fields, packet bytes and, for one plane, the marker and a palette.
std::vector<uint8_t> MakePcx(uint8_t planes, uint16_t bytesPerLine, uint16_t rows,
                             const std::vector<uint8_t>& packets, bool withPalette,
                             uint8_t manufacturer = 10, uint8_t bits = 8) {
    // The header is 128 bytes, and fields not set below stay 0, among them the picture's left and
    // top edge.
    std::vector<uint8_t> file(128, 0);
    file[0] = manufacturer;
    file[1] = 5;
    file[2] = 1;
    file[3] = bits;
    // The guard keeps 0 for a picture without bytes per line, where the subtraction would wrap to
    // 65535.
    const uint16_t width = bytesPerLine > 0 ? bytesPerLine - 1 : 0;
    file[8] = uint8_t(width), file[9] = uint8_t(width >> 8);
    // The header stores the last row, not the number of rows, with the low byte first. `rows` must
    // be at least 1, as 0 would be stored as FFFFh.
    file[10] = uint8_t(rows - 1), file[11] = uint8_t((rows - 1) >> 8);
    file[65] = planes;
    file[66] = uint8_t(bytesPerLine), file[67] = uint8_t(bytesPerLine >> 8);
    // Packets go in as given, so callers encode them. A byte with both top bits set is a run count
    // in its low six bits, followed by the value: C7h, 9 means seven times 9, and C0h is a run of
    // none. A plain value of C0h or more therefore needs a run of its own.
    for (const uint8_t byte : packets)
        file.push_back(byte);
    if (withPalette) {
        // The value 12 marks the palette, and 768 bytes follow it up to the end of the file.
        file.push_back(12);
        for (int i = 0; i < 256; ++i) {
            file.push_back(uint8_t(i));
            file.push_back(uint8_t(255 - i));
            // Wraps at 256, so entry 37 gets 259 - 256 = 3 as its blue.
            file.push_back(uint8_t(i * 7));
        }
    }
    return file;
}

// Colour of palette entry i of MakePcx's palette, as stored in the format.
uint32_t PaletteEntry(PixelFormat format, int i) {
    // Repeats the three formulas in MakePcx; a change in one place must be made in the other.
    return PackChannels(format, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
}

// The parameter pairs a fixture file with a depth, so each picture is drawn once per pixel format.
class PcxFixtureTest : public ::testing::TestWithParam<std::tuple<const char*, uint8_t>> {};

TEST_P(PcxFixtureTest, DrawsWhatImageMagickReads) {
    const auto [name, bits] = GetParam();
    const auto path = testing::FixturePath(name);
    const std::vector<uint8_t> rgb = testing::ImageMagickRgb(path);
    const std::vector<uint8_t> file = testing::ReadBytes(path);
    // The fixed-size span below reads 128 bytes without a check of its own.
    ASSERT_GE(file.size(), 128u);
    const PcxHeader header = ParsePcxHeader(std::span<const uint8_t, 128>(file.data(), 128));
    const int width = header.Xmax - header.Xmin + 1, height = header.Rows();
    // Stops the test when ImageMagick gave no usable output; the loops below would otherwise index
    // past the end of `rgb`.
    ASSERT_EQ(rgb.size(), size_t(width) * height * 3) << "ImageMagick could not read " << name;

    TempDir dir;
    // The picture is drawn from a copy in the temporary directory, which is also the one the rig
    // is set up with.
    std::filesystem::copy_file(path, dir / name);
    PictureRig rig(dir.Path(), bits);
    // A separate string, because DrawPcxFile may change the name it is given.
    std::string fileName = name;
    const int x0 = 5, y0 = 3;
    DrawPcxFile(rig.Module, fileName, x0, y0);

    const PixelFormat format = rig.Format();
    const platform::Dac& dac = rig.Machine().Palette();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // `rgb` is packed by rows, three bytes to a pixel, without padding.
            const uint8_t* c = &rgb[(size_t(y) * width + x) * 3];
            const uint32_t pixel = rig.Pixel(x0 + x, y0 + y);
            if (format != PixelFormat::Indexed8) {
                ASSERT_EQ(pixel, PackChannels(format, c[0], c[1], c[2])) << x << "," << y;
            } else if (header.Planes == 3) {
                ASSERT_EQ(pixel, c[2]) << x << "," << y; // the blue channel picks the index
            } else {
                // ImageMagick gives colours and the screen holds an index, so the comparison goes
                // through the DAC entry that the index selects.
                const platform::Rgb6 entry = dac.Entry(uint8_t(pixel));
                ASSERT_EQ(entry,
                          (platform::Rgb6{uint8_t(c[0] * 100 / 405), uint8_t(c[1] * 100 / 405),
                                          uint8_t(c[2] * 100 / 405)}))
                    << x << "," << y;
            }
        }
    // Nothing around the picture is touched.
    for (int y = y0 - 1; y <= y0 + height; ++y) {
        EXPECT_EQ(rig.Pixel(x0 - 1, y), 0u);
        EXPECT_EQ(rig.Pixel(x0 + header.BytesPerLine, y), 0u);
    }
    for (int x = x0; x < x0 + width; ++x)
        EXPECT_EQ(rig.Pixel(x, y0 + height), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PcxFixtureTest,
                         ::testing::Combine(::testing::Values("pcx_indexed.pcx", "pcx_rgb.pcx"),
                                            ::testing::ValuesIn(Depths)));

// Draws hand-made bytes with DrawPcxPicture at (x, y).
void DrawBytes(PictureRig& rig, const std::vector<uint8_t>& file, int16_t x = 0, int16_t y = 0) {
    // Feeds the bytes from memory, which skips the file handling of DrawPcxFile and tests only the
    // decoding and drawing.
    MemoryPictureSource source(file);
    DrawPcxPicture(rig.Module, source, x, y);
}

TEST(PcxReaderTest, OnePlaneLinesAreBytesPerLineLongAndRunsGoOnInTheNextLine) {
    TempDir dir;
    for (const uint8_t bits : Depths) {
        PictureRig rig(dir.Path(), bits);
        const PixelFormat format = rig.Format();
        auto expected = [&](int i) {
            // In 8-bit modes the value is stored as it is; in the others it has been looked up in
            // the file's palette.
            return format == PixelFormat::Indexed8 ? uint32_t(i) : PaletteEntry(format, i);
        };
        // BPL 5 (one padding pixel after the 4-pixel width): a run of 7 fills row 0 and two
        // pixels of row 1; an empty run draws nothing; then three single pixels.
        DrawBytes(rig, MakePcx(1, 5, 2, {0xC7, 9, 0xC0, 50, 11, 12, 13}, true), 2, 1);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(rig.Pixel(2 + x, 1), expected(9)) << int(bits) << " x " << x;
        // Five of the seven pixels fit in row 0, so two are left for columns 2 and 3 here. The 11
        // that follows proves that the empty run took no space.
        EXPECT_EQ(rig.Pixel(2, 2), expected(9));
        EXPECT_EQ(rig.Pixel(3, 2), expected(9));
        EXPECT_EQ(rig.Pixel(4, 2), expected(11));
        EXPECT_EQ(rig.Pixel(5, 2), expected(12));
        EXPECT_EQ(rig.Pixel(6, 2), expected(13));
        // Column 7 is 2 + 5, the first one to the right of the picture.
        EXPECT_EQ(rig.Pixel(7, 1), 0u);
        EXPECT_EQ(rig.Pixel(7, 2), 0u);
        EXPECT_EQ(rig.Pixel(2, 3), 0u);
    }
}

TEST(PcxReaderTest, ThreePlaneRunsAcrossTheLineBufferGoOnInTheNextLine) {
    TempDir dir;
    for (const uint8_t bits : Depths) {
        PictureRig rig(dir.Path(), bits);
        const PixelFormat format = rig.Format();
        auto colour = [&](uint8_t r, uint8_t g, uint8_t b) {
            // Goes through MakeColourValue, which also yields a value for the 8-bit format, so one
            // expectation serves all depths.
            return PackColourValue(format, MakeColourValue(format, r, g, b));
        };
        // BPL 2: a line is 6 bytes. A run of 8 covers line 0 and the red plane of line 1;
        // an empty run draws nothing; then green 40, 41 and blue 50, 51.
        DrawBytes(rig, MakePcx(3, 2, 2, {0xC8, 200, 0xC0, 7, 40, 41, 50, 51}, false), 1, 1);
        EXPECT_EQ(rig.Pixel(1, 1), colour(200, 200, 200)) << int(bits);
        EXPECT_EQ(rig.Pixel(2, 1), colour(200, 200, 200));
        EXPECT_EQ(rig.Pixel(1, 2), colour(200, 40, 50));
        EXPECT_EQ(rig.Pixel(2, 2), colour(200, 41, 51));
        EXPECT_EQ(rig.Pixel(3, 1), 0u);
        EXPECT_EQ(rig.Pixel(1, 3), 0u);
    }
}

TEST(PcxReaderTest, PaletteGoesToTheDacInEightBitModesDividedBy405) {
    TempDir dir;
    PictureRig rig(dir.Path(), 8);
    DrawBytes(rig, MakePcx(1, 2, 1, {1, 2}, true));
    const platform::Dac& dac = rig.Machine().Palette();
    // The inner cast on i * 7 must come before the division: for entry 37 the file holds 3, which
    // gives 0, while the unwrapped 259 would give 63.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(dac.Entry(uint8_t(i)),
                  (platform::Rgb6{uint8_t(i * 100 / 405), uint8_t((255 - i) * 100 / 405),
                                  uint8_t(uint8_t(i * 7) * 100 / 405)}))
            << i;
    // 255 * 100 / 405 is 62. A plain division by 4 would give 63, so these two lines pin the
    // divisor.
    EXPECT_EQ(dac.Entry(255).r, 62);
    EXPECT_EQ(dac.Entry(0).g, 62);
}

TEST(PcxReaderTest, DecodingStopsOneRowBelowTheScreen) {
    TempDir dir;
    // A screen of only 16 by 8 pixels makes a short picture taller than the screen.
    PictureRig rig(dir.Path(), 8, {platform::Mode8(0x100, 16, 8)}, 0x100);
    // 20 rows of 2 pixels, each row a run of its row number + 1.
    std::vector<uint8_t> packets;
    for (int r = 0; r < 20; ++r)
        packets.insert(packets.end(), {0xC2, uint8_t(r + 1)});
    // Keeps the row of the latest run, which shows how far the decoder got. Line has nothing to
    // record, as a one-plane picture arrives in runs.
    struct Recorder final : PcxSink {
        int LastRow = -1;
        void Run(int32_t row, int32_t, int32_t, uint8_t) override { LastRow = row; }
        void Line(int32_t, std::span<const uint8_t>) override {}
    } recorder;
    const std::vector<uint8_t> file = MakePcx(1, 2, 20, packets, true);
    MemoryPictureSource source(file);
    const PcxHeader header = ParsePcxHeader(std::span<const uint8_t, 128>(file.data(), 128));
    DecodePcxData(source, header, file.size(), {8, 16}, recorder);
    // Rows 0 to 7 fit the limit of 8. Row 8 is still delivered and ends the decoding, so rows 9 to
    // 19 never arrive.
    EXPECT_EQ(recorder.LastRow, 8);

    DrawBytes(rig, file, 0, -4);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(rig.Pixel(0, y), y <= 4 ? uint32_t(y + 5) : 0u) << y;
}

TEST(PcxReaderTest, APictureCutShortStopsWithoutReadingPastItsData) {
    TempDir dir;
    PictureRig rig(dir.Path(), 16);
    // Three planes, 4 rows announced, one and a half lines present: the packet count of the
    // file's length ends the decoding; zeros stand in for the missing bytes.
    std::vector<uint8_t> file = MakePcx(3, 3, 4, {0xC9, 100, 0xC4, 30}, false);
    DrawBytes(rig, file, 0, 0);
    const PixelFormat format = rig.Format();
    EXPECT_EQ(rig.Pixel(0, 0), PackColourValue(format, MakeColourValue(format, 100, 100, 100)));
    EXPECT_EQ(rig.Pixel(2, 0), PackColourValue(format, MakeColourValue(format, 100, 100, 100)));
    // A line is 9 bytes and the second got only 4: its red plane and one green byte. Pixel (0, 1)
    // would have red and green 30, yet it stays 0, so the incomplete line is not drawn.
    EXPECT_EQ(rig.Pixel(0, 1), 0u);
}

// One damaged file with the outcome expected both from the header check alone and from drawing it.
struct HeaderCase {
    const char* What;
    std::vector<uint8_t> File;
    int ExitCode;     // -1: returns
    const char* Text; // the fatal text, or ""
};

TEST(PcxReaderTest, DamagedHeaders) {
    // The last three rows before the short file pass the header check and must return without
    // drawing: neither two nor four planes are supported, and a bare header has no pixels.
    const std::vector<HeaderCase> cases = {
        {"not a PCX", MakePcx(1, 4, 1, {1, 2, 3, 4}, true, 5), 1, "Unknown type."},
        {"4 bits per plane", MakePcx(1, 4, 1, {1, 2, 3, 4}, true, 10, 4), 1, "Not an 8 bit image."},
        {"1 bit per plane", MakePcx(4, 4, 1, {1, 2, 3, 4}, true, 10, 1), 1, "Not an 8 bit image."},
        {"no bytes per line, one plane", MakePcx(1, 0, 1, {1, 2, 3, 4}, true), 1, "Unknown type."},
        {"no bytes per line, three planes", MakePcx(3, 0, 1, {1, 2, 3, 4}, false), 1,
         "Unknown type."},
        {"four planes", MakePcx(4, 4, 1, {0xC4, 1, 0xC4, 2, 0xC4, 3, 0xC4, 4}, true), -1, ""},
        {"two planes", MakePcx(2, 4, 1, {0xC4, 1, 0xC4, 2}, true), -1, ""},
        {"header only", MakePcx(1, 4, 1, {}, false), -1, ""},
        {"shorter than a header", {10, 5, 1}, 1, "Not an 8 bit image."},
    };
    TempDir dir;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> head(c.File);
        // Cuts long files to the header and fills short ones with zeros. The 3-byte file then has
        // 0 bits per plane, which explains its text.
        head.resize(128, 0);
        const PcxVerdict verdict =
            CheckPcxHeader(ParsePcxHeader(std::span<const uint8_t, 128>(head.data(), 128)));
        // The check itself neither prints nor ends the program, so the text can be compared here;
        // an accepted header gives an empty one.
        EXPECT_EQ(PcxErrorText(verdict), c.Text);

        // A new rig per case, since a fatal case leaves the machine in text mode.
        PictureRig rig(dir.Path(), 16);
        // ExitCodeOf gives -1 when the call returns, the value the table uses for cases that do
        // not end the program.
        EXPECT_EQ(testing::ExitCodeOf([&] { DrawBytes(rig, c.File); }), c.ExitCode);
        if (c.ExitCode >= 0) {
            EXPECT_EQ(rig.Machine().Vesa().GetMode().bx, 3); // back in text mode
        } else {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(rig.Pixel(x, 0), 0u) << x;
        }
    }
}

TEST(PcxReaderTest, FileNamesAreCompletedAndFilesOnlyRead) {
    TempDir dir;
    // The extension is in capitals because that is how the reader completes a name; on a
    // case-sensitive file system "logo.pcx" would not be found.
    testing::WriteBytes(dir / "logo.PCX", MakePcx(1, 2, 1, {0xC2, 3}, true));
    PictureRig rig(dir.Path(), 8);
    std::string name = "logo";
    DrawPcxFile(rig.Module, name, 0, 0);
    // The completed name is written back into the caller's string.
    EXPECT_EQ(name, "logo.PCX");
    EXPECT_EQ(rig.Pixel(1, 0), 3u);

    // Missing and empty files draw nothing, and nothing is created.
    std::string missing = "missing", dotted = "absent.";
    testing::WriteBytes(dir / "empty.pcx", {});
    std::string empty = "empty.pcx";
    // A second rig, because the first already shows the logo and pixel (1, 0) has to start at 0
    // for the last check.
    PictureRig clean(dir.Path(), 8);
    EXPECT_EQ(testing::ExitCodeOf([&] {
                  DrawPcxFile(clean.Module, missing, 0, 0);
                  DrawPcxFile(clean.Module, dotted, 0, 0);
                  DrawPcxFile(clean.Module, empty, 0, 0);
              }),
              -1);
    EXPECT_EQ(missing, "missing.PCX");
    // A name that already contains a dot gets no extension, even with nothing after the dot.
    EXPECT_EQ(dotted, "absent.");
    // Opening for writing could create the file, so its absence shows that the reader opens for
    // reading only.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.PCX"));
    EXPECT_FALSE(std::filesystem::exists(dir / "absent."));
    EXPECT_EQ(clean.Pixel(1, 0), 0u);
}

} // namespace
} // namespace wenlo
