// Parsing of test scripts into steps, with messages that name the file and the line.
#include "platform/input/script.h"

#include "platform/input/keys.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Turns script text into an ordered list of steps and reads the environment variables that name a
// script. ParseScript walks the text line by line and gives each line its own LineParser, which
// appends steps to the shared list and leaves a message in its error field on failure. The byte of
// held modifiers lives in ParseScript and is lent to every parser, so a hold on one line colours
// the steps of later lines until a release. Lines must therefore be parsed in file order. The
// first bad line ends parsing, and the steps gathered so far are discarded with it.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        // Only a # at the start of a word counts, so "shot a#1.png" keeps its file name, while
        // "key #" is a key command without an argument.
        if (i >= s.size() || s[i] == '#') // a word starting with # begins a comment
            break;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Folds only A to Z, so the result does not depend on the locale.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The name a modifier is reported by in messages.
const char* HeldName(uint8_t bit) {
    switch (bit) {
    case ShiftRight:
        return "RightShift";
    case ShiftLeft:
        return "LeftShift";
    case ShiftCtrl:
        return "Ctrl";
    default:
        return "Alt";
    }
}

// Parses one line. It keeps references to the file name, the step list and the held byte, so all
// three must outlive it. Failure is signalled through a non-empty error; steps already appended
// are not taken back here.
class LineParser {
public:
    // `held`: the modifiers held by the lines before; hold and release change it.
    LineParser(const std::string& file, int line, std::vector<ScriptStep>& out, uint8_t& held)
        : file_(file), line_(line), out_(out), held_(held) {}

    std::string error;

    void Fail(const std::string& what) {
        // The first message wins, so a later and more general failure cannot hide the original
        // cause.
        if (error.empty()) error = file_ + ":" + std::to_string(line_) + ": " + what;
    }

    bool Number(std::string_view word, long min, long max, const char* what, int& value) {
        long v = 0;
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, v);
        // The whole word must be consumed: "12px" stops at p and is refused. A leading + is
        // refused too, and a value too large for long gets this same message, not the range one.
        if (ec != std::errc() || ptr != end) {
            Fail(std::string(what) + " '" + std::string(word) + "' is not a number");
            return false;
        }
        if (v < min || v > max) {
            Fail(std::string(what) + " " + std::string(word) + " is out of range (" +
                 std::to_string(min) + " to " + std::to_string(max) + ")");
            return false;
        }
        // The cast keeps the value as long as callers pass limits that fit an int, as those in
        // Parse do.
        value = static_cast<int>(v);
        return true;
    }

    // Button names are matched in lower case only, unlike key names. On failure the caller's
    // button is left unchanged.
    bool Button(std::string_view word, MouseButton& button) {
        if (word == "left")
            button = MouseButton::Left;
        else if (word == "right")
            button = MouseButton::Right;
        else if (word == "middle")
            button = MouseButton::Middle;
        else {
            Fail("unknown button '" + std::string(word) + "' (left, right or middle)");
            return false;
        }
        return true;
    }

    // Every step goes through here, so each one carries the line it came from.
    void Add(ScriptStep step) {
        step.line = line_;
        out_.push_back(std::move(step));
    }
    void AddMove(int x, int y) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Move;
        s.shift = held_;
        s.x = x;
        s.y = y;
        Add(s);
    }
    void AddButton(MouseButton b, bool down) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Button;
        s.shift = held_;
        s.button = b;
        s.down = down;
        Add(s);
    }
    void AddKey(uint16_t code, uint8_t shift) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Key;
        s.key = code;
        s.shift = shift;
        Add(s);
    }
    // A key with its own prefixes and the held modifiers, coded as the BIOS gives it then
    // (Shift held and "a" give "A"). False after reporting a key the BIOS gives no code for.
    bool AddStroke(const KeyStroke& stroke, std::string_view name) {
        const auto shift = static_cast<uint8_t>(stroke.shift | held_);
        const auto code = BiosKeyCode(stroke.key, shift);
        if (!code) {
            Fail("key '" + std::string(name) + "' gives no key code" +
                 (shift != stroke.shift ? " with the held keys" : ""));
            return false;
        }
        AddKey(*code, shift);
        return true;
    }
    void Hold(std::string_view command, std::string_view name);

    void Parse(std::string_view text);

private:
    // Reads two words from index at; the caller must have checked the argument count first. If x
    // fails, y is not looked at.
    bool Point(const std::vector<std::string_view>& w, size_t at, int& x, int& y) {
        return Number(w[at], 0, 32767, "x", x) && Number(w[at + 1], 0, 32767, "y", y);
    }
    void ArgumentCount(const std::string& usage) { Fail("usage: " + usage); }
    void Type(std::string_view text);

    const std::string& file_;
    int line_;
    std::vector<ScriptStep>& out_;
    uint8_t& held_;
};

void LineParser::Hold(std::string_view command, std::string_view name) {
    const auto bit = HoldableKey(name);
    if (!bit) {
        Fail(std::string(command) + ": unknown key '" + std::string(name) +
             "' (Shift, LeftShift, RightShift, Ctrl or Alt)");
        return;
    }
    const bool down = command == "hold";
    // True when the command would change nothing. "hold Shift" followed by "hold LeftShift" fails
    // here because both mean the same bit.
    if (down == ((held_ & *bit) != 0)) {
        Fail(std::string(command) + ": " + HeldName(*bit) +
             (down ? " is already held" : " is not held"));
        return;
    }
    // The byte is updated before the step is built, so the step carries the state after the
    // change. From 0, hold Ctrl gives 04h, hold Shift then 06h, and release Ctrl leaves 02h.
    held_ = static_cast<uint8_t>(down ? held_ | *bit : held_ & ~*bit);
    ScriptStep s;
    s.kind = ScriptStep::Kind::Shift;
    s.shift = held_;
    Add(s);
}

void LineParser::Type(std::string_view text) {
    if (text.empty()) {
        Fail("usage: type TEXT");
        return;
    }
    for (char c : text) {
        // Made unsigned before the comparison: where char is signed, a byte such as E9h would be
        // negative and never reach 80h.
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x80) { // not on the keyboard: the character alone, as Alt+keypad gives it
            AddKey(byte, held_);
            continue;
        }
        // Tab is handled apart because StrokeForChar covers only the space and characters 33 to
        // 126.
        const auto stroke = c == '\t' ? KeyStroke{Key::Tab, 0} : StrokeForChar(c);
        if (!stroke) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02Xh", byte);
            Fail(std::string("type: character ") + hex + " cannot be typed");
            return;
        }
        if (!AddStroke(*stroke, std::string_view(&c, 1))) return;
    }
}

void LineParser::Parse(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    text.remove_prefix(start);
    if (text.empty() || text[0] == '#') return;
    size_t cmdEnd = 0;
    while (cmdEnd < text.size() && text[cmdEnd] != ' ' && text[cmdEnd] != '\t')
        ++cmdEnd;
    const std::string_view command = text.substr(0, cmdEnd);
    if (command == "type") {
        // Everything after the one separating blank is the text, comments included.
        Type(cmdEnd < text.size() ? text.substr(cmdEnd + 1) : std::string_view{});
        return;
    }
    const auto w = Words(text);
    // Cannot wrap below zero: the text starts with a character that is neither blank nor #, so
    // Words returns at least the command.
    const size_t args = w.size() - 1;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    MouseButton button = MouseButton::Left;
    if (command == "wait") {
        int ms = 0;
        if (args != 1) return ArgumentCount("wait MS");
        if (!Number(w[1], 0, 86'400'000, "milliseconds", ms)) return;
        ScriptStep s;
        s.kind = ScriptStep::Kind::Wait;
        s.ms = static_cast<uint32_t>(ms);
        Add(s);
    } else if (command == "key") {
        if (args != 1) return ArgumentCount("key NAME");
        const auto stroke = ParseKeyName(w[1]);
        if (!stroke) return Fail("unknown key '" + std::string(w[1]) + "'");
        AddStroke(*stroke, w[1]);
    } else if (command == "hold" || command == "release") {
        if (args != 1) return ArgumentCount(std::string(command) + " KEY");
        Hold(command, w[1]);
    } else if (command == "move") {
        if (args != 2) return ArgumentCount("move X Y");
        if (Point(w, 1, x, y)) AddMove(x, y);
    } else if (command == "down" || command == "up") {
        if (args > 1) return ArgumentCount(std::string(command) + " [left|right|middle]");
        if (args == 1 && !Button(w[1], button)) return;
        AddButton(button, command == "down");
    } else if (command == "wheel") {
        int notches = 0;
        if (args != 1) return ArgumentCount("wheel NOTCHES");
        if (!Number(w[1], -100, 100, "notches", notches)) return;
        ScriptStep s;
        s.kind = ScriptStep::Kind::Wheel;
        s.shift = held_;
        s.wheel = notches;
        Add(s);
    } else if (command == "click" || command == "dblclick") {
        if (args != 2 && args != 3)
            return ArgumentCount(std::string(command) + " X Y [left|right|middle]");
        if (!Point(w, 1, x, y) || (args == 3 && !Button(w[3], button))) return;
        // Button steps hold no coordinates, so the move has to come first. A dblclick yields five
        // steps: the move, then down and up twice, with no wait between them.
        AddMove(x, y);
        for (int i = 0; i < (command == "click" ? 1 : 2); ++i) {
            AddButton(button, true);
            AddButton(button, false);
        }
    } else if (command == "drag") {
        if (args != 4) return ArgumentCount("drag X1 Y1 X2 Y2");
        if (!Point(w, 1, x, y) || !Point(w, 3, x2, y2)) return;
        AddMove(x, y);
        AddButton(MouseButton::Left, true);
        // Multiplying before dividing keeps the path even and ends exactly on the target. From x =
        // 10 to 30 the first step is 10 + 20 * 1 / 8 = 12, the third 17 and the eighth 30. With
        // coordinates up to 32767 the product fits an int.
        for (int i = 1; i <= DragSteps; ++i)
            AddMove(x + (x2 - x) * i / DragSteps, y + (y2 - y) * i / DragSteps);
        AddButton(MouseButton::Left, false);
    } else if (command == "shot") {
        if (args != 1) return ArgumentCount("shot FILE");
        ScriptStep s;
        s.kind = ScriptStep::Kind::Shot;
        // Copied into the step, because the words are views into the script text, which may be
        // gone when the step plays.
        s.file = std::string(w[1]);
        Add(s);
    } else {
        Fail("unknown command '" + std::string(command) + "'");
    }
}

} // namespace

ScriptLoad ParseScript(std::string_view text, const std::string& fileName) {
    Script script;
    script.fileName = fileName;
    int lineNumber = 0;
    uint8_t held = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still parsed, and a final newline does not add an empty
        // line.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Files are read in binary mode, so the carriage return of a CRLF ending is still here and
        // would otherwise become part of the last word or of typed text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineParser parser(fileName, lineNumber, script.steps, held);
        parser.Parse(line);
        if (!parser.error.empty()) return {std::nullopt, parser.error};
    }
    return {std::move(script), {}};
}

std::optional<uint8_t> HoldableKey(std::string_view name) {
    static constexpr struct {
        const char* name;
        uint8_t bit;
    } Keys[] = {{"Shift", ShiftLeft},
                {"LeftShift", ShiftLeft},
                {"RightShift", ShiftRight},
                {"Ctrl", ShiftCtrl},
                {"Alt", ShiftAlt}};
    for (const auto& k : Keys)
        if (SameNoCase(name, k.name)) return k.bit;
    return std::nullopt;
}

ScriptLoad LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot read: " + std::strerror(errno)};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Tests the input stream and not the buffer: inserting an empty file sets the buffer's fail
    // bit, yet an empty file is a valid script with no steps.
    if (in.bad()) return {std::nullopt, path + ": cannot read: " + std::strerror(errno)};
    return ParseScript(buffer.str(), path);
}

ScriptLoad ScriptFromEnvironment() {
    const char* path = std::getenv("PLATFORM_SCRIPT");
    // An empty value counts as unset. Both fields of the result are then empty, so a caller tells
    // "no script" from a failure by looking at error.
    if (!path || !*path) return {};
    return LoadScript(path);
}

std::vector<std::string> ChildScriptEnvironment(const std::vector<std::string>& parent) {
    // The = is part of the prefix, so a variable whose name merely begins the same way is passed
    // on.
    constexpr std::string_view Script = "PLATFORM_SCRIPT=";
    constexpr std::string_view Child = "PLATFORM_CHILD_SCRIPT=";
    std::vector<std::string> env;
    std::string childScript;
    for (const auto& entry : parent) {
        if (entry.starts_with(Script)) continue;
        if (entry.starts_with(Child)) {
            // With several such entries the last one wins. The entry itself is not copied, so the
            // child does not hand the same script on to programs it starts.
            childScript = entry.substr(Child.size());
            continue;
        }
        env.push_back(entry);
    }
    if (!childScript.empty()) env.push_back(std::string(Script) + childScript);
    return env;
}

} // namespace platform
