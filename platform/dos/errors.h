// DOS error codes, their texts, and the one table that turns host errno values into them.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::dos {

using Err = std::uint16_t; // DOS error code, 0 = success

namespace ErrCode {
constexpr Err Ok = 0;
constexpr Err InvalidFunction = 1;
constexpr Err FileNotFound = 2;
constexpr Err PathNotFound = 3;
constexpr Err TooManyOpenFiles = 4;
constexpr Err AccessDenied = 5;
constexpr Err InvalidHandle = 6;
constexpr Err NotEnoughMemory = 8;
constexpr Err InvalidFormat = 11;
constexpr Err InvalidAccessCode = 12;
constexpr Err InvalidDrive = 15;
constexpr Err CurrentDirectory = 16;
constexpr Err NotSameDevice = 17;
constexpr Err NoMoreFiles = 18;
constexpr Err WriteProtected = 19;
constexpr Err NotReady = 21;
constexpr Err WriteFault = 29;
constexpr Err ReadFault = 30;
constexpr Err GeneralFailure = 31;
constexpr Err SharingViolation = 32;
constexpr Err LockViolation = 33;
constexpr Err DiskChangeInvalid = 34;
constexpr Err DiskFull = 39;
constexpr Err InvalidCharacters = 41;
constexpr Err NameTooLong = 42;
constexpr Err PathTooLong = 44;
constexpr Err WildcardsPath = 45; // the kit's NormalizePath reports 46 as this
constexpr Err WildcardsNotAllowed = 46;
constexpr Err FileExists = 80;
constexpr Err InvalidParameter = 87;
} // namespace ErrCode

// Where a host error happened: the same errno means different DOS errors in different places.
enum class ErrContext {
    Other,     // a call on a path as a whole
    Read,      // reading a file or a directory
    Write,     // writing a file
    Directory, // walking a directory part of a path
    Create,    // creating a file or a directory, or renaming onto a name
    Spawn,     // starting a program
};

// The DOS error for a host errno in a context. EINTR is never passed here (callers retry).
Err ErrorFromErrno(int hostErrno, ErrContext context = ErrContext::Other);

// The DOS text of an error code ("File not found"); empty for codes without a text.
std::string_view DosErrorText(Err code);

} // namespace platform::dos
