// The stream the resource file is read through: the kit's buffered DOS file stream whose
// errors, once the file is open and marked fatal, end the program with a message, so that a
// damaged resource never leaves a half-built dialog behind.
#pragma once

#include "kit/core/dos_file_stream.h"

#include <functional>
#include <string>

namespace norp {

class ResourceStream : public kit::DosFileStream {
public:
    using kit::DosFileStream::DosFileStream;

    // Set once the resource file has been opened.
    bool Fatal = false;

    // Not fatal: records code and info like any kit stream. Fatal: the program ends with
    // exit code 1 after FatalResourceError.
    void ReportError(int code, int info) override;
};

// The message box text and the printed text of a fatal resource error.
std::string ResourceErrorBoxText(int code, int info);
std::string ResourceErrorPrintedText(int code, int info);

// Ends the program after a fatal error of the resource stream: with the graphics screen
// active the box text is shown in a message box, else the printed text goes to standard
// output; then the program's fatal exit (code 1).
[[noreturn]] void FatalResourceError(int code, int info);

} // namespace norp
