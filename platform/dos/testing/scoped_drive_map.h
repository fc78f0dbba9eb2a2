// Test support: a drive map over fresh temporary directories, installed as the process's
// DOS services for the life of the object, with TZ=UTC.
#pragma once

#include "platform/dos/dos_services.h"
#include "platform/dos/fault_injector.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::dos {

class ScopedDriveMap {
public:
    // map: DOS_DRIVES syntax where %T stands for a fresh temporary directory (removed
    // afterwards); host directories under %T that do not exist are made, images are not.
    // C: (or the first drive) is current, every drive at its root.
    explicit ScopedDriveMap(std::string_view map = "C:=%T/c;D:=%T/d");
    ~ScopedDriveMap();
    ScopedDriveMap(const ScopedDriveMap&) = delete;
    ScopedDriveMap& operator=(const ScopedDriveMap&) = delete;

    bool Ok() const { return services_ != nullptr; }
    const std::string& Error() const { return error_; }
    const std::string& TempRoot() const { return root_; }  // the %T directory
    std::string Host(std::string_view relative) const;     // %T + "/" + relative

    DosServices& Dos() { return *services_; }
    // The fault injector over the services; installed as the process's services.
    FaultInjector& Faults() { return *faults_; }
    FileServices& Services() { return *faults_; }

    // Writes a host file under %T (directories made as needed).
    bool WriteHostFile(std::string_view relative, std::string_view content) const;
    bool MakeHostDir(std::string_view relative) const;

private:
    std::string root_;
    std::string error_;
    std::string oldTz_;
    bool hadTz_ = false;
    std::unique_ptr<DosServices> services_;
    std::unique_ptr<FaultInjector> faults_;
    FileServices* previous_ = nullptr;
};

// The aliasing fixture: C: on %T/c, D: on the same directory, E: on %T/c/sub, a link
// C:\LINK -> sub, and a README/readme pair in C:\.
ScopedDriveMap* MakeAliasingMap(std::unique_ptr<ScopedDriveMap>& holder);

} // namespace platform::dos
