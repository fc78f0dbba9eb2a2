// The BMP, ICO and CUR reader: pictures written by ImageMagick (and a few made by hand) drawn
// in every pixel format and compared with the pixels they were made from; names, clipping and
// placement; and a table of damaged and missing files that must end with "Unknown type."
// without touching memory outside the file's bytes.
#include "shell/graphics/bmp_reader.h"

#include "platform/input/program_end.h"
#include "shell/graphics/platform_access.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace wenlo {
namespace {

namespace fs = std::filesystem;

// SOURCE_ROOT must be a string literal defined by the build; with it the fixtures are found from
// whatever directory the tests run in.
const fs::path FixtureDir = fs::path(SOURCE_ROOT) / "tests/shell/graphics/fixtures";

struct Rgb {
    uint8_t R, G, B;
};

// The expected pixels: a plain (P3) PPM, rows from the top.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<Rgb> Pixels;
    // The row is widened before the multiplication. In a picture 20 pixels wide, (4, 2) is element
    // 44. There is no range check, so callers test the coordinates first.
    const Rgb& At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

// The header is read as plain tokens, so a fixture must not contain PPM comment lines. The maximum
// value is read but not used for scaling; samples are taken as they are. A file that cannot be
// opened leaves both sizes 0 and the picture empty.
Picture ReadPpm(const std::string& name) {
    std::ifstream in(FixtureDir / name);
    std::string magic;
    int maxValue = 0;
    Picture picture;
    in >> magic >> picture.Width >> picture.Height >> maxValue;
    for (int i = 0; i < picture.Width * picture.Height; ++i) {
        // The samples go through int because extracting into a uint8_t would read one character
        // instead of a number.
        int r, g, b;
        in >> r >> g >> b;
        picture.Pixels.push_back({uint8_t(r), uint8_t(g), uint8_t(b)});
    }
    return picture;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterator passes whitespace bytes through unchanged, which formatted
    // extraction would skip.
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FormatCase {
    const char* Name;
    int16_t Bits;
    std::vector<platform::VbeModeEntry> Modes; // empty: the default table
};

// The last two cases use small window steps. In 24 bits an unpadded row of 640 pixels takes 1920
// bytes, so 4096-byte boundaries fall inside rows and even inside a pixel, since 4096 is 1365 * 3
// + 1. Tests pick entries by position, so the order of the first ones matters.
const FormatCase FormatCases[] = {
    {"8", 8, {}},
    {"15", 15, {}},
    {"16", 16, {}},
    {"24", 24, {}},
    {"32", 32, {}},
    {"16_4k_padded", 16, {platform::Direct(0x120, 640, 480, 16).Granularity(4).Padded(2048)}},
    {"24_4k", 24, {platform::Direct(0x120, 640, 480, 24).Granularity(4)}},
};

// GoogleTest finds this function through the argument's namespace and prints the short name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.Name;
}

// A machine whose start-up directory holds the pictures, in 640x480 at a depth.
struct Shell {
    // The order of these three members matters: they are initialised in the order declared, and
    // each one is built from the one before.
    platform::Machine Machine;
    GraphicsCore Core;
    Svga Modes;
    Shell(const FormatCase& format, const fs::path& directory)
        : Machine(Config(format, directory)), Core(Machine), Modes(Core) {
        Modes.SetMode640x480(format.Bits);
    }
    // Static, because it runs in the constructor's initialiser list before the machine exists.
    static platform::MachineConfig Config(const FormatCase& format, const fs::path& directory) {
        platform::MachineConfig config;
        if (!format.Modes.empty()) config.modes = format.Modes;
        // The deepest format needs 640 * 480 * 4 bytes, which is 1200 KB, so the mode fits with
        // room left.
        config.videoMemoryKb = 4096;
        config.dosOptions.startDirectory = directory.string();
        return config;
    }
    bool Indexed() const { return Modes.PixelFormatIndex() == 0; }
    // Reads video memory directly, so the check does not depend on the library's own pixel
    // routines.
    uint32_t Pixel(int x, int y) {
        const auto vram = Machine.Vesa().Vram();
        const uint32_t size = Core.State().BytesPerPixel;
        // The line length is taken as unsigned so that a value above 32767 does not turn negative.
        // With lines of 2048 bytes and 2 bytes per pixel, (4, 2) is at 2 * 2048 + 4 * 2 = 4104.
        const size_t at = size_t(y) * uint16_t(Core.BytesPerLine()) + size_t(x) * size;
        // The lowest byte is stored first: bytes 34 12 in hexadecimal give 1234.
        uint32_t pixel = 0;
        for (uint32_t i = 0; i < size; ++i)
            pixel |= uint32_t{vram[at + i]} << 8 * i;
        return pixel;
    }
    // The stored pixel shows the colour: packed, or through the DAC in the 8-bit format.
    // 1-bit pictures draw palette indices 15 and 0 in the 8-bit format, whatever the DAC holds.
    bool Shows(int x, int y, const Rgb& colour, bool oneBit = false) {
        const uint32_t pixel = Pixel(x, y);
        // This test comes before the DAC comparison because these pictures use fixed indices. Red
        // alone decides, which is enough for a picture in black and white.
        if (Indexed() && oneBit) return pixel == (colour.R != 0 ? 15u : 0u);
        if (!Indexed()) return pixel == PackChannels(Core.Format(), colour.R, colour.G, colour.B);
        // DAC channels have six bits, so 255 compares as 63, and colours that differ only within a
        // step of four count as equal.
        const platform::Rgb6 entry = Machine.Palette().Entry(uint8_t(pixel));
        return entry.r == colour.R / 4 && entry.g == colour.G / 4 && entry.b == colour.B / 4;
    }
    // The text at (0, 0) in colour 15 on 0, cell by cell from the selected font.
    bool ShowsText(std::string_view text) {
        const FontDescriptor& font = Core.State().Font;
        // The mode's white: colour 15 only where 15 is a palette index.
        const uint32_t fg = Indexed() ? 15 : Core.PackColour(255, 255, 255), bg = 0;
        // A glyph is Height bytes, one per row, with the top bit leftmost. With 16 rows, the
        // letter U, code 85, starts at byte 1360.
        for (size_t i = 0; i < text.size(); ++i)
            for (int row = 0; row < font.Height; ++row)
                for (int bit = 0; bit < 8; ++bit) {
                    const bool set =
                        (font.Glyphs[uint8_t(text[i]) * font.Height + row] & (0x80 >> bit)) != 0;
                    // Background pixels are compared as well, so text drawn over leftovers of a
                    // picture does not pass.
                    if (Pixel(int(i) * 8 + bit, row) != (set ? fg : bg)) return false;
                }
        return true;
    }
    // Fills the screen with a colour no picture uses.
    uint32_t Prefill() {
        Core.ClearScreen(Indexed() ? 200 : Core.MakeColour(8, 4, 8));
        // The stored value is read back, so callers can compare raw pixels without knowing how the
        // format packs the colour.
        return Pixel(0, 0);
    }
};

// The end of the program arrives as an exception, which becomes its exit code here. An empty
// result means that the call returned normally; other exceptions pass through and fail the test.
template <class Call> std::optional<int> EndCode(Call call) {
    try {
        call();
    } catch (const platform::ProgramEnded& ended) {
        return ended.code;
    }
    return std::nullopt;
}

struct GoldenCase {
    const char* File;
    const char* Source; // expected pixels, or nullptr when nothing is drawn
    int TopRows = 0;    // rows between the given point and the picture (icons: 2)
    // False for pictures that must leave the screen untouched in the 8-bit format but are drawn in
    // the others.
    bool DrawnIn8Bit = true;
    bool OneBit = false;
};

// The versions with larger headers share the source picture of their plain counterparts, so both
// must give the same pixels. The 32-bit icon has no source because nothing may be drawn for it.
const GoldenCase GoldenCases[] = {
    {"bmp1.bmp", "src1.ppm", 0, true, true},
    {"bmp1v4.bmp", "src1.ppm", 0, true, true},
    {"bmp4.bmp", "src4.ppm"},
    {"bmp4v5.bmp", "src4.ppm"},
    {"bmp8.bmp", "src8.ppm"},
    {"bmp8v5.bmp", "src8.ppm"},
    {"bmp24.bmp", "src24.ppm", 0, false},
    {"bmp24v5.bmp", "src24.ppm", 0, false},
    {"icon8.ico", "srci.ppm", 2},
    {"icon4.ico", "srci4.ppm", 2},
    {"icon48.ico", "srci.ppm", 2},
    {"cursor4.cur", "srci4.ppm", 2},
    {"icon1.ico", "src1.ppm", 2, true, true},
    {"icon32.ico", nullptr},
};

class GoldenPictureTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GoldenPictureTest, DrawsTheSourcePixelsAndNothingAround) {
    Shell shell(GetParam(), FixtureDir);
    // The window examined runs from (13, 5) to (84, 60), fully on the screen, with 24 pixels left
    // of and above the point. A fixture must fit in the 48 columns and 32 rows from the point on
    // to be compared completely.
    constexpr int X = 37, Y = 29, Margin = 24;
    for (const GoldenCase& c : GoldenCases) {
        SCOPED_TRACE(c.File);
        // One shell serves all cases, so the screen is refilled to remove the picture before. In
        // the 8-bit format the value is a palette index, which stays the same when a picture
        // reloads the DAC.
        const uint32_t sentinel = shell.Prefill();
        // DrawImageFile takes a string that it may change, so the name is copied into a variable.
        std::string name = c.File;
        DrawImageFile(shell.Modes, name, X, Y);
        const bool drawn = c.Source != nullptr && (c.DrawnIn8Bit || !shell.Indexed());
        const Picture picture = c.Source ? ReadPpm(c.Source) : Picture{};
        for (int y = Y - Margin; y < Y + Margin + 8; ++y)
            for (int x = X - Margin; x < X + Margin + 24; ++x) {
                // For icons the two rows at the point itself count as outside: the picture starts
                // at y = 31, and rows 29 and 30 must keep the fill colour.
                const int px = x - X, py = y - Y - c.TopRows;
                if (drawn && px >= 0 && px < picture.Width && py >= 0 && py < picture.Height)
                    ASSERT_TRUE(shell.Shows(x, y, picture.At(px, py), c.OneBit)) << px << "," << py;
                else
                    ASSERT_EQ(shell.Pixel(x, y), sentinel) << x << "," << y;
            }
    }
}

TEST_P(GoldenPictureTest, CompressedBitmapsEndWithTheMessage) {
    for (const char* file : {"rle8.bmp", "bmp32.bmp"}) {
        SCOPED_TRACE(file);
        // A new shell is needed for each file because the previous one has ended its program and
        // is back in text mode.
        Shell shell(GetParam(), FixtureDir);
        // A key is left waiting before the call; the check for zero pending keys below shows that
        // ending the program takes it out of the buffer.
        shell.Machine.Keys().Push(0x011B);
        std::string name = file;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(EndCode([&] { DrawImageFile(shell.Modes, name, 0, 100); }), FatalExitCode);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), name + ": Unknown type.\n");
        // Video memory still holds the message after the return to text mode, so it can be checked
        // once the program has ended.
        EXPECT_TRUE(shell.ShowsText("Unknown type."));
        EXPECT_EQ(shell.Machine.Keys().Pending(), 0u);
        EXPECT_EQ(shell.Machine.Video().State().mode, 0x03);
        EXPECT_EQ(shell.Machine.Dos().OpenFiles(), 0u);
    }
}

// Test names are made from these, for example bits16_4k_padded, so the Name fields must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, GoldenPictureTest, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string("bits") + info.param.Name; });

// A scratch start-up directory for pictures made by the tests.
class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name keep tests that run at the same time in separate
        // directories.
        dir_ = fs::temp_directory_path() /
               ("bmp-reader-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same number would otherwise add its
        // files to this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are complete on
        // disk before the reader opens the file.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path dir_;
};

// Overwrites four bytes, lowest first, without growing the vector, so at + 4 must not pass its
// end.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> 8 * i);
}

// Fatal means the program ends with the message, Nothing that the call returns and leaves the
// screen alone, and Drawn that the picture appears in spite of the damage.
enum Outcome { Fatal, Nothing, Drawn };

TEST_F(PictureFileTest, DamagedAndMissingPicturesEndWithTheMessage) {
    // Offsets patched in bitmaps: 10 is the start of the pixel data, 14 the header size, 18 the
    // width, 22 the height, 28 the bits per pixel, 30 the compression and 46 the colours used. A
    // patch at 28 writes four bytes and so also clears the low half of the compression, leaving
    // only the depth unusual.
    const std::vector<uint8_t> bmp24 = ReadFile(FixtureDir / "bmp24.bmp");
    const std::vector<uint8_t> bmp8 = ReadFile(FixtureDir / "bmp8v5.bmp");
    // An icon file has a 6-byte header, with the type at 2 and the count at 4, then 16 bytes per
    // entry. The first entry's image offset is therefore at 18, and with one entry the image
    // header starts at 22. The cut at 22 + 40 + 64 + 10 keeps that header, sixteen 4-byte colours
    // and only ten bytes of rows.
    const std::vector<uint8_t> ico = ReadFile(FixtureDir / "icon4.ico");
    // Both helpers take the bytes by value, so the originals stay intact for the next case.
    auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        Put32(bytes, at, value);
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    struct Case {
        const char* What;
        const char* Name;
        std::optional<std::vector<uint8_t>> Bytes; // empty: the file does not exist
        Outcome Result;
    };
    // Several values catch narrowing: 65541 is 65536 + 5 and would pass as a width of 5 in 16
    // bits, and a data offset of 0xFFFFFFFF wraps when something is added to it. The height
    // 0xFFFFFFFD is -3, which marks rows stored from the top.
    const Case cases[] = {
        {"missing bitmap", "gone.bmp", std::nullopt, Fatal},
        {"missing icon", "gone.ico", std::nullopt, Fatal},
        {"missing other kind", "gone.txt", std::nullopt, Nothing},
        {"empty file", "a.bmp", std::vector<uint8_t>{}, Fatal},
        {"ten bytes", "a.bmp", cut(bmp24, 10), Fatal},
        {"header cut", "a.bmp", cut(bmp24, 40), Fatal},
        {"not BM", "a.bmp", patched(bmp24, 0, 0x4D41), Fatal},
        {"RLE", "a.bmp", patched(bmp24, 30, 1), Fatal},
        {"12-byte header", "a.bmp", patched(bmp24, 14, 12), Fatal},
        {"header past the end", "a.bmp", patched(bmp8, 14, 0xFFFFFF00), Fatal},
        {"huge width", "a.bmp", patched(bmp24, 18, 0x7FFFFFFF), Fatal},
        {"negative width", "a.bmp", patched(bmp24, 18, 0xFFFFFFF0), Fatal},
        {"width past 16 bits", "a.bmp", patched(bmp24, 18, 65541), Fatal},
        {"huge height", "a.bmp", patched(bmp24, 22, 100000), Fatal},
        {"height past the rows", "a.bmp", patched(bmp24, 22, 30000), Fatal},
        {"data offset past the end", "a.bmp", patched(bmp24, 10, 5000), Fatal},
        {"data offset wraps", "a.bmp", patched(bmp24, 10, 0xFFFFFFFF), Fatal},
        {"last row cut", "a.bmp", cut(bmp24, bmp24.size() - 5), Fatal},
        {"colour table cut", "a.bmp", cut(bmp8, 300), Fatal},
        {"colours used beyond the table", "a.bmp", patched(bmp8, 46, 100000), Drawn},
        {"top-down", "a.bmp", patched(bmp24, 22, 0xFFFFFFFD), Nothing},
        {"16 bits", "a.bmp", patched(bmp24, 28, 16), Nothing},
        {"icon type 3", "a.ico", patched(ico, 0, 0x00030000), Fatal},
        {"icon count past the end", "a.ico", patched(ico, 4, 1000), Fatal},
        {"icon directory cut", "a.ico", cut(ico, 12), Fatal},
        {"image offset past the end", "a.ico", patched(ico, 18, 1u << 30), Nothing},
        {"image rows cut", "a.ico", cut(ico, 22 + 40 + 64 + 10), Fatal},
        {"icon huge width", "a.ico", patched(ico, 22 + 4, 0x40000000), Fatal},
        {"icon colour table past the end", "a.ico", patched(ico, 22, 0x7FFFFFF0), Fatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Cases share file names, so the directory is emptied to keep one case from finding the
        // file of another.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.Bytes) Write(c.Name, *c.Bytes);
        Shell shell(FormatCases[2], dir_);
        const uint32_t sentinel = shell.Prefill();
        std::string name = c.Name;
        const auto code = EndCode([&] { DrawImageFile(shell.Modes, name, 10, 100); });
        // Comparing the optional values also fails when a call that should return ends the program
        // instead.
        EXPECT_EQ(code, c.Result == Fatal ? std::optional<int>(FatalExitCode) : std::nullopt);
        if (c.Result == Fatal) {
            EXPECT_TRUE(shell.ShowsText("Unknown type."));
        } else {
            // This pixel is column 2, row 1 counted from the point given, so a bitmap drawn there
            // replaces the fill colour.
            EXPECT_EQ(shell.Pixel(12, 101) != sentinel, c.Result == Drawn);
        }
        EXPECT_EQ(fs::exists(dir_ / c.Name), c.Bytes.has_value()); // never created
        // The file must be closed on each way out, the fatal one included.
        EXPECT_EQ(shell.Machine.Dos().OpenFiles(), 0u);
    }
}

TEST_F(PictureFileTest, NamesClippingAndPlacement) {
    const std::vector<uint8_t> bmp24 = ReadFile(FixtureDir / "bmp24.bmp");
    Write("system.BMP", bmp24);
    Write("logo.bmp", bmp24);
    Write("mark.ico", ReadFile(FixtureDir / "icon1.ico"));
    Shell shell(FormatCases[2], dir_);
    const Picture picture = ReadPpm("src24.ppm");
    const uint32_t sentinel = shell.Prefill();

    std::string name = "system.BMP"; // the kind test ignores case
    DrawImageFile(shell.Modes, name, 0, 0);
    EXPECT_TRUE(shell.Shows(4, 2, picture.At(4, 2)));
    // Trailing blanks are removed before the extension is added, and the completed name is written
    // back to the caller's string, so both spellings end as logo.bmp.
    for (const char* bare : {"logo", "logo  "}) {
        name = bare;
        DrawImageFile(shell.Modes, name, 10, 10);
        EXPECT_EQ(name, "logo.bmp");
    }
    EXPECT_TRUE(shell.Shows(10, 10, picture.At(0, 0)));
    // An empty name is not completed with an extension, and the call returns without ending the
    // program.
    name.clear();
    DrawImageFile(shell.Modes, name, 0, 0);
    EXPECT_EQ(name, "");

    // Partly above, left of and below the screen: only the rows and columns on it.
    name = "logo.bmp";
    // Column 2, row 1 of the picture lands on the screen's corner, so the clipped part must be
    // skipped in the source too, not just shifted.
    DrawImageFile(shell.Modes, name, -2, -1);
    EXPECT_TRUE(shell.Shows(0, 0, picture.At(2, 1)));
    EXPECT_TRUE(shell.Shows(2, 1, picture.At(4, 2)));
    // Only screen rows 478 and 479 are left here, so the picture's second row is the last one
    // visible.
    DrawImageFile(shell.Modes, name, 600, 478);
    EXPECT_TRUE(shell.Shows(600, 479, picture.At(0, 1)));
    // Only columns 637 to 639 are left, so the picture's third column is the last one visible;
    // later ones must not wrap to the next line.
    DrawImageFile(shell.Modes, name, 637, 300);
    EXPECT_TRUE(shell.Shows(639, 300, picture.At(2, 0)));

    // A 20-pixel 1-bit icon: exactly 20 columns, its 3 rows two below the point, no mask rows.
    name = "mark.ico";
    DrawImageFile(shell.Modes, name, 100, 200);
    const Picture bits = ReadPpm("src1.ppm");
    // The pictures drawn earlier lie outside this window, so the fill colour from the start still
    // holds around the icon. Rows of 1-bit pixels are padded to 32 bits, and the 12 padding
    // columns must not appear.
    for (int y = 195; y < 215; ++y)
        for (int x = 95; x < 140; ++x) {
            const int px = x - 100, py = y - 202;
            if (px >= 0 && px < 20 && py >= 0 && py < 3)
                ASSERT_TRUE(shell.Shows(x, y, bits.At(px, py))) << px << "," << py;
            else
                ASSERT_EQ(shell.Pixel(x, y), sentinel) << x << "," << y;
        }
}

TEST_F(PictureFileTest, EightBitPicturesLoadTheDac) {
    Write("p.bmp", ReadFile(FixtureDir / "bmp8.bmp"));
    Shell shell(FormatCases[0], dir_);
    // The count is taken after the mode is set, so only entries written by the drawing itself are
    // measured.
    const uint64_t before = shell.Machine.Counters().dacEntriesWritten;
    std::string name = "p.bmp";
    DrawImageFile(shell.Modes, name, 0, 0);
    // The whole table is loaded, not only the entries that the picture uses.
    EXPECT_EQ(shell.Machine.Counters().dacEntriesWritten - before, 256u);
    // A white entry, if the picture has one, is stored as 63: every entry is a quarter.
    const Picture picture = ReadPpm("src8.ppm");
    // The stored pixel is an index, so the colour is looked up in the DAC before it is compared.
    const platform::Rgb6 first = shell.Machine.Palette().Entry(uint8_t(shell.Pixel(0, 0)));
    EXPECT_EQ(first.r, picture.At(0, 0).R / 4);
}

} // namespace
} // namespace wenlo
