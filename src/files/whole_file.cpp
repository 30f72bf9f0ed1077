/*
 * Reads a file's bytes into memory in 64 KiB pieces, stopping at the first error, at the end, or
 * once the content exceeds the limit.
 */
#include "files/whole_file.h"

#include <cerrno>

#include "files/system_files.h"

namespace talvane {

WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    WholeFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // When fstat fails, `info` is still zeroed, so S_ISDIR is false and errno is kept.
        file.error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return file;
    }
    char buffer[65536];
    for (;;) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // An interrupted read is retried.
            if (errno == EINTR)
                continue;
            file.error = errno;
            break;
        }
        if (got == 0)
            break;
        file.content.append(buffer, static_cast<std::size_t>(got));
        // At most one buffer, 65536 bytes, past maxBytes is held.
        if (file.content.size() > maxBytes) {
            file.tooLarge = true;
            break;
        }
    }
    ::close(fd);
    return file;
}

}  // namespace talvane
