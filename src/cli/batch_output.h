#pragma once
// Where a batch's lines go, the folder its plots go into, and its progress line.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/safe_file_writer.h"

namespace talvane::cli {

// Where the output goes: standard output as it comes, or a file replaced once complete.
class Sink {
  public:
    Sink(std::ostream& out, const std::optional<std::string>& path);
    void Write(const std::string& text);
    void Finish();

  private:
    std::ostream& out_;
    std::optional<StreamingFileWriter> file_;
};

// Makes the plots folder when it is missing and tries a file in it; why that failed, or nothing.
std::optional<std::string> PreparePlotsFolder(const std::filesystem::path& folder);

// The number of data rows, for the progress line: the file read once more, quickly.
std::size_t CountRows(const std::string& path, const std::vector<std::string>& keep);

// "done/total rows, N s left" on standard error, at most five times a second, when shown.
class Progress {
  public:
    Progress(bool shown, std::size_t total);
    void Update(std::size_t done);
    void Clear();

  private:
    bool shown_;
    std::size_t total_;
    std::chrono::steady_clock::time_point start_, last_{};
};

}  // namespace talvane::cli
