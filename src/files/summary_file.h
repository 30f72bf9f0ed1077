#pragma once
// A control sample given by the summary statistics of any number of variables (tests and
// covariates): a delimited text file whose first line is
//     variable,mean,sd,NAME1,NAME2,...
// followed by one line a variable: its name, its mean, its standard deviation and its row of
// the correlation matrix, in the order the first line names the variables. The lines may come
// in any order. The separator is a comma, a semicolon or a tab, taken from the first line
// (files/delimited_text.h); blank lines and lines whose first character other than a blank is
// '#' are skipped. Numbers are read as in a file of raw scores (files/control_scores.h).
//
// Refused, with the file, line and column where they apply: a first line of another form, a
// name that is empty or repeated, a line for an unknown variable or one already given, a
// variable without its line, a cell that is not a number, a standard deviation that is not
// greater than 0, a correlation outside -1 to 1, a diagonal that is not 1, a matrix that is
// not symmetric (to 1e-12), and one that is not positive definite (naming the first variable,
// in the first line's order, whose correlations with those before it cannot all hold).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "analysis/covariates.h"
#include "files/control_scores.h"

namespace talvane {

// The longest summary file read: 16 MiB.
inline constexpr std::size_t MaxSummaryFileBytes = std::size_t{16} << 20;
// The most variables a summary file may name.
inline constexpr std::size_t MostSummaryVariables = 64;

// Exactly one of the two holds a value.
struct SummaryFileReading {
    std::optional<ControlSummary> summary;
    std::optional<ScoreFileProblem> problem;
};

// The variables of `content`, the whole file, named in messages as `fileName`, for a sample
// of `n` controls.
SummaryFileReading ParseSummaryFile(std::string_view content, std::string_view fileName,
                                    std::int32_t n);

// Reads the file at `path` and parses it. A file that cannot be read is reported with the
// program's file-error text ("summary.csv: File not found."), one larger than
// MaxSummaryFileBytes as too large.
SummaryFileReading ReadSummaryFile(const std::filesystem::path& path, std::int32_t n);

}  // namespace talvane
