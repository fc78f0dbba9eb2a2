// NORP as a process: each start-up failure prints or shows its text and ends with exit code 1
// without creating the configuration file; a scripted headless session opens every menu,
// shows hints, runs the about box and ends with Alt+X and exit code 0; another shows the
// desktop picture, the trash can in its corner and dragged away, the clock and the free memory.
#include "filemanager/resources/desktop_art.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "kit/menus/menu_types.h"
#include "kit/menus/menu_view.h"
#include "kit/views/event.h"
#include "kit/views/view_types.h"
#include "tests/e2e/filemanager/norp_drives.h"
#include "tests/e2e/platform/process_runner.h"
#include "tests/e2e/platform/screen_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path BuiltResources = fs::path(BINARY_ROOT) / "bin" / "NORP.WKR";

// A program folder of its own: a copy of the binary and, when given, a resource file.
class StartupFolder : public norp::e2e::ProgramFolder {
public:
    explicit StartupFolder(const std::string& name)
        : norp::e2e::ProgramFolder(name, {}, Resources::None) {
        fs::create_directories(Path("data"));
    }

    void WriteResources(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(Path("NORP.WKR"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void WriteScript(const std::string& text) const { std::ofstream(Path("script.txt")) << text; }

    // cOptions: the options of drive C: ("[ro]").
    platform::e2e::RunResult Run(std::vector<std::string> extraEnv = {},
                                 const std::string& cOptions = {}) const {
        std::vector<std::string> env = {
            "PLATFORM_DISPLAY=headless",
            norp::e2e::DriveMapIn(Root(), cOptions),
            "XDG_DATA_HOME=" + Path("data").string(),
            "HOME=" + Root().string(),
            "NORP",
            "PLATFORM_SCRIPT",
        };
        if (fs::exists(Path("script.txt")))
            env.push_back("PLATFORM_SCRIPT=" + Path("script.txt").string());
        // A drive map among the extra variables replaces the usual one.
        for (const std::string& extra : extraEnv)
            if (extra.rfind("DOS_DRIVES=", 0) == 0) env.erase(env.begin() + 1);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        platform::e2e::RunResult r = platform::e2e::RunProgram(
            norp::e2e::StartIn(Root(), Program()), env, std::chrono::seconds(60));
        // A sanitizer build reports through standard error; nothing may be reported.
        platform::e2e::ExpectNoSanitizerReport(r);
        return r;
    }
};

// The configuration file beside the program, named after it.
bool ConfigWritten(const StartupFolder& folder) {
    return fs::exists(folder.Path("norp.CFG")) || fs::exists(folder.Path("NORP.CFG"));
}

// The kit's stored types the tests read: core objects, views and menus (registered once).
bool RegisterTypes() {
    static const bool registered = [] {
        kit::TypeRegistry& registry = kit::TheTypeRegistry();
        return kit::RegisterCoreTypes(registry) && kit::RegisterViewTypes(registry) &&
               kit::RegisterMenuTypes(registry);
    }();
    return registered;
}

std::vector<std::uint8_t> ResourceBlock(bool withEntry) {
    EXPECT_TRUE(RegisterTypes());
    kit::MemoryStream block(4096);
    kit::ResourceWriter writer(block);
    if (withEntry) {
        kit::StringList list;
        list.Put(1, "a text but no Icons");
        EXPECT_TRUE(writer.Put("Strings", list));
    }
    EXPECT_TRUE(writer.Finish());
    return block.Bytes();
}

using Shot = platform::e2e::Shot;
using Colour = platform::e2e::Colour;

TEST(NorpStartupFailures, EachPrintsItsTextAndEndsWithOne) {
    struct Case {
        std::string Name;
        int Resources; // 0 none, 1 empty index, 2 an index without "Icons"
        std::string Text;
    } cases[] = {
        {"none", 0, "\r\n\r\nUnable to open resource file.\r\n\r\n"},
        {"empty", 1, "\r\n\r\nUnable to open resource file.\r\n\r\n"},
        {"noicons", 2, "\r\nUnable to initialize resources.\r\nProgram Halted\r\n"},
    };
    for (const Case& c : cases) {
        StartupFolder folder(c.Name);
        if (c.Resources > 0) folder.WriteResources(ResourceBlock(c.Resources == 2));
        const platform::e2e::RunResult r = folder.Run();
        EXPECT_EQ(r.exitCode, 1) << c.Name << ": " << r.err;
        EXPECT_NE(r.out.find(c.Text), std::string::npos) << c.Name << ": " << r.out;
        EXPECT_FALSE(ConfigWritten(folder)) << c.Name;
    }
}

TEST(NorpStartupFailures, A640x400ScreenIsRefusedWithABox) {
    StartupFolder folder("small");
    folder.CopyResources();
    const std::string shot = folder.Path("refused.bmp").string();
    folder.WriteScript("wait 200\nshot " + shot + "\nkey Enter\nwait 200\n");
    const platform::e2e::RunResult r = folder.Run({"NORP_FIRST_MODE=100"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_FALSE(ConfigWritten(folder));
    Shot s;
    ASSERT_TRUE(s.Load(shot));
    EXPECT_EQ(s.Width, 640);
    EXPECT_EQ(s.Height, 400);
    // The error box stands in the middle of the screen: its blue title bar with the white
    // title, a grey client area below it, and the message in black on grey.
    const Colour blue{0, 0, 170}, white{255, 255, 255}, grey{170, 170, 170}, black{0, 0, 0};
    // The title bar: the first eight rows that are blue and white all across the middle (the
    // desktop's pattern has blue dots, never such a line).
    auto blueRow = [&](int y) {
        return s.CountColor(200, y, 440, y + 1, blue) + s.CountColor(200, y, 440, y + 1, white) == 240;
    };
    int titleTop = -1, titleBottom = -1;
    for (int y = 20; y < 300 && titleTop < 0; ++y) {
        bool bar = true;
        for (int k = 0; k < 8 && bar; ++k)
            bar = blueRow(y + k);
        if (bar) titleTop = y;
    }
    ASSERT_GE(titleTop, 0) << "no title bar in the middle";
    for (titleBottom = titleTop; titleBottom < 300; ++titleBottom)
        if (s.CountColor(200, titleBottom, 440, titleBottom + 1, blue) +
                s.CountColor(200, titleBottom, 440, titleBottom + 1, white) !=
            240)
            break;
    EXPECT_GE(titleBottom - titleTop, 10);
    EXPECT_EQ(s.CountColor(200, titleTop, 440, titleBottom, blue) +
                  s.CountColor(200, titleTop, 440, titleBottom, white),
              240 * (titleBottom - titleTop));
    EXPECT_GT(s.CountColor(200, titleTop, 440, titleBottom, white), 20); // "Error"
    EXPECT_EQ(s.CountColor(160, titleBottom + 6, 480, titleBottom + 14, grey), 320 * 8);
    const int textTop = titleBottom + 30, textBottom = titleBottom + 70;
    const int black_ = s.CountColor(150, textTop, 490, textBottom, black);
    EXPECT_GT(black_, 300); // two lines of text
    EXPECT_EQ(black_ + s.CountColor(150, textTop, 490, textBottom, grey), 340 * (textBottom - textTop));
}

// The menu bar as the build stored it.
std::unique_ptr<kit::MenuBar> BuiltMainMenu() {
    std::ifstream in(BuiltResources, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto stream = std::make_unique<kit::MemoryStream>(4096);
    stream->Write(bytes.data(), bytes.size());
    stream->Seek(0);
    kit::ResourceFile resources(std::move(stream));
    return resources.ReadResourceAs<kit::MenuBar>("MainMenu");
}

const kit::Menu* SubMenuNamed(const kit::Menu& menu, const std::string& text) {
    for (const kit::MenuItem& item : menu.Items)
        if (item.SubMenu && item.DisplayText() == text) return item.SubMenu.get();
    return nullptr;
}

int IndexOf(const kit::Menu& menu, const std::string& text) {
    for (size_t i = 0; i < menu.Items.size(); ++i)
        if (menu.Items[i].DisplayText() == text) return static_cast<int>(i);
    return -1;
}

const Colour White{255, 255, 255};

// An open menu box: its raised frame's white top edge and white left edge meet at its
// top-left corner; the frame's right and bottom edges are dark.
struct MenuBoxPlace {
    int Left = -1, Top = -1, Right = -1, Bottom = -1; // right and bottom exclusive
};

// The first box corner at or right of `minLeft`, below the bar's top rows.
MenuBoxPlace FindMenuBox(const Shot& s, int minLeft) {
    auto white = [&](int x, int y) { return x < s.Width && y < s.Height && s.At(x, y) == White; };
    for (int y = 5; y < s.Height - 8; ++y)
        for (int x = minLeft; x < s.Width - 50; ++x) {
            bool corner = true;
            for (int k = 0; k < 50 && corner; ++k)
                corner = white(x + k, y);
            for (int k = 0; k < 8 && corner; ++k)
                corner = white(x, y + k);
            if (!corner) continue;
            MenuBoxPlace b{x, y, x, y};
            while (white(b.Right, y))
                ++b.Right;
            while (white(x, b.Bottom))
                ++b.Bottom;
            b.Right += 1; // the dark right edge
            return b;
        }
    return {};
}

// Every entry row of an open box shows its text on the box's face: the box is as tall as
// its entries and separators need (its white left edge unbroken from top to bottom), each
// row's face is the box's own colour (not the desktop showing through), with the text's ink
// where the text begins. `selected` is the highlighted row, which has a face of its own.
void ExpectWholeMenuBox(const Shot& s, const MenuBoxPlace& b, const kit::Menu& menu, int selected,
                        const std::string& name) {
    ASSERT_GE(b.Left, 0) << name << ": no box";
    int entries = 0, separators = 0;
    for (const kit::MenuItem& item : menu.Items)
        (item.Separator ? separators : entries) += 1;
    ASSERT_GT(entries, 0) << name;
    constexpr int Border = 3, SeparatorHeight = 6;
    const int rowsHeight = b.Bottom - b.Top - 2 * Border - SeparatorHeight * separators;
    ASSERT_EQ(rowsHeight % entries, 0) << name << ": box " << b.Bottom - b.Top << " high";
    const int rowHeight = rowsHeight / entries;
    ASSERT_GE(rowHeight, 12) << name;
    ASSERT_LE(rowHeight, 40) << name;
    const Colour face = s.At(b.Left + 1, b.Top + 1);
    int y = b.Top + Border;
    for (size_t i = 0; i < menu.Items.size(); ++i) {
        const kit::MenuItem& item = menu.Items[i];
        if (item.Separator) {
            y += SeparatorHeight;
            continue;
        }
        const std::string what = name + " row " + std::to_string(i) + " " + item.DisplayText();
        const int left = b.Left + Border, right = b.Right - Border;
        if (static_cast<int>(i) != selected) {
            const int area = (right - left) * rowHeight;
            EXPECT_GT(s.CountColor(left, y, right, y + rowHeight, face), area * 6 / 10) << what;
        }
        const Colour rowFace = s.At(left + 2, y + rowHeight / 2);
        int ink = 0;
        for (int yy = y + 2; yy < y + rowHeight - 2; ++yy)
            for (int x = left + 4; x < std::min(left + 52, right); ++x)
                ink += s.At(x, yy) != rowFace && s.At(x, yy) != White;
        EXPECT_GE(ink, 8) << what;
        y += rowHeight;
    }
    EXPECT_EQ(y + Border, b.Bottom) << name;
}

TEST(NorpSession, MenusHintsAboutBoxAndExit) {
    ASSERT_TRUE(RegisterTypes());
    const std::unique_ptr<kit::MenuBar> bar = BuiltMainMenu();
    ASSERT_TRUE(bar);
    const std::vector<kit::MenuItem>& titles = bar->Items.Items;
    ASSERT_EQ(titles.size(), 6u);

    StartupFolder folder("session");
    folder.CopyResources();
    auto shot = [&](const std::string& name) { return folder.Path(name + ".bmp").string(); };
    // Without a configuration file the program says so first.
    // The start-up tree window is closed first, so that the whole desktop shows.
    std::string script = "wait 300\nkey Enter\nwait 3000\nkey Alt+F3\nwait 300\nshot " +
                         shot("desktop") + "\n";
    // The File menu by its hot key, then each menu to the right of it in turn, each shot
    // right after it opened. (Alt+D and Alt+W are entries' hot keys, not the titles'.)
    script += "key Alt+F\nwait 300\nshot " + shot("menu0") + "\n";
    for (size_t i = 1; i < titles.size(); ++i)
        script += "key Right\nwait 300\nshot " + shot("menu" + std::to_string(i)) + "\n";
    script += "key Esc\nkey Esc\nwait 200\n";
    // The File menu again: the next entry (the View submenu) and its hint, the submenu, then
    // the Tags submenu by its letter.
    script += "key Alt+F\nwait 300\nkey Down\nwait 300\nshot " + shot("moved") + "\n";
    script += "key Right\nwait 300\nshot " + shot("view") + "\nkey Esc\nwait 100\n";
    script += "type t\nwait 300\nshot " + shot("tags") + "\nkey Esc\nkey Esc\nkey Esc\nwait 200\n";
    // Help by its hot key, then its "~A~bout File Manager..." item by its letter.
    script += "key Alt+H\nwait 200\ntype a\nwait 400\nshot " + shot("about") + "\n";
    script += "key Enter\nwait 300\nshot " + shot("closed") + "\nkey Alt+X\nwait 500\n";
    folder.WriteScript(script);
    const platform::e2e::RunResult r = folder.Run();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ConfigWritten(folder)); // written at shut-down

    Shot desktop, about, closed;
    ASSERT_TRUE(desktop.Load(shot("desktop")));
    ASSERT_EQ(desktop.Width, 640);
    ASSERT_EQ(desktop.Height, 480);
    std::vector<Shot> menus(titles.size());
    int lastLeft = -1;
    for (size_t i = 0; i < titles.size(); ++i) {
        const std::string name = titles[i].DisplayText();
        ASSERT_TRUE(menus[i].Load(shot("menu" + std::to_string(i)))) << name;
        const MenuBoxPlace box = FindMenuBox(menus[i], 0);
        ExpectWholeMenuBox(menus[i], box, *titles[i].SubMenu, 0, name);
        EXPECT_GT(box.Left, lastLeft) << name; // below its own title, right of the last
        lastLeft = box.Left;
    }

    // The submenus beside the File menu, whose box stays whole where entries were
    // highlighted before.
    const kit::Menu& file = *titles[0].SubMenu;
    Shot moved, view, tags;
    ASSERT_TRUE(moved.Load(shot("moved")));
    ASSERT_TRUE(view.Load(shot("view")));
    ASSERT_TRUE(tags.Load(shot("tags")));
    const MenuBoxPlace fileBox = FindMenuBox(moved, 0);
    ExpectWholeMenuBox(moved, fileBox, file, 1, "File, View highlighted");
    struct Sub {
        const Shot* In;
        std::string Title;
    } subs[] = {{&view, "~V~iew"}, {&tags, "~T~ags"}};
    for (const Sub& sub : subs) {
        const kit::Menu* menu = SubMenuNamed(file, sub.Title);
        ASSERT_NE(menu, nullptr) << sub.Title;
        const MenuBoxPlace parent = FindMenuBox(*sub.In, 0);
        ExpectWholeMenuBox(*sub.In, parent, file, IndexOf(file, sub.Title), "File beside " + sub.Title);
        const MenuBoxPlace box = FindMenuBox(*sub.In, parent.Right - 8);
        ExpectWholeMenuBox(*sub.In, box, *menu, 0, sub.Title);
        EXPECT_GE(box.Left, parent.Right - 8) << sub.Title;
    }

    // The status line shows the hint of the highlighted entry: another entry, another hint.
    const int line = desktop.Height - 24;
    EXPECT_GT(menus[0].DifferentPixels(desktop, line, desktop.Height), 50);
    EXPECT_GT(moved.DifferentPixels(menus[0], line, desktop.Height), 50);

    ASSERT_TRUE(about.Load(shot("about")));
    ASSERT_TRUE(closed.Load(shot("closed")));
    EXPECT_GT(about.DifferentPixels(desktop, 100, 380), 20000); // the box with the splash picture
    EXPECT_LT(closed.DifferentPixels(desktop, 30, 440), 2000);  // gone again
}

// Picture indices to the colours a shot shows: one colour per index, and no two indices
// alike.
class ColourMatch {
public:
    bool Matches(std::uint8_t index, const std::uint8_t* rgb) {
        const std::uint32_t c = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
        auto [it, fresh] = byIndex_.emplace(index, c);
        if (!fresh) return it->second == c;
        for (const auto& [other, colour] : byIndex_)
            if (other != index && colour == c) return false;
        return true;
    }

private:
    std::map<std::uint8_t, std::uint32_t> byIndex_;
};

// The can's top-left corner in the shot within the column band (the first place where every
// drawn pixel of the can matches), or -1.
int FindCanTop(const Shot& s, const kit::Bitmap& can, int left, ColourMatch& colours) {
    for (int top = 0; top + can.Height() <= s.Height; ++top) {
        ColourMatch trial = colours;
        bool all = true;
        for (int y = 0; y < can.Height() && all; ++y)
            for (int x = 0; x < can.Width() && all; ++x) {
                const std::uint8_t v = can.Pixel(x, y);
                if (v == norp::TrashTransparentColor) continue;
                all = trial.Matches(v, &s.Rgb[((top + y) * s.Width + left + x) * 3]);
            }
        if (all) {
            colours = trial;
            return top;
        }
    }
    return -1;
}

TEST(NorpSession, DesktopPictureTrashCanAndGadgets) {
    StartupFolder folder("desktop");
    folder.CopyResources();
    auto shot = [&](const std::string& name) { return folder.Path(name + ".bmp").string(); };
    // The can starts 8 pixels from the desktop's bottom-right corner: (608, 420) lies on it
    // for any bar height of the kit's fonts. Dragged 500 left and 300 up.
    // The start-up tree window is closed first, so that the whole desktop shows.
    std::string script = "wait 300\nkey Enter\nwait 3000\nkey Alt+F3\nwait 300\nshot " +
                         shot("desktop") + "\n";
    script += "drag 608 420 108 120\nwait 300\nshot " + shot("dragged") + "\n";
    script += "key Alt+X\nwait 500\n";
    folder.WriteScript(script);
    const platform::e2e::RunResult r = folder.Run();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    Shot desktop, dragged;
    ASSERT_TRUE(desktop.Load(shot("desktop")));
    ASSERT_TRUE(dragged.Load(shot("dragged")));
    const auto tile = norp::MakeDesktopTileBitmap();
    const auto can = norp::MakeTrashCanBitmap();
    ColourMatch colours;

    // The can in the bottom-right corner, 8 pixels from the right edge.
    const int canLeft = desktop.Width - can->Width() - 8;
    const int canTop = FindCanTop(desktop, *can, canLeft, colours);
    ASSERT_GT(canTop, 300);
    const int desktopBottom = canTop + can->Height() + 8;
    const int barHeight = desktop.Height - desktopBottom;
    ASSERT_GT(barHeight, 10);
    ASSERT_LT(barHeight, 30);
    const int desktopTop = barHeight; // the menu bar has the status line's height

    // Everywhere else the desktop shows the tiled picture (no pattern of the kit's own).
    auto tileMatches = [&](const Shot& s, int skipLeft, int skipTop) {
        for (int y = desktopTop; y < desktopBottom; ++y)
            for (int x = 0; x < s.Width; ++x) {
                if (x >= skipLeft && x < skipLeft + can->Width() && y >= skipTop &&
                    y < skipTop + can->Height())
                    continue;
                const std::uint8_t v =
                    tile->Pixel(x % tile->Width(), (y - desktopTop) % tile->Height());
                if (!colours.Matches(v, &s.Rgb[(y * s.Width + x) * 3])) {
                    ADD_FAILURE() << "desktop pixel " << x << "," << y;
                    return;
                }
            }
    };
    tileMatches(desktop, canLeft, canTop);

    // Dragged: the can stands 500 left and 300 up, and its old place shows the picture.
    ColourMatch same = colours;
    EXPECT_EQ(FindCanTop(dragged, *can, canLeft - 500, same), canTop - 300);
    tileMatches(dragged, canLeft - 500, canTop - 300);

    // The clock at the right end of the menu bar and the free memory at the right end of
    // the status line: raised boxes with black text in them.
    auto blackPixels = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint8_t* p = &desktop.Rgb[(y * desktop.Width + x) * 3];
                n += p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
        return n;
    };
    EXPECT_GT(blackPixels(desktop.Width - 90, 2, desktop.Width - 4, barHeight - 2), 60);
    EXPECT_GT(
        blackPixels(desktop.Width - 90, desktopBottom + 2, desktop.Width - 4, desktop.Height - 2),
        60);
    // Left of the clock the menu bar's titles end well before it.
    EXPECT_EQ(blackPixels(desktop.Width - 200, 2, desktop.Width - 120, barHeight - 2), 0);
}

// The drive scan decides the disk commands once start-up is over: "Format Floppy Disk..." is
// drawn disabled in the Disk menu when the drive map has no diskette drive, enabled when it
// has one.
TEST(NorpSession, TheDriveScanDecidesTheDiskCommands) {
    const Colour black{0, 0, 0}, disabled{85, 85, 85};
    // The row of "~F~ormat Floppy Disk..." in the Disk menu.
    const int formatRow = 68, left = 56, right = 208;
    for (const bool withDiskette : {false, true}) {
        StartupFolder folder(withDiskette ? "diskette" : "nodiskette");
        folder.CopyResources();
        const std::string shot = folder.Path("disk.bmp").string();
        folder.WriteScript("wait 300\nkey Enter\nwait 3000\nkey Alt+F\nkey Right\nwait 300\nshot " +
                           shot + "\nkey Esc\nkey Esc\nkey Alt+X\nwait 300\n");
        std::vector<std::string> env;
        if (!withDiskette) env.push_back("DOS_DRIVES=C:=" + folder.Path("").string());
        const platform::e2e::RunResult r = folder.Run(env);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        Shot s;
        ASSERT_TRUE(s.Load(shot));
        if (withDiskette) {
            EXPECT_GT(s.CountColor(left, formatRow, right, formatRow + 14, black), 100);
        } else {
            EXPECT_EQ(s.CountColor(left, formatRow, right, formatRow + 14, black), 0);
            EXPECT_GT(s.CountColor(left, formatRow, right, formatRow + 14, disabled), 100);
        }
    }
}

// A configuration that saved no window restores none: the status line goes on showing the
// drive scan's hint during the splash, as in a run without any configuration.
TEST(NorpSession, RestoringTheDesktopShowsOnlyForSavedWindows) {
    StartupFolder folder("restoring");
    folder.CopyResources();
    const std::string first = folder.Path("first.bmp").string();
    const std::string second = folder.Path("second.bmp").string();
    // The first run closes its tree window, so its configuration saves none.
    folder.WriteScript("wait 300\nkey Enter\nwait 1000\nshot " + first +
                       "\nwait 3000\nkey Alt+F3\nwait 300\nkey Alt+X\nwait 300\n");
    platform::e2e::RunResult r = folder.Run();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(ConfigWritten(folder));
    folder.WriteScript("wait 1000\nshot " + second + "\nwait 3000\nkey Alt+X\nwait 300\n");
    r = folder.Run();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    Shot a, b;
    ASSERT_TRUE(a.Load(first));
    ASSERT_TRUE(b.Load(second));
    ASSERT_EQ(a.Height, b.Height);
    // The free-memory gadget at the line's right end changes on its own.
    EXPECT_EQ(b.DifferentPixels(a, a.Height - 20, a.Height, 0, a.Width - 160), 0);
    EXPECT_GT(b.DifferentPixels(Shot{a}.Blank(), a.Height - 20, a.Height), 100); // a hint shows
}

// The script is used up with the program still running, and the configuration cannot be
// written (a write-protected drive): the failure box comes at shut-down, the used-up script
// ends the run with 3, and the failure is on standard error too.
TEST(NorpSession, AFailedSaveAfterTheScriptEndedEndsWithThree) {
    StartupFolder folder("readonly");
    folder.CopyResources();
    folder.WriteScript("wait 300\nkey Enter\nwait 3000\n");
    const platform::e2e::RunResult r = folder.Run({}, "[ro]");
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("writing the configuration file"), std::string::npos) << r.err;
    EXPECT_FALSE(ConfigWritten(folder));
}

} // namespace
