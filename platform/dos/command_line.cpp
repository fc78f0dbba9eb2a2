// Command lines: choosing the interpreter, splitting typed parameters, quoting file names,
// the PATH search, and turning an execution spec into an argument list.
#include "platform/dos/process.h"

#include "platform/dos/wildcard.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dos {

namespace {

// The second test catches drive-relative names such as C:TOOL, which hold no slash.
bool LooksLikePath(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos ||
           (name.size() >= 2 && name[1] == ':');
}

// The colon also separates, so C:RUN.BAT gives RUN.BAT.
std::string BaseName(std::string_view p) {
    auto i = p.find_last_of("/\\:");
    return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

} // namespace

bool IsRegularHostFile(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableHostFile(const std::string& host) {
    return IsRegularHostFile(host) && ::faccessat(AT_FDCWD, host.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string FindOnPathList(FileServices& services, std::string_view name) {
    if (name.empty())
        return {};
    if (LooksLikePath(name)) {
        std::string host;
        if (name[0] == '/')
            host = std::string(name);
        else if (services.HostPathOf(name, host) != ErrCode::Ok)
            return {};
        return IsExecutableHostFile(host) ? host : std::string();
    }
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view list(path);
    while (!list.empty()) {
        auto colon = list.find(':');
        std::string_view dir = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')
            continue; // never the current directory
        std::string candidate = std::string(dir) + "/" + std::string(name);
        if (IsExecutableHostFile(candidate)) return candidate;
    }
    return {};
}

std::string ShellInterpreter() {
    if (const char* shell = std::getenv("SHELL");
        shell && *shell == '/' && IsExecutableHostFile(shell))
        return shell;
    return "/bin/sh";
}

Interpreter ChooseInterpreter(FileServices& services) {
    if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) {
        std::string host = FindOnPathList(services, comspec);
        if (!host.empty())
            return {host, true};
    }
    return {ShellInterpreter(), false};
}

// Quotes group text and are dropped, and they may open in the middle of a word: a"b c"d gives the
// single parameter ab cd. An unclosed quote runs to the end of the text.
std::vector<std::string> TokenizeParameters(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Setting this at the quote itself lets "" produce an empty parameter.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                out.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord)
        out.push_back(cur);
    return out;
}

bool QuoteForCommandLine(std::string_view name, bool slashC, std::string& out) {
    std::string n(name);
    // The prefix keeps a file name such as -r from being read as an option.
    if (!n.empty() && n[0] == '-')
        n = "./" + n;
    if (slashC) {
        // A name holding a double quote is refused, since the quoting used here has no way to
        // escape it; out is then left as it was.
        if (n.find('"') != std::string::npos)
            return false;
        out = "\"" + n + "\"";
        return true;
    }
    // An empty name must be quoted, or it would vanish from the command line.
    bool bare = !n.empty();
    for (unsigned char c : n)
        if (!(std::isalnum(c) || std::string_view("_./+,:=@%-").find(char(c)) !=
                                     std::string_view::npos))
            bare = false;
    if (bare) {
        out = n;
        return true;
    }
    out = "'";
    for (char c : n) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added, and a new quote opened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += "'";
    return true;
}

// The request is reset first, and a failure can leave it partly filled, so use it only when Ok is
// returned.
Err BuildRequest(FileServices& services, const ExecSpec& spec, ExecRequest& req) {
    req = ExecRequest{};
    req.kind = spec.kind;
    req.waitForKey = spec.waitForKey;
    // The working directory must resolve, or nothing runs.
    std::string dosCwd = spec.dosCwd;
    if (dosCwd.empty() && services.CurrentDirectory(0, dosCwd) != ErrCode::Ok)
        return ErrCode::PathNotFound;
    req.dosCwd = dosCwd;
    Err ce = services.HostPathOf(dosCwd, req.hostCwd);
    // AccessDenied is kept because HostPathOf gives it for a directory on a diskette image, which
    // exists but cannot be a host working directory.
    if (ce != ErrCode::Ok)
        return ce == ErrCode::AccessDenied ? ce : ErrCode::PathNotFound;
    // Host paths of file arguments on DOS drives are the caller's; they stay as given.
    Interpreter interp = ChooseInterpreter(services);
    switch (spec.kind) {
    case ExecKind::Direct:
    case ExecKind::Script: {
        std::string host;
        if (!spec.program.empty() && spec.program[0] == '/') {
            host = spec.program;
        } else {
            Err e = services.HostPathOf(spec.program, host);
            // HostPathOf folds many failures into PathNotFound, so Normalize is asked for the more
            // exact error.
            if (e == ErrCode::PathNotFound) {
                std::string dummy;
                Err ne = services.Normalize(spec.program, 0, dummy);
                return ne == ErrCode::Ok ? ErrCode::PathNotFound : ne;
            }
            if (e != ErrCode::Ok)
                return e;
        }
        std::vector<std::string> params = TokenizeParameters(spec.parameters);
        if (spec.kind == ExecKind::Direct) {
            req.argv.push_back(host); // always holds a '/': no PATH search by accident
        } else {
            // The script runs from its own directory under its bare name.
            auto slash = host.rfind('/');
            std::string dir = slash == 0 ? "/" : host.substr(0, slash);
            // With /home/u as the working directory, /home/u/run.sh becomes ./run.sh; from
            // elsewhere the full path is used.
            std::string name = dir == req.hostCwd ? "./" + host.substr(slash + 1) : host;
            std::string upperExt;
            std::string base = BaseName(host);
            auto dot = base.rfind('.');
            if (dot != std::string::npos)
                for (char c : base.substr(dot))
                    upperExt += FoldAscii(c);
            // A batch file goes to the interpreter only if that takes /C; other scripts go to the
            // host shell even when COMSPEC is in use.
            if (upperExt == ".BAT" && interp.slashC)
                req.argv = {interp.path, "/C", name};
            else
                req.argv = {ShellInterpreter(), name};
        }
        // Typed parameters keep a leading dash, so options work; the entries of spec.args get ./
        // in front instead.
        for (auto& p : params)
            req.argv.push_back(p);
        for (auto& a : spec.args)
            req.argv.push_back(!a.empty() && a[0] == '-' ? "./" + a : a);
        break;
    }
    case ExecKind::CommandLine:
        // The line is passed as a single argument, and the interpreter does the splitting and
        // unquoting.
        req.argv = {interp.path, interp.slashC ? "/C" : "-c", spec.parameters};
        break;
    case ExecKind::InteractiveShell:
        req.argv = {interp.path};
        break;
    }
    // The child does not inherit our script; it may be given its own.
    req.envChanges.push_back({"PLATFORM_SCRIPT", std::nullopt});
    if (const char* child = std::getenv("PLATFORM_CHILD_SCRIPT"))
        req.envChanges.push_back({"PLATFORM_SCRIPT", std::string(child)});
    return ErrCode::Ok;
}

} // namespace platform::dos
