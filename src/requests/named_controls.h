#pragma once
// One analysis of a control sample whose variables have names (a summary file, or raw scores on
// named columns): the two tests picked by name, the controls taken at the case's covariate
// values, and what the report and the JSON say of them. talvane-cli and the web page both make
// their analyses of such samples here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/covariates.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "extended/extended_real.h"

namespace talvane {

// The covariate's entry of the JSON's conditioned_on.
struct ConditionedOn {
    std::string name;
    double caseValue = 0;
    double mean = 0;
    double sd = 0;
};

struct NamedControlsAnalysis {
    // The controls at the case's covariate values; the case's scores are left at 0.
    AnalysisInputs inputs;
    // n − m, which the analysis takes for n, and 1/h (n without covariates).
    std::int32_t n = 0;
    ExtendedReal precision = 0;
    // The six control inputs as the report lists them: the sample's own statistics of the two
    // tests, before any conditioning.
    std::vector<InputEntry> inputLines;
    // The controls line and, with covariates, the lines that list them.
    ReportExtras extras;
    // The covariates' names, as "age, education"; empty without covariates.
    std::string covariateNames;
    std::vector<ConditionedOn> conditionedOn;
    // With covariates and raw scores, whether a case's value lies outside the controls' range
    // on its covariate; nothing when the range is not known (from summary statistics) or
    // there is no covariate.
    std::optional<bool> outsideRange;
};

// Where the sample came from, for the report's controls line.
struct NamedControlsSource {
    std::string file;
    // Each variable's least and greatest score, in the order of the summary's variables; empty
    // when the sample is known only by its summary statistics.
    std::span<const double> least;
    std::span<const double> most;
};

// The analysis of the tests `x` and `y` (indices of variables of `controls`) at the case's
// values of `covariates` (none, one or more other variables), with the prior's least sample.
// Raises AnalysisError, with the message for the user, when there are more covariates than
// MostCovariates, when the sample is too small for them, or when ConditionOnCovariates refuses
// them.
NamedControlsAnalysis PrepareNamedControlsAnalysis(const ControlSummary& controls, std::size_t x,
                                                   std::size_t y,
                                                   std::span<const Covariate> covariates,
                                                   Prior prior,
                                                   const NamedControlsSource& source);

// The controls of the tests for a deficit on one score (talvane-cli deficit): as
// PrepareNamedControlsAnalysis for the test `x` alone, whose mean and standard deviation at the
// case's covariate values are MeanX and SdX of `inputs` (the others 0 but the sample's size);
// the input lines are the test's own mean, SD and the sample's size. Covariates need a sample
// of at least their number + 2 (n − m − 1 degrees of freedom). Raises AnalysisError as that
// does.
NamedControlsAnalysis PrepareNamedDeficitControls(const ControlSummary& controls, std::size_t x,
                                                  std::span<const Covariate> covariates,
                                                  const NamedControlsSource& source);

}  // namespace talvane
