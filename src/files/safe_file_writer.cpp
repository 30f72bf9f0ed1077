#include "files/safe_file_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "files/file_error.h"
#include "files/system_files.h"

namespace talvane {

namespace {

struct WriteFailure {
    bool active = false;
    WriteStep step = WriteStep::Write;
    std::size_t bytesBeforeFailure = 0;  // for WriteStep::Write
    int systemError = 0;
};

WriteFailure& InjectedFailure() {
    static WriteFailure failure;
    return failure;
}

// Whether the failure set up has struck; writers on several threads may strike it at once.
std::atomic<bool>& FailureStruck() {
    static std::atomic<bool> struck = false;
    return struck;
}

[[noreturn]] void RaiseFileError(int systemError) {
    throw FileError(FileErrorCodeFromErrno(systemError));
}

// Whether a failure is set up for `step`; it then counts as struck.
bool FailureInjectedAt(WriteStep step) {
    const WriteFailure& failure = InjectedFailure();
    if (!failure.active || failure.step != step)
        return false;
    FailureStruck() = true;
    return true;
}

// Raises the failure set up for `step`, if any.
void RaiseInjectedFailureAt(WriteStep step) {
    if (FailureInjectedAt(step))
        RaiseFileError(InjectedFailure().systemError);
}

// Whether every write is set up to fail once some bytes are written.
bool FailingDevice() {
    return InjectedFailure().active && InjectedFailure().step == WriteStep::Write;
}

// Where the bytes finally go: a symbolic link is followed, so that saving through it
// replaces the file it points at rather than the link, and creates that file when it is not
// there yet. A chain of links longer than the system follows (a loop) is refused.
std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
    constexpr int MaxLinks = 40;  // as many as the system follows
    std::filesystem::path target = path;
    for (int links = 0; links <= MaxLinks; ++links) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    RaiseFileError(ELOOP);
}

// The temporary file beside the target. It removes itself unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& folder) {
        static std::atomic<unsigned> counter = 0;
        RaiseInjectedFailureAt(WriteStep::CreateTemporary);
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
        RaiseInjectedFailureAt(WriteStep::Rename);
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
        if (FailingDevice()) {
            if (fileBytes >= failure.bytesBeforeFailure) {
                FailureStruck() = true;
                RaiseFileError(failure.systemError);
            }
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

// Flushes the folder, so that the new name reaches the disk. Its failure is ignored: the new
// name is already in place, and this only hastens it to the disk.
#if defined(_WIN32)
// On Windows the rename wrote the new name through to the disk already (system_files.h), and
// a folder cannot be flushed: only a failure set up for this step counts as struck.
void SyncFolder(const std::filesystem::path&) {
    FailureInjectedAt(WriteStep::SyncFolder);
}
#else
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (!FailureInjectedAt(WriteStep::SyncFolder))
        ::fsync(fd);
    ::close(fd);
}
#endif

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
            if (FailingDevice()) {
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
            if (FailingDevice()) {
                FailureStruck() = true;
                RaiseFileError(InjectedFailure().systemError);
            }
            RaiseInjectedFailureAt(WriteStep::SyncFile);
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
            throw FileError(*failure_);
        try {
            step();
        } catch (const FileError& error) {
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
    InjectedFailure() = WriteFailure{true, WriteStep::Write, bytesBeforeFailure, systemError};
    FailureStruck() = false;
}

void InjectWriteFailure(WriteStep step, int systemError) {
    InjectedFailure() = WriteFailure{true, step, 0, systemError};
    FailureStruck() = false;
}

bool InjectedWriteFailureStruck() {
    return FailureStruck();
}

void ClearWriteFailure() {
    InjectedFailure() = WriteFailure{};
    FailureStruck() = false;
}

}  // namespace talvane
