/*
 * Sends a batch's lines either straight to a stream or to a file writer that is committed at the
 * end. It also readies a plots folder by creating it and writing a probe file in it. It counts the
 * data rows with a second pass over the batch file, and draws a progress line on standard error.
 */
#include "cli/batch_output.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <variant>

#include "files/batch_file.h"
#include "files/file_error.h"
#include "validation/messages.h"

namespace talvane::cli {

// With a path, the StreamingFileWriter is built here and may throw FileError; RunBatch catches
// that before any row runs.
Sink::Sink(std::ostream& out, const std::optional<std::string>& path) : out_(out) {
    if (path)
        file_.emplace(*path);
}

void Sink::Write(const std::string& text) {
    if (file_)
        file_->Append(text);
    else
        out_ << text;
}

// Call this once, after the last Write; for a file target, Commit is what completes the file.
void Sink::Finish() {
    if (file_)
        file_->Commit();
    else
        out_.flush();
}

std::optional<std::string> PreparePlotsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // Errors from exists and is_directory are not reported here. An existing non-folder is
    // refused; anything else falls through to create_directories, whose error is reported.
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return std::string("not a folder");
    std::filesystem::create_directories(folder, error);
    if (error)
        return ErrorBoxText(FileErrorText(FileErrorCodeFromErrno(error.value())));
    try {
        // Its temporary file is made and removed again: nothing is left in the folder.
        const StreamingFileWriter probe(folder / "talvane-plot-probe");
    } catch (const FileError& e) {
        return ErrorBoxText(e.what());
    }
    return std::nullopt;
}

std::size_t CountRows(const std::string& path, const std::vector<std::string>& keep) {
    auto opened = BatchFileReader::Open(path, keep);
    // A file that cannot be opened counts as 0 rows. RunBatch's own open reports the problem.
    if (!std::holds_alternative<BatchFileReader>(opened))
        return 0;
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    std::size_t rows = 0;
    while (reader.Next())
        ++rows;
    return rows;
}

Progress::Progress(bool shown, std::size_t total)
    : shown_(shown), total_(total), start_(std::chrono::steady_clock::now()) {}

void Progress::Update(std::size_t done) {
    if (!shown_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Updates within 200 ms of the last one are skipped, but the final one (done == total_) is
    // always drawn. last_ starts at the epoch, so the first call draws.
    if (done != total_ && now - last_ < std::chrono::milliseconds(200))
        return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Elapsed time per row times the rows left: 10 s for 50 of 200 rows gives 0.2 × 150 = 30 s.
    // The std::min keeps the unsigned subtraction from wrapping when done exceeds total_.
    const double left = done == 0 ? 0.0
                                  : elapsed / static_cast<double>(done) *
                                        static_cast<double>(total_ - std::min(done, total_));
    std::fprintf(stderr, "\r%zu/%zu rows, %.0f s left   ", done, total_, left);
    std::fflush(stderr);
}

void Progress::Clear() {
    if (shown_) {
        // Forty spaces between carriage returns blank the progress line and leave the cursor at
        // its start.
        std::fprintf(stderr, "\r%*s\r", 40, "");
        std::fflush(stderr);
    }
}

}  // namespace talvane::cli
