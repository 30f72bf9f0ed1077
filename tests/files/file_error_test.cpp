/*
 * Checks the numbered file errors. FileErrorText gives the text for a code, FileError carries a
 * code and returns that code's text from what(), and FileErrorCodeFromErrno maps a system errno
 * value to a code.
 */
#include "files/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace talvane {
namespace {

struct TextCase {
    int code;
    const char* text;
};

TEST(FileErrorText, GivesEachCodeItsText) {
    // Codes 2 to 5, 100, 101 and 106 have texts of their own, and any other code reads "I/O error"
    // followed by its number.
    const TextCase cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {1, "I/O error 1"},
        {16, "I/O error 16"},
        {102, "I/O error 102"},
        {1005, "I/O error 1005"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(FileErrorText(c.code), c.text) << "code " << c.code;
    }
}

TEST(FileError, CarriesCodeAndText) {
    FileError error(101);
    EXPECT_EQ(error.code(), 101);
    EXPECT_STREQ(error.what(), "Disk full");
    EXPECT_STREQ(FileError(32).what(), "I/O error 32");
}

struct ErrnoCase {
    int systemError;
    int code;
    const char* text;
};

TEST(FileErrorCodeFromErrno, MapsSystemErrors) {
    // A missing file, a bad name, too many open files, denied access and a full disk each map to
    // their code. Other errno values pass through unchanged, except that a value equal to a code
    // with its own text gets 1000 added, as the EIO, EINTR and 101 rows expect, so its text stays
    // a numbered one.
    const ErrnoCase cases[] = {
        {ENOENT, 2, "File not found"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EINVAL, 3, "Invalid filename"},
        {ENOTDIR, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
#ifdef EDQUOT  // not on Windows
        {EDQUOT, 101, "Disk full"},
#endif
        {EBUSY, EBUSY, "I/O error 16"},
        {EFBIG, EFBIG, "I/O error 27"},
        // System numbers that fall on codes with texts of their own must not show those.
        {EIO, 1005, "I/O error 1005"},
        {EINTR, 1004, "I/O error 1004"},
#if defined(_WIN32)
        {EADDRNOTAVAIL, 1101, "I/O error 1101"},  // the errno that is 101 there
#else
        {ENETUNREACH, 1101, "I/O error 1101"},
#endif
    };
    for (const ErrnoCase& c : cases) {
        int code = FileErrorCodeFromErrno(c.systemError);
        EXPECT_EQ(code, c.code) << "errno " << c.systemError;
        EXPECT_EQ(FileErrorText(code), c.text) << "errno " << c.systemError;
    }
}

}  // namespace
}  // namespace talvane
