#pragma once
// One analysis of named variables as it is asked for: the two tests and the covariates by
// name, the case's value on each covariate as NAME=VALUE (talvane-cli's --covariate), and the
// case's two scores as typed. Here are the checks of those names, the reading of the values and
// the refusals in talvane-cli's words (without its "talvane-cli: " prefix), so that
// talvane-cli and the web page refuse alike and analyse alike.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/covariates.h"
#include "analysis/further_tests.h"
#include "files/score_table.h"
#include "requests/named_controls.h"
#include "validation/refusal.h"

namespace talvane {

struct NamedRequest {
    std::string x, y;                     // --x and --y
    std::vector<std::string> covariates;  // --covariate NAME=VALUE, as given, in order
    std::string caseX, caseY;             // --case-x and --case-y, as typed
};

// The NAME and the VALUE of NAME=VALUE: the parts before and after the first '='.
std::string GivenName(const std::string& given);
std::string GivenValue(const std::string& given);

// Why the names cannot make one analysis: the two tests are one variable, a covariate is one
// of the tests, or a covariate comes twice (the first such, in order). Nothing when they differ.
std::optional<std::string> NamesConflict(const NamedRequest& request);

// Why the choices cannot go with covariates: the unstandardized test, the frequentist difference
// tests and the dissociation summary by frequentist tests have no form conditioned on them.
// Nothing when they can.
std::optional<std::string> ConditioningProblem(TestKind test, const FurtherTestsRequest& further);

// The columns a table of raw scores is read for, in order: the two tests, then the
// covariates; and the option that named each (--x, --y, --covariate), for the messages.
struct RequestedColumns {
    std::vector<std::string> names;
    std::vector<std::string> options;
};
RequestedColumns ColumnsOf(const NamedRequest& request);

// The number in `text`, the value part of `given` (an option's NAME=VALUE), read as a cell of
// a scores file; else why not, under `option`.
struct OptionNumberReading {
    std::optional<double> value;
    std::string problem;  // when there is no value
};
OptionNumberReading ReadOptionNumber(std::string_view option, const std::string& given,
                                     const std::string& text);

// The case's scores on Test X and Test Y, read as the worksheet reads its inputs 7 and 8
// (a number too long for a double may raise an exception, as there); else the refusal of the
// first refused and its input's number.
struct CaseScoresReading {
    double x = 0, y = 0;
    std::optional<Refusal> refusal;
    int input = 0;  // 7 or 8 when refused
};
CaseScoresReading ReadCaseScores(const std::string& x, const std::string& y);

// Why `reading` (of the columns `names`, each named by its `options` entry, from the file
// `fileName`) gave no table: a column that the file does not have, or the file's own problem.
std::string ScoreTableRefusal(const ScoreTableReading& reading, std::span<const std::string> names,
                              std::span<const std::string> options, std::string_view fileName);

// The analysis asked for, or why not. Exactly one of the three holds a value.
struct NamedAnalysisReading {
    // The controls at the case's covariate values, with the case's scores in `inputs` and its
    // two input lines after the six of the controls.
    std::optional<NamedControlsAnalysis> analysis;
    std::optional<std::string> problem;
    // A case's score refused as the worksheet refuses its input, in its own words.
    std::optional<Refusal> caseRefusal;
    // The worksheet input of that score: 7 for Test X, 8 for Test Y; 0 otherwise.
    int caseInput = 0;
};

// The analysis of `request` from the variables of `controls` (named in messages as `describe`,
// "the summary file summary.csv"): the tests and covariates looked up by name, the covariates'
// values read, the controls taken at them (PrepareNamedControlsAnalysis, with `prior`), then
// the case's scores read as the worksheet reads them. A number too long for a double may
// raise an exception, as the worksheet's reading does.
NamedAnalysisReading ReadNamedAnalysis(const ControlSummary& controls, std::string_view describe,
                                       const NamedRequest& request, Prior prior,
                                       const NamedControlsSource& source);

// The same from a table of raw scores read for ColumnsOf(request) from the file `fileName`
// (its ranges judge the case's covariate values), or the table's refusal.
NamedAnalysisReading ReadNamedColumnsAnalysis(const ScoreTableReading& reading,
                                              std::string_view fileName,
                                              const NamedRequest& request, Prior prior);

// The tests for a deficit on one named variable (talvane-cli deficit): the variable `x`, the
// covariates as NAME=VALUE and the case's score `caseX` as typed.
struct NamedDeficitRequest {
    std::string x;
    std::vector<std::string> covariates;
    std::string caseX;
};

// The columns a table of raw scores is read for: the test's, then the covariates'.
RequestedColumns ColumnsOf(const NamedDeficitRequest& request);

// As ReadNamedAnalysis and ReadNamedColumnsAnalysis for that test alone
// (PrepareNamedDeficitControls); the case's score is MeanX's partner CaseX of the inputs and
// its input line the last. A covariate that is the test, or named twice, is refused.
NamedAnalysisReading ReadNamedDeficit(const ControlSummary& controls, std::string_view describe,
                                      const NamedDeficitRequest& request,
                                      const NamedControlsSource& source);
NamedAnalysisReading ReadNamedColumnsDeficit(const ScoreTableReading& reading,
                                             std::string_view fileName,
                                             const NamedDeficitRequest& request);

}  // namespace talvane
