// Bitmap files: BMP written and read back (checked by ImageMagick both ways), PCX and BMP
// files ImageMagick makes, the kit's own format, and tables of damaged files.
#include "kit/core/memory_stream.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/bmp_file.h"
#include "kit/gfx/pcx_file.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kit {
namespace {

// The shell returns 0 only if convert is found and runs, so a machine without it skips the
// comparisons instead of failing them.
bool HaveImageMagick() {
    return std::system("convert -version > /dev/null 2>&1") == 0;
}

// A file that can't be opened gives an empty vector, not an error, so callers check the size
// before they index.
std::vector<std::uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns what the command prints on standard output. A failed start gives an empty string and the
// exit code is dropped, so a caller has to judge by the text.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr)
            out += buffer;
        pclose(p);
    }
    return out;
}

// The callback picks the class that decodes the stream. The stream is local, so decoding has to be
// finished on return. Damaged input still gives an object, with the reason in Status, which is why
// the tests use the result without a null check.
std::unique_ptr<Bitmap> ReadBytes(const std::vector<std::uint8_t>& bytes, bool pcx) {
    MemoryStream stream(bytes);
    return OpenBitmapStream(stream, [pcx]() -> std::unique_ptr<Bitmap> {
        if (pcx) return std::make_unique<PcxBitmap>();
        return std::make_unique<BmpBitmap>();
    });
}

// The colour of a pixel through the bitmap's palette.
std::uint32_t ColorAt(const Bitmap& b, int x, int y) {
    // Needs a palette and a pixel value inside it. The result is RRGGBB, and the entry's fourth
    // byte plays no part.
    const ColorEntry c = b.Palette()->Entries()[b.Pixel(x, y)];
    return std::uint32_t{c.R} << 16 | std::uint32_t{c.G} << 8 | c.B;
}

// A 37x13 picture (odd width: rows are padded) over a 16-colour palette.
std::unique_ptr<BmpBitmap> SamplePicture() {
    // Red is i * 16, so the 16 colours all differ and a wrong index shows up as a wrong colour.
    // The fourth byte is C0h so that the test of the written header can see it turned into 0.
    std::vector<ColorEntry> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(
            {std::uint8_t(i * 16), std::uint8_t(255 - i * 9), std::uint8_t(i * 3), 0xC0});
    // Values step by 3 along a row and by 5 down a column, so a picture written upside down or
    // with rows shifted can't match: pixel (1,0) is 3, but (0,1) is 5.
    auto bmp = NewBmpWriter(37, 13, palette);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 37; ++x)
            bmp->Row(y)[x] = static_cast<std::uint8_t>((x * 3 + y * 5) % 16);
    return bmp;
}

TEST(BmpFile, WrittenFileIsWhatImageMagickReads) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    platform::dos::ScopedDriveMap drives;
    ASSERT_TRUE(drives.Ok()) << drives.Error();
    const auto picture = SamplePicture();
    ASSERT_EQ(SaveBitmapFile(*picture, "C:\\SHOT.BMP"), 0);
    const std::string host = drives.Host("c/SHOT.BMP");

    // PseudoClass means a palette picture. The depth is 8 although 16 colours would fit in 4 bits,
    // which the file size below relies on too.
    EXPECT_EQ(Shell("identify -format '%w %h %z %r' " + host), "37 13 8 PseudoClass sRGB ");
    // The rgb output has no header or padding: three bytes a pixel from the top row down, 37 * 13
    // * 3 = 1443 in all.
    ASSERT_EQ(std::system(("convert " + host + " -depth 8 rgb:" + host + ".rgb").c_str()), 0);
    const std::vector<std::uint8_t> raw = ReadHostFile(host + ".rgb");
    ASSERT_EQ(raw.size(), 37u * 13 * 3);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 37; ++x) {
            // Pixel (2,1), for example, starts at (37 + 2) * 3 = 117.
            const std::size_t at = (static_cast<std::size_t>(y) * 37 + x) * 3;
            const std::uint32_t magick =
                std::uint32_t{raw[at]} << 16 | std::uint32_t{raw[at + 1]} << 8 | raw[at + 2];
            ASSERT_EQ(magick, ColorAt(*picture, x, y)) << x << "," << y;
        }

    // The header: 16 palette entries, the fourth byte of each 0.
    const std::vector<std::uint8_t> file = ReadHostFile(host);
    // 54 bytes are the two headers, 14 and 40, and 64 the palette, 16 entries of 4. The size is
    // checked first because the next lines index into the file.
    ASSERT_GE(file.size(), 54u + 64);
    // The low byte of the header's count of colours used.
    EXPECT_EQ(file[46], 16);
    EXPECT_EQ(file[54 + 3], 0);
    // Rows are padded to a multiple of four, from 37 to 40 bytes, so the file has 54 + 64 + 520 =
    // 638 bytes.
    EXPECT_EQ(file.size(), 54u + 64 + 40 * 13);

    // And our reader gives back the same pixels and palette.
    const auto back = ReadBytes(file, false);
    ASSERT_EQ(back->Status, 0);
    ASSERT_EQ(back->Width(), 37);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(back->Pixel(x, y), picture->Pixel(x, y));
    EXPECT_EQ(back->Palette()->Count(), 16);
}

TEST(BmpFile, SavingReplacesTheFileAndLeavesNoTemporaryBehind) {
    platform::dos::ScopedDriveMap drives;
    ASSERT_TRUE(drives.Ok()) << drives.Error();
    // The three old bytes must be gone afterwards; the size check would notice any that were left
    // at the end.
    ASSERT_TRUE(drives.WriteHostFile("c/SHOT.BMP", "old"));
    const auto picture = SamplePicture();
    ASSERT_EQ(SaveBitmapFile(*picture, "C:\\SHOT.BMP"), 0);
    EXPECT_EQ(ReadHostFile(drives.Host("c/SHOT.BMP")).size(), 54u + 64 + 40 * 13);
    // One entry in the directory means that the new file took the old one's place and no helper
    // file stayed beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(drives.Host("c")))
        ++entries;
    EXPECT_EQ(entries, 1);
    // A missing directory is an error, and nothing is made.
    EXPECT_NE(SaveBitmapFile(*picture, "C:\\NOWHERE\\SHOT.BMP"), 0);
    EXPECT_FALSE(std::filesystem::exists(drives.Host("c/NOWHERE")));
}

// One picture for convert to make. Format is the prefix that tells convert which type to write,
// and "PCX" also selects the reader in the test.
struct MagickCase {
    const char* What;
    const char* Options; // what convert makes of its built-in rose picture
    const char* Format;
    bool Exact; // palette pictures: exact colours; others quantised
};

TEST(PictureFiles, ReadWhatImageMagickWrites) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const MagickCase cases[] = {
        {"BMP 8-bit", "-colors 200 -type Palette", "BMP3", true},
        {"BMP 4-bit", "-colors 12 -type Palette", "BMP3", true},
        {"BMP 1-bit", "-monochrome", "BMP3", true},
        {"BMP RLE8", "-colors 200 -type Palette -compress RLE", "BMP3", true},
        {"BMP 24-bit", "-type TrueColor", "BMP3", false},
        {"BMP 32-bit bitfields", "-alpha on", "BMP", false},
        {"BMP 16-bit", "-define bmp:subtype=RGB565", "BMP", false},
        {"PCX 8-bit", "-colors 200 -type Palette", "PCX", true},
        {"PCX 24-bit", "-type TrueColor", "PCX", false},
    };
    // The process number in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kitgfx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const MagickCase& c : cases) {
        const std::string file = (dir / "picture").string();
        // The second convert turns the finished file, not the rose, into raw colours. What was
        // lost in reducing the colours is therefore already in the reference, and palette pictures
        // can be compared exactly.
        const std::string make = std::string("convert rose: ") + c.Options + " " + c.Format + ":" +
                                 file + " && convert " + file + " -depth 8 rgb:" + file + ".rgb";
        ASSERT_EQ(std::system(make.c_str()), 0) << c.What;
        const auto bitmap = ReadBytes(ReadHostFile(file), std::string(c.Format) == "PCX");
        ASSERT_EQ(bitmap->Status, 0) << c.What;
        // The built-in rose is 70 by 46 pixels.
        ASSERT_EQ(bitmap->Width(), 70) << c.What;
        ASSERT_EQ(bitmap->Height(), 46) << c.What;
        ASSERT_NE(bitmap->Palette(), nullptr) << c.What;
        // Pictures without a palette of their own are reduced to at most 239 colours by the
        // reader, while palette pictures may use all 256.
        EXPECT_LE(bitmap->Palette()->Count(), c.Exact ? 256 : 239) << c.What;
        const std::vector<std::uint8_t> raw = ReadHostFile(file + ".rgb");
        ASSERT_EQ(raw.size(), 70u * 46 * 3) << c.What;
        long error = 0;
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 70; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * 70 + x) * 3;
                const std::uint32_t got = ColorAt(*bitmap, x, y);
                // The differences are signed ints; unsigned ones would wrap where the reader's
                // colour is the darker.
                const int dr = int(got >> 16) - raw[at], dg = int((got >> 8) & 0xFF) - raw[at + 1],
                          db = int(got & 0xFF) - raw[at + 2];
                if (c.Exact) {
                    ASSERT_TRUE(dr == 0 && dg == 0 && db == 0) << c.What << " at " << x << "," << y;
                }
                error += std::abs(dr) + std::abs(dg) + std::abs(db);
            }
        // Quantised: the mean error per channel stays small.
        EXPECT_LT(double(error) / (70 * 46 * 3), 6.0) << c.What;
    }
    std::filesystem::remove_all(dir);
}

// A valid 8x4 BMP with 16 colours, to damage.
std::vector<std::uint8_t> GoodBmp() {
    // The colours don't matter, as the damage tests look at the status. The file has 54 + 64 + 8 *
    // 4 = 150 bytes, and the edits count on this layout.
    std::vector<ColorEntry> palette(16, ColorEntry{1, 2, 3, 0});
    auto bmp = NewBmpWriter(8, 4, palette);
    return EncodeBmp(*bmp);
}

// Stores the low byte first, as BMP and PCX files do. It overwrites and never grows the vector, so
// at + 3 must lie inside it.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

TEST(BmpFile, DamagedFilesAreRefusedWithTheirStatus) {
    const std::vector<std::uint8_t> good = GoodBmp();
    ASSERT_EQ(ReadBytes(good, false)->Status, 0);
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    // Each edit breaks one rule of a good file. Offsets: 10 start of the pixel data, 14 header
    // size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression, 46 colours used.
    const struct {
        const char* What;
        Edit Change;
        int Status;
    } cases[] = {
        {"magic", [](auto& b) { b[1] = 'X'; }, BitmapInvalid},
        {"header size 11", [](auto& b) { Put32(b, 14, 11); }, BitmapInvalid},
        {"header size 200", [](auto& b) { Put32(b, 14, 200); }, BitmapInvalid},
        {"width 0", [](auto& b) { Put32(b, 18, 0); }, BitmapInvalid},
        {"width negative", [](auto& b) { Put32(b, 18, 0xFFFFFFFB); }, BitmapInvalid},
        {"height 0", [](auto& b) { Put32(b, 22, 0); }, BitmapInvalid},
        {"planes 2", [](auto& b) { Put16(b, 26, 2); }, BitmapInvalid},
        {"7 bits", [](auto& b) { Put16(b, 28, 7); }, BitmapInvalid},
        {"compression 9", [](auto& b) { Put32(b, 30, 9); }, BitmapInvalid},
        {"RLE8 at 24 bits",
         [](auto& b) {
             // Compression 1 is RLE8, which is defined for 8 bits per pixel.
             Put16(b, 28, 24);
             Put32(b, 30, 1);
         },
         BitmapInvalid},
        {"300 colours", [](auto& b) { Put32(b, 46, 300); }, BitmapInvalid},
        {"data past the end", [](auto& b) { Put32(b, 10, 100000); }, BitmapInvalid},
        {"data inside the headers", [](auto& b) { Put32(b, 10, 20); }, BitmapInvalid},
        {"cut in the file header", [](auto& b) { b.resize(10); }, BitmapInvalid},
        {"cut in the palette", [](auto& b) { b.resize(60); }, BitmapInvalid},
        {"cut in the pixels", [](auto& b) { b.resize(b.size() - 5); }, BitmapInvalid},
        {"huge",
         [](auto& b) {
             // Ten thousand million pixels are refused for their size, not as a cut file, though
             // the file holds just 32 bytes of them. The size check thus has to come before the
             // pixels are read.
             Put32(b, 18, 100000);
             Put32(b, 22, 100000);
         },
         BitmapNoMemory},
        {"top-down RLE",
         [](auto& b) {
             // FFFFFFFCh is a height of -4, which means rows from the top down; the format doesn't
             // allow that with compression.
             Put32(b, 30, 1);
             Put32(b, 22, 0xFFFFFFFC);
         },
         BitmapInvalid},
        {"RLE past the top",
         [](auto& b) {
             Put32(b, 30, 1);
             // Cutting after the palette, at 118, removes the plain pixels so that the run-length
             // codes can take their place.
             b.resize(54 + 64);
             // Each 0, 0 pair ends a row. Ten of them in a picture of four rows move past its top.
             for (int i = 0; i < 10; ++i)
                 b.insert(b.end(), {0, 0});
         },
         BitmapInvalid},
        {"RLE without an end",
         [](auto& b) {
             Put32(b, 30, 1);
             b.resize(54 + 64);
             // A run of three pixels of colour 7, and then the data stops without the 0, 1 pair
             // that ends a picture.
             b.insert(b.end(), {3, 7});
         },
         BitmapInvalid},
        {"RLE runs and deltas off the picture",
         [](auto& b) {
             Put32(b, 30, 1);
             b.resize(54 + 64);
             // In order: a run of 200 on a row of 8, a move of 250 right and 1 up, five literal
             // bytes with one of padding, and the end code. What falls outside the picture has to
             // be dropped without a write out of bounds, and the file is still accepted.
             b.insert(b.end(), {200, 5, 0, 2, 250, 1, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1});
         },
         BitmapOk},
    };
    for (const auto& c : cases) {
        // Edits change their argument, so each case starts from a fresh copy.
        std::vector<std::uint8_t> bytes = good;
        c.Change(bytes);
        const auto bitmap = ReadBytes(bytes, false);
        EXPECT_EQ(bitmap->Status, c.Status) << c.What;
        // A refused file must not leave half-decoded pixels behind.
        if (c.Status != BitmapOk) {
            EXPECT_FALSE(bitmap->HasPixels()) << c.What;
        }
    }
}

// A valid 8x4 8-bit PCX: each row 0, 1, ..., 7 plus the row number, then the palette.
std::vector<std::uint8_t> GoodPcx() {
    // The 128-byte header starts as zeros, which already puts the left and top edges at 0.
    std::vector<std::uint8_t> b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The right and bottom edges are inclusive, so 7 and 3 give 8 by 4 pixels.
    Put16(b, 8, 7);
    Put16(b, 10, 3);
    b[65] = 1;
    Put16(b, 66, 8);
    for (int y = 0; y < 4; ++y) {
        // The first six pixels are at most 5 + 3 = 8. Bytes below C0h stand for themselves, so
        // they need no run.
        for (int x = 0; x < 6; ++x)
            b.push_back(static_cast<std::uint8_t>(x + y));
        // A byte with both top bits set is a count, C2h meaning 2. The value C8h has those bits as
        // well, so it couldn't be stored without a count.
        b.insert(b.end(), {0xC2, 0xC8}); // a run of two bytes C8h
    }
    // The marker comes just before the 768 palette bytes, so it is 769 from the end. The whole
    // file has 128 + 32 + 769 = 929 bytes.
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i / 2), 7});
    return b;
}

TEST(PcxFile, ReadsRunsAndTheTrailingPalette) {
    const auto bitmap = ReadBytes(GoodPcx(), true);
    ASSERT_EQ(bitmap->Status, 0);
    // 3 + 2 = 5, and palette entry 5 is 5, 5 / 2 = 2, 7: the colour 050207h checked below.
    EXPECT_EQ(bitmap->Pixel(3, 2), 5);
    EXPECT_EQ(bitmap->Pixel(6, 1), 0xC8);
    EXPECT_EQ(bitmap->Pixel(7, 3), 0xC8);
    EXPECT_EQ(ColorAt(*bitmap, 3, 2), 0x050207u);
}

TEST(PcxFile, SixteenColoursInFourPlanesUseTheHeaderPalette) {
    std::vector<std::uint8_t> b(128, 0);
    b[0] = 0x0A;
    b[1] = 2;
    b[2] = 1;
    b[3] = 1;
    Put16(b, 8, 7); // 8x1
    b[65] = 4;
    Put16(b, 66, 1);
    // The header's palette starts at offset 16 with three bytes an entry; just red is set, so
    // entry 7 has red 70.
    for (int i = 0; i < 16; ++i)
        b[16 + 3 * i] = static_cast<std::uint8_t>(i * 10);
    // F0h and CCh are above C0h and need a count of one, C1h; AAh and 00h are stored as they are.
    b.insert(b.end(), {0xC1, 0xF0, 0xC1, 0xCC, 0xAA, 0x00}); // one byte per plane
    const auto bitmap = ReadBytes(b, true);
    ASSERT_EQ(bitmap->Status, 0);
    // The first plane gives bit 0 and the leftmost pixel is the top bit. With planes F0h, CCh, AAh
    // and 00h, pixel 0 is 1 + 2 + 4 = 7, pixel 1 is 1 + 2 = 3, and pixel 7 has no bit set.
    const int expect[8] = {7, 3, 5, 1, 6, 2, 4, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bitmap->Pixel(x, 0), expect[x]) << x;
    ASSERT_EQ(bitmap->Palette()->Count(), 16);
    EXPECT_EQ(bitmap->Palette()->Entries()[7].R, 70);
}

TEST(PcxFile, DamagedFilesAreRefusedWithTheirStatus) {
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    // Offsets: 0 maker, 1 version, 2 encoding, 3 bits per plane, 4 left, 6 top, 8 right, 10
    // bottom, 65 planes, 66 bytes per line. Against edges of 7 and 3, a left or top of 9 turns the
    // picture inside out.
    const struct {
        const char* What;
        Edit Change;
        int Status;
    } cases[] = {
        {"maker byte", [](auto& b) { b[0] = 0x0B; }, BitmapInvalid},
        {"version 1", [](auto& b) { b[1] = 1; }, BitmapInvalid},
        {"not run-length", [](auto& b) { b[2] = 0; }, BitmapInvalid},
        {"right before left", [](auto& b) { Put16(b, 4, 9); }, BitmapInvalid},
        {"bottom before top", [](auto& b) { Put16(b, 6, 9); }, BitmapInvalid},
        {"two 8-bit planes", [](auto& b) { b[65] = 2; }, BitmapInvalid},
        {"3 bits", [](auto& b) { b[3] = 3; }, BitmapInvalid},
        {"lines too short", [](auto& b) { Put16(b, 66, 4); }, BitmapInvalid},
        {"cut in the header", [](auto& b) { b.resize(100); }, BitmapInvalid},
        {"cut in the pixels", [](auto& b) { b.resize(140); }, BitmapInvalid},
        {"huge",
         [](auto& b) {
             Put16(b, 8, 65534);
             Put16(b, 10, 65535);
             // The width becomes 65535, and the line length is raised to match. Otherwise the file
             // would be refused as invalid for short lines before its size counted.
             Put16(b, 66, 65535);
         },
         BitmapNoMemory},
        {"no palette marker", [](auto& b) { b[b.size() - 769] = 0; }, BitmapOk},
        {"zero-length runs",
         [](auto& b) {
             // C0h is a run of zero bytes. The reader must skip its value byte too and go on with
             // the real pixels behind it.
             b.insert(b.begin() + 128, {0xC0, 0x11, 0xC0, 0x22});
         },
         BitmapOk},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = GoodPcx();
        c.Change(bytes);
        const auto bitmap = ReadBytes(bytes, true);
        EXPECT_EQ(bitmap->Status, c.Status) << c.What;
    }
}

TEST(KitBitmapFormat, RoundTripsWithPaletteAndKey) {
    Bitmap original;
    ASSERT_EQ(original.Allocate(5, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            original.Row(y)[x] = static_cast<std::uint8_t>(x * y);
    const ColorEntry colors[] = {{1, 2, 3, 0x90}, {4, 5, 6, 0x90}};
    original.SetPalette(colors);
    original.TransparentKey = 4;
    MemoryStream stream;
    ASSERT_EQ(original.SaveTo(stream), 0);
    // Saving leaves the stream at its end, so it has to go back to the start before reading.
    stream.Seek(0);
    const auto back = OpenBitmapStream(stream);
    ASSERT_EQ(back->Status, 0);
    EXPECT_EQ(back->TransparentKey, 4);
    EXPECT_EQ(back->Pixel(4, 2), 8);
    ASSERT_EQ(back->Palette()->Count(), 2);
    EXPECT_EQ(back->Palette()->Entries()[1], colors[1]);
    // Not the kit's signature.
    const std::vector<std::uint8_t> bmp = GoodBmp();
    // Without a callback OpenBitmapStream takes the kit's own format, and a good BMP is refused
    // rather than recognised.
    MemoryStream other(bmp);
    EXPECT_EQ(OpenBitmapStream(other)->Status, BitmapInvalid);
}

TEST(Bitmap, SizeIsRefusedByPixelBudgetNotBySixteenBits) {
    Bitmap wide;
    EXPECT_EQ(wide.Allocate(40000, 2), 0); // wider than 32767 is fine
    Bitmap huge;
    // 2^20 * 2^20 is 2^40, whose low 32 bits are zero. A product kept in 32 bits would look like
    // an empty picture and pass.
    EXPECT_EQ(huge.Allocate(1 << 20, 1 << 20), BitmapNoMemory);
    EXPECT_EQ(huge.Status, BitmapNoMemory);
    MemoryBudget small(1000);
    // 100 * 100 pixels don't fit in a budget of 1000. The writer reports this with a null pointer,
    // so there is no object whose Status could be read.
    EXPECT_EQ(NewBmpWriter(100, 100, {}, &small), nullptr);
    EXPECT_NE(NewBmpWriter(10, 10, {}, &small), nullptr);
    EXPECT_EQ(small.Used(), 0u); // the writer made above is gone again
}

} // namespace
} // namespace kit
