// The ROM font tool: PSF1/PSF2 parsing on fixtures, lookup through Unicode tables and code
// pages with fallback sources, and the tool's exit status, log and output.
#include "platform/bios/romfont-gen/code_pages.h"
#include "platform/bios/romfont-gen/psf_font.h"
#include "platform/bios/romfont-gen/rom_font_builder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Builds small PSF1 and PSF2 fonts as byte vectors and checks what the parser, the font builder
// and the finished command line tool make of them. Glyph fixtures pass through MakePsf1 or
// MakePsf2, then go straight into ParsePsf or into a file in a temporary directory, plain or
// gzipped, for LoadPsf and the tool. Glyphs made by Rows carry a code or index in their first row,
// so one byte of a result shows which glyph was picked. The tool runs as a child process and is
// judged by its exit status, its log and the file it writes.
struct FixtureGlyph {
    // May be shorter than the glyph; PutRows fills the rest with zeros, so an empty vector gives a
    // blank glyph.
    std::vector<uint8_t> Rows;
    // May be empty. The glyph still gets an entry in the Unicode table, because entries belong to
    // glyphs by position alone.
    std::vector<char32_t> CodePoints;
    std::vector<char32_t> Sequence; // a combining sequence, which must not count as a mapping
};

// Low byte first, as PSF2 header fields are stored: 40 becomes 28 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Low byte first too: the mark 0xFFFE goes out as FE FF.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Writes exactly size bytes whatever the fixture holds, dropping surplus rows, because a glyph's
// place in the font is its index times its size.
void PutRows(std::vector<uint8_t>& out, const FixtureGlyph& g, size_t size) {
    for (size_t i = 0; i < size; ++i)
        out.push_back(i < g.Rows.size() ? g.Rows[i] : 0);
}

// glyphs.size() must be 256 or 512.
std::vector<uint8_t> MakePsf1(int height, bool withTable, const std::vector<FixtureGlyph>& glyphs) {
    // Bit 0 of the third byte selects 512 glyphs and bit 1 announces the table, so 512 glyphs with
    // a table give 3. PSF1 has no width field; its glyphs are 8 pixels wide, one byte per row.
    std::vector<uint8_t> out = {
        0x36, 0x04, uint8_t((glyphs.size() == 512 ? 1 : 0) | (withTable ? 2 : 0)), uint8_t(height)};
    for (const FixtureGlyph& g : glyphs)
        PutRows(out, g, size_t(height));
    if (withTable) {
        for (const FixtureGlyph& g : glyphs) {
            // The table holds 16-bit units, so the cast would cut U+1F600 down to F600. Fixtures
            // with such code points have to use MakePsf2.
            for (char32_t cp : g.CodePoints)
                Put16(out, uint16_t(cp));
            if (!g.Sequence.empty()) {
                Put16(out, 0xFFFE);
                for (char32_t cp : g.Sequence)
                    Put16(out, uint16_t(cp));
            }
            Put16(out, 0xFFFF);
        }
    }
    return out;
}

// Rows take whole bytes, so a 9x14 glyph needs (9 + 7) / 8 * 14 = 28 bytes. headerSize must be at
// least 32, or the resize below would cut off header fields; a larger value puts zero bytes
// between the fields and the glyphs.
std::vector<uint8_t> MakePsf2(int width, int height, bool withTable,
                              const std::vector<FixtureGlyph>& glyphs, uint32_t headerSize = 32) {
    uint32_t charSize = uint32_t((width + 7) / 8 * height);
    std::vector<uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
    // The order of these fields fixes the offsets that RejectsMalformedFonts damages: version at
    // 4, header size at 8, flags at 12, glyph count at 16, glyph size at 20, then height and
    // width.
    Put32(out, 0);
    Put32(out, headerSize);
    Put32(out, withTable ? 1 : 0);
    Put32(out, uint32_t(glyphs.size()));
    Put32(out, charSize);
    Put32(out, uint32_t(height));
    Put32(out, uint32_t(width));
    out.resize(headerSize, 0);
    for (const FixtureGlyph& g : glyphs)
        PutRows(out, g, charSize);
    if (withTable) {
        for (const FixtureGlyph& g : glyphs) {
            for (char32_t cp : g.CodePoints)
                for (char c : Utf8(cp))
                    out.push_back(uint8_t(c));
            if (!g.Sequence.empty()) {
                // FE and FF cannot occur in UTF-8, so single bytes are enough to open a sequence
                // and to end a glyph's entry.
                out.push_back(0xFE);
                for (char32_t cp : g.Sequence)
                    for (char c : Utf8(cp))
                        out.push_back(uint8_t(c));
            }
            out.push_back(0xFF);
        }
    }
    return out;
}

// height must be at least 1, since the first row is written unconditionally. The other rows are
// nonzero so that a copied glyph differs from a blank one even when first is 0.
std::vector<uint8_t> Rows(int height, uint8_t first) {
    std::vector<uint8_t> rows(size_t(height), 0x81);
    rows[0] = first;
    return rows;
}

// Every ROM code 01h-FFh under its code point, stored in reverse order so that only the
// Unicode table can find it; glyph rows start with the code. Codes in `skip` are left out.
std::vector<FixtureGlyph> UnicodeFont(int height, std::vector<int> skip = {}) {
    std::vector<FixtureGlyph> glyphs(256);
    for (int code = 1; code < 256; ++code) {
        // Code 01h lands on glyph 254 and FFh on glyph 0; since 255 is odd, no code lands on its
        // own index. Glyph 255 stays blank and unmapped.
        FixtureGlyph& g = glyphs[255 - code];
        g.Rows = Rows(height, uint8_t(code));
        // A skipped code keeps its rows and loses only its mapping, so a lookup must report it
        // missing although its picture is in the font.
        if (std::find(skip.begin(), skip.end(), code) == skip.end())
            g.CodePoints = {RomCodePage()[code]};
    }
    return glyphs;
}

// A font without a table: glyph i rows start with i.
std::vector<FixtureGlyph> OrderedFont(int height) {
    std::vector<FixtureGlyph> glyphs(256);
    for (int i = 0; i < 256; ++i)
        glyphs[i].Rows = Rows(height, uint8_t(i));
    return glyphs;
}

FontSource Source(std::string name, const std::vector<uint8_t>& bytes, int codePage = 437) {
    FontSource source;
    source.Name = std::move(name);
    source.CodePage = codePage;
    std::string error;
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(ParsePsf(bytes, source.Font, error)) << error;
    return source;
}

class RomFontGen : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run in parallel out of each other's
        // files.
        Dir = fs::temp_directory_path() /
              ("romfont-gen-" + std::to_string(getpid()) + "-" + info->name());
        // A directory left by an earlier process with the same id must not supply files, above all
        // an old output that the tests expect to be absent.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (Dir / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed on.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::string WriteGzip(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (Dir / name).string();
        gzFile file = gzopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(gzwrite(file, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
        // Closing writes the remaining compressed data and the gzip trailer, so it has to happen
        // before anyone reads the file.
        gzclose(file);
        return path;
    }

    // Runs the tool; returns its exit status and leaves its stdout and stderr in Log.
    int RunTool(const std::string& arguments) {
        std::string logPath = (Dir / "log.txt").string();
        std::string command =
            std::string("'") + ROMFONT_GEN + "' " + arguments + " >'" + logPath + "' 2>&1";
        // std::system returns a wait status, not the exit code, and returns only after the tool
        // has ended, so the log is complete when it is read.
        int status = std::system(command.c_str());
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        Log = text.str();
        // -1 stands for a run that did not exit normally. It also differs from 0, so tests that
        // expect a failure look in Log for the reason as well.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Dir;
    // Replaced by each RunTool call, so it has to be checked before the next run.
    std::string Log;
};

TEST(Psf, ParsesPsf1With512GlyphsAndUnicodeTable) {
    std::vector<FixtureGlyph> glyphs(512);
    // If the sequence counted as a mapping, B would lead to glyph 0 instead of glyph 1, and U+0301
    // would show up in the map.
    glyphs[0] = {{1, 2, 3, 4}, {U'A'}, {U'B', 0x0301}};
    glyphs[1] = {{5, 6, 7, 8}, {U'B'}, {}};
    glyphs[2] = {{9, 9, 9, 9}, {U'A', 0x00C5}, {}}; // A again: the first glyph keeps it
    glyphs[511] = {{0xF0, 0x0F, 0xF0, 0x0F}, {0x263A}, {}};
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(MakePsf1(4, true, glyphs), font, error)) << error;
    EXPECT_EQ(font.Version, 1);
    EXPECT_EQ(font.Width, 8);
    EXPECT_EQ(font.Height, 4);
    EXPECT_EQ(font.GlyphCount, 512);
    EXPECT_TRUE(font.HasUnicodeTable);
    std::map<char32_t, int> expected = {{U'A', 0}, {U'B', 1}, {0x00C5, 2}, {0x263A, 511}};
    EXPECT_EQ(font.UnicodeGlyph, expected);
    auto last = font.Glyph(511);
    EXPECT_EQ(std::vector<uint8_t>(last.begin(), last.end()), glyphs[511].Rows);
    // 511 is the last index; one past it gives an empty span instead of bytes of the table that
    // follows the glyphs.
    EXPECT_TRUE(font.Glyph(512).empty());
}

TEST_F(RomFontGen, LoadsGzipPsf2WithUtf8TableAndLongHeader) {
    std::vector<FixtureGlyph> glyphs(3);
    glyphs[0] = {{0x11, 0x22, 0x33}, {0x00E9}, {U'e', 0x0301}};
    // These take three and four bytes in UTF-8, and the second does not fit in 16 bits. Both have
    // to lead to the same glyph.
    glyphs[1] = {{0x44, 0x55, 0x66}, {0x20AC, 0x1F600}, {}};
    glyphs[2] = {{0x77, 0x88, 0x99}, {}, {}};
    // The 40-byte header puts eight zero bytes before the glyphs. A parser that assumed 32 would
    // take them for glyph rows and shift everything after them.
    std::string path = WriteGzip("font.psfu.gz", MakePsf2(8, 3, true, glyphs, 40));
    PsfFont font;
    std::string error;
    ASSERT_TRUE(LoadPsf(path, font, error)) << error;
    EXPECT_EQ(font.Version, 2);
    EXPECT_EQ(font.Width, 8);
    EXPECT_EQ(font.Height, 3);
    EXPECT_EQ(font.GlyphCount, 3);
    std::map<char32_t, int> expected = {{0x00E9, 0}, {0x20AC, 1}, {0x1F600, 1}};
    EXPECT_EQ(font.UnicodeGlyph, expected);
    auto g = font.Glyph(2);
    EXPECT_EQ(std::vector<uint8_t>(g.begin(), g.end()), glyphs[2].Rows);

    // A plain file loads the same way.
    ASSERT_TRUE(LoadPsf(Write("plain.psfu", MakePsf2(8, 3, true, glyphs, 40)), font, error));
    EXPECT_EQ(font.UnicodeGlyph, expected);
}

TEST_F(RomFontGen, RejectsMalformedFonts) {
    std::vector<FixtureGlyph> one(1, FixtureGlyph{{0xFF}, {U'x'}, {}});
    auto psf1 = MakePsf1(8, true, std::vector<FixtureGlyph>(256));
    auto psf2 = MakePsf2(8, 1, true, one);
    auto withByte = [](std::vector<uint8_t> v, size_t at, uint8_t value) {
        v[at] = value;
        return v;
    };
    auto cut = [](std::vector<uint8_t> v, size_t size) {
        v.resize(size);
        return v;
    };
    size_t psf2Table = 32 + 1; // header, one 1-byte glyph
    // Byte 9 turns the header size 32 into 0x1020, far past the 35 bytes of the font. Byte 19 is
    // the top of the glyph count and makes it 0xFF000001. Byte 20 claims two bytes for an 8x1
    // glyph, which needs one. Cutting one byte off a table removes the last end mark, or half of
    // it in PSF1.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"unknown magic", {0x37, 0x04, 0, 8}},
        {"PSF1 header cut", {0x36, 0x04, 0}},
        {"PSF1 height 0", withByte(psf1, 3, 0)},
        {"PSF1 glyphs cut", cut(psf1, 4 + 100)},
        {"PSF1 table cut", cut(psf1, psf1.size() - 1)},
        {"PSF2 header cut", cut(psf2, 20)},
        {"PSF2 version 1", withByte(psf2, 4, 1)},
        {"PSF2 header size past end", withByte(psf2, 9, 0x10)},
        {"PSF2 glyph size wrong", withByte(psf2, 20, 2)},
        {"PSF2 huge glyph count", withByte(psf2, 19, 0xFF)},
        {"PSF2 glyphs cut", cut(psf2, 32)},
        {"PSF2 table cut", cut(psf2, psf2.size() - 1)},
        {"PSF2 stray continuation byte", withByte(psf2, psf2Table, 0x80)},
        {"PSF2 overlong UTF-8",
         [&] {
             auto v = cut(psf2, psf2Table);
             // C1 81 would decode to 41h, the letter A, which must be written as one byte. The end
             // mark is present, so the encoding is the only fault.
             v.insert(v.end(), {0xC1, 0x81, 0xFF});
             return v;
         }()},
        {"PSF2 UTF-8 cut by the end",
         [&] {
             auto v = cut(psf2, psf2Table);
             // E2 opens a three-byte character, so the decoder must notice the end of the data
             // before it reads the third byte.
             v.insert(v.end(), {0xE2, 0x82});
             return v;
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        PsfFont font;
        std::string error;
        EXPECT_FALSE(ParsePsf(bytes, font, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }

    // Files: missing, and gzip streams cut short: in the data, and in the trailer only.
    PsfFont font;
    std::string error;
    EXPECT_FALSE(LoadPsf((Dir / "absent.psf").string(), font, error));
    std::string whole = WriteGzip("whole.psf.gz", psf1);
    std::ifstream in(whole, std::ios::binary);
    std::vector<uint8_t> gz((std::istreambuf_iterator<char>(in)), {});
    // The gzip trailer is eight bytes, a checksum and a length. Dropping four leaves all the
    // compressed data readable, so only a check of the stream's end can notice the cut.
    for (size_t size : {gz.size() / 2, gz.size() - 4}) {
        error.clear();
        EXPECT_FALSE(
            LoadPsf(Write("cut.psf.gz", {gz.begin(), gz.begin() + long(size)}), font, error))
            << size;
        EXPECT_NE(error.find("cut.psf.gz"), std::string::npos) << error;
    }
}

TEST(RomFontBuilder, CodePageOrderFallbackAndAlternateTriangles) {
    // The first source has no table and is in code page 865 order: no cent, yen or >>.
    FontSource ordered = Source("ordered", MakePsf1(14, false, OrderedFont(14)), 865);
    // The second has the triangles only under their alternate code points.
    std::vector<FixtureGlyph> extra(256);
    extra[1] = {Rows(14, 0xA2), {0x00A2}, {}};
    extra[2] = {Rows(14, 0xA5), {0x00A5}, {}};
    extra[3] = {Rows(14, 0xBB), {0x00BB}, {}};
    extra[4] = {Rows(14, 0xB6), {0x25B6}, {}};
    extra[5] = {Rows(14, 0xC0), {0x25C0}, {}};
    FontSource fallback = Source("fallback", MakePsf1(14, true, extra));

    // Sources are tried in the order given, and SourceOf holds the index of the one that supplied
    // the code: 0 for ordered, 1 for fallback.
    RomFontTable table;
    std::string error;
    ASSERT_TRUE(BuildRomFont(14, {ordered, fallback}, table, error)) << error;
    // A glyph takes 14 bytes, so code 9Bh starts at 155 * 14 = 2170. The table is captured by
    // reference, so this also reads the one built last in the test.
    auto first = [&](int code) { return table.Bytes[size_t(code) * 14]; };
    EXPECT_EQ(table.SourceOf[0], -1);
    EXPECT_EQ(first(0), 0);
    // The first row of the source's glyph 0 is zero anyway. The second is 0x81, so only this row
    // shows that the glyph was not copied.
    EXPECT_EQ(table.Bytes[1], 0); // 00h blank whatever the source holds
    for (int code : {0x01, 0x10, 0x41, 0x9C, 0xDB, 0xFF}) {
        EXPECT_EQ(table.SourceOf[code], 0) << code;
        EXPECT_EQ(first(code), code) << code;
    }
    EXPECT_EQ(first(0x9B), 0xA2);
    EXPECT_EQ(first(0x9D), 0xA5);
    EXPECT_EQ(first(0xAF), 0xBB);
    for (int code : {0x9B, 0x9D, 0xAF})
        EXPECT_EQ(table.SourceOf[code], 1) << code;

    // Unicode lookup of the triangles through the alternates.
    EXPECT_EQ(FindRomGlyph(fallback, 0x10), 4);
    EXPECT_EQ(FindRomGlyph(fallback, 0x11), 5);

    // Alone, the code page 865 font lacks three codes; all are named.
    ASSERT_FALSE(BuildRomFont(14, {ordered}, table, error));
    EXPECT_NE(error.find("9Bh U+00A2 ¢, 9Dh U+00A5 ¥, AFh U+00BB »"), std::string::npos) << error;
    // Read as code page 437 it is complete.
    ordered.CodePage = 437;
    EXPECT_TRUE(BuildRomFont(14, {ordered}, table, error)) << error;
    EXPECT_EQ(first(0x9B), 0x9B);
}

TEST(RomFontBuilder, RejectsCellsOfOtherSizes) {
    FontSource tall = Source("tall.psf", MakePsf1(16, true, UnicodeFont(16)));
    // Nine pixels need two bytes per row, so 14 rows take 28 bytes, which is why the fixture is
    // made for height 28.
    FontSource wide = Source("wide.psfu", MakePsf2(9, 14, true, UnicodeFont(28)));
    FontSource good = Source("good.psf", MakePsf1(14, true, UnicodeFont(14)));
    RomFontTable table;
    std::string error;
    // good.psf alone covers every code, yet the build fails: a fallback of the wrong size is
    // refused even when no glyph is needed from it.
    EXPECT_FALSE(BuildRomFont(14, {good, tall}, table, error));
    EXPECT_NE(error.find("tall.psf has 8x16 cells, not 8x14"), std::string::npos) << error;
    EXPECT_FALSE(BuildRomFont(14, {wide}, table, error));
    EXPECT_NE(error.find("wide.psfu has 9x14 cells"), std::string::npos) << error;
    EXPECT_TRUE(BuildRomFont(14, {good}, table, error)) << error;
}

TEST(RomFontBuilder, ParsesSourceSpecs) {
    struct Case {
        const char* Text;
        bool Ok;
        const char* Path;
        int CodePage;
    };
    // An @ inside a directory name does not start a code page suffix, and without a suffix the
    // page is 437. In rows that must fail, the path and page are not compared.
    const Case cases[] = {
        {"/fonts/a.psf.gz", true, "/fonts/a.psf.gz", 437},
        {"/fonts/cp865-8x14.psf.gz@865", true, "/fonts/cp865-8x14.psf.gz", 865},
        {"/fonts/x@y/a.psf@437", true, "/fonts/x@y/a.psf", 437},
        {"/fonts/x@y/a.psf", true, "/fonts/x@y/a.psf", 437},
        {"/fonts/a.psf@850", false, "", 0},
        {"@865", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        FontSourceSpec spec;
        std::string error;
        EXPECT_EQ(ParseSourceSpec(c.Text, spec, error), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(spec.Path, c.Path);
            EXPECT_EQ(spec.CodePage, c.CodePage);
        } else {
            EXPECT_FALSE(error.empty()) << c.Text;
        }
    }
}

TEST_F(RomFontGen, ToolStopsOnAMissingCodeNamingIt) {
    std::string f8 = Write("full8.psf", MakePsf1(8, true, UnicodeFont(8)));
    std::string f14 = Write("lacking14.psfu", MakePsf2(8, 14, true, UnicodeFont(14, {0x9B, 0xE1})));
    std::string f16 = Write("full16.psf", MakePsf1(16, true, UnicodeFont(16)));
    std::string out = (Dir / "fonts.cpp").string();
    EXPECT_NE(
        RunTool("--output '" + out + "' --8 '" + f8 + "' --14 '" + f14 + "' --16 '" + f16 + "'"),
        0);
    EXPECT_NE(Log.find("8x14"), std::string::npos) << Log;
    EXPECT_NE(Log.find("9Bh U+00A2 ¢"), std::string::npos) << Log;
    EXPECT_NE(Log.find("E1h U+00DF ß"), std::string::npos) << Log;
    // A failed run must leave neither the output nor its temporary file, or a build could pick up
    // incomplete tables.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".tmp"));

    // A source that is not a font is named too.
    std::string junk = Write("junk.psf", {1, 2, 3, 4, 5});
    // The 8x14 font still lacks two codes here, but the log must name the unreadable file.
    EXPECT_NE(
        RunTool("--output '" + out + "' --8 '" + junk + "' --14 '" + f14 + "' --16 '" + f16 + "'"),
        0);
    EXPECT_NE(Log.find("junk.psf: not a PSF1 or PSF2 font"), std::string::npos) << Log;
}

TEST_F(RomFontGen, ToolWritesTablesAndLogsFallbackGlyphs) {
    std::string f8 = Write("full8.psfu", MakePsf2(8, 8, true, UnicodeFont(8)));
    std::string ordered = Write("ordered14.psf", MakePsf1(14, false, OrderedFont(14)));
    std::vector<FixtureGlyph> extra(256);
    // One glyph serves all three codes that the code page 865 font lacks, so each of them must
    // appear in the log and in the table.
    extra[7] = {std::vector<uint8_t>(14, 0xAA), {0x00A2, 0x00A5, 0x00BB}, {}};
    std::string fallback = WriteGzip("fallback14.psf.gz", MakePsf1(14, true, extra));
    std::string f16 = WriteGzip("full16.psf.gz", MakePsf1(16, true, UnicodeFont(16)));
    std::string out = (Dir / "fonts.cpp").string();
    ASSERT_EQ(RunTool("--output '" + out + "' --8 '" + f8 + "' --14 '" + ordered + "@865' '" +
                      fallback + "' --16 '" + f16 + "'"),
              0)
        << Log;
    EXPECT_NE(Log.find("8x14: from fallback14.psf.gz: 9Bh U+00A2 ¢, 9Dh U+00A5 ¥, AFh U+00BB »"),
              std::string::npos)
        << Log;
    // The 8x8 size has a single source, so there is no fallback to report.
    EXPECT_EQ(Log.find("8x8:"), std::string::npos) << Log;
    EXPECT_FALSE(fs::exists(out + ".tmp"));

    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    // The line of one glyph inside one table.
    auto glyphLine = [&](const std::string& table, int code) {
        size_t start = source.find(table + " = {");
        char tag[16];
        std::snprintf(tag, sizeof tag, "// %02Xh\n", code);
        size_t end = source.find(tag, start);
        if (start == std::string::npos || end == std::string::npos) return std::string();
        size_t begin = source.rfind('\n', end) + 1;
        return source.substr(begin, end - begin);
    };
    // 256 glyphs of 8, 14 and 16 bytes make 2048, 3584 and 4096.
    EXPECT_NE(source.find("std::array<uint8_t, 2048> RomFont8x8"), std::string::npos);
    EXPECT_NE(source.find("std::array<uint8_t, 3584> RomFont8x14"), std::string::npos);
    EXPECT_NE(source.find("std::array<uint8_t, 4096> RomFont8x16"), std::string::npos);
    EXPECT_EQ(glyphLine("RomFont8x8", 0x41),
              "    0x41, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, ");
    EXPECT_EQ(glyphLine("RomFont8x8", 0x00),
              "    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, ");
    // Three spaces, because each value below brings its own leading space and the line is indented
    // by four.
    std::string fromFallback = "   ";
    for (int i = 0; i < 14; ++i)
        fromFallback += " 0xAA,";
    EXPECT_EQ(glyphLine("RomFont8x14", 0x9D), fromFallback + " ");
    EXPECT_EQ(glyphLine("RomFont8x14", 0xF8).substr(0, 10), "    0xF8, ");
    EXPECT_EQ(glyphLine("RomFont8x16", 0xFF).substr(0, 10), "    0xFF, ");
}

} // namespace
