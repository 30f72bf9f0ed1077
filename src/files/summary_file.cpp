/*
 * Parses a summary file: the first line that is neither blank nor a comment must begin with the
 * three cells of kLeading and then name the variables, and each later line fills one variable's
 * mean, standard deviation and row of the correlation matrix. The `where` table records which line
 * gave each variable, so the whole-matrix checks (diagonal, symmetry, positive definiteness) can
 * point back to a line once every row is in. Every refusal returns at once through Refused, so the
 * first problem found is the only one reported. ReadSummaryFile reads the bytes through
 * ReadWholeFile and hands them to ParseSummaryFile.
 */
#include "files/summary_file.h"

#include <cmath>
#include <string>
#include <vector>

#include "extended/extended_real.h"
#include "files/delimited_text.h"
#include "files/file_error.h"
#include "files/file_messages.h"
#include "files/whole_file.h"

namespace talvane {

namespace {

// The header's first three cells, compared exactly and in this order.
constexpr std::string_view kLeading[] = {"variable", "mean", "sd"};
// How far the correlation matrix may be from symmetric, and its diagonal from 1.
constexpr double kSymmetryTolerance = 1e-12;

// A line or column of 0 is passed where none applies, as for an empty file or a variable with no
// line.
ScoreFileProblem Problem(std::string_view file, std::size_t line, std::size_t column,
                         const std::string& text) {
    return {std::string(file), line, column, LocatedMessage(file, line, column, text)};
}

SummaryFileReading Refused(ScoreFileProblem problem) {
    return {std::nullopt, std::move(problem)};
}

// Why a cell is not a number, or nothing when it is one (its value in `value`).
std::optional<std::string> NumberProblem(std::string_view cell, double& value) {
    const ScoreCell reading = ReadScoreCell(cell);
    // NotANumber breaks out of the switch to the return below, so the function returns a message
    // on every path.
    switch (reading.kind) {
        case ScoreCellKind::Score:
            value = reading.value;
            return std::nullopt;
        case ScoreCellKind::Missing:
            return std::string("the value is missing.");
        case ScoreCellKind::DecimalComma:
            return QuotedText(cell) +
                   " has a decimal comma; the decimal separator must be a point.";
        case ScoreCellKind::TooLarge:
            return QuotedText(cell) + " is too large for the program to hold.";
        case ScoreCellKind::TooCloseToZero:
            return QuotedText(cell) + " is too close to 0 for the program to hold.";
        case ScoreCellKind::NotANumber:
            break;
    }
    return QuotedText(cell) + " is not a number.";
}

std::string HeaderText() {
    return "the first line must be \"variable,mean,sd,\" followed by the names of the variables.";
}

// Where each variable's line is, for the checks of the whole matrix.
struct Located {
    std::size_t line = 0;
};

}  // namespace

SummaryFileReading ParseSummaryFile(std::string_view content, std::string_view fileName,
                                    std::int32_t n) {
    const std::vector<TextLine> lines = SplitLines(content);
    std::size_t at = 0;
    // Leading blank and comment lines are skipped; if nothing else is left, the file is refused
    // with no line.
    while (at < lines.size() && (IsBlankLine(lines[at].text) || IsCommentLine(lines[at].text)))
        ++at;
    if (at == lines.size())
        return Refused(Problem(fileName, 0, 0, "the file holds no variables; " + HeaderText()));

    // The first line: variable, mean, sd, then the names.
    const TextLine& first = lines[at];
    Separator separator = DetectSeparator(first.text);
    // A header judged to be separated by blanks is split at commas instead, and must then pass the
    // check of its first three cells.
    if (separator == Separator::Blanks)
        separator = Separator::Comma;
    const std::vector<std::string_view> header = SplitCells(first.text, separator);
    // The column reported is the first of the three cells that is missing or differs, counted from
    // 1.
    for (std::size_t c = 0; c < 3; ++c) {
        if (c >= header.size() || header[c] != kLeading[c])
            return Refused(Problem(fileName, first.number, c + 1, HeaderText()));
    }
    // A header of just the three leading cells names no variables.
    if (header.size() == 3)
        return Refused(Problem(fileName, first.number, 0, HeaderText()));
    // Reached only with at least four cells, so the subtraction cannot wrap; more than 64 names
    // are refused.
    if (header.size() - 3 > MostSummaryVariables)
        return Refused(Problem(fileName, first.number, 0,
                               "the file names " + std::to_string(header.size() - 3) +
                                   " variables; at most " + std::to_string(MostSummaryVariables) +
                                   " are taken."));
    ControlSummary summary;
    // n comes from the caller; the file does not give it.
    summary.n = n;
    for (std::size_t c = 3; c < header.size(); ++c) {
        const std::string name(header[c]);
        if (name.empty())
            return Refused(Problem(fileName, first.number, c + 1, "the variable has no name."));
        if (summary.IndexOf(name) >= 0)
            return Refused(Problem(fileName, first.number, c + 1,
                                   QuotedText(name) + " names a variable already named."));
        // Mean and sd are placeholders until the variable's own line is read.
        summary.variables.push_back({name, 0, 0});
    }
    const std::size_t p = summary.variables.size();
    summary.correlations.assign(p, std::vector<double>(p, 0));
    // A line of 0 marks a variable whose line has not been read yet.
    std::vector<Located> where(p);

    // One line a variable.
    for (++at; at < lines.size(); ++at) {
        const TextLine& line = lines[at];
        if (IsBlankLine(line.text) || IsCommentLine(line.text))
            continue;
        const std::vector<std::string_view> cells = SplitCells(line.text, separator);
        // An unknown name or a repeated line is refused before the cell count is checked.
        const int index = summary.IndexOf(cells[0]);
        if (index < 0)
            return Refused(
                Problem(fileName, line.number, 1,
                        QuotedText(cells[0]) + " is not a variable the first line names."));
        Located& place = where[static_cast<std::size_t>(index)];
        if (place.line != 0)
            return Refused(Problem(fileName, line.number, 1,
                                   QuotedText(cells[0]) + " has a line already, line " +
                                       std::to_string(place.line) + "."));
        // Name, mean, sd, then one correlation per variable: for header variable,mean,sd,a,b every
        // line must have 5 cells.
        if (cells.size() != header.size())
            return Refused(Problem(fileName, line.number, 0,
                                   "the line has " + CountedText(cells.size(), "cell", "cells") +
                                       "; the first line has " + std::to_string(header.size()) +
                                       "."));
        place.line = line.number;
        ControlVariable& v = summary.variables[static_cast<std::size_t>(index)];
        for (std::size_t c = 1; c < cells.size(); ++c) {
            double value = 0;
            if (std::optional<std::string> why = NumberProblem(cells[c], value))
                return Refused(Problem(fileName, line.number, c + 1, *why));
            if (c == 1) {
                v.mean = value;
            } else if (c == 2) {
                // Written as !(value > 0) so that a NaN is refused too; the same holds for the
                // correlation check below.
                if (!(value > 0))
                    return Refused(Problem(fileName, line.number, c + 1,
                                           "the standard deviation of " + QuotedText(v.name) +
                                               " must be greater than 0."));
                v.sd = value;
            } else {
                if (!(std::fabs(value) <= 1))
                    return Refused(Problem(fileName, line.number, c + 1,
                                           "a correlation must lie between -1 and 1."));
                // Cell c holds the correlation with variable c − 3: with variables a,b, cell 4
                // goes to column 1, b.
                summary.correlations[static_cast<std::size_t>(index)][c - 3] = value;
            }
        }
    }
    // Only after every line is read can a variable without a line be told apart from one whose
    // line comes later.
    for (std::size_t i = 0; i < p; ++i) {
        if (where[i].line == 0)
            return Refused(
                Problem(fileName, 0, 0,
                        QuotedText(summary.variables[i].name) + " has no line of its own."));
    }

    // The matrix as a whole.
    auto& r = summary.correlations;
    for (std::size_t i = 0; i < p; ++i) {
        // Column i + 4 is variable i's own cell: the three leading cells, then 1-based, so
        // variable 0 is column 4.
        if (std::fabs(r[i][i] - 1) > kSymmetryTolerance)
            return Refused(Problem(fileName, where[i].line, i + 4,
                                   "the correlation of " + QuotedText(summary.variables[i].name) +
                                       " with itself must be 1."));
        // Each pair is compared once, reported on the line of the variable that comes later in the
        // header.
        for (std::size_t j = 0; j < i; ++j) {
            if (std::fabs(r[i][j] - r[j][i]) > kSymmetryTolerance)
                return Refused(Problem(
                    fileName, where[i].line, j + 4,
                    "the correlation of " + QuotedText(summary.variables[i].name) + " with " +
                        QuotedText(summary.variables[j].name) + " differs from that of " +
                        QuotedText(summary.variables[j].name) + " with " +
                        QuotedText(summary.variables[i].name) + " (line " +
                        std::to_string(where[j].line) + "); the matrix must be symmetric."));
        }
    }
    if (const std::optional<std::size_t> j = FirstDependentVariable(r)) {
        return Refused(
            Problem(fileName, where[*j].line, 0,
                    "the correlation matrix is not positive definite: the correlations of " +
                        QuotedText(summary.variables[*j].name) +
                        " with the variables before it cannot all hold at once."));
    }
    return {std::move(summary), std::nullopt};
}

SummaryFileReading ReadSummaryFile(const std::filesystem::path& path, std::int32_t n) {
    const std::string name = path.string();
    const WholeFile file = ReadWholeFile(path, MaxSummaryFileBytes);
    // A read error is reported before the size check.
    if (file.error != 0)
        return Refused(
            Problem(name, 0, 0, FileErrorText(FileErrorCodeFromErrno(file.error)) + "."));
    if (file.tooLarge)
        return Refused(Problem(name, 0, 0,
                               "the file is larger than " +
                                   std::to_string(MaxSummaryFileBytes >> 20) +
                                   " MiB; a summary file is far smaller."));
    return ParseSummaryFile(file.content, name, n);
}

}  // namespace talvane
