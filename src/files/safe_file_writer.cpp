#include "files/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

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
        static std::atomic<unsigned> counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const unsigned number = counter.fetch_add(1, std::memory_order_relaxed) + 1;
            path_ = folder / (".talvane-save-" + std::to_string(::getpid()) + "-" +
                              std::to_string(number) + ".tmp");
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

// Writes all of `bytes` after the `fileBytes` bytes the file holds already, and counts them
// in; or as much as an injected failure lets through before it strikes.
void WriteAll(int fd, std::string_view bytes, std::size_t& fileBytes) {
    const WriteFailure& failure = InjectedFailure();
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (failure.active) {
            if (fileBytes >= failure.bytesBeforeFailure)
                RaiseFileError(failure.systemError);
            chunk = std::min(chunk, failure.bytesBeforeFailure - fileBytes);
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
        fileBytes += static_cast<std::size_t>(n);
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

class StreamingFileWriter::Impl {
  public:
    explicit Impl(const std::filesystem::path& path) : target_(ResolveTarget(path)) {
        folder_ = target_.parent_path();
        if (folder_.empty())
            folder_ = ".";

        // A folder in the way is refused before anything is written.
        struct stat old {};
        const bool exists = ::stat(target_.c_str(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode))
            RaiseFileError(EISDIR);

        temporary_.emplace(folder_);

        // A file that is replaced keeps its permissions.
        if (exists && S_ISREG(old.st_mode))
            ::fchmod(temporary_->fd(), old.st_mode & 07777);
    }

    void Append(std::string_view bytes) {
        Run([this, bytes] {
            // A failure that is set up strikes at the byte it names, so nothing waits in the
            // buffer.
            if (InjectedFailure().active) {
                Flush();
                Write(bytes);
                return;
            }
            if (buffer_.size() + bytes.size() > StreamingWriteBufferBytes) {
                Flush();
                if (bytes.size() >= StreamingWriteBufferBytes) {
                    Write(bytes);
                    return;
                }
            }
            if (buffer_.capacity() == 0)
                buffer_.reserve(StreamingWriteBufferBytes);
            buffer_.append(bytes);
        });
    }

    void Commit() {
        Run([this] {
            Flush();
            // A device that fails on purpose fails every write: when all the bytes fitted
            // before the failure point, the flush to the disk is what fails.
            if (InjectedFailure().active)
                RaiseFileError(InjectedFailure().systemError);
            while (::fsync(temporary_->fd()) != 0) {
                if (errno != EINTR)
                    RaiseFileError(errno);
            }
            temporary_->Close();
            temporary_->RenameTo(target_);
            temporary_.reset();
            committed_ = true;
            SyncFolder(folder_);
        });
    }

  private:
    // Runs one step of the writing. A step that fails removes the temporary file and leaves
    // the writer finished with that failure.
    template <typename Step>
    void Run(const Step& step) {
        if (committed_)
            throw std::logic_error("The file was written already.");
        if (failure_)
            throw EFileError(*failure_);
        try {
            step();
        } catch (const EFileError& error) {
            failure_ = error.code();
            temporary_.reset();
            throw;
        }
    }

    void Write(std::string_view bytes) { WriteAll(temporary_->fd(), bytes, fileBytes_); }

    void Flush() {
        Write(buffer_);
        buffer_.clear();
    }

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::optional<TemporaryFile> temporary_;
    std::string buffer_;
    std::size_t fileBytes_ = 0;   // the bytes written to the temporary file
    std::optional<int> failure_;  // the code of the failure that finished the writer
    bool committed_ = false;
};

StreamingFileWriter::StreamingFileWriter(const std::filesystem::path& path)
    : impl_(std::make_unique<Impl>(path)) {}
StreamingFileWriter::StreamingFileWriter(StreamingFileWriter&&) noexcept = default;
StreamingFileWriter& StreamingFileWriter::operator=(StreamingFileWriter&&) noexcept = default;
StreamingFileWriter::~StreamingFileWriter() = default;

void StreamingFileWriter::Append(std::string_view bytes) {
    impl_->Append(bytes);
}

void StreamingFileWriter::Commit() {
    impl_->Commit();
}

void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    StreamingFileWriter writer(path);
    writer.Append(bytes);
    writer.Commit();
}

void InjectWriteFailure(std::size_t bytesBeforeFailure, int systemError) {
    InjectedFailure() = WriteFailure{true, bytesBeforeFailure, systemError};
}

void ClearWriteFailure() {
    InjectedFailure() = WriteFailure{};
}

}  // namespace talvane
