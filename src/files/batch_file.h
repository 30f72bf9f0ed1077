#pragma once
// A batch file: one analysis a row, in comma-separated text. The reader splits the file into
// rows of named cells and checks the header; what the cells say is left to whoever runs the
// analyses, which reads them as the worksheet reads what a user types.
//
// The file:
// - Cells are separated by commas, and records end at LF, CR LF or a lone CR. A UTF-8
//   byte-order mark at the start is skipped. Lines that are empty or hold only spaces and tabs
//   are skipped wherever they stand between records; lines are counted all the same.
// - A cell may be enclosed in double quotes. Inside them a doubled quote stands for one quote,
//   and commas and line breaks belong to the cell, kept byte for byte (a CR LF stays CR LF).
//   Blanks (spaces and tabs) before the opening quote and after the closing one are dropped;
//   blanks inside the quotes are kept. An unquoted cell loses the blanks around it, keeps
//   those inside it, and may hold no quote.
// - The first record is the header: it names each column once, each name without the blanks
//   around it and matched exactly, case and all (BatchColumns are in lower case). The names
//   are those of BatchColumns and those the reader is told to keep. The header names case_x
//   and case_y; it names all six control columns (mean_x, sd_x, mean_y, sd_y, correlation,
//   n) or none of them; it names every column to keep; and a column to keep may not be one
//   of BatchColumns. Columns named "covariate:" and a covariate's name hold each row's case
//   value on that covariate, at most BatchMostCovariates of them. Any other header, a file
//   without one, a file without one data row and a file that cannot be read make the whole
//   file unusable.
// - Every later record is a data row, and must split into as many cells as the header names
//   columns. A row that does not is handed out with its fault, and the rows after it are read
//   as usual. A quote that is never closed makes the rest of the file part of its cell: the
//   row that holds it is the last one.
// - No record may be longer than MaxBatchRecordBytes, counted from its first byte other than a
//   blank to its line end (line breaks inside quotes included). A longer data row is a faulty
//   row; its bytes are not kept. A longer header makes the file unusable.
//
// The file is read a piece at a time and only the current record is held, so a file of any
// number of rows takes the same memory.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace talvane {

// The columns the analyses read, in their usual order.
inline constexpr std::array<std::string_view, 11> BatchColumns = {
    "id",   "case_x",      "case_y", "mean_x", "sd_x",  "mean_y",
    "sd_y", "correlation", "n",      "test",   "limits"};

// The control sample's columns, which come all six or not at all.
inline constexpr std::array<std::string_view, 6> BatchControlColumns = {
    "mean_x", "sd_x", "mean_y", "sd_y", "correlation", "n"};

// A column "covariate:NAME" holds each row's case value on the covariate NAME, at most this
// many of them.
inline constexpr std::string_view BatchCovariatePrefix = "covariate:";
inline constexpr std::size_t BatchMostCovariates = 19;

// The longest record a batch file may hold: 1 MiB.
inline constexpr std::size_t MaxBatchRecordBytes = std::size_t{1} << 20;

// How many bytes a batch file is read at a time.
inline constexpr std::size_t BatchReadBytes = 64 * 1024;

// Why a batch file, or one row of it, was refused.
struct BatchFileProblem {
    std::string file;        // the file's name, as the message shows it
    std::size_t line = 0;    // counted from 1; 0 for the file as a whole
    std::size_t column = 0;  // the cell, counted from 1; 0 for the line or row as a whole
    // The whole text for the user: the file, the line and the column where they apply, then
    // what is wrong: `batch.csv, line 4, column 2: text follows the closing quote ...`
    std::string message;

    bool operator==(const BatchFileProblem&) const = default;
};

// One data row.
struct BatchRow {
    std::size_t line = 0;  // the line where the row starts, counted from 1
    // The cell of each column the header names, by the column's name. A column the header
    // lacks has no cell.
    std::map<std::string, std::string, std::less<>> cells;
    // The columns to keep and their cells, in header order.
    std::vector<std::pair<std::string, std::string>> kept;
    // Why the row could not be split into the header's columns. A row with a fault has no
    // cells.
    std::optional<BatchFileProblem> error;

    bool operator==(const BatchRow&) const = default;
};

class BatchFileReader {
  public:
    // Opens the file at `path` and reads its header, with `keepNames` the columns, besides
    // BatchColumns, that the header may name and whose cells are carried through unread (a
    // name given twice counts once). Messages name the file as `path` is written; a file that
    // cannot be read is reported with the program's file-error text (files/file_error.h):
    // "batch.csv: File not found."
    static std::variant<BatchFileReader, BatchFileProblem> Open(
        const std::filesystem::path& path, const std::vector<std::string>& keepNames);

    // The same for a file whose bytes are `text`, named `fileName` in messages. The bytes are
    // handed to the reader `pieceBytes` at a time (at least one), as a file's would be
    // BatchReadBytes at a time.
    static std::variant<BatchFileReader, BatchFileProblem> FromText(
        std::string text, std::string fileName, const std::vector<std::string>& keepNames,
        std::size_t pieceBytes = BatchReadBytes);

    BatchFileReader(BatchFileReader&&) noexcept;
    BatchFileReader& operator=(BatchFileReader&&) noexcept;
    ~BatchFileReader();

    // The columns the header names, in its order.
    const std::vector<std::string>& Columns() const;

    // Whether the header names the six control columns.
    bool HasControls() const;

    // The covariate columns the header names ("covariate:age"), in its order.
    const std::vector<std::string>& CovariateColumns() const;

    // The next data row, or nothing at the end of the file.
    std::optional<BatchRow> Next();

    // Once Next has given nothing: why the file ended unusable, when it did. That is a file
    // without one data row after its header, or one whose reading failed partway (its file-
    // error text, as for Open; the rows handed out before stand).
    const std::optional<BatchFileProblem>& EndProblem() const;

  private:
    struct State;
    explicit BatchFileReader(std::unique_ptr<State> state);
    // The reader once the header is read, or why the file is unusable.
    static std::variant<BatchFileReader, BatchFileProblem> Start(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace talvane
