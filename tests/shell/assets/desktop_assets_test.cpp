// The desktop's generated files: every file the shell reads is there, each picture is a bitmap
// its reader draws, the settings files read back as the desktop reads them, and the pictures
// fit what lies beneath them on the screen.
#include "shell/assets/asset_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    const char* Name;
    int Width;
    int Height;
    int Bits;
};

// The pictures with the sizes the desktop's layout needs.
constexpr Picture Pictures[] = {
    {"backgrnd.bmp", 640, 480, 24}, {"taskbar.bmp", 640, 28, 24}, {"start.bmp", 32, 28, 8},
    {"system.BMP", 48, 48, 8},      {"mestel.bmp", 48, 48, 8},    {"haldo.bmp", 48, 48, 8},
    {"ribbe.bmp", 48, 48, 8},       {"menu.bmp", 147, 301, 24},   {"run.bmp", 20, 20, 8},
    {"additem.bmp", 20, 20, 8},     {"exit2.bmp", 20, 20, 8},     {"exit.bmp", 48, 48, 8},
    {"xbut.bmp", 14, 15, 4},
};
constexpr const char* SettingsFiles[] = {"bkrnd.ini", "theme.ini", "wenlo.thm"};

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

struct Rgb {
    int R, G, B;
    bool operator==(const Rgb&) const = default;
    int Luma() const { return (R * 299 + G * 587 + B * 114) / 1000; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.R << "," << c.G << "," << c.B << ")";
}

// Reads an uncompressed bitmap the way the desktop's reader does: the header fields at their
// offsets, the colour table after the 40-byte information header, rows bottom-up.
struct Bitmap {
    std::vector<uint8_t> Bytes;
    int Width = 0, Height = 0, Bits = 0;
    uint32_t DataOffset = 0;

    explicit Bitmap(const fs::path& path) : Bytes(ReadFile(path)) {
        if (Bytes.size() < 54) return;
        DataOffset = Le(Bytes, 10, 4);
        Width = static_cast<int>(Le(Bytes, 18, 4));
        Height = static_cast<int>(Le(Bytes, 22, 4));
        Bits = static_cast<int>(Le(Bytes, 28, 2));
    }
    uint32_t Stride() const { return ((Width * Bits + 7) / 8 + 3) & ~3u; }
    Rgb TableEntry(int i) const {
        size_t at = 54 + 4 * static_cast<size_t>(i);
        return {Bytes.at(at + 2), Bytes.at(at + 1), Bytes.at(at)};
    }
    Rgb At(int x, int y) const {
        size_t row = DataOffset + static_cast<size_t>(Height - 1 - y) * Stride();
        switch (Bits) {
        case 24: {
            size_t at = row + 3 * static_cast<size_t>(x);
            return {Bytes.at(at + 2), Bytes.at(at + 1), Bytes.at(at)};
        }
        case 8:
            return TableEntry(Bytes.at(row + x));
        case 4: {
            uint8_t pair = Bytes.at(row + x / 2);
            return TableEntry(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
        }
        }
        return {-1, -1, -1};
    }
};

// The settings files' fields as the desktop reads them: separated by commas or line ends
// (CR, with or without LF); blanks, tabs and LFs before a field skipped; a quoted field runs to
// its closing quote; an unquoted one loses its trailing blanks.
std::vector<std::string> ReadFields(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> fields;
    size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
        if (i >= text.size()) break;
        std::string field;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            field = text.substr(i + 1, close - i - 1);
            i = close == std::string::npos ? text.size() : close + 1;
        }
        while (i < text.size() && text[i] != ',' && text[i] != '\r')
            field += text[i++];
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        fields.push_back(field);
        if (i < text.size() && text[i] == ',') ++i;
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return fields;
}

int Number(const std::string& field) {
    char* end = nullptr;
    long v = std::strtol(field.c_str(), &end, 10);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: " << field;
    return static_cast<int>(v);
}

// What the desktop takes from the theme file.
struct Theme {
    std::array<int, 9> Colours{};
    std::string Taskbar, StartButton;
    Rgb Clock{-1, -1, -1};
};

class DesktopAssets : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = fs::temp_directory_path() / ("wenlo-assets-test-" + std::to_string(getpid()));
        std::string error;
        Written = wenlo::WriteDesktopAssets(Dir, error);
        ASSERT_TRUE(Written) << error;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    void SetUp() override { ASSERT_TRUE(Written); }

    static Theme ReadTheme() {
        Theme theme;
        std::vector<std::string> name = ReadFields(ReadFile(Dir / "theme.ini"));
        EXPECT_FALSE(name.empty());
        if (name.empty()) return theme;
        std::vector<std::string> f = ReadFields(ReadFile(Dir / name[0]));
        EXPECT_GE(f.size(), 9u);
        for (size_t i = 0; i < 9 && i < f.size(); ++i)
            theme.Colours[i] = Number(f[i]);
        // The desktop's key loop: every field is a key candidate, the head's integers too.
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == "tsbar" && i + 1 < f.size())
                theme.Taskbar = f[++i];
            else if (f[i] == "start" && i + 1 < f.size())
                theme.StartButton = f[++i];
            else if (f[i] == "clock" && i + 3 < f.size()) {
                theme.Clock = {Number(f[i + 1]), Number(f[i + 2]), Number(f[i + 3])};
                i += 3;
            }
        }
        return theme;
    }

    static inline fs::path Dir;
    static inline bool Written = false;
};

TEST_F(DesktopAssets, WritesEveryFileTheDesktopReadsAndTheBuildPutsThemBesideTheShell) {
    const fs::path buildDir = fs::path(BINARY_ROOT) / "bin";
    std::vector<std::string> names(std::begin(SettingsFiles), std::end(SettingsFiles));
    for (const Picture& p : Pictures)
        names.push_back(p.Name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Exact spelling: the shell asks for "system.BMP" with its capital extension.
        ASSERT_TRUE(fs::is_regular_file(Dir / name));
        EXPECT_GT(fs::file_size(Dir / name), 0u);
        ASSERT_TRUE(fs::is_regular_file(buildDir / name)) << "not produced by the build";
        EXPECT_EQ(ReadFile(buildDir / name), ReadFile(Dir / name));
    }
    // Nothing half written is left behind.
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

TEST_F(DesktopAssets, PicturesCarryTheHeadersTheReaderExpects) {
    for (const Picture& p : Pictures) {
        SCOPED_TRACE(p.Name);
        Bitmap bmp(Dir / p.Name);
        ASSERT_GE(bmp.Bytes.size(), 54u);
        EXPECT_EQ(Le(bmp.Bytes, 0, 2), 19778u); // "BM"
        EXPECT_EQ(Le(bmp.Bytes, 2, 4), bmp.Bytes.size());
        EXPECT_EQ(Le(bmp.Bytes, 14, 4), 40u);
        EXPECT_EQ(bmp.Width, p.Width);
        EXPECT_EQ(bmp.Height, p.Height); // positive: stored bottom-up
        EXPECT_EQ(Le(bmp.Bytes, 26, 2), 1u);
        EXPECT_EQ(bmp.Bits, p.Bits);
        EXPECT_EQ(Le(bmp.Bytes, 30, 4), 0u); // uncompressed
        // The reader takes 256 table entries for 8 bits and 16 for 4 bits, straight after the
        // 40-byte header, and then the rows from the data offset.
        uint32_t table = p.Bits == 8 ? 256 : p.Bits == 4 ? 16 : 0;
        EXPECT_EQ(bmp.DataOffset, 54 + 4 * table);
        EXPECT_EQ(bmp.Bytes.size(), bmp.DataOffset + bmp.Stride() * p.Height);
    }
}

// Runs ImageMagick's identify on a file with a format string; false when it fails.
bool Identify(const fs::path& file, const std::string& format, std::string& output) {
    std::string command =
        "identify -regard-warnings -format '" + format + "' '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    output.clear();
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return pclose(pipe) == 0;
}

// identify takes every picture as a version-3 bitmap of the right size and depth, and sees
// the same pixels where this test's reader sees them (so rows run bottom-up as they should).
TEST_F(DesktopAssets, IdentifyAcceptsEveryPictureAndSeesTheSamePixels) {
    if (std::system("identify -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick identify is not installed";
    for (const Picture& p : Pictures) {
        SCOPED_TRACE(p.Name);
        std::string output;
        EXPECT_TRUE(Identify(Dir / p.Name, "%m %w %h %z %r", output)) << output;
        std::string expected = "BMP3 " + std::to_string(p.Width) + " " + std::to_string(p.Height) +
                               " " + (p.Bits == 4 ? "4" : "8") +
                               (p.Bits == 24 ? " DirectClass" : " PseudoClass");
        EXPECT_EQ(output.substr(0, expected.size()), expected) << output;

        Bitmap bmp(Dir / p.Name);
        const std::pair<int, int> points[] = {{p.Width / 3, p.Height / 5},
                                              {p.Width / 2, p.Height / 2},
                                              {p.Width * 2 / 3, p.Height * 4 / 5},
                                              {p.Width - 1, 0}};
        std::string format;
        std::string mine;
        for (auto [x, y] : points) {
            std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
            format += "%[fx:round(255*" + at + ".r)],%[fx:round(255*" + at +
                      ".g)],%[fx:round(255*" + at + ".b)] ";
            Rgb c = bmp.At(x, y);
            mine +=
                std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + " ";
        }
        ASSERT_TRUE(Identify(Dir / p.Name, format, output)) << output;
        EXPECT_EQ(output, mine);
    }
}

TEST_F(DesktopAssets, SettingsFilesReadBackAsTheDesktopReadsThem) {
    std::map<std::string, Picture> pictures;
    for (const Picture& p : Pictures)
        pictures.emplace(p.Name, p);

    for (const char* name : SettingsFiles) { // DOS line ends, so a CR ends every field
        std::vector<uint8_t> bytes = ReadFile(Dir / name);
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name;
            }
    }

    std::vector<std::string> background = ReadFields(ReadFile(Dir / "bkrnd.ini"));
    ASSERT_FALSE(background.empty());
    ASSERT_TRUE(pictures.count(background[0])) << background[0];
    EXPECT_EQ(pictures.at(background[0]).Width, 640);
    EXPECT_EQ(pictures.at(background[0]).Height, 480);

    Theme theme = ReadTheme();
    for (int v : theme.Colours) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
    }
    // The title bar runs 19 lines from the base colour down by 5 a line: a base of at least 95
    // keeps every line from wrapping to a bright colour.
    for (int i = 3; i < 6; ++i)
        EXPECT_GE(theme.Colours[i], 95);
    ASSERT_TRUE(pictures.count(theme.Taskbar)) << theme.Taskbar;
    EXPECT_EQ(pictures.at(theme.Taskbar).Width, 640);
    EXPECT_EQ(pictures.at(theme.Taskbar).Height, 28); // from y 452 to the bottom of the screen
    ASSERT_TRUE(pictures.count(theme.StartButton)) << theme.StartButton;
    EXPECT_EQ(pictures.at(theme.StartButton).Width, 32);
    EXPECT_EQ(pictures.at(theme.StartButton).Height, 28);
    EXPECT_GE(theme.Clock.R, 0);
    EXPECT_LE(std::max({theme.Clock.R, theme.Clock.G, theme.Clock.B}), 255);
}

// Pictures have no transparent colour, so each one repeats the pixels it covers.
TEST_F(DesktopAssets, PicturesBlendWithWhatTheyAreDrawnOver) {
    Bitmap background(Dir / "backgrnd.bmp");
    Bitmap taskbar(Dir / "taskbar.bmp");
    Bitmap menu(Dir / "menu.bmp");
    Theme theme = ReadTheme();
    const Rgb body{theme.Colours[0], theme.Colours[1], theme.Colours[2]};
    auto titleLine = [&](int d) { // the themed window's title bar line y1 + d
        return Rgb{(theme.Colours[3] - 5 * d) & 0xFF, (theme.Colours[4] - 5 * d) & 0xFF,
                   (theme.Colours[5] - 5 * d) & 0xFF};
    };

    struct Placement {
        const char* Name;
        const Bitmap* Under; // the picture beneath, or nullptr
        int X, Y;            // where it lies in the picture beneath
    };
    const Placement placements[] = {
        {"system.BMP", &background, 20, 40},   {"mestel.bmp", &background, 20, 120},
        {"haldo.bmp", &background, 20, 220},   {"ribbe.bmp", &background, 20, 320},
        {"start.bmp", &taskbar, 0, 0},         {"run.bmp", &menu, 12, 375 - 149},
        {"additem.bmp", &menu, 12, 400 - 149}, {"exit2.bmp", &menu, 12, 425 - 149},
        {"exit.bmp", nullptr, 0, 0},           {"xbut.bmp", nullptr, 0, 0},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.Name);
        Bitmap bmp(Dir / p.Name);
        ASSERT_GT(bmp.Width, 0);
        const int xs[] = {0, bmp.Width - 1};
        const int ys[] = {0, bmp.Height - 1};
        for (int y : ys)
            for (int x : xs) {
                Rgb expected = p.Under ? p.Under->At(p.X + x, p.Y + y)
                               : std::string(p.Name) == "exit.bmp"
                                   ? body              // the shut-down dialog's body
                                   : titleLine(3 + y); // the close button sits at y1 + 3
                EXPECT_EQ(bmp.At(x, y), expected) << "corner " << x << "," << y;
            }
    }
}

// The shell writes its captions in black and the clock in its theme colour without a
// background of their own: the ground under each must be plain and contrasting.
TEST_F(DesktopAssets, CaptionsAndClockHaveAPlainContrastingGround) {
    Bitmap background(Dir / "backgrnd.bmp");
    Bitmap taskbar(Dir / "taskbar.bmp");
    Bitmap menu(Dir / "menu.bmp");
    Theme theme = ReadTheme();
    struct Text {
        const char* Caption;
        const Bitmap* Under;
        int X, Y;
        Rgb Ink;
    };
    const Rgb black{0, 0, 0};
    const Text texts[] = {
        {"My Computer", &background, 5, 95, black},
        {" Note pad", &background, 5, 180, black},
        {"Video Player", &background, 5, 280, black},
        {"Picture Viewer", &background, 5, 380, black},
        {"Run", &menu, 36, 378 - 149, black},
        {"Add Item", &menu, 36, 403 - 149, black},
        {"Shut Down", &menu, 36, 428 - 149, black},
        {"00:00", &taskbar, 596, 457 - 452, theme.Clock},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.Caption);
        const int width = 8 * static_cast<int>(std::string(t.Caption).size());
        const Rgb ground = t.Under->At(t.X, t.Y);
        for (int y = t.Y; y < t.Y + 16; ++y)
            for (int x = t.X; x < t.X + width; ++x)
                ASSERT_EQ(t.Under->At(x, y), ground) << "at " << x << "," << y;
        EXPECT_GE(std::abs(ground.Luma() - t.Ink.Luma()), 120) << ground << " against " << t.Ink;
    }
}

} // namespace
