#pragma once
// The rows of a batch (files/batch_file.h): what each row asks for, read as the single-analysis
// command reads its options; its analysis with the further tests; and the batch's output
// columns with each row's cells under them. talvane-cli batch writes the cells as CSV and the
// R package's batch() as a data frame, so that both give the same columns and numbers.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/report.h"
#include "extended/extended_real.h"
#include "files/batch_file.h"
#include "files/control_scores.h"
#include "requests/named_controls.h"
#include "requests/result_fields.h"
#include "validation/numeric_field.h"

namespace talvane {

// What every row of a batch shares.
struct BatchSettings {
    std::vector<std::string> columns;  // of the batch, in header order
    bool hasControlColumns = false;    // whether they include the six control columns
    // Shared controls from raw scores, and the name the report gives them.
    std::optional<ControlScores> controls;
    std::string controlsName;
    // Shared controls as the texts of the six summary statistics.
    std::optional<std::array<std::string, 6>> summaryTexts;
    // Shared controls of named variables: the variables, with their ranges when they come from
    // raw scores, tests X and Y, and the variable of each covariate column, in the columns'
    // order.
    std::optional<ControlSummary> named;
    std::vector<double> least, most;
    std::size_t x = 0, y = 1;
    std::vector<std::string> covariateColumns;
    std::vector<std::size_t> covariateVariables;
    // The defaults of rows that do not name their test or limits.
    TestKind testKind = TestKind::Standardized;
    LimitsKind limitsKind = LimitsKind::TwoSided;
    std::optional<Prior> prior;   // when one was chosen
    FurtherTestsRequest further;  // the deficits, frequentist tests and dissociation asked for
};

// What one row asks for.
struct BatchRowRequest {
    AnalysisInputs inputs;
    std::int32_t n = 0;
    // n, or 1/h for the controls at the row's covariate values (then n is n − m).
    ExtendedReal precision = 0;
    // With covariates: what the analysis was conditioned on, and whether a case's value lies
    // outside the controls' range (nothing when that cannot be judged, from summary statistics).
    bool conditioned = false;
    std::vector<ConditionedOn> conditionedOn;
    std::optional<bool> outsideRange;
    TestKind testKind = TestKind::Standardized;
    LimitsKind limitsKind = LimitsKind::TwoSided;
    std::vector<InputEntry> inputLines;      // the report's inputs
    std::optional<ControlScores> controls;  // the controls' statistics from raw scores
    ReportExtras extras;
};

// The row's cell in `column`, or "" when the batch has no such column.
std::string RowCell(const BatchRow& row, std::string_view column);

// The row's request, or why the row is refused (on one line).
std::variant<BatchRowRequest, std::string> ReadBatchRow(const BatchRow& row,
                                                        const BatchSettings& settings);

// A row's run: its request and results, when it got that far, and its error ("" when none).
// A failed further test leaves the difference test's results and sets the error.
struct BatchRowRun {
    std::optional<BatchRowRequest> request;
    std::optional<AnalysisResult> result;
    std::optional<FurtherTestsResult> further;
    AnalysisTrace trace;
    std::string error;
};

// Reads the row and runs its analysis on one thread with `analysis`, then the further tests
// the settings ask for. With `keepTrace` the trace keeps the draws and statistics (for a plot).
// Never throws: what goes wrong is the run's error.
BatchRowRun RunBatchRow(const BatchRow& row, const BatchSettings& settings,
                        AnalysisFunction analysis, bool keepTrace = false);

// The output's columns: id, the columns to keep (`kept`, in header order), the batch's own
// columns that it has, its covariate columns, the results (z_score_x to z_dcc_upper), the
// covariates' range, the further tests' columns, and error.
std::vector<std::string> BatchOutputColumns(const BatchSettings& settings,
                                            const std::vector<std::string>& kept);

// The row's cells under those columns: strings for the row's own cells, doubles and extended
// values for the results, a truth value for the covariates' range, null where there is
// nothing (a one-sided kind's other limit, an interval that could not be computed, a failed
// row's results, no error). A result that is not a finite number makes the row a failed one
// with an internal error.
std::vector<FieldValue> BatchRowCells(const BatchRow& row, const BatchSettings& settings,
                                      const BatchRowRun& run);

// A cell's text in the CSV output: numbers as DoubleText and ExtendedText give them, truth
// values as true and false, null as empty.
std::string BatchCellText(const FieldValue& cell);

// The further tests' columns for what `request` asks for, and a row's cells under them.
std::vector<std::string> FurtherTestsColumns(const FurtherTestsRequest& request);
std::vector<FieldValue> FurtherTestsCells(const FurtherTestsResult& result,
                                          const FurtherTestsRequest& request);

// Runs every row with RunBatchRow on `jobs` threads and gives their cells in the rows' order,
// the same for any number of threads (analysis/run_each.h: `progress` and `stop` as there);
// nothing when stopped.
std::optional<std::vector<std::vector<FieldValue>>> RunBatchRows(
    const std::vector<BatchRow>& rows, const BatchSettings& settings, int jobs,
    const std::atomic<bool>* stop = nullptr,
    const std::function<void(std::int64_t)>& progress = {});

}  // namespace talvane
