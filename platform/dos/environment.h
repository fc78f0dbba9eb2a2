// The environment as the programs see it: variables, directory variables as DOS paths, the
// temporary directory and the program's own place.
#pragma once

#include "platform/dos/file_services.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// getenv of the exact name.
std::optional<std::string> GetEnvironmentVar(std::string_view name);

// A file or directory variable (NORP, TEMP, TMP, TMPDIR, WINKIT): a DOS path, or a host path
// beginning '/' or "~/" mapped through the host drive with the longest root prefix.
// 2 when the variable is unset, 3 when it maps to no drive.
Err DosPathFromVariable(FileServices& services, std::string_view name, std::string& dosPath);

// The directory for temporary files as a DOS path: TEMP, else TMP, else TMPDIR, else /tmp.
Err TempDirectory(FileServices& services, std::string& dosPath);

// A temporary file "NORP-nnn.TMP" in the temporary directory, created exclusively.
Err CreateTempFile(FileServices& services, File& file, std::string& dosPath);

// The running program's host path: the installed services' (FileServices::ProgramHostPath),
// else /proc/self/exe.
std::string ProgramHostPath();
// /proc/self/exe, or empty when it cannot be read.
std::string ExecutableHostPath();

} // namespace platform::dos
