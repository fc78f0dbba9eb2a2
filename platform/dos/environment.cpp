// Environment variables, directory variables as DOS paths, temporary files.
#include "platform/dos/environment.h"

#include "platform/dos/file_services.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform::dos {

// Turns environment settings into DOS paths that the file services can use. DosPathFromVariable
// reads through GetEnvironmentVar, expands a leading "~/", then picks the mapping by the first
// character; TempDirectory chooses the variable and CreateTempFile creates a file there.
// ProgramHostPath asks the installed services, else the kernel's link.
std::optional<std::string> GetEnvironmentVar(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    if (!v)
        return std::nullopt;
    return std::string(v);
}

Err DosPathFromVariable(FileServices& services, std::string_view name, std::string& dosPath) {
    auto v = GetEnvironmentVar(name);
    if (!v || v->empty())
        return ErrCode::FileNotFound;
    std::string value = *v;
    if (value.size() >= 2 && value[0] == '~' && value[1] == '/') {
        const char* home = std::getenv("HOME");
        if (!home)
            return ErrCode::PathNotFound;
        // Dropping only the '~' keeps the slash: "~/tmp" with HOME=/home/u gives "/home/u/tmp".
        value = std::string(home) + value.substr(1);
    }
    if (value[0] == '/')
        return services.DosPathOfHost(value, dosPath);
    Err e = services.Normalize(value, 0, dosPath);
    // The last part of the path need not exist, so a variable may name a file still to be created.
    return e == ErrCode::FileNotFound ? ErrCode::Ok : e;
}

Err TempDirectory(FileServices& services, std::string& dosPath) {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        auto v = GetEnvironmentVar(name);
        // The first non-empty variable decides: if it cannot be mapped, its error is returned and
        // the later ones are not tried.
        if (v && !v->empty())
            return DosPathFromVariable(services, name, dosPath);
    }
    return services.DosPathOfHost("/tmp", dosPath);
}

Err CreateTempFile(FileServices& services, File& file, std::string& dosPath) {
    std::string dir;
    Err e = TempDirectory(services, dir);
    if (e != ErrCode::Ok)
        return e;
    return services.CreateTemp(dir, "NORP-", file, dosPath);
}

std::string ProgramHostPath() {
    return HaveServices() ? Services().ProgramHostPath() : ExecutableHostPath();
}

std::string ExecutableHostPath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating null, so the length must come from n.
    return std::string(buf, std::size_t(n));
}

} // namespace platform::dos
