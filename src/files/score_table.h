#pragma once
// A control sample's raw scores on named variables (tests and covariates): a delimited text file
// whose first line names its columns, then one control a line.
//
// The file:
// - The first line that is neither blank nor a comment names the columns; its separator, a
//   comma, a semicolon or a tab, is the file's (files/delimited_text.h). Names are the cells
//   without the blanks around them; a name may not be empty, read as a number or be given
//   twice.
// - Every further line, bar blank lines and comments, is one control and has a cell for each
//   named column. Only the columns asked for are read as scores, each as a cell of a file of raw
//   scores is read (files/control_scores.h); the others may hold anything (ids, group labels).
//   A blank or non-numeric cell in a column asked for is refused, naming its line and column:
//   a control is never dropped.
// - A UTF-8 byte-order mark at the start is skipped, and lines may end in LF, CR LF or CR.
//
// From the scores come n, each column's mean and standard deviation (divisor n − 1), the
// correlations between the columns and each column's least and greatest score: the means
// first, then the sums of squares and products about them, in extended precision, each stored
// as a double. Refused, after every line is read: fewer than MinControlCount controls, a column
// whose scores are all the same or whose spread a double cannot hold, and columns whose scores
// lie exactly on a straight line (or plane) through those of the columns before them, in the
// order asked for.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/covariates.h"
#include "files/control_scores.h"

namespace talvane {

// The largest file of named columns read: 256 MiB, held in memory while it is read.
inline constexpr std::size_t MaxScoreTableBytes = std::size_t{256} << 20;

// The columns asked for, summarised.
struct ScoreTable {
    // The variables in the order asked for, with their correlations and n.
    ControlSummary summary;
    // Each variable's least and greatest score, in the same order.
    std::vector<double> least;
    std::vector<double> most;
};

// Exactly one of `table` and `problem` holds a value, unless a name asked for is not a column:
// then neither does, and `unknownColumn` holds the first such name.
struct ScoreTableReading {
    std::optional<ScoreTable> table;
    std::optional<ScoreFileProblem> problem;
    std::optional<std::string> unknownColumn;
};

// The names of the columns in the first line of `content`, or why it names none.
struct ScoreColumnsReading {
    std::vector<std::string> names;
    std::optional<ScoreFileProblem> problem;
};
ScoreColumnsReading ReadScoreColumns(std::string_view content, std::string_view fileName);

// The columns `used` of `content`, the whole file, named in messages as `fileName`. The names
// in `used` must differ.
ScoreTableReading ParseScoreTable(std::string_view content, std::string_view fileName,
                                  std::span<const std::string> used);

// Reads the file at `path` and parses it. A file that cannot be read is reported with the
// program's file-error text ("controls.csv: File not found."), one larger than
// MaxScoreTableBytes as too large.
ScoreTableReading ReadScoreTable(const std::filesystem::path& path,
                                 std::span<const std::string> used);

}  // namespace talvane
