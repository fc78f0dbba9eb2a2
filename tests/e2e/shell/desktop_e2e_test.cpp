// The real wenlo binary, run headless from scripts in a directory of its own with the desktop's
// pictures and settings files: what it shows against the pictures (after the screen's 5:6:5
// rounding), launching through the command interpreter, the start menu and shutting down.
#include "platform/bios/rom_fonts.h"
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace platform::e2e;
namespace fs = std::filesystem;

namespace {

// Drives the shell binary through scripted sessions and judges it by its screenshots, exit code
// and output. The fixture gives each test a fresh directory with a copy of the binary and its
// pictures; Run writes the script there and starts the shell, the script's shot commands leave
// bitmaps beside it, and Shot reads them back. ExpectPicture compares chosen screen points with
// the source pictures, putting the source side through On565 because the screen has already
// rounded its colours. TearDown deletes the directory, so everything has to be read before the
// test ends.
const char* const AssetFiles[] = {"bkrnd.ini",   "theme.ini", "wenlo.thm",  "backgrnd.bmp",
                                  "taskbar.bmp", "start.bmp", "system.BMP", "mestel.bmp",
                                  "haldo.bmp",   "ribbe.bmp", "menu.bmp",   "run.bmp",
                                  "additem.bmp", "exit2.bmp", "exit.bmp",   "xbut.bmp"};

// A default Rgb is black, and the tests write Rgb{} for that.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest prints through this operator, so a failed comparison shows (170,0,0) instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// What a colour looks like on the 16-bit screen: 5:6:5, widened again by bit replication.
Rgb On565(Rgb c) {
    // The top bits are copied into the freed low ones, so full white stays 255. The clock colour
    // {255, 228, 150} becomes 31, 57, 18 and then {255, 231, 148}.
    const int r = c.r >> 3, g = c.g >> 2, b = c.b >> 3;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// An uncompressed 4-, 8- or 24-bit Windows bitmap, rows bottom-up.
struct Picture {
    int width = 0, height = 0;
    // Row by row from the top, as ReadBmp fills it. At does no range check, so the points a test
    // names must lie inside the picture.
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Little-endian read, highest byte first: 80 02 00 00 gives 0x280, which is 640. The cast to
// uint8_t keeps bytes from 0x80 up from being sign-extended into the result.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

bool ReadBmp(const fs::path& file, Picture& p) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    // 54 bytes are the 14-byte file header plus the 40-byte info header; the field at 30 is the
    // compression, where 0 means plain pixels.
    if (s.size() < 54 || s[0] != 'B' || s[1] != 'M' || Le(s, 30, 4) != 0) return false;
    const uint32_t data = Le(s, 10, 4);
    p.width = static_cast<int>(Le(s, 18, 4));
    p.height = static_cast<int>(Le(s, 22, 4));
    const int bits = static_cast<int>(Le(s, 28, 2));
    // Stored rows are padded to a multiple of four bytes: 11 pixels of 4 bits are 44 bits, (44 +
    // 31) / 32 = 2 words, so 8 bytes.
    const size_t stride = ((static_cast<size_t>(p.width) * bits + 31) / 32) * 4;
    if (s.size() < data + stride * p.height) return false;
    std::vector<Rgb> table;
    // Palette entries take four bytes each, in the order blue, green, red, unused, and follow the
    // headers directly.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) {
            const size_t at = 54 + 4 * static_cast<size_t>(i);
            table.push_back({static_cast<uint8_t>(s[at + 2]), static_cast<uint8_t>(s[at + 1]),
                             static_cast<uint8_t>(s[at])});
        }
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, {});
    for (int y = 0; y < p.height; ++y) {
        // Turns the bottom-up file into top-down rows: with a height of 480, y = 0 reads stored
        // row 479.
        const size_t row = data + (p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            Rgb c;
            if (bits == 24) {
                const size_t at = row + 3 * static_cast<size_t>(x);
                c = {static_cast<uint8_t>(s[at + 2]), static_cast<uint8_t>(s[at + 1]),
                     static_cast<uint8_t>(s[at])};
            } else if (bits == 8) {
                c = table[static_cast<uint8_t>(s[row + x])];
            } else if (bits == 4) {
                const uint8_t byte = static_cast<uint8_t>(s[row + x / 2]);
                // The high half of a byte is the left pixel, so x = 3 takes the low half of byte
                // 1.
                c = table[x % 2 ? byte & 15 : byte >> 4];
            } else {
                return false;
            }
            p.pixels[static_cast<size_t>(y) * p.width + x] = c;
        }
    }
    return true;
}

// A file that does not exist reads as an empty string, so a program that never ran shows up as a
// failed comparison in the test.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives five zero-padded characters such as 09:05, the length ClockShows relies on.
std::string ClockTextAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

struct ShellRun : ::testing::Test {
    fs::path dir;
    std::map<std::string, Picture> pictures;

    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "wenlo-e2e-XXXXXX").string();
        // mkdtemp writes the final name into t. A fatal failure in SetUp makes GoogleTest skip the
        // test body.
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        // Symbolic links in the temporary path are resolved because tests compare strings built
        // from dir with paths that child processes print, such as the output of pwd.
        dir = fs::canonical(t);
        const fs::path bin = fs::path(BINARY_ROOT) / "bin";
        // The shell looks for its programs beside itself, so it runs from a copy here.
        fs::copy_file(bin / "wenlo", dir / "wenlo");
        for (const char* name : AssetFiles)
            fs::copy_file(bin / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads each source picture once per test. The returned reference stays valid while more
    // pictures are loaded, since std::map does not move its elements.
    const Picture& Pic(const std::string& name) {
        auto it = pictures.find(name);
        if (it == pictures.end()) {
            Picture p;
            EXPECT_TRUE(ReadBmp(dir / name, p)) << name;
            it = pictures.emplace(name, std::move(p)).first;
        }
        return it->second;
    }
    // Not cached, unlike Pic, because the shell writes these files during the test.
    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(ReadBmp(dir / name, p)) << name;
        return p;
    }
    void Executable(const std::string& name, const std::string& body) {
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is run. A new file has no execute permission, hence
        // the chmod.
        std::ofstream(dir / name) << "#!/bin/sh\n" << body;
        ::chmod((dir / name).c_str(), 0755);
    }
    // Runs the shell with `from` as its working directory (its own folder when empty).
    RunResult Run(const std::string& script, std::vector<std::string> env = {},
                  const fs::path& from = {}) {
        { std::ofstream(dir / "run.script") << script; }
        env.push_back("PLATFORM_DISPLAY=headless");
        env.push_back("PLATFORM_SCRIPT=" + (dir / "run.script").string());
        // A bare name removes the variable from the child's environment, which keeps a drive
        // mapping on the host from changing the result.
        env.push_back("DOS_DRIVES");
        for (const char* unset : {"COMSPEC", "PLATFORM_CHILD_SCRIPT"}) {
            bool given = false;
            // A prefix match finds a test's own "COMSPEC=..." entry. Without one, the bare name is
            // added and the host's value is removed.
            for (const std::string& e : env)
                given = given || e.rfind(unset, 0) == 0;
            if (!given) env.push_back(unset);
        }
        const fs::path cwd = from.empty() ? dir : from;
        // The working directory is changed by sh inside the child, so the test process keeps its
        // own. Because of exec, wenlo takes over the process that RunProgram waits for, so its
        // exit code arrives directly and a kill at the time limit hits it.
        return RunProgram(
            {"/bin/sh", "-c", "cd '" + cwd.string() + "' && exec " + (dir / "wenlo").string()}, env,
            std::chrono::seconds(60));
    }
    std::string ShotPath(const std::string& name) { return (dir / name).string(); }
    // Clicks the desktop icon at (x, y), takes after.bmp with the pointer aside, then leaves
    // through the start menu.
    std::string IconScript(int x, int y) {
        // Esc brings up the dialog with exit.bmp at 250,170, and the click at 270,190 lands on
        // that picture and ends the shell with code 0. The pointer goes to 600,300 first so that
        // it covers none of the compared points.
        return "wait 100\nclick " + std::to_string(x) + " " + std::to_string(y) +
               "\nwait 100\nmove 600 300\nshot " + ShotPath("after.bmp") +
               "\nkey Esc\nclick 270 190\n";
    }

    // The screen at (x, y) shows the picture's pixel at (x - px, y - py).
    void ExpectPicture(const Picture& shot, const std::string& name, int px, int py,
                       std::initializer_list<std::pair<int, int>> points) {
        // (px, py) is the picture's top-left corner on the screen: with start.bmp at 0,452, screen
        // point 16,466 is compared with picture pixel 16,14. A mismatch does not stop the loop, so
        // all wrong points are reported.
        const Picture& p = Pic(name);
        for (auto [x, y] : points)
            EXPECT_EQ(shot.At(x, y), On565(p.At(x - px, y - py)))
                << name << " at screen " << x << "," << y;
    }
};

// The clock box: the time's glyph pixels in the clock colour, the taskbar everywhere else.
bool ClockShows(const Picture& shot, const Picture& taskbar, const std::string& text) {
    // The font holds 16 bytes per character, one per row, with the top bit leftmost. Character i
    // starts at x = 596 + 8 * i, so the last digit begins at 628, and text must have at least five
    // characters.
    const auto font = platform::RomFont(16);
    const Rgb clock = On565({255, 228, 150});
    for (int i = 0; i < 5; ++i)
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col) {
                const int x = 596 + 8 * i + col, y = 457 + row;
                const bool set = font[static_cast<uint8_t>(text[i]) * 16 + row] & (0x80 >> col);
                // Unset pixels must show the taskbar, whose top is at screen row 452. Checking
                // them too makes the match exact: a 3 cannot pass where an 8 is drawn.
                const Rgb want = set ? clock : On565(taskbar.At(x, y - 452));
                if (!(shot.At(x, y) == want)) return false;
            }
    return true;
}

} // namespace

TEST_F(ShellRun, DesktopAndStartMenuShowThePictures) {
    // The clock may change while the shell runs, so the times before and after the run bound what
    // it can have shown.
    const std::time_t before = std::time(nullptr);
    const RunResult r = Run("wait 200\n"
                            "move 600 300\n"
                            "shot " +
                            ShotPath("desktop.bmp") +
                            "\n"
                            "click 10 465\n"
                            "move 600 300\n"
                            "shot " +
                            ShotPath("open-menu.bmp") +
                            "\n"
                            "key Esc\n"
                            "click 270 190\n");
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.err;

    const Picture desktop = Shot("desktop.bmp");
    // Fatal, because the checks below index the pixels by screen position without a range check.
    ASSERT_EQ(desktop.width, 640);
    ASSERT_EQ(desktop.height, 480);
    ExpectPicture(desktop, "taskbar.bmp", 0, 452,
                  {{100, 452}, {200, 460}, {400, 470}, {590, 479}, {639, 479}, {500, 455}});
    ExpectPicture(desktop, "start.bmp", 0, 452, {{5, 460}, {16, 466}, {30, 478}});
    ExpectPicture(desktop, "system.BMP", 20, 40, {{20, 40}, {44, 64}, {67, 87}, {30, 70}});
    ExpectPicture(desktop, "ribbe.bmp", 20, 320, {{44, 344}, {25, 330}});
    ExpectPicture(desktop, "backgrnd.bmp", 0, 0, {{300, 100}, {630, 20}, {400, 440}});
    // A caption's glyph pixels are black.
    bool captionInk = false;
    // The area is 11 characters of 8 pixels wide and 16 rows high. One black pixel is enough, so
    // the caption's wording is not tested.
    for (int x = 5; x < 5 + 11 * 8; ++x)
        for (int y = 95; y < 111; ++y)
            captionInk = captionInk || desktop.At(x, y) == Rgb{};
    EXPECT_TRUE(captionInk);

    std::set<std::string> candidates;
    // Steps of 30 seconds cannot jump over a minute, and the set drops repeats. A run from
    // 12:00:00 to 12:00:05 tries 11:59:59, 12:00:29 and 12:00:59, which leaves 11:59 and 12:00 as
    // candidates.
    for (std::time_t t = before - 1; t <= after + 61; t += 30)
        candidates.insert(ClockTextAt(t));
    bool clockShown = false;
    for (const std::string& text : candidates)
        clockShown = clockShown || ClockShows(desktop, Pic("taskbar.bmp"), text);
    EXPECT_TRUE(clockShown);

    const Picture menu = Shot("open-menu.bmp");
    // These points keep clear of the item pictures checked next, which cover parts of the menu
    // from x = 12.
    ExpectPicture(menu, "menu.bmp", 0, 149,
                  {{5, 160}, {70, 200}, {140, 300}, {146, 449}, {0, 449}});
    ExpectPicture(menu, "exit2.bmp", 12, 425, {{12, 425}, {22, 435}, {31, 444}});
    ExpectPicture(menu, "run.bmp", 12, 375, {{22, 385}});
    ExpectPicture(menu, "additem.bmp", 12, 400, {{22, 410}});
    // Outside the menu the desktop is unchanged.
    ExpectPicture(menu, "backgrnd.bmp", 0, 0, {{300, 100}, {200, 300}});
}

// DOS_FAULTS reaches the shell's DOS services: the desktop picture cannot be opened, and the
// shell ends with the reader's message instead of showing the desktop.
TEST_F(ShellRun, AFaultRuleMakesTheDesktopPictureFailToOpen) {
    // The steps after the wait would close a working shell with code 0, so the expected 1 shows
    // that it stopped by itself. The rule spells the file name in capitals although the file is in
    // lower case, so the match has to ignore case.
    const RunResult r = Run("wait 200\nclick 10 465\nkey Esc\nclick 270 190\n",
                            {"DOS_FAULTS=open,5,0,0,BACKGRND.BMP"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("backgrnd.bmp"), std::string::npos) << r.err;
    // A rule the shell cannot read stops it with its message.
    const RunResult bad = Run("wait 200\n", {"DOS_FAULTS=open,5"});
    // This rule has two fields where the one above has five; the message counts rules from 1.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("DOS_FAULTS: rule 1"), std::string::npos) << bad.err;
}

TEST_F(ShellRun, FileManagerIconRunsTheProgramThroughTheInterpreter) {
    // Stands in for the command interpreter and writes each argument on a line of its own, so the
    // expected text also shows how the command was split: /C first, then the path with its double
    // quotes kept. It only records, so Norp itself does not run here.
    Executable("record.sh", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                (dir / "command.txt").string() + "\"\n");
    Executable("Norp", "exit 0\n"); // the installed file manager: no ".exe", other case
    const RunResult r = Run(IconScript(44, 64), {"COMSPEC=" + (dir / "record.sh").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "command.txt"), "/C\n\"" + (dir / "Norp").string() + "\"\n");

    const Picture after = Shot("after.bmp");
    ExpectPicture(after, "system.BMP", 20, 40, {{44, 64}, {30, 50}});
    ExpectPicture(after, "taskbar.bmp", 0, 452, {{200, 460}, {400, 470}});
    ExpectPicture(after, "backgrnd.bmp", 0, 0, {{300, 100}, {630, 20}});
}

TEST_F(ShellRun, StartedElsewhereItReadsItsOwnFilesAndItsProgramsStartThere) {
    const fs::path start = dir / "start";
    fs::create_directory(start);
    // The output path is absolute because the program is expected to start in another directory
    // than the one holding the shell.
    Executable("Norp", "pwd > '" + (dir / "where.txt").string() + "'\n");
    // With no COMSPEC given, Run removes it; SHELL is set so that the host's own choice plays no
    // part.
    const RunResult r = Run(IconScript(44, 64), {"SHELL=/bin/sh"}, start);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "where.txt"), start.string() + "\n");
    // The pictures exist only beside the binary, not in start, so a correct background shows they
    // were not looked up in the working directory.
    ExpectPicture(Shot("after.bmp"), "backgrnd.bmp", 0, 0, {{300, 100}, {630, 20}});
}

TEST_F(ShellRun, AProgramThatIsNotInstalledLeavesTheInterpretersMessage) {
    // The editor icon: mestel.exe is not here.
    const RunResult r = Run(IconScript(44, 144), {"SHELL=/bin/sh"});
    // A program that is missing does not count as a failure of the shell: it carries on, closes
    // normally with 0, and the message is found in the standard error text.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find((dir / "mestel.exe").string()), std::string::npos) << r.err;
    ExpectPicture(Shot("after.bmp"), "mestel.bmp", 20, 120, {{44, 144}});
}

TEST_F(ShellRun, EscTwiceReturnsToTheDesktop) {
    const RunResult r = Run("wait 100\n"
                            "move 600 300\n"
                            "key Esc\n"
                            "shot " +
                            ShotPath("dialog.bmp") +
                            "\n"
                            "key Esc\n"
                            "shot " +
                            ShotPath("back.bmp") + "\n");
    // The script ran out with the shell still on its desktop.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const Picture dialog = Shot("dialog.bmp");
    ExpectPicture(dialog, "exit.bmp", 250, 170, {{250, 170}, {274, 194}, {297, 217}});
    EXPECT_EQ(dialog.At(150, 100), Rgb{}); // the window's black outline
    EXPECT_EQ(dialog.At(450, 300), Rgb{});
    const Picture back = Shot("back.bmp");
    // All three points lie inside the outline checked above, from 150,100 to 450,300, so they show
    // that the area under the dialog was restored.
    ExpectPicture(back, "backgrnd.bmp", 0, 0, {{300, 200}, {200, 150}, {449, 299}});
}

TEST_F(ShellRun, ShutDownFromTheStartMenuEndsTheShell) {
    // The first click opens the start menu, and the second, at y = 435, falls on the row where
    // exit2.bmp covers 425 to 444.
    const RunResult r = Run("wait 100\n"
                            "click 10 465\n"
                            "click 50 435\n"
                            "move 600 300\n"
                            "shot " +
                            ShotPath("dialog.bmp") +
                            "\n"
                            "click 270 190\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The menu's area was put back before the dialog was drawn.
    ExpectPicture(Shot("dialog.bmp"), "backgrnd.bmp", 0, 0, {{70, 200}, {140, 300}});
}

TEST_F(ShellRun, CreditsPlayInTheCornerAndTheDesktopComesBack) {
    // The click at 630,470 falls inside the clock's text area, 596 to 635 by 457 to 472. The waits
    // add up to 41.1 seconds, and Run kills the shell after 60, so leave room when lengthening
    // them.
    const RunResult r = Run("wait 100\n"
                            "click 630 470\n"
                            "wait 1000\n"
                            "shot " +
                            ShotPath("credits.bmp") +
                            "\n"
                            "key Space\n" // ends the first line's pause early
                            "wait 40000\n"
                            "move 600 300\n"
                            "shot " +
                            ShotPath("after.bmp") +
                            "\n"
                            "key Esc\n"
                            "click 270 190\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Picture credits = Shot("credits.bmp");
    // The rounding matters here: {0, 50, 150} appears on the screen as {0, 48, 148}.
    EXPECT_EQ(credits.At(50, 50), On565({0, 50, 150}));
    bool white = false;
    // Covers one text line of 49 characters, x 110 to 501. White comes through the 5:6:5 rounding
    // unchanged, so it is compared directly.
    for (int x = 110; x < 110 + 49 * 8; ++x)
        for (int y = 200; y < 216; ++y)
            white = white || credits.At(x, y) == Rgb{255, 255, 255};
    EXPECT_TRUE(white);
    const Picture after = Shot("after.bmp");
    // After Space the script only waits and moves the pointer before this shot, so the credits
    // must have ended by themselves.
    ExpectPicture(after, "backgrnd.bmp", 0, 0, {{100, 20}, {300, 100}, {630, 20}});
    ExpectPicture(after, "taskbar.bmp", 0, 452, {{200, 460}});
}
