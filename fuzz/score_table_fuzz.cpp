// The reader of raw scores in named columns (files/score_table.h), fed the input as the file's
// content. The columns asked for are the first three the first line names (as many as it names,
// if fewer), in the order its last byte picks, so that the reader sees both orders and columns
// left unread.
//
// Properties:
// - It gives either the statistics or a problem or an unknown column, exactly one.
// - A problem names the file, and a column only with a line; its message starts with
//   "controls.csv" and the place it names.
// - Accepted statistics are usable by the analyses: the variables asked for, in their order,
//   with at least MinControlCount controls, each mean finite and within the column's least and
//   greatest score, each standard deviation finite and above 0, and a correlation matrix with
//   1 on its diagonal, symmetric, every element within [-1, 1], that no variable lies on the
//   line through the others (FirstDependentVariable finds none).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/covariates.h"
#include "files/score_table.h"
#include "fuzz_support.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(fuzz::Bytes(data, size));
    const ScoreColumnsReading columns = ReadScoreColumns(content, "controls.csv");
    std::vector<std::string> used;
    for (std::size_t i = 0; i < columns.names.size() && used.size() < 3; ++i)
        used.push_back(columns.names[i]);
    if (used.empty())
        used = {"x", "y"};  // the file's refusal, or an unknown column
    if (size > 0 && (data[size - 1] & 1) != 0)
        std::reverse(used.begin(), used.end());

    const ScoreTableReading reading = ParseScoreTable(content, "controls.csv", used);
    const int given = (reading.table ? 1 : 0) + (reading.problem ? 1 : 0) +
                      (reading.unknownColumn ? 1 : 0);
    Check(given == 1, "not exactly one of statistics, a problem and an unknown column");
    if (reading.unknownColumn) {
        Check(columns.problem.has_value() == false && used == std::vector<std::string>{"x", "y"},
              "the unknown column " + Shown(*reading.unknownColumn) + " is a column");
        return 0;
    }
    if (reading.problem) {
        const ScoreFileProblem& problem = *reading.problem;
        Check(problem.file == "controls.csv", "the problem names " + Shown(problem.file));
        Check(problem.line != 0 || problem.column == 0, "a column without a line");
        std::string place = "controls.csv";
        if (problem.line != 0)
            place += ", line " + std::to_string(problem.line);
        if (problem.column != 0)
            place += ", column " + std::to_string(problem.column);
        Check(problem.message.rfind(place + ": ", 0) == 0,
              "the message " + Shown(problem.message) + " does not start with " + Shown(place));
        return 0;
    }
    Check(!columns.problem, "statistics from a file whose first line names no columns");
    const ScoreTable& t = *reading.table;
    const std::size_t k = used.size();
    Check(t.summary.n >= MinControlCount, "too few controls");
    Check(t.summary.variables.size() == k && t.least.size() == k && t.most.size() == k &&
              t.summary.correlations.size() == k,
          "not one of each a variable");
    for (std::size_t i = 0; i < k; ++i) {
        const ControlVariable& v = t.summary.variables[i];
        Check(v.name == used[i], "variable " + Shown(v.name) + " where " + Shown(used[i]));
        Check(std::isfinite(v.mean) && v.mean >= t.least[i] && v.mean <= t.most[i],
              "a mean not finite or outside its scores' range");
        Check(std::isfinite(v.sd) && v.sd > 0, "a standard deviation not finite and above 0");
        Check(t.summary.correlations[i].size() == k && t.summary.correlations[i][i] == 1,
              "a diagonal element not 1");
        for (std::size_t j = 0; j < k; ++j) {
            Check(std::fabs(t.summary.correlations[i][j]) <= 1, "a correlation beyond 1");
            Check(t.summary.correlations[i][j] == t.summary.correlations[j][i],
                  "the matrix is not symmetric");
        }
    }
    Check(!FirstDependentVariable(t.summary.correlations), "dependent variables accepted");
    return 0;
}
