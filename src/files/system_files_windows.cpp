// The POSIX file calls of files/system_files.h over the C runtime's and Win32's (Windows only).

#include "files/system_files.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <filesystem>

namespace talvane {

int ErrnoFromWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace talvane

namespace {

bool IsFolder(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows says "not found" for a path through a file (plain.txt/out.txt), where POSIX says
// ENOTDIR: the error of a path whose nearest existing folder on the way is a file.
void ErrorOfAPathThroughAFile(const wchar_t* path) {
    if (errno != ENOENT)
        return;
    const std::filesystem::path whole(path);
    for (std::filesystem::path up = whole.parent_path(); up.has_relative_path();
         up = up.parent_path()) {
        const DWORD attributes = ::GetFileAttributesW(up.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            errno = ENOTDIR;
        return;
    }
}

}  // namespace

int open(const wchar_t* path, int flags, int mode) {
    const int permissions = (mode & 0200) != 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    const int fd = ::_wopen(path, flags | _O_BINARY, permissions);
    if (fd < 0 && errno == EACCES && IsFolder(path))
        errno = EISDIR;
    if (fd < 0)
        ErrorOfAPathThroughAFile(path);
    return fd;
}

int stat(const wchar_t* path, struct stat* info) {
    struct _stat64 found {};
    if (::_wstat64(path, &found) != 0) {
        ErrorOfAPathThroughAFile(path);
        return -1;
    }
    info->st_mode = found.st_mode;
    return 0;
}

int unlink(const wchar_t* path) {
    return ::_wunlink(path);
}

int rename(const wchar_t* from, const wchar_t* to) {
    // A read-only file is replaced, as on POSIX systems (where the folder's permissions decide),
    // and the new file is read-only in its turn: the one permission Windows keeps.
    const DWORD attributes = ::GetFileAttributesW(to);
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                          (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly)
        ::SetFileAttributesW(to, attributes & ~FILE_ATTRIBUTE_READONLY);
    const bool moved =
        ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD error = moved ? 0 : ::GetLastError();
    if (readOnly) {
        // On the new file, or back on the old one.
        const DWORD now = ::GetFileAttributesW(to);
        if (now != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(to, now | FILE_ATTRIBUTE_READONLY);
    }
    if (moved)
        return 0;
    errno = talvane::ErrnoFromWindowsError(error);
    return -1;
}

int fsync(int fd) {
    return ::_commit(fd);
}

int fchmod(int, unsigned) {
    return 0;
}
