// The summary file reader (files/summary_file.h), fed the input as the file's content.
//
// Properties:
// - It gives either the variables or a problem, never both or neither.
// - A problem names the file, and a column only with a line; its message starts with
//   "summary.csv" and the place it names.
// - Accepted variables are usable for the conditioned tests: at least one, names distinct and
//   not empty, finite means, standard deviations above 0 and finite, a correlation matrix with
//   1 on its diagonal, symmetric to 1e-12, every element within [-1, 1] and positive definite:
//   conditioning any one variable on all the others gives a finite, positive standard
//   deviation, or refuses in words, never a fault.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/posterior_simulation.h"
#include "files/summary_file.h"
#include "fuzz_support.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(fuzz::Bytes(data, size));
    const SummaryFileReading reading = ParseSummaryFile(content, "summary.csv", 50);
    Check(reading.summary.has_value() != reading.problem.has_value(),
          "variables and a problem, or neither");
    if (reading.problem) {
        const ScoreFileProblem& problem = *reading.problem;
        Check(problem.file == "summary.csv", "the problem names " + Shown(problem.file));
        Check(problem.line != 0 || problem.column == 0, "a column without a line");
        std::string place = "summary.csv";
        if (problem.line != 0)
            place += ", line " + std::to_string(problem.line);
        if (problem.column != 0)
            place += ", column " + std::to_string(problem.column);
        Check(problem.message.rfind(place + ": ", 0) == 0,
              "the message " + Shown(problem.message) + " does not start with " + Shown(place));
        return 0;
    }
    const ControlSummary& s = *reading.summary;
    const std::size_t p = s.variables.size();
    Check(p >= 1 && p <= MostSummaryVariables, "variables: " + std::to_string(p));
    std::set<std::string> names;
    for (std::size_t i = 0; i < p; ++i) {
        const ControlVariable& v = s.variables[i];
        Check(!v.name.empty() && names.insert(v.name).second, "name " + Shown(v.name));
        Check(std::isfinite(v.mean), "a mean not finite");
        Check(std::isfinite(v.sd) && v.sd > 0, "a standard deviation not finite and above 0");
        Check(s.correlations.size() == p && s.correlations[i].size() == p, "the matrix's size");
        Check(std::fabs(s.correlations[i][i] - 1) <= 1e-12, "a diagonal element not 1");
        for (std::size_t j = 0; j < p; ++j) {
            Check(std::fabs(s.correlations[i][j]) <= 1, "a correlation beyond 1");
            Check(std::fabs(s.correlations[i][j] - s.correlations[j][i]) <= 1e-12,
                  "the matrix is not symmetric");
        }
    }
    // The last variable on up to MostCovariates of the others, at their means.
    if (p >= 2 && p - 1 <= MostCovariates) {
        const std::size_t test[] = {p - 1};
        std::vector<Covariate> covariates;
        for (std::size_t i = 0; i + 1 < p; ++i)
            covariates.push_back({i, s.variables[i].mean});
        ControlSummary large = s;
        large.n = static_cast<std::int32_t>(p) + 10;
        try {
            const ConditionedControls c = ConditionOnCovariates(large, test, covariates);
            Check(std::isfinite(c.sds[0]) && c.sds[0] > 0, "a conditioned SD not finite and above 0");
            Check(std::isfinite(c.means[0]), "a conditioned mean not finite");
        } catch (const AnalysisError&) {
            // Refused in words (nearly dependent variables): allowed.
        }
    }
    return 0;
}
