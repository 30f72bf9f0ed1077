#include "files/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "files/file_error.h"

namespace talvane {

namespace {

struct WriteFailure {
    bool active = false;
    std::size_t bytesBeforeFailure = 0;
    int systemError = 0;
};

WriteFailure& InjectedFailure() {
    static WriteFailure failure;
    return failure;
}

[[noreturn]] void RaiseFileError(int systemError) {
    throw EFileError(FileErrorCodeFromErrno(systemError));
}

// Where the bytes finally go: a symbolic link is followed, so that saving through it
// replaces the file it points at rather than the link.
std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        std::filesystem::path resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return path;
}

// The temporary file beside the target. It removes itself unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& folder) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder / (".talvane-save-" + std::to_string(::getpid()) + "-" +
                              std::to_string(++counter) + ".tmp");
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return;
            if (errno != EEXIST)
                RaiseFileError(errno);
        }
        RaiseFileError(EEXIST);
    }

    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    void Close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            RaiseFileError(errno);
    }

    void RenameTo(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            RaiseFileError(errno);
        renamed_ = true;
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

// Writes all of `bytes`, or as much as an injected failure lets through before it strikes.
void WriteAll(int fd, std::string_view bytes) {
    const WriteFailure& failure = InjectedFailure();
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (failure.active) {
            if (written >= failure.bytesBeforeFailure)
                RaiseFileError(failure.systemError);
            chunk = std::min(chunk, failure.bytesBeforeFailure - written);
        }
        ssize_t n = ::write(fd, bytes.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseFileError(errno);
        }
        if (n == 0)
            RaiseFileError(EIO);
        written += static_cast<std::size_t>(n);
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // the new name is already in place; this only hastens it to the disk
    ::close(fd);
}

}  // namespace

void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = ResolveTarget(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    TemporaryFile temporary(folder);

    // A file that is replaced keeps its permissions.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(temporary.fd(), old.st_mode & 07777);
    }

    WriteAll(temporary.fd(), bytes);

    // A device that fails on purpose fails every write: when all the bytes fitted before
    // the failure point, the flush to the disk is what fails.
    if (InjectedFailure().active)
        RaiseFileError(InjectedFailure().systemError);
    while (::fsync(temporary.fd()) != 0) {
        if (errno != EINTR)
            RaiseFileError(errno);
    }
    temporary.Close();
    temporary.RenameTo(target);
    SyncFolder(folder);
}

void InjectWriteFailure(std::size_t bytesBeforeFailure, int systemError) {
    InjectedFailure() = WriteFailure{true, bytesBeforeFailure, systemError};
}

void ClearWriteFailure() {
    InjectedFailure() = WriteFailure{};
}

}  // namespace talvane
