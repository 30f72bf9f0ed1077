/*
 * Reads a table of controls' scores in delimited text and turns the chosen columns into a summary
 * of their count, means, standard deviations and correlations, or refuses the file with a message
 * that locates the fault. ReadHeader finds the line of names for both ReadScoreColumns and
 * ParseScoreTable. ParseScoreTable collects the chosen scores of every data line, hands them to
 * ComputeSampleStatistics, then checks spread and linear dependence. ReadScoreTable loads the file
 * within a size limit before parsing it.
 */
#include "files/score_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/sample_statistics.h"
#include "files/delimited_text.h"
#include "files/file_error.h"
#include "files/file_messages.h"
#include "files/whole_file.h"

namespace talvane {

namespace {

ScoreFileProblem Problem(std::string_view file, std::size_t line, std::size_t column,
                         const std::string& text) {
    // The location goes both into the fields and into the message text, which leaves out a line or
    // column of 0.
    return {std::string(file), line, column, LocatedMessage(file, line, column, text)};
}

ScoreTableReading Refused(ScoreFileProblem problem) {
    // A refusal carries no table and no missing column name; only a column asked for but absent
    // fills that third field.
    return {std::nullopt, std::move(problem), std::nullopt};
}

// The first line of names: its separator, its number and its cells.
struct Header {
    Separator separator = Separator::Comma;
    std::size_t line = 0;
    std::vector<std::string_view> names;
};

// The header of the file, or why its first line names no columns; `at` takes the index of the
// first line after it.
std::optional<ScoreFileProblem> ReadHeader(const std::vector<TextLine>& lines,
                                           std::string_view file, std::size_t& at,
                                           Header& header) {
    at = 0;
    // Blank and comment lines before the names are skipped, so the header is the first line with
    // content.
    while (at < lines.size() && (IsBlankLine(lines[at].text) || IsCommentLine(lines[at].text)))
        ++at;
    if (at == lines.size())
        return Problem(file, 0, 0,
                       "the file holds nothing; its first line must name the columns, separated "
                       "by commas, semicolons or tabs.");
    const TextLine& first = lines[at++];
    header.line = first.number;
    header.separator = DetectSeparator(first.text);
    // Detection gives blanks only when the line holds no comma, semicolon or tab, so a header of a
    // single name is refused here too.
    if (header.separator == Separator::Blanks)
        return Problem(file, first.number, 0,
                       "the first line must name the columns, separated by commas, semicolons "
                       "or tabs.");
    header.names = SplitCells(first.text, header.separator);
    // Each name is checked for emptiness, then for reading as a number, then against the names
    // before it, and the first failing column is reported; for "a,b,a" that is column 3, a repeat
    // of column 1.
    for (std::size_t c = 0; c < header.names.size(); ++c) {
        const std::string_view name = header.names[c];
        if (name.empty())
            return Problem(file, first.number, c + 1, "the column has no name.");
        if (ReadScoreCell(name).kind != ScoreCellKind::NotANumber)
            return Problem(file, first.number, c + 1,
                           QuotedText(name) +
                               " is a number; the first line must name the columns.");
        for (std::size_t d = 0; d < c; ++d) {
            if (header.names[d] == name)
                return Problem(file, first.number, c + 1,
                               QuotedText(name) + " names column " + std::to_string(d + 1) +
                                   " already.");
        }
    }
    return std::nullopt;
}

std::string SameScoreText(std::string_view name) {
    const std::string quoted = QuotedText(name);
    return "every control has the same score on " + quoted + ", so the scores on " + quoted +
           " have no spread (a standard deviation of 0); at least two controls must differ on "
           "each column used.";
}

}  // namespace

ScoreColumnsReading ReadScoreColumns(std::string_view content, std::string_view fileName) {
    const std::vector<TextLine> lines = SplitLines(content);
    std::size_t at = 0;
    Header header;
    if (std::optional<ScoreFileProblem> problem = ReadHeader(lines, fileName, at, header))
        return {{}, std::move(problem)};
    return {{header.names.begin(), header.names.end()}, std::nullopt};
}

ScoreTableReading ParseScoreTable(std::string_view content, std::string_view fileName,
                                  std::span<const std::string> used) {
    const std::vector<TextLine> lines = SplitLines(content);
    std::size_t at = 0;
    Header header;
    if (std::optional<ScoreFileProblem> problem = ReadHeader(lines, fileName, at, header))
        return Refused(std::move(*problem));

    // The column of each variable asked for.
    const std::size_t k = used.size();
    std::vector<std::size_t> columns;
    for (const std::string& name : used) {
        const auto found = std::find(header.names.begin(), header.names.end(), name);
        // A variable with no column returns only its name, with neither table nor problem, which
        // keeps this case apart from a refusal of the file.
        if (found == header.names.end())
            return {std::nullopt, std::nullopt, name};
        columns.push_back(static_cast<std::size_t>(found - header.names.begin()));
    }

    // Every line's scores, kept for the two passes.
    std::vector<std::vector<double>> scores(k);
    for (; at < lines.size(); ++at) {
        const TextLine& line = lines[at];
        if (IsBlankLine(line.text) || IsCommentLine(line.text))
            continue;
        // A semicolon in a comma or tab file, or a tab in a blanks file, refuses the line even
        // when its cell count is right; this check runs first, so its message is the one shown.
        if (std::optional<char> foreign = ForeignSeparator(line.text, header.separator))
            return Refused(Problem(fileName, line.number, 0,
                                   std::string("the line holds a ") +
                                       (*foreign == ';' ? "semicolon" : "tab") +
                                       " outside its columns' separator, that of line " +
                                       std::to_string(header.line) +
                                       "; use one kind of separator throughout the file."));
        const std::vector<std::string_view> cells = SplitCells(line.text, header.separator);
        // Every line must have as many cells as there are names, though only the columns asked for
        // are read.
        if (cells.size() != header.names.size())
            return Refused(Problem(fileName, line.number, 0,
                                   "the line has " + CountedText(cells.size(), "cell", "cells") +
                                       "; the first line names " +
                                       CountedText(header.names.size(), "column", "columns") +
                                       "."));
        // The limit is checked before the line's scores are added, so MaxControlCount data lines
        // pass and the next one is refused.
        if (scores[0].size() == static_cast<std::size_t>(MaxControlCount))
            return Refused(Problem(fileName, line.number, 0,
                                   "the file holds more than " + std::to_string(MaxControlCount) +
                                       " controls, more than the program can take."));
        for (std::size_t v = 0; v < k; ++v) {
            const std::string_view cell = cells[columns[v]];
            const ScoreCell reading = ReadScoreCell(cell);
            // Cells of columns not asked for need only be present. The column reported is 1-based,
            // as in the header checks.
            if (reading.kind != ScoreCellKind::Score)
                return Refused(Problem(fileName, line.number, columns[v] + 1,
                                       *ScoreCellProblemText(cell)));
            scores[v].push_back(reading.value);
        }
    }
    // All score lists grow together, so the first one's length is the number of controls.
    const std::size_t count = k == 0 ? 0 : scores[0].size();
    if (count < static_cast<std::size_t>(MinControlCount)) {
        const std::string held =
            count == 0 ? "no scores" : "the scores of " + CountedText(count, "control", "controls");
        return Refused(Problem(fileName, 0, 0,
                               "the file holds " + held + "; at least " +
                                   std::to_string(MinControlCount) + " controls are needed."));
    }

    // The second pass: the sums of squares and products about the means.
    const SampleStatistics statistics = ComputeSampleStatistics(scores);
    ScoreTable table;
    table.summary.n = static_cast<std::int32_t>(count);
    table.summary.correlations = statistics.correlations;
    for (std::size_t v = 0; v < k; ++v) {
        const std::vector<double>& s = scores[v];
        const auto [least, most] = std::minmax_element(s.begin(), s.end());
        table.least.push_back(*least);
        table.most.push_back(*most);
        // Equal scores are caught as such: their mean, rounded, need not equal them, which would
        // leave a tiny spread that is none.
        if (*least == *most)
            return Refused(Problem(fileName, 0, 0, SameScoreText(used[v])));
        const double sd = statistics.sds[v];
        // The scores are known to differ here, so an infinite or zero standard deviation is
        // reported as beyond what the program can hold, not as scores that agree.
        if (std::isinf(sd))
            return Refused(Problem(fileName, 0, 0,
                                   "the standard deviation of the scores on " +
                                       QuotedText(used[v]) +
                                       " is too large for the program to hold."));
        if (sd == 0)
            return Refused(Problem(fileName, 0, 0,
                                   "the scores on " + QuotedText(used[v]) +
                                       " differ so little that their standard deviation is too "
                                       "small for the program to hold."));
        // Variables follow the order of used, not the order of the columns.
        table.summary.variables.push_back({used[v], statistics.means[v], sd});
    }
    // The message lists the j variables before the one found, so for j = 2 it reads "through their
    // scores on "a", "b"".
    if (const std::optional<std::size_t> j = FirstDependentVariable(table.summary.correlations)) {
        std::string before;
        for (std::size_t v = 0; v < *j; ++v)
            before += (v == 0 ? "" : ", ") + QuotedText(used[v]);
        return Refused(Problem(
            fileName, 0, 0,
            "the controls' scores on " + QuotedText(used[*j]) +
                " lie exactly on a straight line (or plane) through their scores on " + before +
                ", so nothing is left of them to judge a case against; leave one of these "
                "columns out."));
    }
    return {std::move(table), std::nullopt, std::nullopt};
}

ScoreTableReading ReadScoreTable(const std::filesystem::path& path,
                                 std::span<const std::string> used) {
    const std::string name = path.string();
    // The error is a system error number, mapped to the program's code and then its text, so a
    // missing file reads "File not found.".
    const WholeFile file = ReadWholeFile(path, MaxScoreTableBytes);
    if (file.error != 0)
        return Refused(
            Problem(name, 0, 0, FileErrorText(FileErrorCodeFromErrno(file.error)) + "."));
    if (file.tooLarge)
        return Refused(Problem(name, 0, 0,
                               "the file is larger than " +
                                   std::to_string(MaxScoreTableBytes >> 20) +
                                   " MiB, more than the program reads with named columns."));
    return ParseScoreTable(file.content, name, used);
}

}  // namespace talvane
