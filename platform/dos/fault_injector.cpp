// The fault-injecting services: rules matched by operation and DOS path pattern.
#include "platform/dos/fault_injector.h"

#include "platform/dos/wildcard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace platform::dos {

namespace {

// Makes chosen file operations fail on demand, so that error paths can be exercised over real
// services. ParseFaultRules turns text into rules; Match finds the first live rule for an
// operation and path, and Check also counts it as fired and gives its error. FaultInjector asks
// Check before it forwards a call, and wraps the files it opens in FaultyHandle, which applies
// rules to later calls on the handle and lets a set number of bytes through first. InjectingRunner
// does the same for starting programs. The handles and the runner share the injector's rules, so a
// rule's fired count runs across them.
struct OpName {
    const char* name;
    FaultOp op;
};
constexpr OpName OpNames[] = {
    {"open", FaultOp::Open},       {"create", FaultOp::Create},   {"read", FaultOp::Read},
    {"write", FaultOp::Write},     {"close", FaultOp::Close},     {"seek", FaultOp::Seek},
    {"erase", FaultOp::Erase},     {"rename", FaultOp::Rename},   {"replace", FaultOp::Replace},
    {"mkdir", FaultOp::MakeDir},   {"rmdir", FaultOp::RemoveDir}, {"getattr", FaultOp::GetAttr},
    {"setattr", FaultOp::SetAttr}, {"settime", FaultOp::SetTime}, {"find", FaultOp::Find},
    {"next", FaultOp::Next},       {"label", FaultOp::Label},     {"spawn", FaultOp::Spawn},
};

struct ErrnoName {
    const char* name;
    int value;
};
constexpr ErrnoName ErrnoNames[] = {
    {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR}, {"ELOOP", ELOOP},   {"EMFILE", EMFILE},
    {"ENFILE", ENFILE}, {"EACCES", EACCES},   {"EPERM", EPERM},   {"EISDIR", EISDIR},
    {"ENOTEMPTY", ENOTEMPTY}, {"EBUSY", EBUSY}, {"EEXIST", EEXIST}, {"EBADF", EBADF},
    {"ENOMEM", ENOMEM}, {"ENOEXEC", ENOEXEC}, {"ENODEV", ENODEV}, {"ENXIO", ENXIO},
    {"EXDEV", EXDEV},   {"EROFS", EROFS},     {"EIO", EIO},       {"EFBIG", EFBIG},
    {"ETXTBSY", ETXTBSY}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"ENAMETOOLONG", ENAMETOOLONG},
    {"EINVAL", EINVAL}, {"E2BIG", E2BIG},     {"ESTALE", ESTALE}, {"EOVERFLOW", EOVERFLOW},
};

// Lets an errno name in a rule become the DOS error that fits the failing operation, since
// ErrorFromErrno may answer differently for a read, a write or a create. Operations without a case
// of their own, such as open, erase and label, use Other.
ErrContext ContextOf(FaultOp op) {
    switch (op) {
    case FaultOp::Read:
    case FaultOp::Find:
    case FaultOp::Next: return ErrContext::Read;
    case FaultOp::Write:
    case FaultOp::Close:
    case FaultOp::SetTime: return ErrContext::Write;
    case FaultOp::Create:
    case FaultOp::MakeDir:
    case FaultOp::Rename:
    case FaultOp::Replace: return ErrContext::Create;
    case FaultOp::Spawn: return ErrContext::Spawn;
    default: return ErrContext::Other;
    }
}

// Makes at most maxFields - 1 cuts, so the last field keeps any further separators. With five
// fields, "read,EIO,0,1,C:\A,B.TXT" ends in the pattern "C:\A,B.TXT". Fewer separators give fewer
// fields, which the caller must check.
std::vector<std::string> SplitFields(std::string_view s, char sep, std::size_t maxFields) {
    std::vector<std::string> out;
    while (out.size() + 1 < maxFields) {
        auto i = s.find(sep);
        if (i == std::string_view::npos)
            break;
        out.emplace_back(s.substr(0, i));
        s = s.substr(i + 1);
    }
    out.emplace_back(s);
    return out;
}

// A handle that passes a number of bytes, then fails.
class FaultyHandle : public FileHandle {
public:
    // path_ is read through inner_, so inner_ must stay declared before it: members are
    // initialised in the order of declaration, not of this list.
    FaultyHandle(FaultInjector& f, std::unique_ptr<FileHandle> inner)
        : faults_(f), inner_(std::move(inner)), path_(inner_->Path()) {}

    // Passes bytes to io until the matching rule's allowance is used up, then fails. With after
    // 1000 and 900 bytes already passed, a request for 200 moves 100, sets done to 100 and returns
    // the rule's error. A request for exactly 100 succeeds, and the next non-empty one fails.
    Err Transfer(FaultOp op, std::size_t count, std::size_t& done,
                 const std::function<Err(std::size_t, std::size_t&)>& io) {
        done = 0;
        FaultRule* rule = faults_.Match(op, path_);
        if (!rule)
            return io(count, done);
        // Reads and writes have separate counts, kept for each handle, so a file opened again
        // starts with the full allowance.
        std::uint64_t& passed = op == FaultOp::Read ? read_ : written_;
        std::uint64_t room = rule->after > passed ? rule->after - passed : 0;
        if (count <= room) {
            Err e = io(count, done);
            passed += done;
            return e;
        }
        // The allowed part is really transferred, so the caller sees a partial result together
        // with the error.
        Err e = io(std::size_t(room), done);
        passed += done;
        // A real error from the inner handle goes first and leaves the rule unspent.
        if (e != ErrCode::Ok)
            return e;
        ++rule->fired;
        return rule->error;
    }

    Err Read(void* buffer, std::size_t count, std::size_t& done) override {
        return Transfer(FaultOp::Read, count, done, [&](std::size_t n, std::size_t& d) {
            return inner_->Read(buffer, n, d);
        });
    }
    Err Write(const void* buffer, std::size_t count, std::size_t& done) override {
        // A count of zero fits into any allowance, so Transfer would never fail it; Check lets a
        // write rule apply here too, whatever its after value.
        if (count == 0) {
            if (Err e = faults_.Check(FaultOp::Write, path_))
                return e;
            return inner_->Write(buffer, 0, done);
        }
        return Transfer(FaultOp::Write, count, done, [&](std::size_t n, std::size_t& d) {
            return inner_->Write(buffer, n, d);
        });
    }
    Err Seek(std::int64_t offset, Whence from, std::uint64_t& position) override {
        if (Err e = faults_.Check(FaultOp::Seek, path_))
            return e;
        return inner_->Seek(offset, from, position);
    }
    Err Size(std::uint64_t& size) override { return inner_->Size(size); }
    Err SetSize(std::uint64_t size) override {
        // A change of size counts as a write, as does Commit below. No bytes are counted for
        // either, so a matching rule fails them at once.
        if (Err e = faults_.Check(FaultOp::Write, path_))
            return e;
        return inner_->SetSize(size);
    }
    Err GetTime(std::uint32_t& packed) override { return inner_->GetTime(packed); }
    Err SetTime(std::uint32_t packed) override {
        if (Err e = faults_.Check(FaultOp::SetTime, path_))
            return e;
        return inner_->SetTime(packed);
    }
    Err Commit() override {
        if (Err e = faults_.Check(FaultOp::Write, path_))
            return e;
        return inner_->Commit();
    }
    Err Close() override {
        if (closed_)
            return ErrCode::InvalidHandle;
        // Set before anything can fail, so a second Close gives InvalidHandle and does not use up
        // a rule again.
        closed_ = true;
        // The inner handle is closed before the rule is asked, so an injected error leaks no
        // descriptor. If both fail, the injected error is the one returned.
        Err e = inner_->Close(); // close closes, then fails
        Err f = faults_.Check(FaultOp::Close, path_);
        return f ? f : e;
    }
    std::string Path() const override { return path_; }

    // Naming a new file is its rename into place.
    Err LinkAs(std::string_view name, std::uint8_t attr) override {
        std::string final = path_;
        // Keeps the directory with its backslash and changes the name: "C:\WORK\X.TMP" linked as
        // "OUT.TXT" is matched as "C:\WORK\OUT.TXT".
        final = final.substr(0, final.find_last_of('\\') + 1) + std::string(name);
        if (Err e = faults_.Check(FaultOp::Rename, final)) return e;
        Err e = inner_->LinkAs(name, attr);
        // Only a successful link changes the path, so later rules on this handle match the name
        // the file really has.
        if (e == ErrCode::Ok) path_ = final;
        return e;
    }

    // The copy inside the host meets the same rules as reads of the source and writes of
    // this file: it stops where either rule lets no more bytes pass, and fails there.
    Err CopyFrom(FileHandle& source, std::uint64_t count, std::uint64_t dataLimit,
                 std::uint64_t& done, bool& sourceFailed) override {
        done = 0;
        sourceFailed = false;
        // The source must be a wrapped handle as well: its read count is needed here, and the
        // inner CopyFrom is given the inner handle, not the wrapper.
        auto* from = dynamic_cast<FaultyHandle*>(&source);
        if (from == nullptr) return ErrCode::InvalidFunction;
        if (count == 0) return inner_->CopyFrom(*from->inner_, 0, dataLimit, done, sourceFailed);
        // Both lookups leave the fired counts alone; only the rule that stops the copy is counted,
        // further down.
        FaultRule* readRule = faults_.Match(FaultOp::Read, from->path_);
        FaultRule* writeRule = faults_.Match(FaultOp::Write, path_);
        auto room = [](const FaultRule* rule, std::uint64_t passed) {
            return rule->after > passed ? rule->after - passed : 0;
        };
        // The smaller allowance wins. For a count of 1000 with a read rule after 600 and a write
        // rule after 400 on fresh handles, n is 400 and the write rule then fails the copy with
        // done at 400.
        std::uint64_t n = count;
        if (readRule) n = std::min(n, room(readRule, from->read_));
        if (writeRule) n = std::min(n, room(writeRule, written_));
        Err e = ErrCode::Ok;
        if (n > 0) e = inner_->CopyFrom(*from->inner_, n, dataLimit, done, sourceFailed);
        from->read_ += done;
        written_ += done;
        // No rule fires when the inner copy failed, when it stopped short of n by itself, or when
        // the whole count fitted into the allowances.
        if (e != ErrCode::Ok || done < n || n == count) return e;
        // The counts already include this copy, so no room left means that the read rule was the
        // limit. If both rules run out together, the read rule is reported, and sourceFailed tells
        // the caller which side failed.
        if (readRule && room(readRule, from->read_) == 0) {
            ++readRule->fired;
            sourceFailed = true;
            return readRule->error;
        }
        // writeRule cannot be null here: n is below count only if a rule cut it, and the read rule
        // has just been ruled out.
        ++writeRule->fired;
        return writeRule->error;
    }

private:
    FaultInjector& faults_;
    std::unique_ptr<FileHandle> inner_;
    std::string path_;
    std::uint64_t read_ = 0, written_ = 0;
    bool closed_ = false;
};

} // namespace

// Reads rules separated by ';', each "op,error,after,times,pattern". The old contents of rules are
// dropped first; on a malformed rule the result is false, and rules keeps those parsed before it.
bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error) {
    rules.clear();
    std::size_t n = 0;
    while (!text.empty()) {
        auto semi = text.find(';');
        std::string_view one = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
        // Empty entries are counted before they are skipped, so the number in a message is the
        // position in the text: in "a;;b" the last entry is rule 3.
        ++n;
        if (one.empty())
            continue;
        auto f = SplitFields(one, ',', 5);
        std::string where = "DOS_FAULTS: rule " + std::to_string(n) + ": ";
        if (f.size() != 5) {
            error = where + "expected op,error,after,times,pattern";
            return false;
        }
        FaultRule rule;
        bool found = false;
        for (const auto& o : OpNames)
            if (f[0] == o.name) {
                rule.op = o.op;
                found = true;
            }
        if (!found) {
            error = where + "unknown operation '" + f[0] + "'";
            return false;
        }
        // A leading digit means a DOS error code taken as it is, so "5" is access denied; other
        // text must be an errno name in capitals. The cast is needed because isdigit is undefined
        // for negative char values.
        if (!f[1].empty() && std::isdigit(static_cast<unsigned char>(f[1][0]))) {
            rule.error = Err(std::strtoul(f[1].c_str(), nullptr, 10));
        } else {
            found = false;
            for (const auto& e : ErrnoNames)
                if (f[1] == e.name) {
                    // Depends on rule.op, so the operation has to be parsed before the error.
                    rule.error = ErrorFromErrno(e.value, ContextOf(rule.op));
                    found = true;
                }
            if (!found) {
                error = where + "unknown error '" + f[1] + "'";
                return false;
            }
        }
        // Text without a number gives 0 here and for times, so "read,EIO,512,," fails after 512
        // bytes, without a limit on how often, for every path.
        rule.after = std::strtoull(f[2].c_str(), nullptr, 10);
        rule.times = unsigned(std::strtoul(f[3].c_str(), nullptr, 10));
        rule.pattern = f[4];
        rules.push_back(rule);
    }
    return true;
}

FaultInjector::FaultInjector(FileServices& inner) : inner_(inner) {}

void FaultInjector::AddRule(FaultRule rule) { rules_.push_back(std::move(rule)); }
void FaultInjector::ClearRules() { rules_.clear(); }

// Returns the first rule in order of adding that fits, without counting it; callers raise fired
// when they really fail. The pointer leads into rules_, so it must not be kept across AddRule or
// ClearRules.
FaultRule* FaultInjector::Match(FaultOp op, std::string_view path) {
    for (auto& r : rules_) {
        // A times of 0 never runs out. A spent rule is passed over, so a later rule for the same
        // operation and path can take its turn.
        if (r.op != op || (r.times != 0 && r.fired >= r.times))
            continue;
        if (!r.pattern.empty()) {
            std::string p, pat;
            // Path and pattern go through the same normalising, so that they are compared in one
            // form however the caller wrote them.
            inner_.Normalize(path, PathFlag::Wildcards, p);
            inner_.Normalize(r.pattern, PathFlag::Wildcards, pat);
            auto ps = p.find_last_of('\\'), qs = pat.find_last_of('\\');
            if (ps == std::string::npos || qs == std::string::npos)
                continue;
            // Directories must be equal apart from case; wildcards count only in the last part.
            // "C:\SRC\*.PAS" covers C:\SRC\MAIN.PAS but nothing in C:\SRC\LIB.
            if (!EqualsNoCase(p.substr(0, ps), pat.substr(0, qs)) ||
                !MatchWildcard(pat.substr(qs + 1), p.substr(ps + 1)))
                continue;
        }
        return &r;
    }
    return nullptr;
}

// Fails the whole call and does not look at after, which matters only to byte transfers. With
// times at 2, two calls fail and the third goes through.
Err FaultInjector::Check(FaultOp op, std::string_view path) {
    FaultRule* r = Match(op, path);
    if (!r)
        return ErrCode::Ok;
    ++r->fired;
    return r->error;
}

// Moves the inner handle into a FaultyHandle that refers back to this injector, so the injector
// must outlive the file. A file left closed by a failed open stays as it is.
void FaultInjector::Wrap(File& file, std::string) {
    if (file.IsOpen())
        file = File(std::make_unique<FaultyHandle>(*this, file.Release()));
}

Err FaultInjector::Normalize(P path, unsigned flags, std::string& out, P base) {
    return inner_.Normalize(path, flags, out, base);
}
Err FaultInjector::FindFirst(P pattern, std::uint16_t attrWord, Search& search, SearchRec& rec) {
    if (Err e = Check(FaultOp::Find, pattern)) {
        // The search may still be open from earlier use; closing it keeps the inner services from
        // holding it after the failure.
        inner_.FindClose(search);
        return e;
    }
    return inner_.FindFirst(pattern, attrWord, search, rec);
}
Err FaultInjector::FindNext(Search& search, SearchRec& rec) {
    // A search that is not open goes straight to the inner services and uses up no rule.
    if (search.IsOpen()) {
        // The next entry is not known yet, so the name "*" in the search's directory stands for it
        // when rules are matched.
        if (Err e = Check(FaultOp::Next, search.directory + "\\*")) {
            inner_.FindClose(search);
            return e;
        }
    }
    return inner_.FindNext(search, rec);
}
void FaultInjector::FindClose(Search& search) { inner_.FindClose(search); }
Err FaultInjector::Open(P path, std::uint8_t mode, Create how, std::uint8_t attr, File& file) {
    // Any mode other than OpenExisting counts as a create, even if the file already exists.
    if (Err e = Check(how == Create::OpenExisting ? FaultOp::Open : FaultOp::Create, path)) {
        file.Close();
        return e;
    }
    Err e = inner_.Open(path, mode, how, attr, file);
    Wrap(file, std::string(path));
    return e;
}
Err FaultInjector::Erase(P path) {
    if (Err e = Check(FaultOp::Erase, path))
        return e;
    return inner_.Erase(path);
}
Err FaultInjector::Rename(P from, P to) {
    // Matched by the old name, while Replace and LinkAs are matched by the name the file is to
    // get.
    if (Err e = Check(FaultOp::Rename, from))
        return e;
    return inner_.Rename(from, to);
}
Err FaultInjector::Replace(P temp, P final, bool overProtected) {
    if (Err e = Check(FaultOp::Replace, final))
        return e;
    return inner_.Replace(temp, final, overProtected);
}
Err FaultInjector::MakeDir(P path) {
    if (Err e = Check(FaultOp::MakeDir, path))
        return e;
    return inner_.MakeDir(path);
}
Err FaultInjector::RemoveDir(P path) {
    if (Err e = Check(FaultOp::RemoveDir, path))
        return e;
    return inner_.RemoveDir(path);
}
Err FaultInjector::GetAttributes(P path, std::uint8_t& attr) {
    if (Err e = Check(FaultOp::GetAttr, path))
        return e;
    return inner_.GetAttributes(path, attr);
}
Err FaultInjector::SetAttributes(P path, std::uint8_t attr) {
    if (Err e = Check(FaultOp::SetAttr, path))
        return e;
    return inner_.SetAttributes(path, attr);
}
// There is no fault operation for this query, so it is only forwarded, like the other calls below
// that make no Check.
Err FaultInjector::Identity(P path, HostId& id) { return inner_.Identity(path, id); }
Err FaultInjector::IsSameOrInside(P dir, P path, bool& inside) {
    return inner_.IsSameOrInside(dir, path, inside);
}
Err FaultInjector::FreeSpace(char drive, std::uint64_t& total, std::uint64_t& free) {
    return inner_.FreeSpace(drive, total, free);
}
Err FaultInjector::GetLabel(char drive, std::string& label) {
    // A label has no path of its own, so the drive's root, such as "C:\", is matched. Reading and
    // setting a label share one operation.
    if (Err e = Check(FaultOp::Label, std::string(1, drive) + ":\\"))
        return e;
    return inner_.GetLabel(drive, label);
}
Err FaultInjector::SetLabel(char drive, P label) {
    if (Err e = Check(FaultOp::Label, std::string(1, drive) + ":\\"))
        return e;
    return inner_.SetLabel(drive, label);
}
Err FaultInjector::CreateTemp(P dir, P prefix, File& file, std::string& path, std::uint8_t attr) {
    // The real name is chosen only during creation, so a sample name is matched: "C:\TMP" and
    // "NORP-" give "C:\TMP\NORP-0000.TMP", which a pattern "C:\TMP\NORP-*.TMP" is meant to catch.
    std::string probe = std::string(dir) + "\\" + std::string(prefix) + "0000.TMP";
    if (Err e = Check(FaultOp::Create, probe)) {
        file.Close();
        return e;
    }
    Err e = inner_.CreateTemp(dir, prefix, file, path, attr);
    Wrap(file, path);
    return e;
}
Err FaultInjector::HoldDirectory(P dir, HeldDirectory& held) {
    return inner_.HoldDirectory(dir, held);
}
Err FaultInjector::CreateUnnamed(HeldDirectory& dir, P name, File& file) {
    std::string path = dir.directory;
    // A root such as "C:\" already ends in a backslash, and a second one is not added.
    if (path.empty() || path.back() != '\\') path += '\\';
    if (Err e = Check(FaultOp::Create, path + std::string(name))) {
        file.Close();
        return e;
    }
    Err e = inner_.CreateUnnamed(dir, name, file);
    Wrap(file, path);
    return e;
}
std::vector<char> FaultInjector::MappedDrives() { return inner_.MappedDrives(); }
Err FaultInjector::GetDriveStatus(char drive, DriveStatus& status) {
    return inner_.GetDriveStatus(drive, status);
}
char FaultInjector::CurrentDrive() { return inner_.CurrentDrive(); }
Err FaultInjector::SetCurrentDrive(char drive) { return inner_.SetCurrentDrive(drive); }
Err FaultInjector::CurrentDirectory(char drive, std::string& dir) {
    return inner_.CurrentDirectory(drive, dir);
}
Err FaultInjector::ChangeDirectory(P path, bool selectDrive) {
    return inner_.ChangeDirectory(path, selectDrive);
}
int FaultInjector::ChangeState(char drive) { return inner_.ChangeState(drive); }
Err FaultInjector::RefreshIfChanged(char drive, int threshold, bool& changed) {
    return inner_.RefreshIfChanged(drive, threshold, changed);
}
void FaultInjector::RescanDrives() { inner_.RescanDrives(); }
Err FaultInjector::HostPathOf(P dosPath, std::string& hostPath) {
    return inner_.HostPathOf(dosPath, hostPath);
}
Err FaultInjector::DosPathOfHost(P hostPath, std::string& dosPath) {
    return inner_.DosPathOfHost(hostPath, dosPath);
}
std::size_t FaultInjector::OpenHandleCount() { return inner_.OpenHandleCount(); }
std::size_t FaultInjector::OpenSearchCount() { return inner_.OpenSearchCount(); }

ExecResult InjectingRunner::Run(const ExecRequest& request) {
    if (!request.argv.empty()) {
        std::string dos;
        // Spawn rules name the program by its DOS path.
        const std::string& prog = request.argv.size() > 2 && request.argv[1] == "/C"
                                      ? request.argv[2]
                                      : request.argv[0];
        std::string host = prog;
        // A relative name is taken from the request's directory: "a.exe" with hostCwd "/src"
        // becomes "/src/a.exe".
        if (!host.empty() && host[0] != '/')
            host = request.hostCwd + "/" + host;
        // A program outside the mapped drives has no DOS path to match, so it is run without
        // asking the rules.
        if (faults_.Inner().DosPathOfHost(host, dos) == ErrCode::Ok)
            if (Err e = faults_.Check(FaultOp::Spawn, dos)) {
                // The failure is reported in the result alone; the inner runner is not called and
                // no program starts.
                ExecResult r;
                r.error = e;
                return r;
            }
    }
    return inner_.Run(request);
}

} // namespace platform::dos
