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

// Turns script text into one flat list of ScriptStep. ParseScript cuts the text into lines and
// gives each line to a fresh LineParser, all of which append to the same vector; the first line
// that fails ends the parse and the steps gathered so far are dropped. Compound commands such as
// click, drag and type are broken up here into plain Move, Button and Key steps. LoadScript and
// ScriptFromEnvironment find the text and hand it on, while ChildScriptEnvironment decides which
// script a started program sees.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        // A # inside a word is an ordinary character: "shot a#b" has the argument a#b, while "wait
        // 5 # x" ends after 5.
        if (i >= s.size() || s[i] == '#') // a word starting with # begins a comment
            break;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Parses one line. It keeps references to the file name and the step list, so both must outlive
// it. A line can fail after some of its steps were added, so the caller must look at `error`
// before using the list.
class LineParser {
public:
    LineParser(const std::string& file, int line, std::vector<ScriptStep>& out)
        : file_(file), line_(line), out_(out) {}

    std::string error;

    void Fail(const std::string& what) {
        // The first message wins, so a later failure on the line cannot hide the cause.
        if (error.empty()) error = file_ + ":" + std::to_string(line_) + ": " + what;
    }

    // The word must be a number to its last character: "12px" stops from_chars at p and fails, and
    // so does "+5", because from_chars takes a minus but no plus. `value` is written only on
    // success.
    bool Number(std::string_view word, long min, long max, const char* what, int& value) {
        long v = 0;
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, v);
        if (ec != std::errc() || ptr != end) {
            Fail(std::string(what) + " '" + std::string(word) + "' is not a number");
            return false;
        }
        if (v < min || v > max) {
            Fail(std::string(what) + " " + std::string(word) + " is out of range (" +
                 std::to_string(min) + " to " + std::to_string(max) + ")");
            return false;
        }
        // The limits passed in all fit an int, so the cast loses nothing.
        value = static_cast<int>(v);
        return true;
    }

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

    void Add(ScriptStep step) {
        // Stamped here so that the steps made from one command all carry the same line.
        step.line = line_;
        out_.push_back(std::move(step));
    }
    void AddMove(int x, int y) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Move;
        s.x = x;
        s.y = y;
        Add(s);
    }
    void AddButton(MouseButton b, bool down) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Button;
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

    void Parse(std::string_view text);

private:
    bool Point(const std::vector<std::string_view>& w, size_t at, int& x, int& y) {
        // Reads w[at] and w[at + 1] unchecked; the argument count must be tested before the call.
        return Number(w[at], 0, 32767, "x", x) && Number(w[at + 1], 0, 32767, "y", y);
    }
    void ArgumentCount(const std::string& usage) { Fail("usage: " + usage); }
    void Type(std::string_view text);

    const std::string& file_;
    int line_;
    std::vector<ScriptStep>& out_;
};

// Adds one Key step per byte and stops at the first character without a stroke, leaving the
// earlier ones in the list for the caller to discard.
void LineParser::Type(std::string_view text) {
    if (text.empty()) {
        Fail("usage: type TEXT");
        return;
    }
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x80) { // not on the keyboard: the character alone, as Alt+keypad gives it
            AddKey(byte, 0);
            continue;
        }
        if (c == '\t') {
            AddKey(*BiosKeyCode(Key::Tab, 0), 0);
            continue;
        }
        const auto stroke = StrokeForChar(c);
        if (!stroke) {
            // Shown in hex because it may be an unprintable control character. The byte is below
            // 80h here, so the text is three characters and its end mark.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02Xh", byte);
            Fail(std::string("type: character ") + hex + " cannot be typed");
            return;
        }
        AddKey(*BiosKeyCode(stroke->key, stroke->shift), stroke->shift);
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
    // Handled before Words, which would drop repeated blanks and cut the text at a #. "type  a #1"
    // with two blanks types " a #1", the second blank included.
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
        const auto code = BiosKeyCode(stroke->key, stroke->shift);
        // A name can be known and still have no BIOS code with that shift state, hence a message
        // of its own.
        if (!code) return Fail("key '" + std::string(w[1]) + "' gives no key code");
        AddKey(*code, stroke->shift);
    } else if (command == "move") {
        if (args != 2) return ArgumentCount("move X Y");
        if (Point(w, 1, x, y)) AddMove(x, y);
    } else if (command == "down" || command == "up") {
        if (args > 1) return ArgumentCount(std::string(command) + " [left|right|middle]");
        // Without an argument `button` keeps its initial value, Left.
        if (args == 1 && !Button(w[1], button)) return;
        AddButton(button, command == "down");
    } else if (command == "wheel") {
        int notches = 0;
        if (args != 1) return ArgumentCount("wheel NOTCHES");
        if (!Number(w[1], -100, 100, "notches", notches)) return;
        ScriptStep s;
        s.kind = ScriptStep::Kind::Wheel;
        s.wheel = notches;
        Add(s);
    } else if (command == "click" || command == "dblclick") {
        if (args != 2 && args != 3)
            return ArgumentCount(std::string(command) + " X Y [left|right|middle]");
        // The arguments are checked before the first step is added. The button is parsed only when
        // a third argument exists, so w[3] is in range.
        if (!Point(w, 1, x, y) || (args == 3 && !Button(w[3], button))) return;
        AddMove(x, y);
        // A dblclick becomes one move and then down, up, down, up, with no Wait between them.
        for (int i = 0; i < (command == "click" ? 1 : 2); ++i) {
            AddButton(button, true);
            AddButton(button, false);
        }
    } else if (command == "drag") {
        if (args != 4) return ArgumentCount("drag X1 Y1 X2 Y2");
        if (!Point(w, 1, x, y) || !Point(w, 3, x2, y2)) return;
        AddMove(x, y);
        AddButton(MouseButton::Left, true);
        for (int i = 1; i <= DragSteps; ++i)
            AddMove(x + (x2 - x) * i / DragSteps, y + (y2 - y) * i / DragSteps);
        AddButton(MouseButton::Left, false);
    } else if (command == "shot") {
        if (args != 1) return ArgumentCount("shot FILE");
        ScriptStep s;
        s.kind = ScriptStep::Kind::Shot;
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
    while (!text.empty()) {
        ++lineNumber;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline. npos + 1 would be 0, which removes nothing and would
        // loop forever, so the rest is removed instead.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Accepts CR LF line ends; otherwise the CR would become part of the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineParser parser(fileName, lineNumber, script.steps);
        parser.Parse(line);
        if (!parser.error.empty()) return {std::nullopt, parser.error};
    }
    return {std::move(script), {}};
}

ScriptLoad LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot read: " + std::strerror(errno)};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file is no error: it gives a script without steps.
    if (in.bad()) return {std::nullopt, path + ": cannot read: " + std::strerror(errno)};
    return ParseScript(buffer.str(), path);
}

ScriptLoad ScriptFromEnvironment() {
    const char* path = std::getenv("PLATFORM_SCRIPT");
    // Unset and empty count the same. Both script and error are then empty, which is how a caller
    // tells "no script" from a failed load.
    if (!path || !*path) return {};
    return LoadScript(path);
}

// The child variable is used up on the way: {PLATFORM_SCRIPT=a, PLATFORM_CHILD_SCRIPT=b, X=1}
// becomes {X=1, PLATFORM_SCRIPT=b}, so a program started by the child in turn gets no script from
// it. If the child entry occurs twice, the last one counts.
std::vector<std::string> ChildScriptEnvironment(const std::vector<std::string>& parent) {
    constexpr std::string_view Script = "PLATFORM_SCRIPT=";
    constexpr std::string_view Child = "PLATFORM_CHILD_SCRIPT=";
    std::vector<std::string> env;
    std::string childScript;
    for (const auto& entry : parent) {
        if (entry.starts_with(Script)) continue;
        if (entry.starts_with(Child)) {
            childScript = entry.substr(Child.size());
            continue;
        }
        env.push_back(entry);
    }
    if (!childScript.empty()) env.push_back(std::string(Script) + childScript);
    return env;
}

} // namespace platform
