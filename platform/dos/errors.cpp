// The errno-to-DOS table and the DOS error texts.
#include "platform/dos/errors.h"

#include <cerrno>

namespace platform::dos {

// Translates host errno values into DOS error codes and DOS error codes into text. The context
// picks between DOS codes where one errno has several meanings, and starting a program has a table
// of its own. Neither function keeps state, and values not listed give GeneralFailure or an empty
// text.
Err ErrorFromErrno(int e, ErrContext context) {
    using namespace ErrCode;
    if (context == ErrContext::Spawn) {
        switch (e) {
        case ENOENT: return FileNotFound;
        case ENOTDIR: return PathNotFound;
        case EACCES:
        case EPERM: return AccessDenied;
        case ENOMEM: return NotEnoughMemory;
        case ENOEXEC: return InvalidFormat;
        case E2BIG: return InvalidParameter;
        case 0: return Ok;
        default: return GeneralFailure;
        }
    }
    switch (e) {
    case 0:
        return Ok;
    case ENOENT:
        // A missing directory on the way to a file is 3, a missing file itself is 2.
        return context == ErrContext::Directory ? PathNotFound : FileNotFound;
    case ENOTDIR:
    case ELOOP:
        return PathNotFound;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    // DOS has one code, 5, for all these refusals, so the caller cannot tell a non-empty directory
    // from a missing permission.
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case EMLINK:
        return AccessDenied;
    case EEXIST:
        // Creating onto an existing name gives 5; in other contexts the same errno gives 80.
        return context == ErrContext::Create ? AccessDenied : FileExists;
    case EBADF:
        return InvalidHandle;
    case ENOMEM:
        return NotEnoughMemory;
    case ENOEXEC:
        return context == ErrContext::Spawn ? InvalidFormat : GeneralFailure;
    case ENODEV:
    case ENXIO:
        return InvalidDrive;
    case EXDEV:
        return NotSameDevice;
    case EROFS:
        return WriteProtected;
    case EIO:
        // EIO becomes 29 when writing, 30 when reading and 31 elsewhere.
        if (context == ErrContext::Write)
            return WriteFault;
        if (context == ErrContext::Read)
            return ReadFault;
        return GeneralFailure;
    case EFBIG:
        return context == ErrContext::Write ? WriteFault : GeneralFailure;
    case ETXTBSY:
        return SharingViolation;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case ENAMETOOLONG:
        // In a directory walk the path is blamed (44), otherwise the name (42).
        return context == ErrContext::Directory ? PathTooLong : NameTooLong;
    case EINVAL:
    case E2BIG:
        return InvalidParameter;
    default:
        return GeneralFailure; // ESTALE, EOVERFLOW and anything unlisted
    }
}

// The views point at string literals, so they stay valid for the whole run. The numbers repeat the
// ErrCode constants and must be kept in step with them. Code 45 has no text and gives an empty
// view.
std::string_view DosErrorText(Err code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 8: return "Not enough memory";
    case 11: return "Invalid format";
    case 12: return "File access code invalid";
    case 15: return "Invalid drive";
    case 16: return "Cannot remove current directory";
    case 17: return "Not the same device";
    case 18: return "No more files";
    case 19: return "Disk is write protected";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case 34: return "Disk change invalid";
    case 39: return "Insufficient disk space";
    case 41: return "Invalid character[s] in filename";
    case 42: return "Filename is too long";
    case 44: return "Path is too long";
    case 46: return "Filename or path cannot contain wildcards ('?' or '*')";
    case 80: return "File exists";
    case 87: return "Invalid parameter";
    default: return {};
    }
}

} // namespace platform::dos
