#pragma once
// What one analysis runs on, read from talvane-cli's options: the six summary options, a file of
// raw scores, a summary file or the named columns of a file of raw scores, with the case's
// scores and, for named variables, the covariates.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "cli/cli_options.h"
#include "extended/extended_real.h"
#include "files/control_scores.h"
#include "files/score_table.h"
#include "requests/named_request.h"

namespace talvane::cli {

// What the analysis runs on, and how the report lists it.
struct AnalysisRequest {
    AnalysisInputs inputs;
    std::int32_t n = 0;
    std::vector<InputEntry> inputLines;
    std::optional<ControlScores> controls;
    ReportExtras extras;
    // n, or 1/h for the controls at the case's covariate values (then n is n − m).
    ExtendedReal precision = 0;
    // The JSON's conditioned_on array, when the controls come from a summary file.
    std::optional<std::string> conditionedOn;
    // The covariates' names, as "age, education"; empty without covariates.
    std::string covariateNames;
    // With covariates from raw scores, whether a case's value lies outside their range.
    std::optional<bool> outsideRange;
};

// The analysis's request from the options: from a summary file, from the named columns of a
// controls file, from a controls file, or from the six summary options. Nothing, after printing
// why, when an input is refused. A number too long for a double ends the reading with an
// overflow, thrown.
std::optional<AnalysisRequest> ReadAnalysisRequest(const Options& options, std::ostream& err);

// The prepared controls of a reading of named variables, or nothing after printing why they
// are refused (the core's problem, or the case's entry refused as the worksheet refuses it).
const NamedControlsAnalysis* PreparedOrRefused(const NamedAnalysisReading& reading,
                                               std::ostream& err);

// The variables the analysis names (--x, --y, then the covariates; for a profile the tests)
// read from the named columns of the controls file. Nothing, after printing why, when the file
// is refused.
std::optional<ScoreTable> ReadNamedColumns(const std::string& file,
                                           const std::vector<std::string>& names,
                                           const std::vector<std::string>& options,
                                           std::ostream& err);

}  // namespace talvane::cli
