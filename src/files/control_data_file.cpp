/*
 * Keeps the eight control input texts between runs in one data file in the given folder, and reads
 * them back. SaveCurrentData turns each text into its file form, follows it with a space and
 * replaces the whole file. LoadPreviousData feeds a ControlTokenReader one byte at a time from
 * FileBytes and hands each value's display text to the caller. When the file is missing there is
 * nothing to load; a failure to open, stat or read it raises FileError.
 */
#include "files/control_data_file.h"

#include <cerrno>

#include "files/control_token_reader.h"
#include "files/control_value_text.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "files/system_files.h"
#include "validation/texts.h"

namespace talvane {

namespace {

[[noreturn]] void RaiseFileError(int systemError) {
    throw FileError(FileErrorCodeFromErrno(systemError));
}

// The file opened for reading, handed out byte by byte; closed however reading ends.
class FileBytes {
  public:
    explicit FileBytes(const std::filesystem::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            RaiseFileError(errno);
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            RaiseFileErrorAndClose(errno);
        // A directory can be opened read-only, so fstat is needed to refuse it here, before any
        // read.
        if (S_ISDIR(info.st_mode))
            RaiseFileErrorAndClose(EISDIR);
    }
    ~FileBytes() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The next byte (0 to 255), or -1 at the end.
    int Next() {
        // The buffer is used up, so it is refilled; atEnd_ keeps returning -1 after the end
        // without reading again.
        if (next_ == size_) {
            if (atEnd_)
                return -1;
            ssize_t n;
            do {
                n = ::read(fd_, buffer_, sizeof buffer_);
            } while (n < 0 && errno == EINTR);
            if (n < 0)
                RaiseFileError(errno);
            if (n == 0) {
                atEnd_ = true;
                return -1;
            }
            next_ = 0;
            size_ = static_cast<std::size_t>(n);
        }
        return static_cast<unsigned char>(buffer_[next_++]);
    }

  private:
    // The descriptor is closed here because the destructor does not run when the constructor
    // throws.
    [[noreturn]] void RaiseFileErrorAndClose(int systemError) {
        ::close(fd_);
        fd_ = -1;
        RaiseFileError(systemError);
    }

    int fd_ = -1;
    char buffer_[4096];
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    bool atEnd_ = false;
};

}  // namespace

std::filesystem::path ControlDataPath(const std::filesystem::path& folder) {
    return folder / DataFileName;
}

void SaveCurrentData(const std::filesystem::path& folder, const std::array<std::string, 8>& texts) {
    std::string content;
    for (const std::string& text : texts) {
        content += ControlValueFileText(text);
        content += ' ';
    }
    WriteFileReplacing(ControlDataPath(folder), content);
}

void LoadPreviousData(const std::filesystem::path& folder, int savedInputCount,
                      const std::function<void(int, const std::string&)>& put) {
    const std::filesystem::path path = ControlDataPath(folder);
    struct stat info {};
    // Only a missing file or a missing folder means there is nothing to load; any other stat
    // failure goes on, so that the open in FileBytes raises the error.
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return;

    FileBytes file(path);
    ControlTokenReader reader([&file] { return file.Next(); });
    for (int k = 1; k <= 8; ++k) {
        // With savedInputCount 5, values 1 to 5 are read; with 7, values 1 to 7 but not 8; with 8,
        // all eight.
        bool wanted = k < 8 ? savedInputCount >= k : savedInputCount == 8;
        if (!wanted)
            break;
        put(k, ControlValueDisplayText(reader.ReadValue()));
    }
}

void DeleteControlData(const std::filesystem::path& folder) {
    // A file that cannot be deleted stays and is read again at the next start.
    ::unlink(ControlDataPath(folder).c_str());
}

}  // namespace talvane
