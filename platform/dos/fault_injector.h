// A FileServices wrapper that makes chosen calls fail: a given operation on paths matching a
// pattern fails with a given error, at once or after a number of bytes, once or every time.
#pragma once

#include "platform/dos/file_services.h"
#include "platform/dos/process.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

enum class FaultOp {
    Open, Create, Read, Write, Close, Seek, Erase, Rename, Replace, MakeDir, RemoveDir,
    GetAttr, SetAttr, SetTime, Find, Next, Label, Spawn,
};

struct FaultRule {
    FaultOp op = FaultOp::Open;
    std::string pattern;       // DOS path: the directory compares case-blind, the last part
                               // with MatchWildcard; empty matches everything
    Err error = 0;             // the DOS error to give
    std::uint64_t after = 0;   // read and write: pass this many bytes first
    unsigned times = 0;        // 0 = always; else this many times
    unsigned fired = 0;        // how often it fired
};

// Parses "op,error,after,times,pattern" rules joined by ';' (as DOS_FAULTS holds them); the
// error is an errno name (ENOSPC, taken in the operation's context) or a DOS code.
bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error);

class FaultInjector : public FileServices {
public:
    explicit FaultInjector(FileServices& inner);

    void AddRule(FaultRule rule);
    void ClearRules();
    const std::vector<FaultRule>& Rules() const { return rules_; }
    FileServices& Inner() { return inner_; }

    // The DOS error a rule gives for op on path (0 = none), counting it as fired. Read and
    // write rules are applied by the wrapped handle; spawn rules by InjectingRunner.
    Err Check(FaultOp op, std::string_view path);
    FaultRule* Match(FaultOp op, std::string_view path);

    Err Normalize(P path, unsigned flags, std::string& out, P base = {}) override;
    Err FindFirst(P pattern, std::uint16_t attrWord, Search& search, SearchRec& rec) override;
    Err FindNext(Search& search, SearchRec& rec) override;
    void FindClose(Search& search) override;
    Err Open(P path, std::uint8_t mode, Create how, std::uint8_t attr, File& file) override;
    Err Erase(P path) override;
    Err Rename(P from, P to) override;
    Err Replace(P temp, P final, bool overProtected) override;
    Err MakeDir(P path) override;
    Err RemoveDir(P path) override;
    Err GetAttributes(P path, std::uint8_t& attr) override;
    Err SetAttributes(P path, std::uint8_t attr) override;
    Err Identity(P path, HostId& id) override;
    Err IsSameOrInside(P dir, P path, bool& inside) override;
    Err FreeSpace(char drive, std::uint64_t& total, std::uint64_t& free) override;
    Err GetLabel(char drive, std::string& label) override;
    Err SetLabel(char drive, P label) override;
    Err CreateTemp(P dir, P prefix, File& file, std::string& path,
                   std::uint8_t attr = 0) override;
    Err HoldDirectory(P dir, HeldDirectory& held) override;
    Err CreateUnnamed(HeldDirectory& dir, P name, File& file) override;
    std::vector<char> MappedDrives() override;
    Err GetDriveStatus(char drive, DriveStatus& status) override;
    char CurrentDrive() override;
    Err SetCurrentDrive(char drive) override;
    Err CurrentDirectory(char drive, std::string& dir) override;
    Err ChangeDirectory(P path, bool selectDrive) override;
    int ChangeState(char drive) override;
    Err RefreshIfChanged(char drive, int threshold, bool& changed) override;
    void RescanDrives() override;
    Err HostPathOf(P dosPath, std::string& hostPath) override;
    std::string ProgramHostPath() override { return inner_.ProgramHostPath(); }
    Err DosPathOfHost(P hostPath, std::string& dosPath) override;
    std::size_t OpenHandleCount() override;
    std::size_t OpenSearchCount() override;

private:
    void Wrap(File& file, std::string path);
    FileServices& inner_;
    std::vector<FaultRule> rules_;
};

// A runner that fails spawns matching a spawn rule (pattern matched against argv[0]'s DOS
// path) and passes the others to another runner.
class InjectingRunner : public ProcessRunner {
public:
    InjectingRunner(FaultInjector& faults, ProcessRunner& inner) : faults_(faults), inner_(inner) {}
    ExecResult Run(const ExecRequest& request) override;
    void WaitForKey() override { inner_.WaitForKey(); }

private:
    FaultInjector& faults_;
    ProcessRunner& inner_;
};

} // namespace platform::dos
