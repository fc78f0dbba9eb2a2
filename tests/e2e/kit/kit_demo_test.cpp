// kit-demo driven headless from scripts: menus open on their hot keys, the status line's
// keys work next to an edit line that keeps its editing keys, tiling and cascading give the
// expected rectangles, a broadcast returns the answering view, and Alt+X ends the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct DemoRun {
    int exitCode = -1;
    std::string out;
};

struct KitDemo : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "kit-demo-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    DemoRun RunScript(const std::string& text) {
        const fs::path script = dir / "run.script", out = dir / "out.txt";
        { std::ofstream(script) << text; }
        const std::string command =
            "env PLATFORM_DISPLAY=headless PLATFORM_SCRIPT='" + script.string() +
            "' timeout 60 '" BINARY_ROOT "/bin/kit-demo' > '" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        DemoRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        r.out = s.str();
        return r;
    }
};

TEST_F(KitDemo, MenusStatusKeysArrangementsAndExit) {
    const fs::path shot = dir / "shot.bmp";
    const DemoRun r = RunScript("wait 100\n"
                                "key Alt+F\n" // File opens on its first item
                                "wait 100\n"
                                "key Esc\n"
                                "key Esc\n"
                                "wait 100\n"
                                "key Alt+W\n" // Window opens on Tile
                                "wait 100\n"
                                "key Enter\n"
                                "wait 100\n"
                                "key Alt+W\n"
                                "key Down\n"
                                "wait 100\n"
                                "key Enter\n" // Cascade
                                "wait 100\n"
                                "key Del\n" // the edit line keeps it
                                "key Left\n"
                                "key F2\n" // the status line's key still works
                                "wait 100\n"
                                "key F6\n" // to the window without an edit line
                                "wait 100\n"
                                "key Del\n" // now the status line's command
                                "wait 100\n"
                                "shot " +
                                shot.string() +
                                "\n"
                                "key Alt+X\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // In order; the help lines between them depend on when the loop idles.
    const std::string expected = "help 1001\n" // File, first item
                                 "help 2001\n" // Window, Tile
                                 "command 25\n"
                                 "tile Alpha 0 0 640 220\n"
                                 "tile Beta 0 220 640 440\n"
                                 "help 2002\n" // Window, Cascade
                                 "command 26\n"
                                 "cascade Alpha 20 20 640 440\n"
                                 "cascade Beta 0 0 620 420\n"
                                 "edit key 5300\n"
                                 "edit key 4B00\n"
                                 "command 200\n"
                                 "answer beta-answerer\n"
                                 "command 113\n"
                                 "exit 1\n";
    std::istringstream want(expected);
    std::string line;
    std::size_t at = 0;
    while (std::getline(want, line)) {
        const std::size_t found = r.out.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << r.out;
        at = found + line.size() + 1;
    }
    EXPECT_EQ(r.out.find("command 113\n"), r.out.rfind("command 113\n")) << r.out;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(fs::file_size(shot), 54u + 640u * 480u * 3u);
}

TEST_F(KitDemo, AScriptThatEndsEarlyEndsTheProgramWithCodeThree) {
    const DemoRun r = RunScript("wait 50\nkey Alt+F\n");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find("ended 3"), std::string::npos) << r.out;
}

} // namespace
