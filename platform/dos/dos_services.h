// The concrete DOS file services over the drive map: host drives read and written through
// descriptors that never leave a drive's root; diskette drives answer "not ready" until the
// diskette file services are attached.
#pragma once

#include "platform/dos/drive_map.h"
#include "platform/dos/file_services.h"

#include <memory>
#include <string>

namespace platform::dos {

class HostState; // drive records, name indexes, share table, fallback attributes

struct DosOptions {
    std::string startDirectory; // host path; default the process working directory
    std::string programPath;    // host path of the running program; default /proc/self/exe
    std::string labelsFile;     // host path of the labels file; default $XDG_DATA_HOME/norp/labels
};

class DosServices : public FileServices {
public:
    DosServices(DriveMap map, DosOptions options = {});
    ~DosServices() override;
    DosServices(const DosServices&) = delete;
    DosServices& operator=(const DosServices&) = delete;

    // Reads DOS_DRIVES (or the default) and builds the services; nullptr with the stderr line
    // in error when the value is malformed.
    static std::unique_ptr<DosServices> FromEnvironment(std::string& error,
                                                        DosOptions options = {});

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
    Err DosPathOfHost(P hostPath, std::string& dosPath) override;
    std::string ProgramHostPath() override;
    std::size_t OpenHandleCount() override;
    std::size_t OpenSearchCount() override;

    // Tests: make the attribute store answer ENOTSUP, so the fallback table is used.
    void ForceNoAttributeStore(bool on);
    // Tests: how often a directory was read for the case-blind name index.
    std::uint64_t NameIndexBuilds() const;

private:
    std::unique_ptr<HostState> state_;
};

// Opens name in a host directory for reading: the exact name, else the unique case-blind
// match (the shell's settings and pictures). 2 when missing or ambiguous.
Err OpenCaseBlind(std::string_view hostDir, std::string_view name, File& file);

} // namespace platform::dos
