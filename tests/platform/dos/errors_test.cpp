// The errno-to-DOS table.
#include "platform/dos/errors.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace platform::dos;

// The context matters as much as the errno. EIO becomes 29 while writing, 30 while reading and 31
// otherwise; ENOENT is 2 for a file but 3 for a directory; EXDEV is 17 except when spawning, where
// it is 31. A full disk (39) is also kept apart from a file grown too large (29).
TEST(ErrorFromErrno, Table) {
    struct Row {
        int e;
        ErrContext ctx;
        Err dos;
    } rows[] = {
        {ENOENT, ErrContext::Other, 2},      {ENOENT, ErrContext::Directory, 3},
        {ENOTDIR, ErrContext::Other, 3},     {ELOOP, ErrContext::Other, 3},
        {EMFILE, ErrContext::Other, 4},      {ENFILE, ErrContext::Other, 4},
        {EACCES, ErrContext::Other, 5},      {EPERM, ErrContext::Other, 5},
        {EISDIR, ErrContext::Other, 5},      {ENOTEMPTY, ErrContext::Other, 5},
        {EBUSY, ErrContext::Other, 5},       {EMLINK, ErrContext::Other, 5},
        {EEXIST, ErrContext::Create, 5},     {EBADF, ErrContext::Other, 6},
        {ENOMEM, ErrContext::Other, 8},      {ENOEXEC, ErrContext::Spawn, 11},
        {ENODEV, ErrContext::Other, 15},     {ENXIO, ErrContext::Other, 15},
        {EXDEV, ErrContext::Other, 17},      {EROFS, ErrContext::Write, 19},
        {EIO, ErrContext::Write, 29},        {EFBIG, ErrContext::Write, 29},
        {EIO, ErrContext::Read, 30},         {EIO, ErrContext::Other, 31},
        {ESTALE, ErrContext::Other, 31},     {EOVERFLOW, ErrContext::Read, 31},
        {EHOSTDOWN, ErrContext::Other, 31},  {ETXTBSY, ErrContext::Other, 32},
        {ENOSPC, ErrContext::Write, 39},     {EDQUOT, ErrContext::Write, 39},
        {ENAMETOOLONG, ErrContext::Other, 42}, {ENAMETOOLONG, ErrContext::Directory, 44},
        {EINVAL, ErrContext::Other, 87},     {E2BIG, ErrContext::Spawn, 87},
        {ENOENT, ErrContext::Spawn, 2},      {ENOTDIR, ErrContext::Spawn, 3},
        {EACCES, ErrContext::Spawn, 5},      {EXDEV, ErrContext::Spawn, 31},
    };
    // EXPECT lets the loop go on, so one run reports every wrong row. The message gives only the
    // errno; for EIO, the expected code tells which context failed.
    for (const auto& r : rows)
        EXPECT_EQ(ErrorFromErrno(r.e, r.ctx), r.dos) << "errno " << r.e;
}

// A code without a text gives an empty string, not a placeholder, so a caller can test for it.
TEST(DosErrorText, KnownAndUnknown) {
    EXPECT_EQ(DosErrorText(2), "File not found");
    EXPECT_EQ(DosErrorText(46), "Filename or path cannot contain wildcards ('?' or '*')");
    EXPECT_EQ(DosErrorText(41), "Invalid character[s] in filename");
    EXPECT_TRUE(DosErrorText(9999).empty());
}
