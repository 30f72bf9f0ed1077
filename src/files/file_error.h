#pragma once
// File errors as the user sees them: a code and its text ("File not found", "Disk full", ...).

#include <stdexcept>
#include <string>

namespace talvane {

class FileError : public std::runtime_error {
  public:
    explicit FileError(int code);
    int code() const { return code_; }

  private:
    int code_;
};

// 2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// 100 "Read beyond end of file", 101 "Disk full", 106 "Invalid numeric input",
// anything else "I/O error <code>".
std::string FileErrorText(int code);

// The program's file-error code for a system error number (errno).
int FileErrorCodeFromErrno(int systemError);

}  // namespace talvane
