// Search, file calls, the last DOS error, environment, program names and execution.
#include "kit/dos/dos_layer.h"

#include "platform/dos/environment.h"

namespace kit {

namespace dos = platform::dos;

namespace {
// Shared by the calls below: most end in Record, so a success also overwrites an older error with
// 0. A caller has to read the code before making its next DOS call.
DosError lastError = 0;
// Written by reference from inside ExecProgram. A start refused because there are no DOS services
// leaves the previous program's exit code here.
int lastExit = 0;
// Not owned: whoever sets it must keep it alive for as long as ExecProgram can be called. Null
// selects the built-in POSIX runner.
dos::ProcessRunner* runner = nullptr;
dos::ExecHooks hooks;

// Hands the code back so that callers can store and return it in one expression.
DosError Record(DosError e) {
    lastError = e;
    return e;
}

void Fill(SearchRecord& rec, const dos::SearchRec& r) {
    rec.attr = r.attr;
    rec.time = r.time;
    rec.size = r.size;
    rec.name = r.name;
    rec.id = r.id;
    rec.link = r.link;
}

// Gives the host path of the running program as a DOS path, or an empty string when there are no
// services or the path can't be converted. The three Program functions then return empty strings
// too.
std::string ProgramPath() {
    std::string host = dos::ProgramHostPath();
    std::string out;
    if (!dos::HaveServices() || dos::Services().DosPathOfHost(host, out) != 0)
        return {};
    return out;
}
} // namespace

int NameCaseMode = 0;
std::uint8_t FileOpenMode = FileOpenModeDefault;

// Reading resets the value, so a second call in a row returns 0. Keep the result in a variable if
// it is needed twice.
DosError LastDosError() {
    DosError e = lastError;
    lastError = 0;
    return e;
}
void ClearDosError() { lastError = 0; }
void SetDosError(DosError error) { lastError = error; }

// Fills rec only on success; after a failure its attributes, name and size still hold what they
// held before. The search state lives in rec.search, so the same record must go on to
// FindNextEntry and finally to EndFind.
bool FindFirstEntry(std::string_view pattern, std::uint16_t attr, SearchRecord& rec) {
    if (!dos::HaveServices())
        return Record(dos::ErrCode::InvalidDrive) == 0;
    dos::SearchRec r;
    DosError e = dos::Services().FindFirst(pattern, attr, rec.search, r);
    if (e == 0)
        Fill(rec, r);
    return Record(e) == 0;
}

bool FindNextEntry(SearchRecord& rec) {
    if (!dos::HaveServices())
        return Record(dos::ErrCode::NoMoreFiles) == 0;
    dos::SearchRec r;
    DosError e = dos::Services().FindNext(rec.search, r);
    if (e == 0)
        Fill(rec, r);
    return Record(e) == 0;
}

// Leaves the last DOS error alone, so the code that ended a search can still be read after closing
// it. Without services the search handle is closed directly.
void EndFind(SearchRecord& rec) {
    if (dos::HaveServices())
        dos::Services().FindClose(rec.search);
    else
        rec.search.Close();
}

// Changes ASCII letters only, and modes other than 1, 3 and 4 return the name as it is.
// "README.TXT" becomes "readme.txt" in modes 1 and 3 and "Readme.txt" in mode 4, while
// "ReadMe.txt" keeps its mixed case in modes 3 and 4. In mode 4, "1ST.TXT" becomes "1st.txt",
// since its first character isn't a letter.
std::string ApplyNameCase(std::string_view name, int mode) {
    std::string s(name);
    auto lower = [&] {
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    };
    if (mode == 1) {
        lower();
    } else if (mode == 3 || mode == 4) {
        // Only names a plain DOS would have made: upper case, no lower-case letters.
        bool plain = true;
        for (char c : s)
            if (c >= 'a' && c <= 'z')
                plain = false;
        if (plain) {
            lower();
            if (mode == 4 && !s.empty() && s[0] >= 'a' && s[0] <= 'z')
                s[0] = char(s[0] - 'a' + 'A');
        }
    }
    return s;
}

static dos::FileServices* Svc() { return dos::HaveServices() ? &dos::Services() : nullptr; }

DosError EraseFile(std::string_view path) {
    auto* s = Svc();
    return Record(s ? s->Erase(path) : dos::ErrCode::InvalidDrive);
}
DosError RenameEntry(std::string_view from, std::string_view to) {
    auto* s = Svc();
    return Record(s ? s->Rename(from, to) : dos::ErrCode::InvalidDrive);
}
DosError MakeDirectory(std::string_view path) {
    auto* s = Svc();
    return Record(s ? s->MakeDir(path) : dos::ErrCode::InvalidDrive);
}
DosError RemoveDirectory(std::string_view path) {
    auto* s = Svc();
    return Record(s ? s->RemoveDir(path) : dos::ErrCode::InvalidDrive);
}
DosError GetFileAttributes(std::string_view path, std::uint8_t& attr) {
    auto* s = Svc();
    return Record(s ? s->GetAttributes(path, attr) : dos::ErrCode::InvalidDrive);
}
DosError SetFileAttributes(std::string_view path, std::uint8_t attr) {
    auto* s = Svc();
    return Record(s ? s->SetAttributes(path, attr) : dos::ErrCode::InvalidDrive);
}

DosError SetFileTime(std::string_view path, std::uint32_t packed) {
    auto* s = Svc();
    if (!s)
        return Record(dos::ErrCode::InvalidDrive);
    dos::File f;
    DosError e = s->Open(path, FileOpenMode, dos::Create::OpenExisting, 0, f);
    if (e == 0) {
        e = f.SetTime(packed);
        // The close runs even when SetTime failed, so the file isn't left open. The first error
        // wins, but a close error alone still counts, because the time is applied at close.
        DosError c = f.Close();
        if (e == 0)
            e = c;
    }
    return Record(e);
}

std::optional<std::string> GetEnvironmentVar(std::string_view name) {
    return dos::GetEnvironmentVar(name);
}

// For "C:\KIT\APP.EXE" this keeps everything through the last backslash, "C:\KIT\".
std::string ProgramDirectory() {
    std::string p = ProgramPath();
    auto sep = p.find_last_of('\\');
    return sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
}

std::string ProgramName() {
    std::string dir, name, ext;
    SplitPath(ProgramPath(), dir, name, ext);
    return name;
}

std::string ProgramExtension() {
    std::string dir, name, ext;
    SplitPath(ProgramPath(), dir, name, ext);
    return ext;
}

void SetProgramRunner(dos::ProcessRunner* r) { runner = r; }
void SetExecHooks(dos::ExecHooks h) { hooks = std::move(h); }

DosError ExecProgram(const dos::ExecSpec& spec) {
    auto* s = Svc();
    if (!s)
        return Record(dos::ErrCode::InvalidDrive);
    // Lives on the stack for this call only, which is enough because the runner is used just
    // within it. The hooks are passed on whichever runner is chosen.
    dos::PosixRunner posix;
    dos::ProcessRunner& r = runner ? *runner : posix;
    return Record(dos::ExecProgram(*s, r, spec, hooks, lastExit));
}

int LastExitCode() { return lastExit; }

// Doesn't touch the last DOS error; an empty result is the only sign of failure.
std::string FindOnPathList(std::string_view name) {
    auto* s = Svc();
    return s ? dos::FindOnPathList(*s, name) : std::string();
}

} // namespace kit
