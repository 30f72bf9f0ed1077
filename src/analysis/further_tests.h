#pragma once
// The tests beyond the difference test that an analysis can add: the test for a deficit on
// each test (frequentist and Bayesian), the frequentist difference tests, and the dissociation
// summary. What is asked for, running it, and its blocks of the report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/dissociation.h"

namespace talvane {

struct FurtherTestsRequest {
    bool deficits = false;      // both deficit tests on each test
    bool frequentist = false;   // the revised standardized and the unstandardized tests
    bool dissociation = false;  // the summary, with the tests it needs
    TestFamily dissociationTests = TestFamily::Bayesian;
    DeficitDirection directionX = DeficitDirection::LowerIsWorse;
    DeficitDirection directionY = DeficitDirection::LowerIsWorse;
    // The tests are run for the controls at the case's covariate values: the deficit tests'
    // effect size is then named Z-CCC.
    bool conditioned = false;

    bool Any() const { return deficits || frequentist || dissociation; }
    bool operator==(const FurtherTestsRequest&) const = default;
};

struct FurtherTestsResult {
    std::optional<FrequentistDeficitResult> frequentistX, frequentistY;
    std::optional<BayesianDeficitResult> bayesianX, bayesianY;
    std::optional<RevisedStandardizedDifferenceResult> revised;
    std::optional<UnstandardizedDifferenceResult> unstandardized;
    std::optional<DissociationPValues> dissociationP;
    std::optional<DissociationSummary> dissociation;
};

// Runs what `request` asks for, and what the summary needs. `difference` is the Bayesian
// difference test already run on the same inputs with `kind`: the Bayesian summary takes its
// p. Raises AnalysisError as the tests do.
FurtherTestsResult RunFurtherTests(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                                   const AnalysisResult& difference,
                                   const FurtherTestsRequest& request);

// The same for the controls at the case's covariate values (analysis/covariates.h): `inputs`
// holds the conditioned statistics, n is n − m and `precision` 1/h, which the deficit tests
// take in place of n. The frequentist difference tests have no such form and are not run.
FurtherTestsResult RunFurtherTests(const AnalysisInputs& inputs, std::int32_t n,
                                   ExtendedReal precision, TestKind kind,
                                   const AnalysisResult& difference,
                                   const FurtherTestsRequest& request);

// The report's closing blocks, in order: the deficits, the frequentist difference tests and
// the summary, each only when asked for, each after a blank line. Numbers with
// `decimalSeparator`: p values with 5 decimals, percentages, t and Z-CC with 3.
std::vector<std::string> FurtherTestsReport(const FurtherTestsResult& result,
                                            const FurtherTestsRequest& request,
                                            char decimalSeparator);

// Each test's block of those, without the blank line and heading before it: one test's t test
// for a single case or Bayesian test for a deficit (" Test X, ..."; `zName` names the effect
// size, Z-CC or Z-CCC at the case's covariate values), the revised standardized and the
// unstandardized difference tests, and the dissociation summary with the p values it judged.
std::vector<std::string> FrequentistDeficitReport(const FrequentistDeficitResult& result,
                                                  std::string_view test, std::string_view zName,
                                                  char decimalSeparator);
std::vector<std::string> BayesianDeficitReport(const BayesianDeficitResult& result,
                                               std::string_view test, std::string_view zName,
                                               char decimalSeparator);
std::vector<std::string> RevisedStandardizedReport(const RevisedStandardizedDifferenceResult& result,
                                                   char decimalSeparator);
std::vector<std::string> UnstandardizedDifferenceReport(
    const UnstandardizedDifferenceResult& result, char decimalSeparator);
std::vector<std::string> DissociationReport(const DissociationSummary& summary,
                                            const DissociationPValues& p, char decimalSeparator);

}  // namespace talvane
