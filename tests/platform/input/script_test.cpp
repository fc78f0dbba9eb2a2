// Script parsing: every command's steps, comments, and bad lines named by file and line.
#include "platform/input/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;
using Kind = ScriptStep::Kind;

namespace {

// The step builders here set only the fields their command fills; the rest keep the defaults of
// ScriptStep, which the expected lists below count on.
ScriptStep Wait(uint32_t ms) {
    ScriptStep s;
    s.kind = Kind::Wait;
    s.ms = ms;
    return s;
}
// A key code holds the scan code in its high byte and the character in its low byte, so 'a' is
// 0x1E61. The shift byte uses the BIOS flag bits: 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl,
// 0x08 Alt.
ScriptStep KeyStep(uint16_t code, uint8_t shift = 0) {
    ScriptStep s;
    s.kind = Kind::Key;
    s.key = code;
    s.shift = shift;
    return s;
}
ScriptStep Move(int x, int y) {
    ScriptStep s;
    s.kind = Kind::Move;
    s.x = x;
    s.y = y;
    return s;
}
// Left is the default because "down", "click" and "dblclick" mean that button when the line names
// none.
ScriptStep Button(bool down, MouseButton b = MouseButton::Left) {
    ScriptStep s;
    s.kind = Kind::Button;
    s.down = down;
    s.button = b;
    return s;
}
ScriptStep Shot(std::string file) {
    ScriptStep s;
    s.kind = Kind::Shot;
    s.file = std::move(file);
    return s;
}

// Steps without their line numbers, for comparing.
std::vector<ScriptStep> Steps(std::string_view text) {
    ScriptLoad load = ParseScript(text, "t.script");
    EXPECT_EQ(load.error, "");
    // The check above records a failure without stopping the test, so a failed parse has to leave
    // here before the script is dereferenced; the caller then compares against an empty list.
    if (!load.script) return {};
    for (auto& s : load.script->steps)
        s.line = 0;
    return load.script->steps;
}

} // namespace

TEST(ScriptTest, CommandsBecomeSteps) {
    EXPECT_EQ(Steps("wait 250\n"), (std::vector{Wait(250)}));
    // With Alt the low byte is 0: the key is known by its scan code 0x2D alone.
    EXPECT_EQ(Steps("key Alt+X"), (std::vector{KeyStep(0x2D00, 0x08)}));
    // Shifted characters keep the scan code of their key and bring left Shift along: '!' is the 1
    // key, 0x02, with character 0x21.
    EXPECT_EQ(Steps("type aB!"),
              (std::vector{KeyStep(0x1E61), KeyStep(0x3042, 0x02), KeyStep(0x0221, 0x02)}));
    EXPECT_EQ(Steps("move 10 20"), (std::vector{Move(10, 20)}));
    EXPECT_EQ(Steps("down\nup right"),
              (std::vector{Button(true), Button(false, MouseButton::Right)}));
    EXPECT_EQ(Steps("click 5 6"), (std::vector{Move(5, 6), Button(true), Button(false)}));
    EXPECT_EQ(Steps("click 5 6 right"), (std::vector{Move(5, 6), Button(true, MouseButton::Right),
                                                     Button(false, MouseButton::Right)}));
    // One move serves both clicks, and no wait step comes between them.
    EXPECT_EQ(Steps("dblclick 1 2"),
              (std::vector{Move(1, 2), Button(true), Button(false), Button(true), Button(false)}));
    EXPECT_EQ(Steps("shot out/a.bmp"), (std::vector{Shot("out/a.bmp")}));
    ScriptStep wheel;
    wheel.kind = Kind::Wheel;
    wheel.wheel = -3;
    EXPECT_EQ(Steps("wheel -3"), (std::vector{wheel}));

    const auto drag = Steps("drag 0 0 80 16");
    // The three extra steps are the move to the start, the press and the release. The moves
    // between are evenly spaced: the first lands at 80/8 = 10 and 16/8 = 2.
    ASSERT_EQ(drag.size(), 3u + DragSteps);
    EXPECT_EQ(drag[0], Move(0, 0));
    EXPECT_EQ(drag[1], Button(true));
    EXPECT_EQ(drag[2], Move(10, 2));
    EXPECT_EQ(drag[1 + DragSteps], Move(80, 16)); // the last move reaches the end point
    EXPECT_EQ(drag.back(), Button(false));
}

ScriptStep Wheel(int notches) {
    ScriptStep s;
    s.kind = Kind::Wheel;
    s.wheel = notches;
    return s;
}
// The step carries the whole set held after the command, not the key that changed. Holding
// RightShift, then LeftShift, then releasing Shift gives 0x01, 0x03, 0x01, since plain Shift
// stands for the left one.
ScriptStep Held(uint8_t shift) {
    ScriptStep s;
    s.kind = Kind::Shift;
    s.shift = shift;
    return s;
}
ScriptStep With(ScriptStep s, uint8_t shift) {
    s.shift = shift;
    return s;
}

TEST(ScriptTest, HeldModifiersGoWithEveryStepUntilReleased) {
    // Mouse steps carry what is held; keys are coded as the BIOS gives them then.
    EXPECT_EQ(
        Steps("hold Ctrl\nclick 5 6\nrelease ctrl\nclick 7 8"),
        (std::vector{Held(0x04), With(Move(5, 6), 0x04), With(Button(true), 0x04),
                     With(Button(false), 0x04), Held(0), Move(7, 8), Button(true), Button(false)}));
    // The held Shift turns 'a' into 'A' (0x1E41) and joins the modifiers a key names itself:
    // Ctrl+Del carries 0x02 | 0x04 = 0x06.
    EXPECT_EQ(Steps("hold Shift\nkey a\ntype b\nkey Ctrl+Del\nwheel 1\nrelease Shift"),
              (std::vector{Held(0x02), KeyStep(0x1E41, 0x02), KeyStep(0x3042, 0x02),
                           KeyStep(0x9300, 0x06), With(Wheel(1), 0x02), Held(0)}));
    EXPECT_EQ(Steps("hold Alt\ndrag 0 0 8 8").back(), With(Button(false), 0x08));
    // The two Shift keys are told apart, and both may be down.
    EXPECT_EQ(Steps("hold RightShift\nhold LeftShift\nrelease Shift\nmove 1 1"),
              (std::vector{Held(0x01), Held(0x03), Held(0x01), With(Move(1, 1), 0x01)}));
}

TEST(ScriptTest, CommentsBlankLinesAndLineNumbers) {
    const ScriptLoad load = ParseScript("# a script\r\n\n   \n  wait 5   # settle\r\n"
                                        "\tkey Esc\n"
                                        "type a # b\n",
                                        "x.script");
    ASSERT_TRUE(load.script) << load.error;
    const auto& steps = load.script->steps;
    // Two steps come from "wait" and "key", five from the characters of "a # b", its spaces
    // included; '#' is therefore step 4 and 'b' step 6.
    ASSERT_EQ(steps.size(), 2u + 5u);
    EXPECT_EQ(steps[0].line, 4);
    EXPECT_EQ(steps[0].ms, 5u);
    EXPECT_EQ(steps[1].line, 5);
    EXPECT_EQ(steps[1].key, 0x011B);
    // The text of "type" is the whole rest of the line, "#" included.
    EXPECT_EQ(steps[2].key, 0x1E61);
    EXPECT_EQ(steps[4].key, 0x0423);
    EXPECT_EQ(steps[6].key, 0x3062);
    EXPECT_EQ(steps[6].line, 6);
}

TEST(ScriptTest, TypeSendsBytesOutsideTheKeyboardAsCharacters) {
    // Byte 0x82 has no key, so its scan code is 0, while the tab inside the text becomes the Tab
    // key, 0x0F09.
    EXPECT_EQ(Steps("type \x82\ttab"),
              (std::vector{KeyStep(0x0082), KeyStep(0x0F09), KeyStep(0x1474), KeyStep(0x1E61),
                           KeyStep(0x3062)}));
}

TEST(ScriptTest, BadLinesNameTheFileTheLineAndTheFault) {
    struct Row {
        const char* text;
        const char* error;
    };
    // A number too large for 32 bits must still be reported as out of range, with the digits as
    // written. Command names are case-sensitive, but held key names are not: "hold alt" finds Alt
    // already held.
    const Row rows[] = {
        {"jump 1", "s.txt:1: unknown command 'jump'"},
        {"wait 1\n\nwait", "s.txt:3: usage: wait MS"},
        {"wait 1 2", "s.txt:1: usage: wait MS"},
        {"wait ten", "s.txt:1: milliseconds 'ten' is not a number"},
        {"wait -5", "s.txt:1: milliseconds -5 is out of range (0 to 86400000)"},
        {"wait 99999999999", "s.txt:1: milliseconds 99999999999 is out of range (0 to 86400000)"},
        {"wait 5ms", "s.txt:1: milliseconds '5ms' is not a number"},
        {"key", "s.txt:1: usage: key NAME"},
        {"wheel", "s.txt:1: usage: wheel NOTCHES"},
        {"wheel 101", "s.txt:1: notches 101 is out of range (-100 to 100)"},
        {"key Hyper+Q", "s.txt:1: unknown key 'Hyper+Q'"},
        {"key PrtSc", "s.txt:1: key 'PrtSc' gives no key code"},
        {"type", "s.txt:1: usage: type TEXT"},
        {"type a\x01", "s.txt:1: type: character 01h cannot be typed"},
        {"move 1", "s.txt:1: usage: move X Y"},
        {"move 1 y", "s.txt:1: y 'y' is not a number"},
        {"move 40000 1", "s.txt:1: x 40000 is out of range (0 to 32767)"},
        {"down centre", "s.txt:1: unknown button 'centre' (left, right or middle)"},
        {"up left right", "s.txt:1: usage: up [left|right|middle]"},
        {"click 1 2 3 4", "s.txt:1: usage: click X Y [left|right|middle]"},
        {"dblclick 1", "s.txt:1: usage: dblclick X Y [left|right|middle]"},
        {"drag 1 2 3", "s.txt:1: usage: drag X1 Y1 X2 Y2"},
        {"shot", "s.txt:1: usage: shot FILE"},
        {"Wait 5", "s.txt:1: unknown command 'Wait'"},
        {"hold", "s.txt:1: usage: hold KEY"},
        {"release Ctrl Alt", "s.txt:1: usage: release KEY"},
        {"hold Meta", "s.txt:1: hold: unknown key 'Meta' (Shift, LeftShift, RightShift, Ctrl or "
                      "Alt)"},
        {"release Ctrl", "s.txt:1: release: Ctrl is not held"},
        {"hold Alt\nhold alt", "s.txt:2: hold: Alt is already held"},
        {"hold RightShift\nrelease Shift", "s.txt:2: release: LeftShift is not held"},
        {"hold Ctrl\nkey 1", "s.txt:2: key '1' gives no key code with the held keys"},
    };
    for (const Row& r : rows) {
        const ScriptLoad load = ParseScript(r.text, "s.txt");
        EXPECT_FALSE(load.script) << r.text;
        EXPECT_EQ(load.error, r.error) << r.text;
    }
}

TEST(ScriptTest, LoadingReadsFilesAndTheEnvironment) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string file = (dir / ("script-test-" + std::to_string(getpid()))).string();
    { std::ofstream(file) << "wait 1\nkey Esc\n"; }
    // The temporary stream above ended with its statement, so the text is flushed and the file
    // closed before this read.
    ScriptLoad load = LoadScript(file);
    ASSERT_TRUE(load.script) << load.error;
    EXPECT_EQ(load.script->fileName, file);
    EXPECT_EQ(load.script->steps.size(), 2u);

    setenv("PLATFORM_SCRIPT", file.c_str(), 1);
    EXPECT_TRUE(ScriptFromEnvironment().script);
    unsetenv("PLATFORM_SCRIPT");
    // An unset variable is not an error: there is no script and the message is empty, so a caller
    // has to look at both to tell it from a failed load.
    load = ScriptFromEnvironment();
    EXPECT_FALSE(load.script);
    EXPECT_EQ(load.error, "");
    std::filesystem::remove(file);

    // The file is gone by now, so the message ends in the system's text for a missing file.
    load = LoadScript(file);
    EXPECT_FALSE(load.script);
    EXPECT_EQ(load.error, file + ": cannot read: No such file or directory");
}

TEST(ScriptTest, StartedProgramsGetOnlyTheChildScript) {
    // The parent's own script is dropped and the child's takes over its name, added after the
    // variables that stay.
    EXPECT_EQ(
        ChildScriptEnvironment({"A=1", "PLATFORM_SCRIPT=/p", "PLATFORM_CHILD_SCRIPT=/c", "B=2"}),
        (std::vector<std::string>{"A=1", "B=2", "PLATFORM_SCRIPT=/c"}));
    // Without a child script the variable disappears, so a started program does not replay its
    // parent's input.
    EXPECT_EQ(ChildScriptEnvironment({"PLATFORM_SCRIPT=/p", "HOME=/h"}),
              (std::vector<std::string>{"HOME=/h"}));
}
