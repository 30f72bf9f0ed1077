#include "files/file_error.h"

#include <cerrno>

namespace talvane {

FileError::FileError(int code) : std::runtime_error(FileErrorText(code)), code_(code) {}

std::string FileErrorText(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case 106:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

int FileErrorCodeFromErrno(int systemError) {
    switch (systemError) {
        case ENOENT:
            return 2;
        // A name the system cannot take, or a path through something that is not a folder.
        case ENAMETOOLONG:
        case EINVAL:
        case ENOTDIR:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        // A folder where a file should be is refused like any file we may not touch.
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;
        case ENOSPC:
#ifdef EDQUOT  // not on Windows
        case EDQUOT:
#endif
            return 101;
        default:
            break;
    }
    // Other system errors show their own number. A few of those numbers (EIO is 5, for one)
    // are codes that have a text of their own; shown as such they would name the wrong
    // trouble, so they are moved out of the way by 1000.
    switch (systemError) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 100:
        case 101:
        case 106:
            return 1000 + systemError;
        default:
            return systemError;
    }
}

}  // namespace talvane
