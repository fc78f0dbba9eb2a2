// A small text file on the host, outside the DOS drives (the file the calling shell reads the
// program's last directory from): its content replaced whole.
#pragma once

#include <string>
#include <string_view>

namespace platform::dos {

// Replaces the file's content with the text: a new file beside it renamed over it, or, where
// no file can be made there, the existing file rewritten in place (never through a link).
// False when neither worked; no temporary file is left behind.
bool ReplaceHostTextFile(const std::string& fileName, std::string_view text);

} // namespace platform::dos
