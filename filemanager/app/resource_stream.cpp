// The fatal resource stream.
#include "filemanager/app/resource_stream.h"

#include "filemanager/app/fatal_exit.h"
#include "kit/core/text.h"

namespace norp {

std::string ResourceErrorBoxText(int code, int info) {
    return kit::FormatText("\x03"
                           "Error in Resource Stream:\r\x03"
                           "Code = %d\r\x03  Info = $%x",
                           {code, info});
}

std::string ResourceErrorPrintedText(int code, int info) {
    return kit::FormatText("\r\n\r\n***Error Acessing Resource Stream***\r\n    Code = %d     "
                           "Info = $%x\r\n\r\n",
                           {code, info});
}

void FatalResourceError(int code, int info) {
    FatalExit(ResourceErrorBoxText(code, info), ResourceErrorPrintedText(code, info), 1);
}

void ResourceStream::ReportError(int code, int info) {
    kit::DosFileStream::ReportError(code, info);
    if (Fatal) {
        // Once: the exit below must not be re-entered by a later error of the same stream.
        Fatal = false;
        FatalResourceError(code, info);
    }
}

} // namespace norp
