// platform-demo in a real SDL window under Xvfb: the window is scaled by the largest integer
// that fits the screen, shows the picture, and xdotool's clicks and keys reach the input layer
// in picture pixels as BIOS codes.
#include "tests/e2e/platform/process_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace platform::e2e;
using namespace std::chrono_literals;

namespace {

// An Xvfb server on a display number it picks itself (-displayfd).
class Xvfb {
public:
    Xvfb(int width, int height) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            error_ = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",
                              screen.c_str(),  "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc =
            posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            error_ = "Xvfb cannot be started";
            close(fds[0]);
            pid_ = -1;
            return;
        }
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not report a display";
            return;
        }
        display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_, error_;
};

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

TEST(WindowDemo, XdotoolClicksAndKeysReachTheInputLayer) {
    Xvfb x(1400, 1000);
    if (x.Display().empty())
        GTEST_SKIP() << "no Xvfb display, the window test cannot run here: " << x.Error();
    const std::string env = "DISPLAY=" + x.Display();
    // The X, D-Bus and GL libraries a real window loads keep allocations until exit, which a
    // sanitizer build would report as leaks of the demo; the SDL dummy-driver test covers ours.
    Background demo({DemoPath()}, {env, "PLATFORM_DISPLAY", "PLATFORM_SCALE", "PLATFORM_SCRIPT",
                                   "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"});
    auto xdo = [&](const std::string& args) {
        return Trim(Shell(env + " timeout 20 xdotool " + args + " 2>&1"));
    };
    const std::string window = xdo("search --sync --onlyvisible --name '^platform-demo$'");
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(window.find_first_not_of("0123456789"), std::string::npos) << window;
    // 640x480 fits twice into 1400x1000, not three times.
    std::string geometry;
    for (int i = 0; i < 100; ++i) {
        geometry = xdo("getwindowgeometry " + window);
        if (geometry.find("1280x960") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(geometry.find("Geometry: 1280x960"), std::string::npos) << geometry;

    // The picture, scaled 2x: the red box's pixel (60, 100) is at (120, 200) in the window.
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("window-e2e-" + std::to_string(getpid()) + ".bmp"))
                                 .string();
    // The window is mapped a moment before its first picture arrives: a busy machine can show
    // it black for a while, so the shot is taken again until the picture is there.
    const std::string probe = "convert " + shot + " -format '%[pixel:p{121,201}]' info: 2>&1";
    for (int i = 0; i < 100; ++i) {
        Shell(env + " import -window " + window + " " + shot + " 2>&1");
        if (Shell(probe) == "srgb(170,0,0)") break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(Shell(probe), "srgb(170,0,0)");
    EXPECT_EQ(Shell("convert " + shot + " -format '%[pixel:p{1200,900}]' info: 2>&1"),
              "srgb(0,0,170)");
    std::filesystem::remove(shot);

    xdo("windowfocus --sync " + window);
    xdo("mousemove --window " + window + " 201 101");
    xdo("click 1");
    xdo("click 3");
    xdo("key alt+x");
    xdo("key shift+F6 ctrl+F4 Delete Return");
    xdo("key Escape");
    const int code = demo.Wait(20s);
    const std::string out = demo.Out();
    EXPECT_EQ(code, 0) << demo.Err();
    // Window pixel (201, 101) is picture pixel (100, 50).
    EXPECT_NE(out.find("mouse 0001 0 100 50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("mouse 0002 1 100 50\nmouse 0004 0 100 50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("mouse 0008 2 100 50\nmouse 0010 0 100 50\n"), std::string::npos) << out;
    EXPECT_NE(out.find("key 2D00\nkey 5900\nkey 6100\nkey 5300\nkey 1C0D\nkey 011B\n"),
              std::string::npos)
        << out;
}
