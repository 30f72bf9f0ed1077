#pragma once
// The POSIX file calls the file module makes, on every system it is built for.
//
// On Linux (and every POSIX system) this is the system's own <fcntl.h>, <sys/stat.h> and
// <unistd.h>. On Windows the same calls are declared below over the C runtime's and Win32's,
// for the wide paths a std::filesystem::path gives there (path.c_str() is a wchar_t string),
// so that the module's code reads the same on both:
//   open(path, flags, mode)  _wopen, always in binary mode; O_CLOEXEC is _O_NOINHERIT; the
//                            mode's owner-write bit decides whether a new file may be written
//                            (Windows keeps no other permission); a folder gives EISDIR and a
//                            path through a file ENOTDIR, as on Linux, rather than EACCES
//                            and ENOENT
//   stat(path, &info)        _wstat64 (st_mode is filled, the rest left as it was); ENOTDIR
//                            as open
//   unlink(path)             _wunlink
//   rename(from, to)         MoveFileExW with MOVEFILE_REPLACE_EXISTING, so that it replaces
//                            the file at `to` as POSIX rename does (which the C runtime's
//                            rename does not), and MOVEFILE_WRITE_THROUGH, so that the new
//                            name is on the disk when it returns (there is no folder to flush);
//                            a read-only file at `to` is replaced too, and the new file made
//                            read-only; Win32's errors become errno values
//   fsync(fd)                _commit (FlushFileBuffers)
//   fchmod(fd, mode)         does nothing: a Windows file has no POSIX permissions (its
//                            read-only mark passes to the new file in rename).
// read, write, close, lseek, fstat, getpid, isatty and S_ISDIR/S_ISREG are the C runtime's.

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

int open(const wchar_t* path, int flags, int mode = 0);
int stat(const wchar_t* path, struct stat* info);
int unlink(const wchar_t* path);
int rename(const wchar_t* from, const wchar_t* to);
int fsync(int fd);
int fchmod(int fd, unsigned mode);

namespace talvane {

// The errno value for a Win32 error code (GetLastError()): EIO for one without a closer one.
int ErrnoFromWindowsError(unsigned long error);

}  // namespace talvane

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#endif
